/*
 * Owns a dlopen handle to a VST 2 binary and creates effects from a named entry point, sending
 * effOpen to each one it returns. dlopen and dlsym failures are kept as text in error. The default
 * host callback answers only audioMasterVersion, with 2400, and returns 0 for every other opcode.
 */
#include "tests/integration/vst2/RawVst2Library.h"

#include <dlfcn.h>

namespace orvane::test
{

namespace
{
constexpr std::intptr_t hostVstVersion = 2400;

using EntryPoint = AEffect* (*)(audioMasterCallback);

std::intptr_t hostCallback (AEffect*, int opcode, int, std::intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? hostVstVersion : 0;
}

std::string lastDlError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown dlopen error";
}
} // namespace

RawVst2Library::RawVst2Library (const std::string& path)
    : handle (dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (handle == nullptr)
        error = lastDlError();
}

RawVst2Library::~RawVst2Library()
{
    unload();
}

AEffect* RawVst2Library::createEffect (const char* entryPointName, audioMasterCallback hostCallbackToUse)
{
    if (handle == nullptr)
        return nullptr;

    auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, entryPointName));
    if (entry == nullptr)
    {
        error = lastDlError();
        return nullptr;
    }

    // When no callback is given, the built-in version-only callback is used.
    auto* effect = entry (hostCallbackToUse != nullptr ? hostCallbackToUse : hostCallback);
    if (effect == nullptr)
    {
        error = std::string (entryPointName) + " returned no effect";
        return nullptr;
    }

    dispatch (effect, effOpen);
    return effect;
}

void RawVst2Library::unload()
{
    if (handle != nullptr)
        dlclose (handle);

    // Clearing the handle makes unload followed by the destructor close it only once.
    handle = nullptr;
}

bool RawVst2Library::isMapped (const std::string& path)
{
    // RTLD_NOLOAD returns a handle only if the file is already mapped and never loads it; the
    // dlclose below drops the extra reference it took.
    auto* probe = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (probe == nullptr)
        return false;

    dlclose (probe);
    return true;
}

void RawVst2Library::closeEffect (AEffect* effect)
{
    dispatch (effect, effClose);
}

std::intptr_t RawVst2Library::dispatch (AEffect* effect, int opcode, int index, std::intptr_t value,
                                        void* ptr, float opt)
{
    // effect must be non-null; nothing here checks it.
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

} // namespace orvane::test

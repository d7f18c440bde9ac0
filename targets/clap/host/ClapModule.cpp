/*
 * Loads CLAP libraries with dlopen and keeps at most one live module per full path, in a registry
 * of weak pointers guarded by a mutex. open checks the library step by step: file, dlopen, the
 * clap_entry symbol, version and entry functions, init, then the factory and its functions. Each
 * failure undoes only what already succeeded, so deinit is called only after init returned true.
 * The destructor undoes a successful open in reverse order.
 */
#include "targets/clap/host/ClapModule.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace orvane::host
{

using namespace orvane::clap;

namespace
{

/** Modules currently loaded, by full path. */
std::map<juce::String, std::weak_ptr<ClapModule>>& getLoadedModules()
{
    static std::map<juce::String, std::weak_ptr<ClapModule>> modules;
    return modules;
}

std::mutex& getLoadedModulesMutex()
{
    static std::mutex mutex;
    return mutex;
}

juce::String getDlError()
{
    // dlerror returns null when no error was recorded since the last call.
    const auto* message = dlerror();
    return message != nullptr ? juce::String::fromUTF8 (message) : juce::String ("unknown error");
}

} // namespace

std::shared_ptr<ClapModule> ClapModule::open (const juce::File& file, juce::String& error)
{
    const std::lock_guard<std::mutex> lock (getLoadedModulesMutex());
    auto& modules = getLoadedModules();
    const auto path = file.getFullPathName();

    // operator[] inserts an empty weak pointer for a new path; lock yields null both then and once
    // the last owner has released the module, so the library is loaded again.
    if (auto existing = modules[path].lock())
        return existing;

    if (!file.existsAsFile())
    {
        error = "no such file: " + path;
        return nullptr;
    }

    // RTLD_NOW makes unresolved symbols fail here instead of on first call; RTLD_LOCAL keeps the
    // library's symbols out of later lookups by other libraries.
    auto* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = "cannot load " + path + ": " + getDlError();
        return nullptr;
    }

    // clap_entry is a data object, so the symbol's address is the entry table itself.
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr)
    {
        error = path + " exports no clap_entry";
        dlclose (handle);
        return nullptr;
    }

    // The entry's function pointers are checked before init is called through one of them.
    if (!isClapVersionCompatible (entry->clap_version) || entry->init == nullptr ||
        entry->deinit == nullptr || entry->get_factory == nullptr)
    {
        error = path + " has an incompatible CLAP entry";
        dlclose (handle);
        return nullptr;
    }

    if (!entry->init (path.toRawUTF8()))
    {
        error = path + ": the entry's init failed";
        dlclose (handle);
        return nullptr;
    }

    const auto* factory =
        static_cast<const clap_plugin_factory_t*> (entry->get_factory (kClapPluginFactoryId));
    if (factory == nullptr || factory->get_plugin_count == nullptr ||
        factory->get_plugin_descriptor == nullptr || factory->create_plugin == nullptr)
    {
        error = path + " offers no plug-in factory";
        // init succeeded, so it is paired with deinit before the library is closed.
        entry->deinit();
        dlclose (handle);
        return nullptr;
    }

    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<ClapModule> module (new ClapModule (file, handle, entry, factory));
    // Only a weak pointer is kept, so the registry never keeps a library loaded by itself.
    modules[path] = module;
    return module;
}

ClapModule::ClapModule (const juce::File& fileIn, void* handleIn, const clap_plugin_entry_t* entryIn,
                        const clap_plugin_factory_t* factoryIn)
    : file (fileIn)
    , handle (handleIn)
    , entry (entryIn)
    , factory (factoryIn)
{
}

ClapModule::~ClapModule()
{
    // deinit runs before dlclose because its code lives in the library being closed.
    entry->deinit();
    dlclose (handle);
}

std::vector<ClapDescriptorInfo> ClapModule::getDescriptors() const
{
    std::vector<ClapDescriptorInfo> result;
    const auto count = factory->get_plugin_count (factory);
    // Null descriptors are skipped, so the result can be shorter than the factory's count.
    for (uint32_t i = 0; i < count; ++i)
        if (const auto* descriptor = factory->get_plugin_descriptor (factory, i))
            result.push_back (ClapDescriptorInfo::from (*descriptor));
    return result;
}

const clap_plugin_descriptor_t* ClapModule::findDescriptor (const juce::String& pluginId) const
{
    const auto count = factory->get_plugin_count (factory);
    for (uint32_t i = 0; i < count; ++i)
        if (const auto* descriptor = factory->get_plugin_descriptor (factory, i))
            if (descriptor->id != nullptr && pluginId == juce::String::fromUTF8 (descriptor->id))
                return descriptor;
    return nullptr;
}

} // namespace orvane::host

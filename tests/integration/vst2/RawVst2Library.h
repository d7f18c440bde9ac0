#pragma once

#include "tests/integration/vst2/Vst2Abi.h"

#include <cstdint>
#include <string>

namespace orvane::test
{

/**
    A VST 2.4 library opened the way a minimal host (a plug-in scanner) opens it: dlopen, an entry
    point (VSTPluginMain, or "main" as older hosts look it up), effOpen and effClose through the
    dispatcher, dlclose. No JUCE in between, so a test sees exactly what the deliverable does with
    raw opcodes.

    The host callback answers audioMasterVersion with 2400 and everything else with 0, unless a test
    brings its own.
*/
class RawVst2Library
{
public:
    /** Opens the library (RTLD_NOW | RTLD_LOCAL); see isLoaded() and getError(). */
    explicit RawVst2Library (const std::string& path);

    /** Unloads the library if unload() has not done so. */
    ~RawVst2Library();

    RawVst2Library (const RawVst2Library&) = delete;
    RawVst2Library& operator= (const RawVst2Library&) = delete;

    bool isLoaded() const noexcept { return handle != nullptr; }
    const std::string& getError() const noexcept { return error; }

    /** Calls the named entry point with @p hostCallback (the one described above when null) and
        sends effOpen; nullptr when the entry point or the plug-in fails. */
    AEffect* createEffect (const char* entryPointName = "VSTPluginMain",
                           audioMasterCallback hostCallback = nullptr);

    /** dlclose. Effects created from this library and not closed stay as they are. */
    void unload();

    /** True while the file is mapped into this process (dlopen with RTLD_NOLOAD). */
    static bool isMapped (const std::string& path);

    /** Sends effClose, after which the effect no longer exists. */
    static void closeEffect (AEffect* effect);

    /** The effect's dispatcher. */
    static std::intptr_t dispatch (AEffect* effect, int opcode, int index = 0, std::intptr_t value = 0,
                                   void* ptr = nullptr, float opt = 0.0f);

private:
    void* handle = nullptr;
    std::string error;
};

} // namespace orvane::test

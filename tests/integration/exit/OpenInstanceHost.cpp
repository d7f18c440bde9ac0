// A minimal host that ends its process, or unloads the plug-in, with an instance still open, as
// careless hosts and plug-in scanners do. Raw ABI calls only (no JUCE in this process), so whatever
// runs at exit is the plug-in's own.
//
//     orvane-open-instance-host <vst2|clap> <library file> <exit|return|unload>
//
// It loads the library, creates one instance, lets it process a few blocks (so that its engines
// reshape their responses on their own threads), writes "open" on a line of its standard output
// and waits until its standard input ends. Then, never closing the instance:
// - exit: calls exit(0);
// - return: returns 0 from main;
// - unload: unloads the library (dlclose), waits a moment and returns 0 from main.
//
// Before it loads the library it registers an exit handler that lingers for a moment, as a host's
// own clean-up does: static objects and exit handlers go in the reverse order of their registration,
// so the plug-in's static objects are gone by then, and a thread of the plug-in still running gets
// the time to touch one of them. The exit status is 0 unless something faults; a setup failure
// gives 2.

#include "targets/clap/abi/ClapAbi.h"
#include "tests/integration/vst2/Vst2Abi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int setupFailure = 2;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
/** About a quarter of a second of audio: the first reshaping of the engines is under way after it. */
constexpr int blocksToProcess = 48;
/** How long the host's own exit work and the wait after an unload last. */
constexpr auto lingerTime = std::chrono::milliseconds (300);
constexpr const char* clapPluginId = "com.Zentrova.Orvane";

void lingerAtExit()
{
    std::this_thread::sleep_for (lingerTime);
}

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "open-instance host: %s\n", what.c_str());
    std::fflush (stderr);
    std::_Exit (setupFailure);
}

/** Stereo buffers of one block: a quiet sine in, silence out. */
struct StereoBlock
{
    StereoBlock()
    {
        for (int i = 0; i < blockSize; ++i)
            for (auto& channel : input)
                channel[(size_t)i] = 0.1f * (float)std::sin (0.05 * i);
    }

    std::vector<float> input[2] = { std::vector<float> ((size_t)blockSize),
                                    std::vector<float> ((size_t)blockSize) };
    std::vector<float> output[2] = { std::vector<float> ((size_t)blockSize),
                                     std::vector<float> ((size_t)blockSize) };
    float* inputs[2] = { input[0].data(), input[1].data() };
    float* outputs[2] = { output[0].data(), output[1].data() };
};

//==============================================================================
std::intptr_t vst2HostCallback (AEffect*, int opcode, int, std::intptr_t, void*, float)
{
    constexpr std::intptr_t hostVstVersion = 2400;
    return opcode == audioMasterVersion ? hostVstVersion : 0;
}

void openVst2Instance (void* library)
{
    using EntryPoint = AEffect* (*)(audioMasterCallback);
    const auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    if (entry == nullptr)
        fail ("no VSTPluginMain");

    auto* effect = entry (vst2HostCallback);
    if (effect == nullptr)
        fail ("VSTPluginMain made no effect");

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, (float)sampleRate);
    effect->dispatcher (effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    StereoBlock block;
    for (int i = 0; i < blocksToProcess; ++i)
        effect->processReplacing (effect, block.inputs, block.outputs, blockSize);
}

//==============================================================================
namespace clapHost
{
using namespace orvane::clap;

const void* getExtension (const clap_host_t*, const char*)
{
    return nullptr;
}

void ignoreRequest (const clap_host_t*) {}

uint32_t noEvents (const clap_input_events_t*)
{
    return 0;
}

const clap_event_header_t* noEvent (const clap_input_events_t*, uint32_t)
{
    return nullptr;
}

bool dropEvent (const clap_output_events_t*, const clap_event_header_t*)
{
    return true;
}

const clap_host_t host{ kClapVersion, nullptr,      "open-instance host", "Orvane tests", "",
                        "1.0",        getExtension, ignoreRequest,        ignoreRequest,  ignoreRequest };
} // namespace clapHost

void openClapInstance (void* library, const char* path)
{
    using namespace orvane::clap;

    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));
    if (entry == nullptr || !entry->init (path))
        fail ("no clap_entry, or its init failed");

    const auto* factory =
        static_cast<const clap_plugin_factory_t*> (entry->get_factory (kClapPluginFactoryId));
    if (factory == nullptr)
        fail ("no plug-in factory");

    const auto* plugin = factory->create_plugin (factory, &clapHost::host, clapPluginId);
    if (plugin == nullptr || !plugin->init (plugin))
        fail ("the plug-in could not be created");

    if (!plugin->activate (plugin, sampleRate, 1, blockSize) || !plugin->start_processing (plugin))
        fail ("the plug-in could not be activated");

    StereoBlock block;
    const clap_audio_buffer_t input{ block.inputs, nullptr, 2, 0, 0 };
    clap_audio_buffer_t output{ block.outputs, nullptr, 2, 0, 0 };
    const clap_input_events_t inEvents{ nullptr, clapHost::noEvents, clapHost::noEvent };
    const clap_output_events_t outEvents{ nullptr, clapHost::dropEvent };

    for (int i = 0; i < blocksToProcess; ++i)
    {
        const clap_process_t process{
            (int64_t)i * blockSize, (uint32_t)blockSize, nullptr, &input, &output, 1, 1, &inEvents, &outEvents
        };
        plugin->process (plugin, &process);
    }
}

void waitForEndOfInput()
{
    char buffer[64];
    while (::read (STDIN_FILENO, buffer, sizeof (buffer)) > 0)
    {
    }
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        fail ("usage: orvane-open-instance-host <vst2|clap> <library> <exit|return|unload>");

    const std::string format = argv[1];
    const char* path = argv[2];
    const std::string ending = argv[3];
    if ((format != "vst2" && format != "clap") ||
        (ending != "exit" && ending != "return" && ending != "unload"))
        fail ("unknown format or ending");

    std::atexit (lingerAtExit);

    auto* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        fail (std::string ("dlopen: ") + dlerror());

    if (format == "vst2")
        openVst2Instance (library);
    else
        openClapInstance (library, path);

    std::printf ("open\n");
    std::fflush (stdout);
    waitForEndOfInput();

    if (ending == "exit")
        std::exit (0);

    if (ending == "unload")
    {
        dlclose (library);
        lingerAtExit();
    }
    return 0;
}

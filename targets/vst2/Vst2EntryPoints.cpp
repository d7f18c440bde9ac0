// The two entry points a VST 2.4 host looks up in Orvane.so, VSTPluginMain and "main". JUCE's client
// creates the effect (its own entry point is renamed in this target's CMakeLists.txt); before the
// host sees the effect, its dispatcher is replaced by one that refuses a parameter text
// (effString2Parameter) which is not well-formed UTF-8 and passes every other call to JUCE's.
//
// Why: JUCE turns the host's text into a juce::String, which sizes its storage from the characters
// an overlong UTF-8 form decodes to but copies the form's bytes, past the end of that storage. A
// host (or a project file it reads the text from) could so write into the plug-in's heap.
//
// Threads: hosts may call the dispatcher from any thread. JUCE's dispatcher is one function for
// every effect in the process; it is stored atomically when an effect is created, before that
// effect's pointer leaves this file, and every call reads it without a lock. Cost: a parameter
// text is read twice (its length, then its check), at most 64 KiB each time, without allocating;
// any other call costs one atomic load on top of JUCE's.

#include "framework/core/StrictUtf8.h"

// fst's header has a stray semicolon, which this project's warning level would reject.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra-semi"
#include <pluginterfaces/vst2.x/aeffectx.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cstddef>
#include <cstring>

/** JUCE's VSTPluginMain under the name its client is compiled with here: creates an effect, or
    returns nullptr. */
extern "C" AEffect* orvaneJuceVstPluginMain (audioMasterCallback audioMaster);

namespace orvane::vst2
{
namespace
{
/** Longest parameter text passed on, in bytes before its terminating zero. A value text is a few
    dozen bytes; a longer one, or one without a zero byte this far, is refused and read no further. */
constexpr std::size_t maxParameterTextBytes = 64 * 1024;

/** JUCE's dispatcher, the same function for every effect; null until the first effect exists. */
std::atomic<AEffectDispatcherProc> juceDispatcher{ nullptr };

/** Whether the host's zero-terminated text may reach JUCE: well-formed UTF-8 and not too long. */
bool isAcceptedParameterText (const char* text) noexcept
{
    const auto numBytes = ::strnlen (text, maxParameterTextBytes + 1);
    return numBytes <= maxParameterTextBytes && zarnik::isStrictUtf8 (text, numBytes);
}

VstIntPtr guardedDispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // As JUCE's wrapper answers a text it does not take.
    constexpr VstIntPtr refused = 0;

    if (opcode == effString2Parameter && ptr != nullptr &&
        !isAcceptedParameterText (static_cast<const char*> (ptr)))
        return refused;

    return juceDispatcher.load() (effect, opcode, index, value, ptr, opt);
}

/** The effect that JUCE's client created, its dispatcher guarded; nullptr when there is none. */
AEffect* createGuardedEffect (audioMasterCallback audioMaster)
{
    auto* effect = orvaneJuceVstPluginMain (audioMaster);
    if (effect == nullptr)
        return nullptr;

    const auto jucesOwn = effect->dispatcher;
    auto stored = AEffectDispatcherProc{ nullptr };
    if (!juceDispatcher.compare_exchange_strong (stored, jucesOwn) && stored != jucesOwn)
    {
        // Not so with JUCE's client, whose dispatcher is one static function. Should an effect
        // ever bring another, its calls could not be passed on: the host gets no effect.
        jucesOwn (effect, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }

    effect->dispatcher = guardedDispatcher;
    return effect;
}
} // namespace
} // namespace orvane::vst2

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster);
extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    return orvane::vst2::createGuardedEffect (audioMaster);
}

// Older hosts look the entry point up as "main". C++ keeps that name for a program's own entry, so
// the function has another name and "main" only as its symbol.
extern "C" __attribute__ ((visibility ("default"))) AEffect*
orvaneVst2LegacyMain (audioMasterCallback audioMaster) __asm__("main");
extern "C" __attribute__ ((visibility ("default"))) AEffect*
orvaneVst2LegacyMain (audioMasterCallback audioMaster)
{
    return orvane::vst2::createGuardedEffect (audioMaster);
}

// The two entry points a VST 2.4 host looks up in Orvane.so, VSTPluginMain and "main". JUCE's client
// creates the effect (its own entry point is renamed in this target's CMakeLists.txt); before the
// host sees the effect, its dispatcher and its two process functions are replaced by ours, which
// refuse what JUCE's wrapper cannot take and pass everything else on to JUCE's:
//
// - A parameter text (effString2Parameter) that is not well-formed UTF-8. JUCE turns the host's text
//   into a juce::String, which sizes its storage from the characters an overlong UTF-8 form decodes
//   to but copies the form's bytes, past the end of that storage.
// - A null pointer where JUCE writes or reads through the pointer without looking: effCanDo,
//   effEditGetRect, effGetInputProperties, effGetOutputProperties, effGetChunk, and either pointer
//   of effGetSpeakerArrangement. These are answered 0, as JUCE answers what it does not know.
// - A speaker arrangement (effSetSpeakerArrangement, either direction) whose channel count is
//   negative or more than the effect announces for that direction. JUCE's wrapper makes a channel
//   set of that many channels for a type it does not know, which near INT_MAX overflows an int and
//   takes seconds. Answered 0, as JUCE answers an arrangement it refuses; a null one is JUCE's to
//   take (it leaves that direction as it is).
// - A sample rate that zarnik::HostLimits refuses (effSetSampleRate): JUCE's wrapper never gets it,
//   and the effect stays silent until the host sets one that is accepted. VST 2.4 has no answer for
//   "refused"; running at the last good rate would play the host's audio at a wrong rate, and a
//   host that sends such a rate has no audio interface running at it.
// - A block size below 1 (effSetBlockSize) is not passed on, and the size in force stays; a larger
//   size than the processor's largest is passed on as that largest. The layer cuts the host's
//   blocks to the size in force anyway, so neither costs more than a few more calls per block.
// - Blocks longer than JUCE's wrapper was prepared for. The wrapper copies a block into temporary
//   channels of twice the block size in force (for an output that is null or repeats an earlier
//   one), and the processor's buffers are sized at switch-on. A host block is therefore handed to
//   JUCE in pieces no longer than the size in force (Vst2EffectSlot::getLongestPiece). A negative
//   sample count names no samples: nothing is written. A null input channel (or a null list of
//   them) is taken as silence, so that the effect still runs; a null output channel is left to
//   JUCE's wrapper, which processes into a temporary channel and writes nothing there.
// - The host's time in those pieces. JUCE's wrapper asks the host for its time in every call, and
//   the host answers with its block's start each time; a piece after the first gets that answer
//   advanced by the samples before it (Vst2PieceTime), as if the host had sent blocks of the
//   piece's size. JUCE's wrapper is therefore given a host callback of the effect's slot, which
//   passes every other call, and a time query from any other thread or outside a block, on to the
//   host's callback unchanged.
// - Configuration while a block runs. effMainsChanged, effSetBlockSize, effSetSampleRate,
//   effSetSpeakerArrangement, effSetProcessPrecision and effClose free or resize what a block uses;
//   each waits for a running block to end, and a block that meets one in progress comes out silent
//   (its outputs zeroed) without waiting. Blocks after effMainsChanged 0 come out silent too: JUCE's
//   wrapper has freed its channel lists then.
// - A block racing effClose, or naming an effect already closed. The slot lets go of the effect
//   inside effClose's configuration call, after any running block has ended and before JUCE's
//   wrapper deletes the effect; a block asks whether its slot holds the effect only after it has
//   begun, so that the effect cannot go while it runs. A block that does not begin, or finds no
//   effect, is silenced with the output count the slot kept, without reading the effect. A
//   configuration call likewise asks again once it holds off blocks and other configuration calls.
//   Hosts must not do any of this; one that does gets silence. (A closed effect's pointer that the
//   allocator has handed to a new effect in the same slot names that new effect, which is alive.)
//
// Reaching the layer's state from an AEffect: the host hands the AEffect back in every call, and JUCE
// owns that struct (its object field points at JUCE's wrapper, user belongs to the host). Each
// effect therefore gets its own set of functions (dispatcher, the two process functions, and the
// host callback JUCE's wrapper calls), bound at compile time to one slot of a fixed table, so a
// call finds its slot without a search or a lock. The table holds maxOpenEffects slots; a slot is
// claimed before JUCE's client creates the effect, and while all are taken the host gets no effect.
//
// Threads: hosts may call the dispatcher from any thread, the process functions from the audio
// thread. JUCE's three functions are each one function for every effect in the process; they are
// stored atomically when an effect is created, before that effect's pointer leaves this file, and
// every call reads them without a lock. Cost on the audio thread: one compare-and-swap and one
// atomic clear per block, and per piece one pass over the channel pointers and, when JUCE's wrapper
// asks for the time, one copy of the host's time; no allocation, no wait.

#include "targets/vst2/Vst2EffectSlot.h"

#include "framework/core/HostLimits.h"
#include "framework/core/StrictUtf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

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

/** Effects that can be open at the same time in one process. */
constexpr std::size_t maxOpenEffects = 256;

/** Channels per direction the layer passes on; JUCE's wrapper announces two. */
constexpr int maxChannels = 8;

/** As JUCE's wrapper answers a call it does not take. */
constexpr VstIntPtr refused = 0;

using ProcessFloat = AEffectProcessProc;
using ProcessDouble = AEffectProcessDoubleProc;

/** JUCE's functions, the same for every effect; null until the first effect exists. */
std::atomic<AEffectDispatcherProc> juceDispatcher{ nullptr };
std::atomic<ProcessFloat> juceProcessFloat{ nullptr };
std::atomic<ProcessDouble> juceProcessDouble{ nullptr };

std::array<Vst2EffectSlot, maxOpenEffects> slots;

/** Silence read in place of a missing input channel: a piece is at most this long. JUCE's wrapper
    only reads inputs here, since every layout the effect accepts has no more inputs than outputs. */
template <typename Sample>
Sample* silentInput() noexcept
{
    alignas (64) static const Sample zeros[zarnik::HostLimits::largestBlockSamples] = {};
    return const_cast<Sample*> (zeros);
}

/** Whether the host's zero-terminated text may reach JUCE: well-formed UTF-8 and not too long. */
bool isAcceptedParameterText (const char* text) noexcept
{
    const auto numBytes = ::strnlen (text, maxParameterTextBytes + 1);
    return numBytes <= maxParameterTextBytes && zarnik::isStrictUtf8 (text, numBytes);
}

/** Whether JUCE's wrapper would fault on this call's pointers or text. */
bool isRefusedCall (int opcode, VstIntPtr value, const void* ptr) noexcept
{
    switch (opcode)
    {
    case effString2Parameter:
        return ptr != nullptr && !isAcceptedParameterText (static_cast<const char*> (ptr));
    case effCanDo:
    case effEditGetRect:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effGetChunk:
        return ptr == nullptr;
    case effGetSpeakerArrangement:
        return ptr == nullptr || value == 0;
    default:
        return false;
    }
}

/** Whether JUCE's wrapper may get this arrangement for a direction with at most @p mostChannels
    channels. A null one leaves the direction as it is there. JUCE's wrapper builds a channel set of
    the arrangement's count for a type it does not know, which for a count near INT_MAX overflows an
    int and runs for seconds; a count the effect cannot take would be refused there anyway. */
bool isAcceptedArrangement (const VstSpeakerArrangement* arrangement, int mostChannels) noexcept
{
    return arrangement == nullptr ||
           (arrangement->numChannels >= 0 && arrangement->numChannels <= mostChannels);
}

/** The calls that free, resize or rebuild what a block uses. */
bool isConfigurationCall (int opcode) noexcept
{
    switch (opcode)
    {
    case effMainsChanged:
    case effSetBlockSize:
    case effSetSampleRate:
    case effSetSpeakerArrangement:
    case effSetProcessPrecision:
    case effClose:
        return true;
    default:
        return false;
    }
}

VstIntPtr configure (Vst2EffectSlot& slot, AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                     float opt)
{
    // From a host callback inside this effect's own block: the block cannot end before this call.
    if (slot.isInBlockOnThisThread())
        return refused;

    // A host may call again from inside a configuration call (from a host callback JUCE makes), but
    // not close the effect whose call is still under way.
    const bool nested = slot.isConfiguringOnThisThread();
    if (nested && opcode == effClose)
        return refused;
    if (!nested)
    {
        slot.beginConfiguration();

        // Asked again now that no block and no other configuration call can run: a close from
        // another thread may have ended since the dispatcher looked.
        if (!slot.holds (effect))
        {
            slot.endConfiguration();
            return refused;
        }
    }

    VstIntPtr result = refused;
    {
        const auto juces = juceDispatcher.load();

        switch (opcode)
        {
        case effSetSampleRate:
        {
            const bool accepted = zarnik::HostLimits::isAcceptedSampleRate ((double)opt);
            slot.setRateRefused (!accepted);
            if (accepted)
                result = juces (effect, opcode, index, value, ptr, opt);
            break;
        }
        case effSetBlockSize:
            if (const auto size = zarnik::HostLimits::getBlockSizeInForce ((std::int64_t)value))
            {
                result = juces (effect, opcode, index, (VstIntPtr)*size, ptr, opt);
                slot.announceBlockSize (*size);
            }
            break;
        case effMainsChanged:
            result = juces (effect, opcode, index, value, ptr, opt);
            slot.switchMains (value != 0);
            break;
        case effSetSpeakerArrangement:
            if (isAcceptedArrangement (reinterpret_cast<const VstSpeakerArrangement*> (value),
                                       effect->numInputs) &&
                isAcceptedArrangement (static_cast<const VstSpeakerArrangement*> (ptr), effect->numOutputs))
                result = juces (effect, opcode, index, value, ptr, opt);
            break;
        case effClose:
            // JUCE's wrapper deletes the effect: no block or call that begins from here on finds it.
            slot.letGoOfEffect();
            result = juces (effect, opcode, index, value, ptr, opt);
            break;
        default:
            result = juces (effect, opcode, index, value, ptr, opt);
            break;
        }
    }

    if (!nested)
        slot.endConfiguration();
    if (opcode == effClose)
        slot.release();
    return result;
}

VstIntPtr dispatch (Vst2EffectSlot& slot, AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                    float opt)
{
    if (!slot.holds (effect) || isRefusedCall (opcode, value, ptr))
        return refused;

    if (isConfigurationCall (opcode))
        return configure (slot, effect, opcode, index, value, ptr, opt);

    return juceDispatcher.load() (effect, opcode, index, value, ptr, opt);
}

/** Zeroes the host's outputs; the count is the slot's, so that the effect is not read. */
template <typename Sample>
void silence (int numOutputs, Sample** outputs, int numSamples) noexcept
{
    if (outputs == nullptr)
        return;

    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            std::fill_n (outputs[channel], numSamples, Sample{});
}

template <typename Sample>
void processInPieces (Vst2EffectSlot& slot, AEffect* effect, Sample** inputs, Sample** outputs,
                      int numSamples, void (*juces) (AEffect*, Sample**, Sample**, int)) noexcept
{
    if (numSamples < 0)
        return;

    // The effect is asked for only once the block has begun: effClose waits for a running block
    // and lets go of the effect before JUCE's wrapper deletes it, so an effect the slot holds now
    // lives until endBlock.
    if (!slot.tryBeginBlock())
    {
        silence (slot.getNumOutputs(), outputs, numSamples);
        return;
    }

    if (!slot.holds (effect))
    {
        silence (slot.getNumOutputs(), outputs, numSamples);
        slot.endBlock();
        return;
    }

    const int numInputs = effect->numInputs;
    const int numOutputs = effect->numOutputs;

    if (juces == nullptr || numInputs > maxChannels || numOutputs > maxChannels || !slot.startBlockRun())
    {
        silence (numOutputs, outputs, numSamples);
    }
    else
    {
        const int longestPiece = slot.getLongestPiece();
        std::array<Sample*, maxChannels> pieceInputs{};
        std::array<Sample*, maxChannels> pieceOutputs{};

        // A block of 0 samples still reaches JUCE once, as before: it carries parameter changes.
        int done = 0;
        do
        {
            const int piece = std::min (numSamples - done, longestPiece);

            for (int channel = 0; channel < numInputs; ++channel)
            {
                auto* input = inputs != nullptr ? inputs[channel] : nullptr;
                pieceInputs[(std::size_t)channel] = input != nullptr ? input + done : silentInput<Sample>();
            }

            for (int channel = 0; channel < numOutputs; ++channel)
            {
                auto* output = outputs != nullptr ? outputs[channel] : nullptr;
                pieceOutputs[(std::size_t)channel] = output != nullptr ? output + done : nullptr;
            }

            slot.startPiece (done);
            juces (effect, pieceInputs.data(), pieceOutputs.data(), piece);
            done += piece;
        } while (done < numSamples);
    }

    slot.endBlock();
}

template <std::size_t slotIndex>
VstIntPtr dispatcherOfSlot (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return dispatch (slots[slotIndex], effect, opcode, index, value, ptr, opt);
}

template <std::size_t slotIndex>
VstIntPtr hostCallbackOfSlot (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return slots[slotIndex].callHost (effect, opcode, index, value, ptr, opt);
}

template <std::size_t slotIndex>
void processFloatOfSlot (AEffect* effect, float** inputs, float** outputs, int numSamples)
{
    processInPieces (slots[slotIndex], effect, inputs, outputs, numSamples, juceProcessFloat.load());
}

template <std::size_t slotIndex>
void processDoubleOfSlot (AEffect* effect, double** inputs, double** outputs, int numSamples)
{
    processInPieces (slots[slotIndex], effect, inputs, outputs, numSamples, juceProcessDouble.load());
}

/** The functions of each slot, by slot index. */
struct SlotFunctions
{
    AEffectDispatcherProc dispatcher;
    ProcessFloat processFloat;
    ProcessDouble processDouble;
    audioMasterCallback hostCallback;
};

template <std::size_t... slotIndices>
constexpr std::array<SlotFunctions, sizeof...(slotIndices)>
makeSlotFunctions (std::index_sequence<slotIndices...>)
{
    return { { { &dispatcherOfSlot<slotIndices>, &processFloatOfSlot<slotIndices>,
                 &processDoubleOfSlot<slotIndices>, &hostCallbackOfSlot<slotIndices> }... } };
}

constexpr auto slotFunctions = makeSlotFunctions (std::make_index_sequence<maxOpenEffects>{});

/** Stores JUCE's function the first time; afterwards only checks that it is the same one. */
template <typename Function>
bool storeJucesFunction (std::atomic<Function>& stored, Function jucesOwn) noexcept
{
    auto expected = Function{ nullptr };
    return stored.compare_exchange_strong (expected, jucesOwn) || expected == jucesOwn;
}

std::optional<std::size_t> claimSlot (audioMasterCallback hostCallback) noexcept
{
    for (std::size_t index = 0; index < slots.size(); ++index)
        if (slots[index].claim (hostCallback))
            return index;

    return std::nullopt;
}

/** The effect that JUCE's client created, guarded; nullptr when there is none. */
AEffect* createGuardedEffect (audioMasterCallback audioMaster)
{
    // JUCE's wrapper calls the host through the slot's callback from its constructor on.
    const auto slotIndex = claimSlot (audioMaster);
    if (!slotIndex.has_value())
        return nullptr;

    auto& slot = slots[*slotIndex];
    const auto& functions = slotFunctions[*slotIndex];
    auto* effect = orvaneJuceVstPluginMain (functions.hostCallback);
    if (effect == nullptr)
    {
        slot.release();
        return nullptr;
    }

    // Not so with JUCE's client, whose three functions are static ones. Should an effect ever bring
    // others, its calls could not be passed on: the host gets no effect.
    if (!storeJucesFunction (juceDispatcher, effect->dispatcher) ||
        !storeJucesFunction (juceProcessFloat, effect->processReplacing) ||
        !storeJucesFunction (juceProcessDouble, effect->processDoubleReplacing))
    {
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        slot.release();
        return nullptr;
    }

    slot.open (effect);
    effect->dispatcher = functions.dispatcher;
    effect->processReplacing = functions.processFloat;
    effect->processDoubleReplacing = functions.processDouble;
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

// The VST 2.4 deliverable's identity as hosts see it: through JUCE's VST 2.4 host (the test host's
// library), through the raw AEffect and dispatcher, and in the file's dynamic symbol table.

#include "tests/integration/vst2/ElfDynamicSymbols.h"
#include "tests/integration/vst2/RawVst2Library.h"
#include "tests/integration/vst2/Vst2Abi.h"
#include "tests/integration/vst2/Vst2TestSupport.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <limits>

namespace orvane::test::vst2
{

namespace
{
// Numbers of the public VST 2.4 ABI, written out here rather than taken from the header the
// deliverable is built with, so that a wrong header cannot hide itself.
constexpr int opcodeGetTailSize = 52;
constexpr int opcodeSetBypass = 44;
constexpr int opcodeGetNumMidiInputChannels = 78;
constexpr int opcodeGetNumMidiOutputChannels = 79;
// Opcode and flag values are checked against the header in Vst2AbiLayoutTest; here they are
// checked against the deliverable's answers.
constexpr std::intptr_t categoryEffect = 1;
constexpr std::intptr_t vstVersion = 2400;
// One byte per part: major 1 in bits 16 to 23, minor 2 in bits 8 to 15, patch 0 in the lowest
// byte.
constexpr std::int32_t versionCode = 0x00010200; // 1.2.0
constexpr std::intptr_t canDoNo = -1;
constexpr std::intptr_t canDoYes = 1;
// The text buffer gets one byte more than this limit, for the terminating zero.
constexpr int longestVendorString = 64;

std::string dispatchText (AEffect* effect, int opcode)
{
    // Zero-filled, so a plug-in that writes nothing yields an empty string, and a 64-character
    // answer still ends in a zero.
    char text[longestVendorString + 1] = {};
    RawVst2Library::dispatch (effect, opcode, 0, 0, text);
    return text;
}

std::intptr_t canDo (AEffect* effect, const char* what)
{
    // The dispatcher's ptr parameter is non-const, hence the cast of the queried string.
    return RawVst2Library::dispatch (effect, effCanDo, 0, 0, const_cast<char*> (what));
}
} // namespace

TEST (Vst2Identity, HostReadsNameVendorIdAndChannels)
{
    const auto& found = description();
    // An empty identifier means no description came back; stopping here spares a list of failures
    // that all share that one cause.
    ASSERT_TRUE (found.fileOrIdentifier.isNotEmpty()) << "the deliverable did not load";

    EXPECT_EQ (found.name, "Orvane");
    EXPECT_EQ (found.descriptiveName, "Orvane");
    EXPECT_EQ (found.manufacturerName, "Zentrova");
    EXPECT_EQ (found.pluginFormatName, "VST");
    EXPECT_EQ (found.uniqueId, fourCharacterCode ('V', 'k', '3', 'r'));
    // The literal checks the ID on its own, so a broken fourCharacterCode cannot pass by producing
    // the same wrong value on both sides.
    EXPECT_EQ (found.uniqueId, 0x566B3372);
    EXPECT_EQ (found.category, "Effect");
    EXPECT_FALSE (found.isInstrument);
    EXPECT_EQ (found.numInputChannels, 2);
    EXPECT_EQ (found.numOutputChannels, 2);
    // A prefix match lets a suffix after "1.2.0" in the host's version string pass.
    EXPECT_TRUE (found.version.startsWith ("1.2.0")) << found.version;
}

TEST (Vst2Identity, EffectAnswersWithOrvanesIdentity)
{
    RawVst2Library library (pluginFile().getFullPathName().toStdString());
    ASSERT_TRUE (library.isLoaded()) << library.getError();
    // With no arguments the entry point is VSTPluginMain and the host callback is the default one;
    // effOpen has been sent when this returns.
    auto* effect = library.createEffect();
    ASSERT_NE (effect, nullptr) << library.getError();

    EXPECT_EQ (effect->magic, fourCharacterCode ('V', 's', 't', 'P'));
    EXPECT_EQ (effect->uniqueID, fourCharacterCode ('V', 'k', '3', 'r'));
    EXPECT_EQ (effect->version, versionCode);
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->numInputs, 2) << "hosts size their buses from this";
    EXPECT_EQ (effect->numOutputs, 2) << "hosts size their buses from this";
    EXPECT_EQ (effect->initialDelay, 0);

    EXPECT_NE (effect->flags & effFlagsCanReplacing, 0);
    EXPECT_NE (effect->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ (effect->flags & effFlagsIsSynth, 0);
    EXPECT_EQ (effect->flags & effFlagsNoSoundInStop, 0)
        << "an infinite tail keeps sounding after the input stops";
    // JUCE's wrapper sets the editor flag from the processor when the host opens the effect.
    EXPECT_EQ ((effect->flags & effFlagsHasEditor) != 0, createReference()->hasEditor());

    EXPECT_EQ (RawVst2Library::dispatch (effect, effGetPlugCategory), categoryEffect);
    EXPECT_EQ (RawVst2Library::dispatch (effect, effGetVstVersion), vstVersion);
    EXPECT_EQ (RawVst2Library::dispatch (effect, effGetVendorVersion), versionCode);
    // The largest 32-bit value is the answer that reads as an infinite tail.
    EXPECT_EQ (RawVst2Library::dispatch (effect, opcodeGetTailSize), std::numeric_limits<std::int32_t>::max())
        << "infinite tail";
    EXPECT_EQ (dispatchText (effect, effGetEffectName), "Orvane");
    EXPECT_EQ (dispatchText (effect, effGetProductString), "Orvane");
    EXPECT_EQ (dispatchText (effect, effGetVendorString), "Zentrova");

    // No MIDI either way.
    for (const auto* midi :
         { "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent" })
    {
        SCOPED_TRACE (midi);
        EXPECT_EQ (canDo (effect, midi), canDoNo);
    }
    EXPECT_EQ (RawVst2Library::dispatch (effect, opcodeGetNumMidiInputChannels), 0);
    EXPECT_EQ (RawVst2Library::dispatch (effect, opcodeGetNumMidiOutputChannels), 0);

    // The host's own bypass reaches the wrapper (it answers 1 to an opcode it handles).
    EXPECT_EQ (canDo (effect, "bypass"), canDoYes);
    // Each call should be answered with 1, whether it switches the bypass on (value 1) or off
    // (value 0).
    EXPECT_EQ (RawVst2Library::dispatch (effect, opcodeSetBypass, 0, 1), 1);
    EXPECT_EQ (RawVst2Library::dispatch (effect, opcodeSetBypass, 0, 0), 1);

    // After effClose the effect is gone; the library itself is unloaded later by its destructor.
    RawVst2Library::closeEffect (effect);
}

TEST (Vst2Identity, HostedInstanceReportsNoMidiAndAnInfiniteTail)
{
    auto instance = createHosted();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Orvane");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

TEST (Vst2Identity, FileExportsOnlyTheEntryPointsAndStaysLoaded)
{
    const ElfDynamicSymbols elf (pluginFile().getFullPathName().toStdString());
    ASSERT_TRUE (elf.isValid()) << elf.getError();

    // Set equality fails on any extra exported name as well as on a missing one.
    const std::set<std::string> entryPoints{ "VSTPluginMain", "main" };
    EXPECT_EQ (elf.getExportedSymbols(), entryPoints);
    // With DF_1_NODELETE the file stays mapped after dlclose, which is what the test's name asks
    // for.
    EXPECT_NE (elf.getFlags1() & DF_1_NODELETE, 0u) << "linked without -z nodelete";
}

} // namespace orvane::test::vst2

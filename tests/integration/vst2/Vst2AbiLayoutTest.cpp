// The VST 2.4 declarations that the deliverable and JUCE's VST 2.4 host are built with, checked
// against the sizes, offsets and numbers of the public VST 2.4 ABI (written out here), so that a
// change of Debian's fst headers cannot silently change what hosts and the plug-in exchange.

#include "tests/integration/vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace orvane::test
{

namespace
{
// Byte sizes from the public VST 2.4 ABI; the arrangement size below is built from the first two:
// 8 leading bytes plus 8 speakers of 112 bytes, 8 + 8 × 112 = 904.
constexpr std::size_t speakerPropertiesBytes = 112;
constexpr std::size_t speakersInArrangement = 8;
constexpr std::size_t pinPropertiesBytes = 128;
constexpr std::size_t timeInfoBytes = 88;
} // namespace

TEST (Vst2AbiLayout, StructsHaveThePublicLayout)
{
    // The speaker's type field sits at byte 80 of its 112, and the speaker array starts 8 bytes
    // into the arrangement.
    EXPECT_EQ (sizeof (VstSpeakerProperties), speakerPropertiesBytes);
    EXPECT_EQ (offsetof (VstSpeakerProperties, type), 80u);
    EXPECT_EQ (offsetof (VstSpeakerArrangement, speakers), 8u);
    EXPECT_EQ (sizeof (VstSpeakerArrangement), 8u + speakersInArrangement * speakerPropertiesBytes);

    // Pin fields follow 64 leading bytes in steps of 4 (64, 68, 72), so any field that grows or
    // moves fails a later check too.
    EXPECT_EQ (sizeof (VstPinProperties), pinPropertiesBytes);
    EXPECT_EQ (offsetof (VstPinProperties, flags), 64u);
    EXPECT_EQ (offsetof (VstPinProperties, arrangementType), 68u);
    EXPECT_EQ (offsetof (VstPinProperties, shortLabel), 72u);

    // Offsets from 72 to 84 step by 4, which pins each of the last five fields to its own slot
    // within the 88 bytes.
    EXPECT_EQ (sizeof (VstTimeInfo), timeInfoBytes);
    EXPECT_EQ (offsetof (VstTimeInfo, tempo), 32u);
    EXPECT_EQ (offsetof (VstTimeInfo, timeSigNumerator), 64u);
    EXPECT_EQ (offsetof (VstTimeInfo, smpteOffset), 72u);
    EXPECT_EQ (offsetof (VstTimeInfo, smpteFrameRate), 76u);
    EXPECT_EQ (offsetof (VstTimeInfo, samplesToNextClock), 80u);
    EXPECT_EQ (offsetof (VstTimeInfo, flags), 84u);

    // Hosts read the effect's ID and its replacing process function at these offsets, so a shift
    // here would hand them other fields.
    EXPECT_EQ (offsetof (AEffect, uniqueID), 112u);
    EXPECT_EQ (offsetof (AEffect, processReplacing), 120u);
}

TEST (Vst2AbiLayout, OpcodesAndFlagsHaveThePublicNumbers)
{
    // Both numbers are held as long, so one table can hold enumerators and macros of any integer
    // type.
    struct Case
    {
        const char* name;
        long declared;
        long expected;
    };

    // Effect and host opcodes reuse numbers (effSetSpeakerArrangement and audioMasterUpdateDisplay
    // are both 42), so each entry is checked only against its own public value.
    const Case cases[] = {
        { "effSetSpeakerArrangement", effSetSpeakerArrangement, 42 },
        { "effSetBypass", effSetBypass, 44 },
        { "effGetTailSize", effGetTailSize, 52 },
        { "effKeysRequired", effKeysRequired, 57 },
        { "effGetVstVersion", effGetVstVersion, 58 },
        { "effGetSpeakerArrangement", effGetSpeakerArrangement, 69 },
        { "effGetNumMidiInputChannels", effGetNumMidiInputChannels, 78 },
        { "effGetNumMidiOutputChannels", effGetNumMidiOutputChannels, 79 },
        { "audioMasterIOChanged", audioMasterIOChanged, 13 },
        { "audioMasterVendorSpecific", audioMasterVendorSpecific, 35 },
        { "audioMasterUpdateDisplay", audioMasterUpdateDisplay, 42 },
        { "kVstPinIsActive", kVstPinIsActive, 1 },
        { "kVstPinIsStereo", kVstPinIsStereo, 2 },
        { "kVstPinUseSpeaker", kVstPinUseSpeaker, 4 },
        { "kSpeakerArrMono", kSpeakerArrMono, 0 },
        { "kSpeakerArrStereo", kSpeakerArrStereo, 1 },
        { "kPlugCategEffect", kPlugCategEffect, 1 },
    };

    for (const auto& c : cases)
    {
        // Without the trace a failure would show two bare numbers and not which name was declared
        // wrong.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.declared, c.expected);
    }
}

} // namespace orvane::test

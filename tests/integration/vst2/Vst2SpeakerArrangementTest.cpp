// The VST 2.4 speaker-arrangement opcodes against the built deliverable (also with channel counts
// the effect cannot take), and JUCE's VST 2.4 host sending them while it prepares an instance. The
// arrangement blocks handed to the plug-in here are exactly as long as their channel count needs, so in the
// AddressSanitizer build (ORVANE_SANITIZE) any read or write past a block, on either side, stops the test.

#include "tests/integration/vst2/RawVst2Library.h"
#include "tests/integration/vst2/Vst2Abi.h"
#include "tests/integration/vst2/Vst2TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::test::vst2
{

namespace
{
// JUCE's VST code sizes arrangement blocks as if the struct held eight speakers; the headers the
// deliverable and JUCE's host are built with must agree.
constexpr std::size_t speakersInStruct = 8;
static_assert (sizeof (VstSpeakerArrangement) == offsetof (VstSpeakerArrangement, speakers) +
                                                     speakersInStruct * sizeof (VstSpeakerProperties),
               "VstSpeakerArrangement must hold eight speakers, as JUCE's VST code assumes");

// Numbers of the public VST 2.4 ABI.
constexpr int arrangementMono = 0;
constexpr int arrangementStereo = 1;
constexpr int arrangement51 = 15;
constexpr int speakerMono = 0;
constexpr int speakerLeft = 1;
constexpr int speakerRight = 2;

struct FreeDeleter
{
    void operator() (void* block) const noexcept { std::free (block); }
};

using Arrangement = std::unique_ptr<VstSpeakerArrangement, FreeDeleter>;

/** A host's arrangement block, allocated for exactly its channels (no room for eight). */
Arrangement makeArrangement (int type, const std::vector<int>& speakerTypes)
{
    const auto size =
        offsetof (VstSpeakerArrangement, speakers) + speakerTypes.size() * sizeof (VstSpeakerProperties);
    Arrangement arrangement (static_cast<VstSpeakerArrangement*> (std::calloc (1, size)));
    arrangement->type = type;
    arrangement->numChannels = (int)speakerTypes.size();

    int i = 0;
    for (auto speaker : speakerTypes)
        arrangement->speakers[i++].type = speaker;

    return arrangement;
}

struct Arrangements
{
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
};

Arrangements getArrangements (AEffect* effect, std::intptr_t& result)
{
    Arrangements got;
    result = RawVst2Library::dispatch (effect, effGetSpeakerArrangement, 0,
                                       reinterpret_cast<std::intptr_t> (&got.in), &got.out);
    return got;
}

struct SetCase
{
    const char* name;
    int inType;
    std::vector<int> inSpeakers;
    int outType;
    std::vector<int> outSpeakers;
    bool accepted;
};
} // namespace

TEST (Vst2SpeakerArrangement, OpcodesReportAndAcceptTheSupportedLayouts)
{
    RawVst2Library library (pluginFile().getFullPathName().toStdString());
    ASSERT_TRUE (library.isLoaded()) << library.getError();
    auto* effect = library.createEffect();
    ASSERT_NE (effect, nullptr) << library.getError();

    std::intptr_t result = 0;
    auto initial = getArrangements (effect, result);
    ASSERT_EQ (result, 1);
    ASSERT_NE (initial.in, nullptr);
    ASSERT_NE (initial.out, nullptr);
    EXPECT_EQ (initial.in->type, arrangementStereo);
    EXPECT_EQ (initial.out->type, arrangementStereo);
    ASSERT_EQ (initial.in->numChannels, 2);
    ASSERT_EQ (initial.out->numChannels, 2);
    EXPECT_EQ (initial.out->speakers[0].type, speakerLeft);
    EXPECT_EQ (initial.out->speakers[1].type, speakerRight);

    const SetCase cases[] = {
        { "stereo to stereo",
          arrangementStereo,
          { speakerLeft, speakerRight },
          arrangementStereo,
          { speakerLeft, speakerRight },
          true },
        { "mono to stereo",
          arrangementMono,
          { speakerMono },
          arrangementStereo,
          { speakerLeft, speakerRight },
          true },
        { "mono to mono", arrangementMono, { speakerMono }, arrangementMono, { speakerMono }, true },
        { "5.1 to 5.1", arrangement51, { 1, 2, 3, 4, 5, 6 }, arrangement51, { 1, 2, 3, 4, 5, 6 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto in = makeArrangement (c.inType, c.inSpeakers);
        auto out = makeArrangement (c.outType, c.outSpeakers);

        const auto accepted = RawVst2Library::dispatch (
            effect, effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (in.get()), out.get());
        EXPECT_EQ (accepted != 0, c.accepted);

        if (c.accepted)
        {
            auto now = getArrangements (effect, result);
            ASSERT_EQ (result, 1);
            EXPECT_EQ (now.in->numChannels, (int)c.inSpeakers.size());
            EXPECT_EQ (now.out->numChannels, (int)c.outSpeakers.size());
            EXPECT_EQ (now.in->type, c.inType);
            EXPECT_EQ (now.out->type, c.outType);
        }
    }

    RawVst2Library::closeEffect (effect);
}

TEST (Vst2SpeakerArrangement, JucesHostSendsThemWhilePreparingAndChangingLayouts)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 128;

    auto instance = createHosted (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);

    // prepareToPlay hands the plug-in JUCE's own arrangement blocks.
    instance->prepareToPlay (sampleRate, blockSize);
    instance->releaseResources();

    const juce::AudioChannelSet mono = juce::AudioChannelSet::mono();
    const juce::AudioChannelSet stereo = juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (mono);
    monoToStereo.outputBuses.add (stereo);

    EXPECT_TRUE (instance->setBusesLayout (monoToStereo));
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 1);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    auto buffer = makeNoise (2, blockSize, 5);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    instance->releaseResources();
}

namespace
{
constexpr int arrangementUserDefined = -2;
/** A type that no VST 2.4 arrangement has. */
constexpr int arrangementUnknown = 1000;

/** One direction of an effSetSpeakerArrangement call; null when there is no type. */
struct Direction
{
    std::optional<int> type;
    int numChannels = 0;
};

const Direction stereoDirection{ arrangementStereo, 2 };
const Direction noDirection{};

struct RefusedCountCase
{
    const char* name;
    Direction in;
    Direction out;
};

void PrintTo (const RefusedCountCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedCountCase refusedCountCases[] = {
    { "UserDefinedInputOfLargestInt", { arrangementUserDefined, INT_MAX }, stereoDirection },
    { "UnknownInputOfLargestInt", { arrangementUnknown, INT_MAX }, stereoDirection },
    { "UserDefinedOutputOfLargestInt", stereoDirection, { arrangementUserDefined, INT_MAX } },
    { "UnknownOutputOfLargestIntNoInput", noDirection, { arrangementUnknown, INT_MAX } },
    { "UserDefinedInputOfMinusOne", { arrangementUserDefined, -1 }, stereoDirection },
    { "UnknownOutputOfSmallestInt", stereoDirection, { arrangementUnknown, INT_MIN } },
    { "UserDefinedInputOfThree", { arrangementUserDefined, 3 }, stereoDirection },
};

class Vst2RefusedChannelCountTest : public ::testing::TestWithParam<RefusedCountCase>
{
};

/** An arrangement block as long as the struct, claiming @p direction's count. */
std::unique_ptr<VstSpeakerArrangement> makeClaimedArrangement (const Direction& direction)
{
    if (!direction.type.has_value())
        return nullptr;

    auto arrangement = std::make_unique<VstSpeakerArrangement>();
    arrangement->type = *direction.type;
    arrangement->numChannels = direction.numChannels;
    return arrangement;
}
} // namespace

// JUCE's wrapper builds a channel set of an arrangement's count for a type it does not know; the
// deliverable refuses a count the effect cannot take before that, as JUCE refuses what it does not
// accept (0), and the layout stays as it was.
TEST_P (Vst2RefusedChannelCountTest, IsRefusedAndTheLayoutStays)
{
    const auto& c = GetParam();

    RawVst2Library library (pluginFile().getFullPathName().toStdString());
    ASSERT_TRUE (library.isLoaded()) << library.getError();
    auto* effect = library.createEffect();
    ASSERT_NE (effect, nullptr) << library.getError();

    const auto in = makeClaimedArrangement (c.in);
    const auto out = makeClaimedArrangement (c.out);
    EXPECT_EQ (RawVst2Library::dispatch (effect, effSetSpeakerArrangement, 0,
                                         reinterpret_cast<std::intptr_t> (in.get()), out.get()),
               0);

    std::intptr_t result = 0;
    const auto now = getArrangements (effect, result);
    ASSERT_EQ (result, 1);
    EXPECT_EQ (now.in->type, arrangementStereo);
    EXPECT_EQ (now.in->numChannels, 2);
    EXPECT_EQ (now.out->type, arrangementStereo);
    EXPECT_EQ (now.out->numChannels, 2);

    RawVst2Library::closeEffect (effect);
}

INSTANTIATE_TEST_SUITE_P (Counts, Vst2RefusedChannelCountTest, ::testing::ValuesIn (refusedCountCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace orvane::test::vst2

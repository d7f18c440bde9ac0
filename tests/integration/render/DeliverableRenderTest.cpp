// Twenty seconds of a drum loop through each built deliverable, loaded by the test host's library:
// with the default settings and with every switch on, in stereo and mono to stereo, the output is
// finite, bounded by "Soft Clip", and rings on after the loop stops; and the "Dynamic" and "Pitch"
// choices are clearly audible.

#include "tests/integration/render/RenderSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <tuple>

namespace orvane::test::render
{

void PrintTo (Deliverable deliverable, std::ostream* os)
{
    *os << nameOf (deliverable);
}

void PrintTo (Layout layout, std::ostream* os)
{
    *os << (layout == Layout::stereo ? "stereo" : "mono to stereo");
}

namespace
{

constexpr double loopSeconds = 20.0;
constexpr double hitsEndSeconds = 18.0;
constexpr juce::int64 loopSeed = 20261213;

/** "Soft Clip" holds every sample within this, dBFS. */
constexpr double softClipCeilingDb = 6.0;
/** The second after the last hit carries the responses' tail: far above silence (dBFS) and not
    far below the loop itself (dB). */
constexpr double tailFloorDb = -65.0;
constexpr double tailBelowLoopLimitDb = 45.0;
/** Two choices differ audibly: after the loop has stopped, where only the responses ring on, some
    octave band differs by more than this, dB. (Over the whole render the dry signal, the same for
    every choice, narrows the differences to 3..7 dB.) */
constexpr double audibleBandDifferenceDb = 6.0;

const ParameterValues everySwitchOnValues{
    { "Chain 1", 1.0f },   { "Chain 2", 1.0f },     { "Pillow", 1.0f },     { "Howl", 1.0f },
    { "Soft Clip", 1.0f }, { "Trip Enable", 1.0f }, { "Modulation", 0.5f }, { "Drive", 0.5f },
};

const DrumLoop& loopFor (Layout layout)
{
    static const auto stereo = makeDrumLoop (2, loopSeconds, hitsEndSeconds, loopSeed);
    static const auto mono = makeDrumLoop (1, loopSeconds, hitsEndSeconds, loopSeed);
    return layout == Layout::stereo ? stereo : mono;
}

enum class Setting
{
    defaults,
    everySwitchOn
};

using RenderCase = std::tuple<Deliverable, Layout, Setting>;

void PrintTo (Setting setting, std::ostream* os)
{
    *os << (setting == Setting::defaults ? "defaults" : "every switch on");
}

} // namespace

class DeliverableRender : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P (DeliverableRender, OutputIsFiniteBoundedAndRingsOnAfterTheLoop)
{
    const auto [deliverable, layout, setting] = GetParam();
    const auto& loop = loopFor (layout);
    ASSERT_GT (loop.endOfLastHit, 0);
    ASSERT_LT (loop.endOfLastHit + static_cast<int> (renderRate), loop.audio.getNumSamples());

    auto output =
        render (deliverable, layout,
                setting == Setting::everySwitchOn ? everySwitchOnValues : ParameterValues{}, loop.audio);
    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), loop.audio.getNumSamples());

    EXPECT_TRUE (isFinite (output));
    if (setting == Setting::everySwitchOn)
    {
        EXPECT_LE (peakDb (output), softClipCeilingDb);
    }

    // Both output channels carry the effect, also when the input is mono.
    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> channel (output.getArrayOfWritePointers() + c, 1, output.getNumSamples());
        EXPECT_GT (rmsDb (channel, 0, loop.endOfLastHit), tailFloorDb) << "channel " << c;
    }

    const auto loopDb = rmsDb (output, 0, loop.endOfLastHit);
    const auto tailDb = rmsDb (output, loop.endOfLastHit, loop.endOfLastHit + static_cast<int> (renderRate));
    RecordProperty ("loopDb", juce::String (loopDb, 1).toStdString());
    RecordProperty ("tailDb", juce::String (tailDb, 1).toStdString());
    EXPECT_GT (tailDb, tailFloorDb) << "no tail after the input stopped";
    EXPECT_GT (tailDb, loopDb - tailBelowLoopLimitDb) << "loop " << loopDb << " dB";
}

INSTANTIATE_TEST_SUITE_P (DeliverablesLayoutsSettings, DeliverableRender,
                          ::testing::Combine (::testing::Values (Deliverable::vst2, Deliverable::clap),
                                              ::testing::Values (Layout::stereo, Layout::monoToStereo),
                                              ::testing::Values (Setting::defaults, Setting::everySwitchOn)),
                          [] (const auto& testInfo)
                          {
                              const auto deliverable = std::get<0> (testInfo.param);
                              const auto layout = std::get<1> (testInfo.param);
                              const auto setting = std::get<2> (testInfo.param);
                              return std::string (nameOf (deliverable)) +
                                     (layout == Layout::stereo ? "_Stereo" : "_MonoToStereo") +
                                     (setting == Setting::defaults ? "_Defaults" : "_EverySwitchOn");
                          });

//==============================================================================
namespace
{

/** Which of a parameter's choices are compared, by normalised value and label. */
struct Choices
{
    const char* parameter;
    std::vector<std::pair<float, const char*>> values;
};

using ChoiceCase = std::tuple<Deliverable, int>;

const std::array<Choices, 2> choiceSets{ {
    { "Dynamic", { { 0.0f, "Lo" }, { 1.0f, "Hi" } } },
    { "Pitch", { { 0.0f, "Low" }, { 0.5f, "Normal" }, { 1.0f, "High" } } },
} };

} // namespace

class DeliverableChoices : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P (DeliverableChoices, EveryTwoChoicesSoundClearlyDifferent)
{
    const auto [deliverable, choiceIndex] = GetParam();
    const auto& choices = choiceSets[static_cast<size_t> (choiceIndex)];
    const auto& loop = loopFor (Layout::stereo);

    std::vector<std::vector<double>> bandLevels, tailBandLevels;
    for (const auto& [value, label] : choices.values)
    {
        const auto output =
            render (deliverable, Layout::stereo, { { choices.parameter, value } }, loop.audio);
        ASSERT_EQ (output.getNumSamples(), loop.audio.getNumSamples()) << label;
        ASSERT_TRUE (isFinite (output)) << label;
        EXPECT_GT (rmsDb (output, loop.endOfLastHit, loop.endOfLastHit + static_cast<int> (renderRate)),
                   tailFloorDb)
            << label << ": no tail";
        bandLevels.push_back (octaveBandLevelsDb (output, 0, output.getNumSamples()));
        tailBandLevels.push_back (octaveBandLevelsDb (output, loop.endOfLastHit, output.getNumSamples()));
    }

    for (size_t a = 0; a < bandLevels.size(); ++a)
        for (size_t b = a + 1; b < bandLevels.size(); ++b)
        {
            const auto pair = std::string (choices.values[a].second) + "_" + choices.values[b].second;
            const auto tailDifference = largestBandDifferenceDb (tailBandLevels[a], tailBandLevels[b]);
            RecordProperty (
                pair, juce::String (largestBandDifferenceDb (bandLevels[a], bandLevels[b]), 1).toStdString());
            RecordProperty ("tail_" + pair, juce::String (tailDifference, 1).toStdString());
            EXPECT_GT (tailDifference, audibleBandDifferenceDb)
                << choices.parameter << " \"" << choices.values[a].second << "\" and \""
                << choices.values[b].second << "\"";
        }
}

INSTANTIATE_TEST_SUITE_P (DeliverablesAndChoices, DeliverableChoices,
                          ::testing::Combine (::testing::Values (Deliverable::vst2, Deliverable::clap),
                                              ::testing::Values (0, 1)),
                          [] (const auto& testInfo)
                          {
                              const auto deliverable = std::get<0> (testInfo.param);
                              const auto choiceIndex = std::get<1> (testInfo.param);
                              return std::string (nameOf (deliverable)) + "_" +
                                     choiceSets[static_cast<size_t> (choiceIndex)].parameter;
                          });

} // namespace orvane::test::render

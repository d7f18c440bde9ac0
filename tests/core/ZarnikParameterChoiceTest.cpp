/*
 * Tests the choice parameter, which stores an index into its choice texts and reports index /
 * (count - 1) to the host. A normalised value is scaled to the range 0 to count - 1 and rounded to
 * the nearest whole step, halves to even. Text maps to a choice only on an exact match.
 * Construction takes a normalised default and stores its index, and setValue passes the snapped
 * value, not its argument, to the callback.
 */
#include "framework/core/ZarnikParameterChoice.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using zarnik::ZarnikParameterChoice;

namespace
{

// Records each callback's name and value in call order; the log must outlive the parameter that
// holds the returned function.
struct CallbackLog
{
    std::vector<std::pair<juce::String, float>> calls;

    ZarnikParameterChoice::ValueChangedCallback callback()
    {
        return [this] (juce::String name, float normalised)
        { calls.emplace_back (std::move (name), normalised); };
    }
};

// Three choices give indices 0 to 2 and normalised steps of 0.5.
const juce::StringArray pitchChoices{ "Low", "Normal", "High" };

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

} // namespace

TEST (ZarnikParameterChoice, HostIdLosesItsBlanksAndFlagsFollowTheConstructor)
{
    ZarnikParameterChoice automatable (juce::ParameterID{ "Pitch Mode", 2 }, 0.0f, nullptr, pitchChoices,
                                       true);
    ZarnikParameterChoice fixed (juce::ParameterID{ "Fixed", 1 }, 0.0f, nullptr, pitchChoices, false);

    EXPECT_EQ (automatable.getParameterID(), "PitchMode");
    EXPECT_EQ (automatable.getName (100), "Pitch Mode");
    EXPECT_EQ (automatable.getVersionHint(), 2);
    EXPECT_TRUE (automatable.isAutomatable());
    // The last constructor argument decides automation.
    EXPECT_FALSE (fixed.isAutomatable());
    EXPECT_TRUE (automatable.isDiscrete());
    EXPECT_FALSE (automatable.isBoolean());
    EXPECT_FALSE (automatable.isMetaParameter());
    // Steps equal the number of choices.
    EXPECT_EQ (automatable.getNumSteps(), 3);
    EXPECT_EQ (automatable.choices, pitchChoices);
}

TEST (ZarnikParameterChoice, RangeRunsOverTheIndicesInWholeSteps)
{
    ZarnikParameterChoice parameter (juce::ParameterID{ "Pitch", 1 }, 0.0f, nullptr, pitchChoices, true);
    const auto& range = parameter.getNormalisableRange();

    EXPECT_EQ (&range, &parameter.range);
    EXPECT_EQ (range.start, 0.0f);
    EXPECT_EQ (range.end, 2.0f);
    EXPECT_EQ (range.interval, 1.0f);
    EXPECT_EQ (range.skew, 1.0f);
    // Indices outside the range clamp: -1 gives 0 and 7 gives 1; 0.6 of 2 is 1.2, which snaps to
    // 1.
    EXPECT_EQ (parameter.convertTo0to1 (-1.0f), 0.0f) << "index -1 snaps to the first choice";
    EXPECT_EQ (parameter.convertTo0to1 (7.0f), 1.0f);
    EXPECT_EQ (parameter.convertFrom0to1 (0.6f), 1.0f);
}

TEST (ZarnikParameterChoice, NormalisedValuesRoundToTheNearestIndexHalvesToEven)
{
    struct Case
    {
        int numChoices;
        float normalised;
        int expectedIndex;
    };

    // With 3 choices p is scaled by 2, so 0.25 gives 0.5 and rounds to 0, and 0.75 gives 1.5 and
    // rounds to 2. With 5 choices p is scaled by 4, so 0.125, 0.375, 0.625 and 0.875 give 0.5,
    // 1.5, 2.5 and 3.5 and round to 0, 2, 2 and 4. Values outside 0 to 1 clamp to the ends.
    const Case cases[]{
        { 3, 0.0f, 0 },   { 3, 0.25f, 0 },  { 3, 0.26f, 1 },    { 3, 0.5f, 1 },    { 3, 0.74f, 1 },
        { 3, 0.75f, 2 },  { 3, 1.0f, 2 },   { 2, 0.49f, 0 },    { 2, 0.5f, 0 },    { 2, 0.51f, 1 },
        { 5, 0.125f, 0 }, { 5, 0.375f, 2 }, { 5, 0.625f, 2 },   { 5, 0.875f, 4 },  { 5, 0.9f, 4 },
        { 3, -0.5f, 0 },  { 3, 1.5f, 2 },   { 3, -1.0e30f, 0 }, { 3, 1.0e30f, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numChoices << " choices, p " << c.normalised);

        juce::StringArray texts;
        for (int i = 0; i < c.numChoices; ++i)
            texts.add ("Choice " + juce::String (i));

        ZarnikParameterChoice parameter (juce::ParameterID{ "Mode", 1 }, c.normalised, nullptr, texts, true);

        // The constructor's default is the normalised value under test, so value holds its index.
        EXPECT_EQ (parameter.value.load(), float (c.expectedIndex));
        EXPECT_EQ (parameter.getIndex(), c.expectedIndex);
        EXPECT_EQ (parameter.getIndexFor (c.normalised), c.expectedIndex);
        EXPECT_EQ (parameter.getText (c.normalised, 0), texts[c.expectedIndex]);
        // Reads the snapped index back as a normalised value, e.g. index 1 of 3 is 0.5.
        EXPECT_FLOAT_EQ (parameter.getValue(), float (c.expectedIndex) / float (c.numChoices - 1));
    }
}

TEST (ZarnikParameterChoice, TextsAreWholeAndSafeForAnyRequest)
{
    ZarnikParameterChoice parameter (juce::ParameterID{ "Pitch", 1 }, 0.5f, nullptr, pitchChoices, true);

    // The full label is returned though only 2 characters are allowed.
    EXPECT_EQ (parameter.getText (1.0f, 2), "High") << "the maximum length is ignored";
    // Non-finite input selects no index, so the current choice, index 1 from the default 0.5, is
    // shown.
    EXPECT_EQ (parameter.getText (notANumber, 0), "Normal")
        << "a non-finite request shows the current choice";
    EXPECT_EQ (parameter.getText (infinity, 0), "Normal");
    EXPECT_EQ (parameter.getText (-infinity, 0), "Normal");
    // Out-of-range indices give an empty string rather than reading outside the list.
    EXPECT_EQ (parameter.valueToText (-4, 0), "") << "the text function itself tolerates a bad index";
    EXPECT_EQ (parameter.valueToText (9, 0), "");
}

TEST (ZarnikParameterChoice, TypedTextsMatchExactlyOrSelectTheFirstChoice)
{
    ZarnikParameterChoice parameter (juce::ParameterID{ "Pitch", 1 }, 1.0f, nullptr, pitchChoices, true);

    // Matching is exact and case-sensitive with no trimming; anything unmatched gives 0, the first
    // choice.
    const std::pair<const char*, float> cases[]{
        { "Low", 0.0f },  { "Normal", 0.5f }, { "High", 1.0f },   { "normal", 0.0f },
        { "HIGH", 0.0f }, { "", 0.0f },       { "Middle", 0.0f }, { "Normal ", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (parameter.getValueForText (text), expected);
    }

    // textToValue gives the index, 1 for "Normal", and -1 when no text matches.
    EXPECT_EQ (parameter.textToValue ("Normal"), 1);
    EXPECT_EQ (parameter.textToValue ("normal"), -1);
}

TEST (ZarnikParameterChoice, DefaultIsAnIndex)
{
    ZarnikParameterChoice parameter (juce::ParameterID{ "Pitch", 1 }, 0.5f, nullptr, pitchChoices, true);

    // The field holds index 1, while getDefaultValue reports it normalised.
    EXPECT_EQ (parameter.defaultValue, 1.0f);
    EXPECT_EQ (parameter.getDefaultValue(), 0.5f);

    parameter.setValue (1.0f);
    // Setting a value leaves the default where it was.
    EXPECT_EQ (parameter.getDefaultValue(), 0.5f);
    EXPECT_EQ (parameter.getIndex(), 2);
}

TEST (ZarnikParameterChoice, ConstructorNeverCallsTheCallbackAndSetValueCallsItOnce)
{
    CallbackLog log;
    ZarnikParameterChoice parameter (juce::ParameterID{ "Pitch", 1 }, 0.5f, log.callback(), pitchChoices,
                                     true);
    EXPECT_TRUE (log.calls.empty());

    parameter.setValue (0.8f);

    ASSERT_EQ (log.calls.size(), 1u);
    EXPECT_EQ (log.calls[0].first, "Pitch");
    // 0.8 * 2 = 1.6 rounds to index 2, reported as 2 / 2 = 1.
    EXPECT_EQ (log.calls[0].second, 1.0f) << "the snapped index read back, not the argument";
    EXPECT_EQ (parameter.getIndex(), 2);
}

TEST (ZarnikParameterChoice, NonFiniteSetValueIsIgnored)
{
    CallbackLog log;
    ZarnikParameterChoice parameter (juce::ParameterID{ "Pitch", 1 }, 0.5f, log.callback(), pitchChoices,
                                     true);

    for (const float bad : { notANumber, infinity, -infinity })
        parameter.setValue (bad);

    EXPECT_TRUE (log.calls.empty());
    // The index 1 from the default is kept and no callback is made.
    EXPECT_EQ (parameter.getIndex(), 1);
    EXPECT_EQ (parameter.getValue(), 0.5f);
}

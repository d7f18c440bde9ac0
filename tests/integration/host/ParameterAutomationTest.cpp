/*
 * Tests ParameterAutomation. parsePoints reads comma-separated "seconds:value" lists, and
 * parseValue accepts only normalised numbers from 0 to 1. valueAt interpolates linearly between
 * points and holds the end values. addLane keeps one lane per parameter, sorted by index, with its
 * points sorted by time.
 */
#include "tools/host/ParameterAutomation.h"

#include <gtest/gtest.h>

namespace orvane::host
{

TEST (ParameterAutomation, ParsesPointsInAnyOrder)
{
    juce::String error;
    // Points keep the order they were given in, and a blank after a comma is allowed; sorting only
    // happens in addLane.
    const auto points = ParameterAutomation::parsePoints ("1.5:0.25, 0:1,0.5:0", error);
    ASSERT_TRUE (points.has_value()) << error;
    ASSERT_EQ (points->size(), 3u);
    EXPECT_DOUBLE_EQ ((*points)[0].seconds, 1.5);
    EXPECT_FLOAT_EQ ((*points)[0].value, 0.25f);
    EXPECT_DOUBLE_EQ ((*points)[1].seconds, 0.0);
    EXPECT_FLOAT_EQ ((*points)[1].value, 1.0f);
}

TEST (ParameterAutomation, RejectsMalformedPoints)
{
    // Rejected: empty text, a missing colon or missing half, non-numbers, a negative time, a value
    // outside 0..1, a trailing comma and an infinite time.
    for (const auto* text :
         { "", "1", "1:", ":0.5", "a:0.5", "1:b", "-1:0.5", "1:1.5", "1:-0.1", "1:0.5,", "inf:0.5" })
    {
        SCOPED_TRACE (text);
        juce::String error;
        EXPECT_FALSE (ParameterAutomation::parsePoints (text, error).has_value());
        EXPECT_TRUE (error.isNotEmpty());
    }
}

TEST (ParameterAutomation, ParsesNormalisedValuesOnly)
{
    // Surrounding blanks are trimmed, but units, percent signs, nan and words are refused.
    EXPECT_EQ (ParameterAutomation::parseValue ("0"), 0.0f);
    EXPECT_EQ (ParameterAutomation::parseValue (" 0.25 "), 0.25f);
    EXPECT_EQ (ParameterAutomation::parseValue ("1"), 1.0f);

    for (const auto* text : { "", "-0.01", "1.01", "50%", "0.5 dB", "nan", "on" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (ParameterAutomation::parseValue (text).has_value());
    }
}

TEST (ParameterAutomation, ValueIsLinearBetweenPointsAndHeldOutside)
{
    const std::vector<ParameterAutomation::Point> points{ { 1.0, 0.2f }, { 2.0, 0.6f }, { 4.0, 0.0f } };

    struct Case
    {
        double seconds;
        float expected;
    };
    // 1.5 s lies halfway between 0.2 and 0.6, giving 0.4. 3 s lies halfway between 0.6 and 0,
    // giving 0.3. Before the first point and after the last, the end values hold.
    const Case cases[] = {
        { 0.0, 0.2f }, { 1.0, 0.2f }, { 1.5, 0.4f },  { 2.0, 0.6f },
        { 3.0, 0.3f }, { 4.0, 0.0f }, { 10.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_NEAR (ParameterAutomation::valueAt (points, c.seconds), c.expected, 1.0e-6f);
    }
}

TEST (ParameterAutomation, SortsLanesAndReplacesALaneForTheSameParameter)
{
    ParameterAutomation automation;
    automation.addLane (3, { { 2.0, 1.0f }, { 0.0, 0.0f } });
    automation.addLane (1, { { 0.0, 0.5f } });
    automation.addLane (3, { { 0.0, 0.75f } });
    automation.addLane (4, {});

    const auto& lanes = automation.getLanes();
    // The lane for parameter 4 has no points and is dropped, and the second lane for 3 replaces
    // the first, so two lanes remain.
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].parameterIndex, 1);
    EXPECT_EQ (lanes[1].parameterIndex, 3);
    ASSERT_EQ (lanes[1].points.size(), 1u);
    EXPECT_FLOAT_EQ (lanes[1].points[0].value, 0.75f);

    ParameterAutomation sorted;
    sorted.addLane (0, { { 2.0, 1.0f }, { 0.0, 0.0f } });
    EXPECT_DOUBLE_EQ (sorted.getLanes()[0].points[0].seconds, 0.0);
    // Once sorted, 1 s lies halfway between 0 and 1, giving 0.5.
    EXPECT_NEAR (ParameterAutomation::valueAt (sorted.getLanes()[0].points, 1.0), 0.5f, 1.0e-6f);
}

} // namespace orvane::host

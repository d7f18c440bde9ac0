/*
 * Typed tests, run once for float and once for double, fix how a LinearRamp behaves: its default
 * state, how prepare turns seconds and a sample rate into a step count and snaps to the target,
 * how setTarget starts a ramp of equal increments that getNext walks until the last lands exactly,
 * and the cases where no ramp starts.
 */
#include "framework/core/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace
{

template <typename ValueType>
class LinearRampTest : public ::testing::Test
{
};

using RampValueTypes = ::testing::Types<float, double>;

struct RampValueTypeNames
{
    template <typename ValueType>
    static std::string GetName (int)
    {
        // The index argument is ignored; the name depends on the type alone, so each suite shows
        // as float or double.
        return std::is_same_v<ValueType, float> ? "float" : "double";
    }
};

TYPED_TEST_SUITE (LinearRampTest, RampValueTypes, RampValueTypeNames);

struct RampCase
{
    double start;
    double target;
    double sampleRate;
    double seconds;
    // Whole calls to getNext the ramp takes; for 0.0001 s at 44100 Hz, 4.41 floors to 4.
    int expectedSteps;
};

// expectedSteps = floor (seconds * sampleRate), worked out by hand.
const RampCase rampCases[]{
    { 0.01, 1.0, 44100.0, 0.01, 441 },   { 1.0, 0.0, 48000.0, 0.01, 480 },
    { 0.3, 0.7, 700.0, 0.01, 7 },        { -5.0, 12.345, 96000.0, 0.01, 960 },
    { 0.0, 0.001, 22050.0, 0.05, 1102 }, { 2.0, -2.0, 44100.0, 0.0001, 4 },
    { 0.5, 0.25, 1.0, 1.0, 1 },
};

} // namespace

TYPED_TEST (LinearRampTest, StartsIdleAtOneHundredthWith441Steps)
{
    zarnik::LinearRamp<TypeParam> ramp;

    EXPECT_EQ (ramp.sampleRate, 44100.0);
    EXPECT_EQ (ramp.current, static_cast<TypeParam> (0.01));
    EXPECT_EQ (ramp.target, static_cast<TypeParam> (0.01));
    EXPECT_EQ (ramp.step, TypeParam (0));
    EXPECT_EQ (ramp.countdown, -1);
    EXPECT_EQ (ramp.steps, 441);
    EXPECT_FALSE (ramp.isRunning());
    EXPECT_EQ (ramp.getNext(), static_cast<TypeParam> (0.01));
}

TYPED_TEST (LinearRampTest, PrepareCountsStepsAndSnapsToTheTarget)
{
    for (const auto& c : rampCases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.sampleRate << " seconds " << c.seconds);

        zarnik::LinearRamp<TypeParam> ramp;
        ramp.setTarget (static_cast<TypeParam> (c.target));
        // One call moves the ramp off its start, so prepare has to stop a ramp that is in
        // progress.
        ramp.getNext();
        ASSERT_TRUE (ramp.isRunning());

        ramp.prepare (c.sampleRate, c.seconds);

        EXPECT_EQ (ramp.sampleRate, c.sampleRate);
        EXPECT_EQ (ramp.steps, c.expectedSteps);
        EXPECT_EQ (ramp.current, static_cast<TypeParam> (c.target));
        EXPECT_EQ (ramp.countdown, -1);
        EXPECT_EQ (ramp.getNext(), static_cast<TypeParam> (c.target));
    }
}

TYPED_TEST (LinearRampTest, RampMovesInEqualStepsAndEndsExactlyOnItsTarget)
{
    for (const auto& c : rampCases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.start << " to " << c.target);

        zarnik::LinearRamp<TypeParam> ramp;
        ramp.prepare (c.sampleRate, c.seconds);
        // Setting both fields directly leaves the ramp at rest on the start value, so setTarget
        // ramps from there rather than from the default.
        ramp.current = ramp.target = static_cast<TypeParam> (c.start);
        ramp.setTarget (static_cast<TypeParam> (c.target));

        const int steps = c.expectedSteps;
        // Scaled to the span so the error float gathers over up to 1102 additions still fits; the
        // fixed term keeps it above zero.
        const double tolerance = std::abs (c.target - c.start) * 1.0e-4 + 1.0e-9;

        // Calls 1 to steps - 1 follow the straight line; for 0.3 to 0.7 in 7 steps, call 1 expects
        // 0.3 + 0.4 / 7, about 0.357.
        for (int k = 1; k < steps; ++k)
        {
            const double expected = c.start + (c.target - c.start) * k / steps;
            const double produced = ramp.getNext();
            ASSERT_NEAR (produced, expected, tolerance) << "sample " << k;
            ASSERT_TRUE (ramp.isRunning());
        }

        EXPECT_EQ (ramp.getNext(), static_cast<TypeParam> (c.target)) << "the last step lands exactly";
        EXPECT_FALSE (ramp.isRunning());
        EXPECT_EQ (ramp.current, ramp.target);
        EXPECT_EQ (ramp.getNext(), static_cast<TypeParam> (c.target));
    }
}

TYPED_TEST (LinearRampTest, SameTargetLeavesARunningRampUntouched)
{
    zarnik::LinearRamp<TypeParam> ramp;
    ramp.setTarget (TypeParam (1));

    for (int k = 0; k < 100; ++k)
        ramp.getNext();

    // A copy of the whole ramp, taken 100 calls into the default 441-step ramp.
    const auto before = ramp;
    ramp.setTarget (TypeParam (1));
    ramp.setTarget (TypeParam (1));

    EXPECT_EQ (ramp.current, before.current);
    EXPECT_EQ (ramp.step, before.step);
    EXPECT_EQ (ramp.countdown, before.countdown);

    // The ramp keeps its original schedule: 441 calls in all.
    for (int k = 100; k < 440; ++k)
        ramp.getNext();
    EXPECT_TRUE (ramp.isRunning());
    EXPECT_EQ (ramp.getNext(), TypeParam (1));
    EXPECT_FALSE (ramp.isRunning());
}

TYPED_TEST (LinearRampTest, NewTargetMidRampRestartsAFullRampFromTheCurrentValue)
{
    zarnik::LinearRamp<TypeParam> ramp;
    ramp.prepare (1000.0, 0.01); // 10 steps
    ramp.setTarget (TypeParam (1));

    for (int k = 0; k < 4; ++k)
        ramp.getNext();

    const TypeParam from = ramp.current;
    ramp.setTarget (TypeParam (-1));

    // The countdown returns to the full 10 steps, and the step is sized from the value reached
    // after four calls, not from the old start.
    EXPECT_EQ (ramp.countdown, 10);
    EXPECT_NEAR (double (ramp.step), (-1.0 - double (from)) / 10.0, 1.0e-6);

    for (int k = 0; k < 9; ++k)
        ramp.getNext();
    EXPECT_EQ (ramp.getNext(), TypeParam (-1));
}

TYPED_TEST (LinearRampTest, WithoutStepsANewTargetIsTakenAtOnce)
{
    for (const int steps : { 0, -3 })
    {
        SCOPED_TRACE (steps);

        zarnik::LinearRamp<TypeParam> ramp;
        // Writing steps directly skips prepare, so both zero and negative counts are reached.
        ramp.steps = steps;
        ramp.setTarget (static_cast<TypeParam> (0.7));

        EXPECT_EQ (ramp.current, static_cast<TypeParam> (0.7));
        EXPECT_FALSE (ramp.isRunning());
        EXPECT_EQ (ramp.getNext(), static_cast<TypeParam> (0.7));
    }

    zarnik::LinearRamp<TypeParam> prepared;
    prepared.prepare (48000.0, 0.0);
    prepared.setTarget (TypeParam (3));
    EXPECT_EQ (prepared.getNext(), TypeParam (3));
}

TYPED_TEST (LinearRampTest, NaNTargetAlwaysCountsAsNew)
{
    zarnik::LinearRamp<TypeParam> ramp;
    const auto nan = std::numeric_limits<TypeParam>::quiet_NaN();

    ramp.setTarget (nan);
    ramp.getNext();
    ramp.getNext();
    // setTarget sets the countdown to 441 and each call to getNext takes one off.
    EXPECT_EQ (ramp.countdown, 439);

    // NaN never compares equal to itself, so the stored NaN target does not match and the
    // countdown restarts at 441.
    ramp.setTarget (nan);
    EXPECT_EQ (ramp.countdown, 441);
}

TYPED_TEST (LinearRampTest, ExtremeLengthsAreClampedIntoInt)
{
    zarnik::LinearRamp<TypeParam> ramp;

    // 1e12 times 1e3 is 1e15 steps, past any int, so the count is clamped to the largest int32.
    ramp.prepare (1.0e12, 1.0e3);
    EXPECT_EQ (ramp.steps, std::numeric_limits<std::int32_t>::max());

    ramp.prepare (44100.0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (ramp.steps, 0);

    // A negative length is kept rather than raised to zero; the -3 case above shows setTarget then
    // takes a target at once.
    ramp.prepare (44100.0, -1.0);
    EXPECT_EQ (ramp.steps, -44100);
}

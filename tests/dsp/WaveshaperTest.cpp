/*
 * Tests the waveshaper in several ways. They compare the rational tanh against std::tanh and check
 * how each shape maps a 0 to 1 drive setting to a drive target. They compute expected outputs for
 * parallel blend mode and serial threshold mode, and for the hard limit, the level glide and
 * allocation-free processing. Each shaper comes from makeShaper, so its smoothed values already
 * sit on their targets, and every sample goes through shapeMono, which feeds both channels the
 * same value. Expected curves are normalised: a full-scale input of ±1 comes out at ±level.
 */
#include "framework/dsp/Waveshaper.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using zarnik::Waveshaper;
using Shape = Waveshaper::Shape;

namespace
{

// Parameters are set before prepare so that prepare's settling lands on these targets and the
// first processed sample already uses the final drive, blend and level, with no glide.
Waveshaper makeShaper (const Waveshaper::Settings& settings)
{
    Waveshaper shaper;
    shaper.setParameters (settings);
    shaper.prepare (44100.0); // settles every smoother on its target
    return shaper;
}

/** The drive shaper's fixed setting: rational tanh at a drive of 9.5 blended with sinh at 3.9. */
const Waveshaper::Settings productSettings{
    Shape::rationalTanh, Shape::sinh, 0.47f, 0.19f, 0.49f, 1.0f, true
};

// Sends the same sample to left and right and asserts they come back equal, so every test also
// checks that the two channels are shaped alike.
float shapeMono (Waveshaper& shaper, float x)
{
    auto left = x, right = x;
    shaper.processSample (left, right);
    EXPECT_EQ (left, right);
    return left;
}

} // namespace

// The rational curve must stay within 5e-4 of tanh across -3 to 3 in 0.01 steps.
TEST (Waveshaper, TheRationalCurveStaysCloseToTanh)
{
    for (double y = -3.0; y <= 3.0; y += 0.01)
        ASSERT_NEAR (Waveshaper::rationalTanh (y), std::tanh (y), 5.0e-4) << y;

    // Far outside that range the rational curve tends to a fixed ratio a little above 1, not to 1
    // as tanh does, and zero maps to exactly zero.
    EXPECT_NEAR (Waveshaper::rationalTanh (1.0e6), 0.821226666969744 / 0.814642734961073, 1.0e-6);
    EXPECT_EQ (Waveshaper::rationalTanh (0.0), 0.0);
}

TEST (Waveshaper, ParallelTanhMapsFullScaleToTheLevel)
{
    // A drive setting of 0.47 maps to a drive of 9.5 for rationalTanh. Both sides use the same
    // shape, so the 0.3 blend cannot change the result.
    auto shaper = makeShaper ({ Shape::rationalTanh, Shape::rationalTanh, 0.47f, 0.47f, 0.3f, 1.0f, true });
    EXPECT_FLOAT_EQ (shaper.getDriveATarget(), 9.5f);

    // The curve is divided by its own value at full scale. For example 0.5 becomes
    // tanhR(9.5·0.5)/tanhR(9.5), while ±1 returns exactly ±level.
    EXPECT_NEAR (shapeMono (shaper, 1.0f), 1.0f, 1.0e-6);
    EXPECT_NEAR (shapeMono (shaper, -1.0f), -1.0f, 1.0e-6);
    EXPECT_NEAR (shapeMono (shaper, 0.5f), Waveshaper::rationalTanh (4.75) / Waveshaper::rationalTanh (9.5),
                 1.0e-6);
}

TEST (Waveshaper, ParallelLinearPassesTheInputTimesTheLevel)
{
    // Across the drive and blend grid, ends included, linear shapes return x·0.7. That holds even
    // for an input of 2, which lies above full scale but below the limit.
    for (const auto drive : { 0.0f, 0.3f, 1.0f })
        for (const auto blend : { 0.0f, 0.49f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "drive " << drive << " blend " << blend);
            auto shaper = makeShaper ({ Shape::linear, Shape::linear, drive, drive, blend, 0.7f, true });
            for (const auto x : { -1.0f, -0.25f, 0.0f, 0.6f, 2.0f })
                EXPECT_NEAR (shapeMono (shaper, x), x * 0.7f, 1.0e-6);
        }
}

TEST (Waveshaper, ParallelSinhKeepsFullScale)
{
    // For sinh, 0.19 maps to a drive of 3.9. sinh expands instead of compressing, so 0.5 drops to
    // sinh(1.95)/sinh(3.9) while ±1 still stays at ±1.
    auto shaper = makeShaper ({ Shape::sinh, Shape::sinh, 0.19f, 0.19f, 0.5f, 1.0f, true });
    EXPECT_FLOAT_EQ (shaper.getDriveBTarget(), 3.9f);
    EXPECT_NEAR (shapeMono (shaper, 1.0f), 1.0f, 1.0e-6);
    EXPECT_NEAR (shapeMono (shaper, -1.0f), -1.0f, 1.0e-6);
    EXPECT_NEAR (shapeMono (shaper, 0.5f), std::sinh (1.95) / std::sinh (3.9), 1.0e-6);
}

TEST (Waveshaper, TheBlendWeighsAAgainstB)
{
    // The stored blend target is 1 minus the setting, so 0.49 becomes 0.51. The output is 0.49·A +
    // 0.51·B, and A (linear) normalises to x itself.
    auto shaper = makeShaper ({ Shape::linear, Shape::rationalTanh, 0.0f, 0.47f, 0.49f, 1.0f, true });
    EXPECT_FLOAT_EQ (shaper.getBlendTarget(), 0.51f);

    for (const auto x : { -0.8f, 0.1f, 0.5f })
    {
        const auto b = Waveshaper::rationalTanh (9.5 * x) / Waveshaper::rationalTanh (9.5);
        EXPECT_NEAR (shapeMono (shaper, x), 0.49 * x + 0.51 * b, 1.0e-6) << x;
    }
}

TEST (Waveshaper, SerialModeSplitsAtTheThreshold)
{
    // t = 0.5 puts the threshold at 0: positive samples half through A, negative ones half through B.
    auto shaper = makeShaper ({ Shape::sinh, Shape::rationalTanh, 0.19f, 0.47f, 0.5f, 1.0f, false });

    // At or above the threshold of 0, x = 0 included, the sinh curve is averaged with the clean
    // input. For example x = 1 gives 0.5·(1 + 1) = 1.
    for (const auto x : { 0.0f, 0.3f, 1.0f })
    {
        const auto a = std::sinh (3.9 * x) / std::sinh (3.9);
        EXPECT_NEAR (shapeMono (shaper, x), 0.5 * (a + x), 1.0e-6) << x;
    }
    // Below the threshold the rational curve of B takes over. For example x = -1 gives 0.5·(-1 -
    // 1) = -1.
    for (const auto x : { -0.3f, -1.0f })
    {
        const auto b = Waveshaper::rationalTanh (9.5 * x) / Waveshaper::rationalTanh (9.5);
        EXPECT_NEAR (shapeMono (shaper, x), 0.5 * (b + x), 1.0e-6) << x;
    }

    // A blend of 0 gives t = 1 and the threshold -1: everything at or above -1 goes through A.
    auto shifted = makeShaper ({ Shape::sinh, Shape::rationalTanh, 0.19f, 0.47f, 0.0f, 1.0f, false });
    // -0.5 lies above the shifted threshold of -1, so it still takes A's sinh curve, averaged with
    // -0.5.
    EXPECT_NEAR (shapeMono (shifted, -0.5f), 0.5 * (std::sinh (-1.95) / std::sinh (3.9) - 0.5), 1.0e-6);
}

TEST (Waveshaper, TheLimitHoldsInsteadOfFallingBack)
{
    // With linear shapes at level 1 the output equals the input up to 7.9. Beyond that it stays
    // clamped at ±7.9, even at 1000, and does not drop back.
    auto linear = makeShaper ({ Shape::linear, Shape::linear, 0.0f, 0.0f, 0.5f, 1.0f, true });
    EXPECT_EQ (shapeMono (linear, 7.9f), 7.9f);
    EXPECT_EQ (shapeMono (linear, 8.0f), 7.9f);
    EXPECT_EQ (shapeMono (linear, -8.0f), -7.9f);
    EXPECT_EQ (shapeMono (linear, 1000.0f), 7.9f);

    // The drive stage's setting crosses the limit near an input of 1.686; the curve must not jump there.
    auto shaper = makeShaper (productSettings);
    // The drive stage setting reaches the limit just below 1.686. From 1.687 upward the output is
    // exactly 7.9.
    EXPECT_NEAR (shapeMono (shaper, 1.686f), 7.9f, 0.01f);
    EXPECT_EQ (shapeMono (shaper, 1.687f), 7.9f);

    // Sweeps 0 to 4 in steps of 0.001. The output must never fall and never step by 0.05 or more,
    // so the curve may not jump where it meets the limit.
    float previous = 0.0f;
    for (int i = 0; i <= 4000; ++i)
    {
        const auto x = static_cast<float> (i) * 0.001f;
        const auto y = shapeMono (shaper, x);
        ASSERT_GE (y, previous) << x;
        ASSERT_LT (y - previous, 0.05f) << x;
        previous = y;
    }
}

TEST (Waveshaper, DriveMappingsFollowTheShape)
{
    // Expected drive targets per shape. rationalTanh goes 0 → 0.1 and 0.47 → 9.5. floor and round
    // give A a target one above B.
    const struct
    {
        Shape shape;
        float value, driveA, driveB;
    } cases[]{
        { Shape::rationalTanh, 0.0f, 0.1f, 0.1f }, { Shape::rationalTanh, 0.47f, 9.5f, 9.5f },
        { Shape::sinh, 1.0f, 20.1f, 20.1f },       { Shape::sineTanh, 0.5f, 6.0f, 6.0f },
        { Shape::linear, 1.0f, 11.0f, 11.0f },     { Shape::floor, 0.0f, 2.0f, 1.0f },
        { Shape::round, 1.0f, 21.0f, 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shape " << static_cast<int> (c.shape) << " value " << c.value);
        Waveshaper shaper;
        shaper.setShapeA (c.shape);
        shaper.setShapeB (c.shape);
        // Only the drive targets are read back, and no prepare or process call follows.
        shaper.setDriveA (c.value, false);
        shaper.setDriveB (c.value, false);
        EXPECT_FLOAT_EQ (shaper.getDriveATarget(), c.driveA);
        EXPECT_FLOAT_EQ (shaper.getDriveBTarget(), c.driveB);
    }
}

TEST (Waveshaper, CurveValuesOfEachShape)
{
    // Hand-computed curve values at a chosen gain. Only shape A is set. Examples: floor at drive 3
    // takes -0.5 to floor(-1.5) = -2. round takes ±1.5 to ±2, so halves round away from zero.
    // linear gives 2·3·0.5 = 3.
    const struct
    {
        Shape shape;
        float drive;
        double x, gain, expected;
    } cases[]{
        { Shape::rationalTanh, 2.0f, 0.5, 1.0, Waveshaper::rationalTanh (1.0) },
        { Shape::sinh, 2.0f, 0.5, 2.0, 2.0 * std::sinh (1.0) },
        { Shape::sineTanh, 2.0f, 0.25, 3.0,
          1.31303528549933 * Waveshaper::rationalTanh (3.0 * std::sin (0.5)) },
        { Shape::linear, 3.0f, 0.5, 2.0, 3.0 },
        { Shape::floor, 3.0f, -0.5, 1.0, -2.0 },
        { Shape::round, 3.0f, 0.5, 1.0, 2.0 },
        { Shape::round, 3.0f, -0.5, 1.0, -2.0 },
        { Shape::linear, 0.0f, 0.5, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shape " << static_cast<int> (c.shape) << " x " << c.x);
        Waveshaper shaper;
        shaper.setShapeA (c.shape);
        EXPECT_NEAR (shaper.shapeSample (false, c.drive, c.x, c.gain), c.expected, 1.0e-6);
    }
}

TEST (Waveshaper, NormalisingGainFallsBackToTheLevel)
{
    // When the curve at full scale is zero, the gain falls back to the level. floor at drive 0.5
    // gives floor(0.5) = 0, and linear at drive 0 gives 0. Otherwise the gain is level over
    // curve(drive), as sinh shows.
    EXPECT_EQ (Waveshaper::normalisingGain (Shape::floor, 0.5f, 0.8f),
               static_cast<double> (0.8f)); // floor (0.5) is 0
    EXPECT_EQ (Waveshaper::normalisingGain (Shape::linear, 0.0f, 0.8f), static_cast<double> (0.8f));
    EXPECT_NEAR (Waveshaper::normalisingGain (Shape::sinh, 1.0f, 1.0f), 1.0 / std::sinh (1.0), 1.0e-6);
}

TEST (Waveshaper, AnUnknownShapePassesTheCleanSignalAtTheLevel)
{
    // An out-of-range shape adds nothing, so 0.6 comes out as 0.6·0.5 = 0.3, the clean sample at
    // the level.
    const auto unknown = static_cast<Shape> (9);
    auto shaper = makeShaper ({ unknown, unknown, 0.4f, 0.9f, 0.3f, 0.5f, true });
    EXPECT_NEAR (shapeMono (shaper, 0.6f), 0.3f, 1.0e-6);
}

TEST (Waveshaper, ANewLevelGlidesOverTenMilliseconds)
{
    auto shaper = makeShaper ({ Shape::linear, Shape::linear, 0.0f, 0.0f, 0.5f, 1.0f, true });
    auto settings = Waveshaper::Settings{ Shape::linear, Shape::linear, 0.0f, 0.0f, 0.5f, 0.5f, true };
    shaper.setParameters (settings);

    // After the level drops from 1 to 0.5, sample n reads 1 - 0.5·n/441. That is a straight ramp
    // lasting 441 samples, 10 ms at 44.1 kHz; halfway, n = 220.5 would read 0.75.
    for (int n = 1; n < 441; ++n)
        ASSERT_NEAR (shapeMono (shaper, 1.0f), 1.0f - 0.5f * static_cast<float> (n) / 441.0f, 1.0e-5) << n;
    EXPECT_EQ (shapeMono (shaper, 1.0f), 0.5f);

    // Setting the same parameters again must not restart the glide.
    shaper.setParameters (settings); // unchanged: nothing moves
    EXPECT_EQ (shapeMono (shaper, 1.0f), 0.5f);
}

TEST (Waveshaper, ShapingAllocatesNothing)
{
    auto shaper = makeShaper (productSettings);

    // The counter covers 4096 stereo samples and a parameter update, all of which must allocate
    // nothing.
    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 4096; ++i)
    {
        auto left = std::sin (0.01f * static_cast<float> (i)), right = -left;
        shaper.processSample (left, right);
    }
    shaper.setParameters (productSettings);
    EXPECT_EQ (counter.getCount(), 0u);
}

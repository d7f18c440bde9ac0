/*
 * Tests fades applied to a response buffer. Fade lengths are fractions of the buffer length,
 * rounded half to even and capped at that length. Gains follow an exponential curve whose base
 * curveBase derives from a curve value and the range argument. A fade-in starts from silence and a
 * full fade-out ends in it, the defaults change nothing, no curve or start boosts or inverts a
 * sample, and an empty buffer is accepted.
 */
#include "framework/dsp/FadeSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value = 1.0f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

/** The closed form of the ramp: g_k = (r^k - 1) / (r^K - 1), r = base^(2 / K). */
double closedFormGain (double base, int k, int length)
{
    // For K = 10 this gives g_0 = 0 and g_10 = 1; a base above 1 makes the curve convex and a base
    // below 1 concave.
    const double r = std::pow (base, 2.0 / length);
    return (std::pow (r, k) - 1.0) / (std::pow (r, length) - 1.0);
}

} // namespace

TEST (FadeSettings, CurveBaseFromCurveAndRange)
{
    EXPECT_NEAR (zarnik::FadeSettings::curveBase (0.5f, 80.0f), 1.0 / std::pow (10.0, -0.3) - 1.0, 1.0e-6);
    EXPECT_NEAR (zarnik::FadeSettings::curveBase (0.5f, 80.0f), 0.99526, 1.0e-5);
    EXPECT_NEAR (zarnik::FadeSettings::curveBase (0.05f, 80.0f), 4265.0, 1.0);
    EXPECT_NEAR (zarnik::FadeSettings::curveBase (1.0f, 80.0f), 1.0 / (1.0 - 1.0e-4) - 1.0, 1.0e-9);
}

TEST (FadeSettings, DefaultsLeaveTheResponseUntouched)
{
    zarnik::FadeSettings fades;
    auto buffer = constantBuffer (2, 100, 0.7f);
    fades.apply (buffer, 100);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ (buffer.getSample (c, i), 0.7f);
}

TEST (FadeSettings, FadeInRisesFromSilenceOverItsLengthOnEveryChannel)
{
    for (float curve : { 0.05f, 0.5f, 0.9f })
    {
        SCOPED_TRACE (curve);
        zarnik::FadeSettings fades;
        // A fade-in of 0.01 of a 1000-sample buffer is 10 samples, and a start of 1.0 leaves the
        // end untouched.
        fades.set (0.01f, curve, 1.0f, 0.5f, 80.0f);
        auto buffer = constantBuffer (2, 1000);
        fades.apply (buffer, 1000);

        const double base = zarnik::FadeSettings::curveBase (curve, 80.0f);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (buffer.getSample (c, 0), 0.0f);
            for (int i = 1; i < 10; ++i)
            {
                // Sample i carries g_i with K = 10, so index 0 is silent and index 10 onward is at
                // unity.
                EXPECT_NEAR (buffer.getSample (c, i), closedFormGain (base, i, 10), 1.0e-6);
                EXPECT_LT (buffer.getSample (c, i), 1.0f);
                EXPECT_GT (buffer.getSample (c, i), buffer.getSample (c, i - 1));
            }
            for (int i = 10; i < 1000; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 1.0f);
        }
    }
}

TEST (FadeSettings, FullFadeOutEndsInSilenceAndScalesTheFirstSampleByTheLargestGain)
{
    zarnik::FadeSettings fades;
    // A start of 0 fades the whole 200 samples, with the fourth argument, 0.05, as the curve.
    fades.set (0.0f, 0.5f, 0.0f, 0.05f, 80.0f);
    auto buffer = constantBuffer (1, 200);
    fades.apply (buffer, 200);

    const double base = zarnik::FadeSettings::curveBase (0.05f, 80.0f);
    EXPECT_EQ (buffer.getSample (0, 199), 0.0f);
    // At its ends the fade-out is the fade-in read backwards: sample 0 gets g_199 of a 200-step
    // ramp and sample 199 gets g_0 = 0.
    EXPECT_NEAR (buffer.getSample (0, 0), closedFormGain (base, 199, 200), 1.0e-5);
    for (int i = 1; i < 200; ++i)
        EXPECT_LE (buffer.getSample (0, i), buffer.getSample (0, i - 1));
    // Convex: slow at first (near the end of the response), so the middle is still well down.
    EXPECT_LT (buffer.getSample (0, 100), 0.2f);
}

// 0.25 × 10 = 2.5 rounds to 2 and 0.45 × 10 = 4.5 rounds to 4, while a fade-in of 3.0 stops at the
// 10 samples there are.
TEST (FadeSettings, LengthsRoundHalvesToEvenAndStopAtTheResponse)
{
    const struct
    {
        float fadeIn;
        int untouchedFrom;
    } cases[] = { { 0.25f, 2 }, { 0.35f, 4 }, { 0.45f, 4 }, { 3.0f, 10 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fadeIn);
        zarnik::FadeSettings fades;
        fades.set (c.fadeIn, 0.5f, 1.0f, 0.5f, 80.0f);
        auto buffer = constantBuffer (1, 10);
        fades.apply (buffer, 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (buffer.getSample (0, i) == 1.0f, i >= c.untouchedFrom) << i;
    }
}

TEST (FadeSettings, NeverBoostsForAnyCurve)
{
    // 0.49986 lies next to the curve value whose base is exactly 1, where the exponential has no
    // usable form; the others lie outside 0 .. 1.
    for (float curve : { 0.0f, 0.4998594f, 0.49986f, 0.5f, 1.0f, -3.0f, 7.0f })
        for (float start : { 0.0f, 0.5f, -2.0f })
        {
            SCOPED_TRACE (::testing::Message() << curve << " " << start);
            zarnik::FadeSettings fades;
            fades.set (0.5f, curve, start, curve, 80.0f);
            // A negative fill makes a sign flip show as a positive sample and a boost as a
            // magnitude over 0.8.
            auto buffer = constantBuffer (2, 333, -0.8f);
            fades.apply (buffer, 333);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 333; ++i)
                {
                    const float sample = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (sample));
                    ASSERT_LE (std::abs (sample), 0.8f);
                    ASSERT_LE (sample, 0.0f);
                }
        }
}

// A zero-sample buffer must pass through without a crash; there is no output to inspect.
TEST (FadeSettings, EmptyBufferIsLeftAlone)
{
    zarnik::FadeSettings fades;
    fades.set (0.5f, 0.5f, 0.5f, 0.5f, 80.0f);
    juce::AudioBuffer<float> empty (2, 0);
    fades.apply (empty, 0);
    SUCCEED();
}

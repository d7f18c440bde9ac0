/*
 * Checks a sine LFO: non-positive frequencies clamp to a small positive value, ticks follow a
 * unipolar sine, and setPhase wraps into one cycle of radians.
 */
#include "framework/dsp/SineLfo.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SineLfo, NonPositiveFrequenciesBecomeAlmostStill)
{
    for (const auto hz : { 0.0f, -2.0f })
    {
        zarnik::SineLfo lfo;
        lfo.setFrequency (hz);
        EXPECT_EQ (lfo.getFrequency(), 0.0001f);
    }
}

TEST (SineLfo, TicksTheUnipolarSine)
{
    zarnik::SineLfo lfo;
    lfo.setSampleRateAndFrequency (48000.0f, 2.0f);

    for (int n = 0; n < 96000; ++n)
    {
        // Unipolar: the sine is lifted into 0..1 by adding 1 and halving, so a phase of pi/2 ticks
        // exactly 1.
        const auto expected = (std::sin (6.283185307179586 * 2.0 * n / 48000.0) + 1.0) / 2.0;
        ASSERT_NEAR (lfo.tick(), expected, 2.0e-3) << n; // the phase accumulates in single precision
        ASSERT_LE (lfo.getPhase(), 6.2831855f);
    }
}

TEST (SineLfo, SetPhaseWrapsIntoOneCycle)
{
    zarnik::SineLfo lfo;
    lfo.setPhase (-1.0f);
    // A phase of -1 radian wraps up by one cycle to 2pi - 1.
    EXPECT_NEAR (lfo.getPhase(), 6.2831853f - 1.0f, 1.0e-6);
    lfo.setPhase (1.5707964f);
    EXPECT_FLOAT_EQ (lfo.tick(), 1.0f);
}

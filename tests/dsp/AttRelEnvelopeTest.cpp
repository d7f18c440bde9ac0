/*
 * Checks the envelope's one-pole step. A rising input closes a fraction 1 − c of the gap to the
 * input, and a falling input uses the release coefficient, where c = exp(−1000 / (milliseconds ×
 * rate)). Setting the rate or either time recomputes both coefficients.
 */
#include "framework/dsp/AttRelEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (AttRelEnvelope, RisesWithTheAttackAndFallsWithTheRelease)
{
    zarnik::AttRelEnvelope envelope (1.0, 100.0, 48000.0);
    EXPECT_EQ (envelope.getAttack(), 1.0);
    EXPECT_EQ (envelope.getRelease(), 100.0);
    EXPECT_EQ (envelope.getSampleRate(), 48000.0);

    double state = 0.0;
    envelope.run (1.0, state);
    EXPECT_DOUBLE_EQ (state, 1.0 - std::exp (-1000.0 / 48000.0));

    state = 1.0;
    envelope.run (0.0, state);
    // A release of 100 ms at 48000 Hz puts 4800000 in the exponent, so falling from 1 to 0 leaves
    // exactly the release coefficient.
    EXPECT_DOUBLE_EQ (state, std::exp (-1000.0 / 4800000.0));
}

TEST (AttRelEnvelope, SampleRateReachesBothDetectors)
{
    zarnik::AttRelEnvelope envelope (2.0, 50.0, 44100.0);
    envelope.setSampleRate (96000.0);
    EXPECT_DOUBLE_EQ (envelope.getAttackCoefficient(), std::exp (-1000.0 / (2.0 * 96000.0)));
    EXPECT_DOUBLE_EQ (envelope.getReleaseCoefficient(), std::exp (-1000.0 / (50.0 * 96000.0)));

    envelope.setAttack (4.0);
    envelope.setRelease (8.0);
    EXPECT_DOUBLE_EQ (envelope.getAttackCoefficient(), std::exp (-1000.0 / (4.0 * 96000.0)));
    EXPECT_DOUBLE_EQ (envelope.getReleaseCoefficient(), std::exp (-1000.0 / (8.0 * 96000.0)));
}

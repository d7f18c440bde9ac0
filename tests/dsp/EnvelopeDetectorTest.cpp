/*
 * Checks that the detector's one-pole coefficient is exp(-1000 / (ms × rate)), recomputed by each
 * setter, and that stepping from zero toward a constant 1 covers 1 − 1/e in one time constant.
 */
#include "framework/dsp/EnvelopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (EnvelopeDetector, CoefficientIsTheOnePoleOfTheTimeConstant)
{
    zarnik::EnvelopeDetector detector (10.0, 48000.0);
    EXPECT_DOUBLE_EQ (detector.getCoefficient(), std::exp (-1000.0 / 480000.0));
    EXPECT_NEAR (detector.getCoefficient(), 0.997918, 1.0e-6);

    detector.setSampleRate (44100.0);
    EXPECT_DOUBLE_EQ (detector.getCoefficient(), std::exp (-1000.0 / 441000.0));
    detector.setTimeConstant (1.0);
    EXPECT_DOUBLE_EQ (detector.getCoefficient(), std::exp (-1000.0 / 44100.0));
    EXPECT_EQ (detector.getTimeConstant(), 1.0);
    EXPECT_EQ (detector.getSampleRate(), 44100.0);
}

TEST (EnvelopeDetector, ReachesOneMinusOneOverEInOneTimeConstant)
{
    zarnik::EnvelopeDetector detector (10.0, 48000.0);
    double state = 0.0;
    // 10 ms at 48 kHz is 480 steps, each scaling the remaining gap by exp(-1/480), so e^-1 of it
    // is left.
    for (int i = 0; i < 480; ++i)
        detector.run (1.0, state);
    EXPECT_NEAR (state, 1.0 - std::exp (-1.0), 1.0e-9);
}

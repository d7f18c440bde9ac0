/*
 * Tests SimpleCompRms: its window default and setter, the gain smoothing length at 48000 Hz,
 * steady reduction of a sine by its RMS level, and initRuntime clearing the detector.
 */
#include "framework/dsp/SimpleCompRms.h"

#include <gtest/gtest.h>

#include <cmath>

using zarnik::SimpleCompRms;

TEST (SimpleCompRms, AveragesOverItsWindow)
{
    SimpleCompRms comp;
    EXPECT_EQ (comp.getWindow(), 5.0);
    comp.setSampleRate (48000.0);
    comp.setWindow (20.0);
    EXPECT_EQ (comp.getWindow(), 20.0);
    // 480 steps at 48000 Hz is 10 ms.
    EXPECT_EQ (comp.getGainSmoothingSteps(), 480);
}

TEST (SimpleCompRms, ReducesASineByItsRmsLevel)
{
    constexpr double rate = 48000.0;
    SimpleCompRms comp;
    comp.setSampleRate (rate);
    comp.setWindow (20.0);
    comp.setThreshold (-20.0);
    comp.setRatio (2.0);

    // A unit sine has an RMS level of -3.01 dB: 16.99 dB over, reduced by half of that.
    const auto expectedGain = std::pow (10.0, -0.5 * (20.0 * std::log10 (std::sqrt (0.5)) + 20.0) / 20.0);
    double peak = 0.0;
    for (int i = 0; i < 96000; ++i)
    {
        const auto x = std::sin (2.0 * 3.141592653589793 * 1000.0 * i / rate);
        double l = x, r = x;
        comp.processRms (l, r);
        // Only the second second is measured, after the detector and smoothing have settled.
        if (i >= 48000)
            peak = std::max (peak, std::abs (l));
    }
    EXPECT_NEAR (peak, expectedGain, 0.02 * expectedGain);

    comp.initRuntime();
    double l = 0.5, r = 0.5;
    // After initRuntime the first sample sees no reduction, so 0.5 passes unchanged.
    comp.processRms (l, r);
    EXPECT_NEAR (l, 0.5, 1.0e-6);
}

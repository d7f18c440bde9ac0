/*
 * Tests SimpleComp: its defaults, including a ratio of 1 that leaves input unchanged even above a
 * 0 dB threshold; coefficients of exp(-1000/(ms · rate)) with the gain smoothing length; the
 * static curve for steady levels; initRuntime clearing the reduction; and processing without
 * allocation.
 */
#include "framework/dsp/SimpleComp.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using zarnik::SimpleComp;

TEST (SimpleComp, DefaultsAreAFastAttackASlowReleaseAndNoCompression)
{
    SimpleComp comp;
    EXPECT_EQ (comp.getAttack(), 0.05);
    EXPECT_EQ (comp.getRelease(), 500.0);
    EXPECT_EQ (comp.getSampleRate(), 44100.0);
    EXPECT_EQ (comp.getThreshold(), 0.0);
    EXPECT_EQ (comp.getRatio(), 1.0);
    // 441 steps is 10 ms at the default 44100 Hz.
    EXPECT_EQ (comp.getGainSmoothingSteps(), 441);

    double left = 2.0, right = -3.0;
    comp.process (left, right);
    // Ratio 1 applies no reduction, so 2.0 and -3.0 pass unchanged although both exceed 0 dB.
    EXPECT_EQ (left, 2.0);
    EXPECT_EQ (right, -3.0);
}

TEST (SimpleComp, SetSampleRateRecomputesTheDetectorsAndTheGainSmoother)
{
    SimpleComp comp;
    comp.setSampleRate (48000.0);
    // Times are in milliseconds: a 0.05 ms attack at 48000 Hz spans 2.4 samples, which gives
    // exp(-1/2.4), about 0.659.
    EXPECT_DOUBLE_EQ (comp.getAttackCoefficient(), std::exp (-1000.0 / (0.05 * 48000.0)));
    EXPECT_DOUBLE_EQ (comp.getReleaseCoefficient(), std::exp (-1000.0 / (500.0 * 48000.0)));
    EXPECT_EQ (comp.getGainSmoothingSteps(), 480);
}

TEST (SimpleComp, ASteadyLevelAboveTheThresholdIsReducedByTheRatio)
{
    const struct
    {
        double thresholdDb, ratio, inputDb;
    } cases[]{ { -20.0, 4.0, 0.0 }, { -10.0, 2.0, -4.0 }, { -6.0, 10.0, -12.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << c.thresholdDb << " dB, ratio " << c.ratio << ", in " << c.inputDb);
        SimpleComp comp;
        comp.setSampleRate (48000.0);
        comp.setThreshold (c.thresholdDb);
        comp.setRatio (c.ratio);

        const auto input = std::pow (10.0, c.inputDb / 20.0);
        double left = 0.0, right = 0.0;
        // 4800 samples at 48000 Hz is 100 ms, long enough for the level to settle.
        for (int i = 0; i < 4800; ++i)
        {
            left = input;
            right = -input;
            comp.process (left, right);
        }

        const auto over = std::max (0.0, c.inputDb - c.thresholdDb);
        // For example, 0 dB in against -20 dB at ratio 4 is 20 dB over, and 15 dB is removed,
        // which leaves -15 dB. -4 dB against -10 dB at ratio 2 gives -7 dB.
        const auto expectedDb = c.inputDb - over * (1.0 - 1.0 / c.ratio);
        EXPECT_NEAR (20.0 * std::log10 (left), expectedDb, 1.0e-3);
        // Right was fed -input, so one gain applied to both channels makes it -left.
        EXPECT_NEAR (right, -left, 1.0e-12);
    }
}

TEST (SimpleComp, InitRuntimeForgetsTheReduction)
{
    SimpleComp comp;
    comp.setThreshold (-20.0);
    comp.setRatio (4.0);
    for (int i = 0; i < 1000; ++i)
    {
        double l = 1.0, r = 1.0;
        comp.process (l, r);
    }
    // 1000 samples at 0 dB against -20 dB at ratio 4 must reach more than 10 dB of reduction.
    EXPECT_LT (comp.getGainReductionDb(), -10.0);
    comp.initRuntime();
    EXPECT_NEAR (comp.getGainReductionDb(), 0.0, 1.0e-12);
}

TEST (SimpleComp, ProcessingAllocatesNothing)
{
    SimpleComp comp;
    comp.setThreshold (-12.0);
    comp.setRatio (3.0);

    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 4096; ++i)
    {
        // The level changes on every sample, so the detector and smoother keep working while
        // allocations are counted.
        double l = std::sin (0.01 * i), r = l;
        comp.process (l, r);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

/*
 * Tests the table-driven LFO. A 1024-point cycle is stepped by a rate-derived increment and the
 * value read is passed through a one-pole smoother at 100 Hz; the test models that smoother as
 * state = (1 - b)·input + b·state with b from poleFeedbackAt. The tests cover the rate floor and
 * cycle timing, the sine through the pole, seeded random steps, the phase offset, unipolar mapping
 * with depth, table contents, tempo sync, the start-up depth ramp and an unknown waveform. Ticking
 * is also checked to allocate nothing.
 */
#include "framework/dsp/WavetableLfo.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using zarnik::WavetableLfo;
using Waveform = WavetableLfo::Waveform;

namespace
{

constexpr double twoPi = 6.283185307179586;

// Feedback of a one-pole smoother with a 100 Hz corner. At 48 kHz this is exp(-2π·100/48000) ≈
// 0.987.
double poleFeedbackAt (double sampleRate)
{
    return std::exp (-twoPi * 100.0 / sampleRate);
}

} // namespace

TEST (WavetableLfo, RatesAtOrBelowTheFloorGiveOneHundredthOfAHertz)
{
    // Zero, negative, exactly 0.01 and NaN rates all read back as 0.01. Just above the floor, 0.02
    // is kept exactly.
    for (const auto hz : { 0.0f, -3.0f, 0.01f, std::nanf ("") })
    {
        SCOPED_TRACE (hz);
        WavetableLfo lfo;
        lfo.setRate (hz);
        EXPECT_EQ (lfo.getRate(), 0.01f);
    }

    WavetableLfo lfo;
    lfo.setRate (0.02f);
    EXPECT_EQ (lfo.getRate(), 0.02f);
}

// One cycle should take sampleRate/rate ticks. For example 44100/11.5 ≈ 3834.8. Running 3.5 cycles
// guarantees at least two whole cycles between wraps.
TEST (WavetableLfo, OneCycleTakesSampleRateOverRateSteps)
{
    const struct
    {
        double sampleRate;
        float hz;
    } cases[]{ { 48000.0, 1.0f }, { 44100.0, 11.5f }, { 96000.0, 2.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.hz << " Hz");
        WavetableLfo lfo;
        lfo.prepare (c.sampleRate);
        lfo.setRate (c.hz);

        const auto expected = c.sampleRate / static_cast<double> (c.hz);
        int lastWrap = -1, cycles = 0;
        double cycleLength = 0.0;
        int previousIndex = 0;

        for (int i = 0; i < static_cast<int> (expected * 3.5); ++i)
        {
            lfo.tickBipolar (Waveform::sine);
            const auto index = lfo.getReadIndex();
            ASSERT_GE (index, 0);
            ASSERT_LT (index, WavetableLfo::cycleLength);
            // The place read on this tick is the position less one increment, and it must stay
            // inside the 1024-point cycle.
            ASSERT_LT (lfo.getPosition() - lfo.getTableIncrement(), 1024.0f);

            // A drop in the read index marks a wrap. Gaps are only summed from the second wrap on,
            // so the partial first cycle is not counted.
            if (index < previousIndex)
            {
                if (lastWrap >= 0)
                {
                    cycleLength += i - lastWrap;
                    ++cycles;
                }
                lastWrap = i;
            }
            previousIndex = index;
        }

        ASSERT_GT (cycles, 1);
        // The position accumulates in single precision; a cycle is exact to a few tenths of a percent.
        EXPECT_NEAR (cycleLength / cycles, expected, expected * 0.003);
    }
}

TEST (WavetableLfo, TheSineCycleFollowsTheTableThroughThePole)
{
    constexpr double rate = 48000.0;
    WavetableLfo lfo;
    lfo.prepare (rate);
    lfo.setRate (2.0f);

    const auto b = poleFeedbackAt (rate);
    double state = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        lfo.tickBipolar (Waveform::sine);
        // The place read this tick, made of the integer index plus the fraction of the position
        // beyond it.
        const auto place = static_cast<double> (lfo.getReadIndex()) +
                           static_cast<double> (lfo.getPosition() - lfo.getTableIncrement() -
                                                static_cast<float> (lfo.getReadIndex()));
        // The exact sine at that fractional place, fed through the same pole, must match the
        // output within 1e-4.
        state = (1.0 - b) * std::sin (twoPi * place / 1024.0) + b * state;
        ASSERT_NEAR (lfo.getLastOutput(), state, 1.0e-4) << i;
    }
}

TEST (WavetableLfo, RandomStepsHoldEachLevelForHalfACycleAndRedrawAtTheWrap)
{
    constexpr double rate = 1024.0;
    WavetableLfo lfo;
    lfo.prepare (rate);
    // At a rate of 1024 samples per second, 8 Hz gives 128 ticks per cycle. With a 1024-point
    // cycle that is an increment of 8 points, so each half of 512 points takes 64 ticks.
    lfo.setRate (8.0f); // 8 points per step: 64 steps per half cycle, exactly
    lfo.setRandomSeed (2024);

    // A juce::Random with the same seed yields the same draws. Each one is mapped by 2u - 1 into
    // -1 to 1, two draws per cycle.
    juce::Random reference (2024);
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        const auto first = 2.0f * reference.nextFloat() - 1.0f;
        const auto second = 2.0f * reference.nextFloat() - 1.0f;
        float value = 0.0f;

        for (int i = 0; i < 64; ++i)
            value = lfo.tickBipolar (Waveform::randomSteps);
        // b is about 0.54 here, so after 64 ticks b^64 is negligible and the output equals the
        // held step.
        EXPECT_NEAR (value, first, 1.0e-6) << cycle;

        for (int i = 0; i < 64; ++i)
            value = lfo.tickBipolar (Waveform::randomSteps);
        EXPECT_NEAR (value, second, 1.0e-6) << cycle;
    }
}

TEST (WavetableLfo, TheFirstTickReadsAtThePhaseOffset)
{
    const struct
    {
        float offset;
        float level;
    } cases[]{ { 0.0f, 1.0f }, { 256.0f, 1.0f }, { 768.0f, -1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset);
        WavetableLfo lfo;
        lfo.setPhaseOffset (c.offset);
        lfo.prepare (48000.0);

        // The first tick reads at the offset index. Starting from zero state, the output is one
        // pole step toward the square's level: +1 in the first half, -1 at 768.
        const auto value = lfo.tickBipolar (Waveform::square);
        EXPECT_EQ (lfo.getReadIndex(), static_cast<int> (c.offset));
        EXPECT_NEAR (value, (1.0 - poleFeedbackAt (48000.0)) * c.level, 1.0e-7);
    }
}

TEST (WavetableLfo, TheOutputPoleSmoothsASquareEdge)
{
    constexpr double rate = 48000.0;
    WavetableLfo lfo;
    lfo.prepare (rate);
    lfo.setRate (1.0f);

    const auto b = poleFeedbackAt (rate);
    // A square of 1 from zero state gives 1 - b^n. For example n = 1 gives 1 - b ≈ 0.013 at 48
    // kHz.
    for (int n = 1; n <= 400; ++n)
        ASSERT_NEAR (lfo.tickBipolar (Waveform::square), 1.0 - std::pow (b, n), 1.0e-6) << n;

    // About 1.6 ms to 63 %: after 76 samples at 48 kHz the edge is near 1 - 1/e, not complete.
    WavetableLfo fresh;
    fresh.prepare (rate);
    float value = 0.0f;
    for (int n = 0; n < 76; ++n)
        value = fresh.tickBipolar (Waveform::square);
    // b^76 = exp(-2π·100·76/48000) = exp(-0.995), so the output sits near 1 - 1/e.
    EXPECT_NEAR (value, 1.0 - std::exp (-1.0), 0.01);
}

TEST (WavetableLfo, UnipolarMapsTheRangeToZeroToOne)
{
    WavetableLfo bipolar, unipolar;
    bipolar.prepare (44100.0);
    unipolar.prepare (44100.0);
    unipolar.setDepth (0.5f);
    // The depth is snapped so the unipolar side has no ramp to compare against.
    unipolar.snapDepth();

    for (int i = 0; i < 10000; ++i)
    {
        const auto b = bipolar.tickBipolar (Waveform::rampDown);
        const auto u = unipolar.tickUnipolar (Waveform::rampDown);
        // Unipolar is (bipolar + 1)/2 times the depth. For example a bipolar 0.2 gives 0.6·0.5 =
        // 0.3.
        ASSERT_FLOAT_EQ (u, (b + 1.0f) * 0.5f * 0.5f) << i;
    }
}

TEST (WavetableLfo, TablesHoldTheirWaveforms)
{
    // The expected points match a sine (table 0), a triangle (table 1), a rising ramp from -1
    // (table 2) and a square that flips between 511 and 512 (table 3). Index 1024 reads 0 in
    // tables 1 to 3.
    WavetableLfo lfo;
    const struct
    {
        int table, index;
        float value;
    } cases[]{
        { 0, 0, 0.0f },    { 0, 256, 1.0f },  { 0, 768, -1.0f }, { 1, 128, 0.5f },  { 1, 256, 1.0f },
        { 1, 384, 0.5f },  { 1, 768, -1.0f }, { 1, 1024, 0.0f }, { 2, 0, -1.0f },   { 2, 1023, 1.0f },
        { 2, 1024, 0.0f }, { 3, 511, 1.0f },  { 3, 512, -1.0f }, { 3, 1024, 0.0f }, { 5, 10, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "table " << c.table << " index " << c.index);
        EXPECT_NEAR (lfo.getTableValue (c.table, c.index), c.value, 1.0e-6);
    }

    // The constant table, index 5 in the cases above, reads 0 until buildTable fills it with -1.
    lfo.buildTable (WavetableLfo::constantTableIndex);
    EXPECT_EQ (lfo.getTableValue (5, 10), -1.0f);
}

TEST (WavetableLfo, TempoSyncGivesOneCyclePerFourBeats)
{
    WavetableLfo lfo;
    // The rate is tempo/240 times the third argument. 120 BPM with 1 gives 0.5 Hz; 90 BPM with 4
    // gives 1.5 Hz.
    lfo.setTempoSync (false, 120.0f, 1.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.5f);

    lfo.setRate (3.0f);
    // With the same tempo and the first argument false, the call leaves the rate set in between.
    // Passing true applies the tempo anyway.
    lfo.setTempoSync (false, 120.0f, 1.0f); // unchanged tempo: nothing happens
    EXPECT_EQ (lfo.getRate(), 3.0f);
    lfo.setTempoSync (true, 120.0f, 1.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 0.5f);
    lfo.setTempoSync (false, 90.0f, 4.0f);
    EXPECT_FLOAT_EQ (lfo.getRate(), 1.5f);
}

TEST (WavetableLfo, TheConstructedDepthRisesOverItsFirst441Ticks)
{
    WavetableLfo lfo;
    lfo.setPhaseOffset (0.0f);
    const auto b = 0.059164511294077585; // the pole before prepare
    double state = 0.0;
    for (int n = 1; n <= 441; ++n)
    {
        // The same recurrence the smoother is modelled with elsewhere, using the pole that applies
        // before prepare.
        state = (1.0 - b) * 1.0 + b * state;
        // The depth ramps linearly from 0.01 over 441 ticks: 0.01 + n·0.99/441. Tick 441 lands on
        // exactly 1.
        const auto depth = n == 441 ? 1.0 : 0.01 + n * (0.99 / 441.0);
        ASSERT_NEAR (lfo.tickBipolar (Waveform::square), state * depth, 1.0e-5) << n;
    }
}

TEST (WavetableLfo, AnUnknownWaveformRepeatsTheLastOutput)
{
    WavetableLfo lfo;
    lfo.prepare (48000.0);
    lfo.tickBipolar (Waveform::square);
    const auto last = lfo.getLastOutput();
    const auto b = poleFeedbackAt (48000.0);

    const auto value = lfo.tickBipolar (static_cast<Waveform> (12));
    // An unknown waveform feeds the last output back into the pole, so (1 - b)·last + b·last
    // returns last unchanged.
    EXPECT_NEAR (value, (1.0 - b) * last + b * last, 1.0e-7);
}

TEST (WavetableLfo, TickingAllocatesNothing)
{
    WavetableLfo lfo;
    lfo.prepare (48000.0);

    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 48000; ++i)
    {
        // The rate changes every tick, random steps and the triangle alternate, and nothing may
        // allocate.
        lfo.setRate (5.0f + static_cast<float> (i % 7));
        lfo.tickUnipolar (Waveform::randomSteps);
        lfo.tickBipolar (Waveform::triangle);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

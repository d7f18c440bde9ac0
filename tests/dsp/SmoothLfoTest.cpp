/*
 * Tests an LFO whose output passes through a one-pole filter, at 100 Hz with output smoothing on
 * and 20 kHz with it off, traced exactly for a step and the falling exponential shape. It also
 * checks that random steps draw one level per half cycle, host sync and phase clamping, a rate
 * that glides to new values, and that ticking allocates nothing.
 */
#include "framework/dsp/SmoothLfo.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using zarnik::SmoothLfo;
using Shape = SmoothLfo::Shape;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;
} // namespace

TEST (SmoothLfo, TheOutputPoleLetsAStepRiseExponentially)
{
    for (const bool smoothing : { true, false })
    {
        SCOPED_TRACE (smoothing);
        const auto cutoff = smoothing ? 100.0 : 20000.0;
        constexpr double rate = 48000.0;

        SmoothLfo lfo;
        lfo.setOutputSmoothing (smoothing);
        lfo.prepare (rate);
        lfo.setShape (Shape::pulse);
        lfo.setPulseWidth (1.0f); // a constant 1

        // One-pole coefficient b = exp(-2pi fc / fs); a unit step gives 1 - b^n after n ticks, so
        // at 100 Hz and 48 kHz the first tick is about 0.013.
        const auto b = std::exp (-twoPi * cutoff / rate);
        for (int n = 1; n <= 200; ++n)
            ASSERT_NEAR (lfo.tick(), 1.0 - std::pow (b, n), 1.0e-6) << n;
    }
}

TEST (SmoothLfo, FollowsTheFallingExponentialThroughItsPole)
{
    constexpr double rate = 44100.0;
    SmoothLfo lfo;
    lfo.setRate (3.0);
    lfo.prepare (rate); // takes 3 Hz at once
    lfo.setShape (Shape::fallingExponential);

    const auto b = std::exp (-twoPi * 100.0 / rate);
    const auto increment = 3.0 * twoPi / rate;
    double state = 0.0;
    double phase = 0.0;

    for (int n = 0; n < 20000; ++n)
    {
        // Reference one-pole fed 2(1 + phase)^-phase - 1 with phase in radians: 1 at phase 0,
        // falling toward -1 by the end of the cycle.
        state = (1.0 - b) * (2.0 * std::pow (1.0 + phase, -phase) - 1.0) + b * state;
        ASSERT_NEAR (lfo.tick(), state, 1.0e-6) << n;
        // The phase advances after the sample and wraps at 2pi, so the first tick uses phase 0.
        phase = std::fmod (phase + increment, twoPi);
    }
}

TEST (SmoothLfo, RandomStepDrawsOneValuePerHalfCycle)
{
    SmoothLfo lfo;
    lfo.setOutputSmoothing (false);
    lfo.prepare (1000.0);
    lfo.setShape (Shape::randomStep);
    lfo.setSmoothingSeconds (0.0f);
    lfo.setRate (10.0);
    lfo.setRandomSeed (42);

    // A generator with the same seed replays the LFO's draws; each maps nextFloat from 0..1 onto
    // -1..1.
    juce::Random reference (42);
    auto level = (reference.nextFloat() - 0.5f) * 2.0f;
    int draws = 1;
    float last = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        const auto value = lfo.tick();
        // The 20 kHz pole settles within a few samples at 1 kHz; a new level shows as a jump.
        if (i > 0 && std::abs (value - last) > 1.0e-3f && std::abs (last - level) < 1.0e-4f)
        {
            // A jump away from a settled level marks a new draw, so the reference takes its next
            // value too.
            level = (reference.nextFloat() - 0.5f) * 2.0f;
            ++draws;
        }
        // At 10 Hz and 1 kHz a half cycle is 50 samples; offset 25 checks each held level
        // mid-step.
        if (i % 50 == 25)
        {
            EXPECT_NEAR (value, level, 1.0e-4) << i;
        }
        last = value;
    }
    // One second at 10 Hz holds 20 half cycles, so 20 draws counting the first.
    EXPECT_EQ (draws, 20);
}

TEST (SmoothLfo, SyncAndPhaseSetters)
{
    SmoothLfo lfo;
    lfo.prepare (48000.0);

    // The phase is 2pi times the first argument: 0.25 gives pi/2.
    lfo.syncToHostTime (0.25, 0.0);
    EXPECT_NEAR (lfo.getPhase(), pi / 2.0, 1.0e-9);
    lfo.syncToHostTime (1.0 / 96000.0, 0.0); // half a sample: not rounded
    EXPECT_NEAR (lfo.getPhase(), pi / 48000.0, 1.0e-12);

    // Out-of-range phases clamp to 0..2pi rather than wrap.
    lfo.setPhase (-3.0);
    EXPECT_EQ (lfo.getPhase(), 0.0);
    lfo.setPhase (9.0);
    EXPECT_EQ (lfo.getPhase(), twoPi);
}

TEST (SmoothLfo, AnUnchangedRateDoesNothingAndANewOneGlides)
{
    SmoothLfo lfo;
    lfo.prepare (44100.0);
    lfo.setRate (1.0);
    EXPECT_NEAR (lfo.getCurrentRate(), 1.0, 1.0e-9);

    // The glide lasts 2205 ticks, 50 ms at 44.1 kHz: still above 0.5 after 2204, exactly there on
    // the next.
    lfo.setRate (0.5);
    for (int i = 0; i < 2204; ++i)
        lfo.tick();
    EXPECT_GT (lfo.getCurrentRate(), 0.5 + 1.0e-7);
    lfo.tick();
    EXPECT_NEAR (lfo.getCurrentRate(), 0.5, 1.0e-9);
}

TEST (SmoothLfo, TickingAllocatesNothing)
{
    SmoothLfo lfo;
    lfo.prepare (48000.0);
    lfo.setShape (Shape::randomShape);

    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 4096; ++i)
    {
        // A changing rate on every tick keeps the glide running throughout the counted loop.
        lfo.setRate (0.5 + i * 0.001);
        lfo.setDepth (0.5f);
        lfo.tick();
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

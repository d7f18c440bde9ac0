/*
 * Tests the Lfo oscillator: it starts at 1 Hz once prepared, glides to a new rate over a fixed
 * number of ticks, follows a formula for each shape at a set phase, and wraps or clamps phases. It
 * also checks that host-time sync places the phase, that the random shapes repeat with their seed,
 * that depth glides, and that ticking allocates nothing. makePrepared calls prepare and then
 * setShape and returns the oscillator by value. Most checks set a phase or a rate and then read
 * tick, which returns the value for the phase before it advances.
 */
#include "framework/dsp/Lfo.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zarnik::Lfo;
using Shape = Lfo::Shape;

namespace
{

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

Lfo makePrepared (double sampleRate, Shape shape = Shape::sine)
{
    Lfo lfo;
    lfo.prepare (sampleRate);
    lfo.setShape (shape);
    return lfo;
}

} // namespace

TEST (Lfo, APreparedOscillatorRunsAtOneHertz)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto lfo = makePrepared (rate);
        EXPECT_NEAR (lfo.getCurrentRate(), 1.0, 1.0e-9);

        // The target equals the current 1 Hz, so no glide runs and tick i returns sin(2π·i/rate):
        // the first tick gives sin(0).
        lfo.setRate (1.0);
        for (int i = 0; i < 1000; ++i)
        {
            const auto expected = std::sin (twoPi * i / rate);
            ASSERT_NEAR (lfo.tick(), expected, 1.0e-6) << i;
        }
    }
}

TEST (Lfo, ARateChangeGlidesOver2205TicksAtAnySampleRate)
{
    for (const auto rate : { 44100.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto lfo = makePrepared (rate);
        lfo.setRate (2.0);

        // The glide takes 2205 ticks at every sample rate, which is 50 ms only at 44100 Hz. Ticks
        // 1 to 2204 stay below 2 Hz and tick 2205 lands on it, while getRate reports the target
        // from the start.
        for (int i = 1; i < 2205; ++i)
        {
            lfo.tick();
            ASSERT_LT (lfo.getCurrentRate(), 2.0 - 1.0e-6) << i;
        }

        lfo.tick();
        EXPECT_NEAR (lfo.getCurrentRate(), 2.0, 1.0e-9);
        EXPECT_EQ (lfo.getRate(), 2.0);
    }
}

// Each case sets a phase and reads one tick. For example, the triangle rises linearly from 0 at θ
// = 0 to 1 at π/2, so θ = π/4 gives 0.5. rampUp goes from -1 at 0 to 1 at 2π, so θ = 1.5π gives -1
// + 2·0.75 = 0.5. The pulse at the default width gives 1 at θ = 1 and -1 at θ = 4, and the shape
// value 11 is expected to give 0.
TEST (Lfo, ShapesFollowTheirFormulas)
{
    const struct
    {
        Shape shape;
        double theta;
        double expected;
    } cases[]{
        { Shape::sine, pi / 2.0, 1.0 },
        { Shape::sine, 1.0, std::sin (1.0) },
        { Shape::triangle, 0.0, 0.0 },
        { Shape::triangle, pi / 2.0, 1.0 },
        { Shape::triangle, pi, 0.0 },
        { Shape::triangle, 1.5 * pi, -1.0 },
        { Shape::triangle, 0.25 * pi, 0.5 },
        { Shape::rampUp, 0.0, -1.0 },
        { Shape::rampUp, pi, 0.0 },
        { Shape::rampUp, 1.5 * pi, 0.5 },
        { Shape::rampDown, 0.5 * pi, 0.5 },
        { Shape::rampDown, 1.5 * pi, -0.5 },
        { Shape::pulse, 1.0, 1.0 },
        { Shape::pulse, 4.0, -1.0 },
        { Shape::risingHalfCosine, 0.0, -1.0 },
        { Shape::risingHalfCosine, pi, 0.0 },
        { Shape::fallingHalfCosine, 0.0, 1.0 },
        { Shape::fallingHalfCosine, pi, 0.0 },
        { Shape::risingExponential, 1.0, 0.0 },
        { Shape::risingExponential, 2.0, 2.0 * (1.0 - 1.0 / 9.0) - 1.0 },
        { Shape::fallingExponential, 0.0, 1.0 },
        { Shape::fallingExponential, 2.0, 2.0 / 9.0 - 1.0 },
        { static_cast<Shape> (11), 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shape " << static_cast<int> (c.shape) << " theta " << c.theta);
        auto lfo = makePrepared (44100.0, c.shape);
        lfo.setPhase (c.theta);
        EXPECT_NEAR (lfo.tick(), c.expected, 1.0e-6);
    }
}

TEST (Lfo, SetPhaseWrapsLargeValuesAndRejectsNegativeOnes)
{
    Lfo lfo;
    lfo.setPhase (7.0);
    // A phase of 7 is past 2π, so it wraps to about 0.717, while -1 is set to 0 rather than
    // wrapped. syncToHostTime, by contrast, wraps a negative offset.
    EXPECT_DOUBLE_EQ (lfo.getPhase(), 7.0 - twoPi);
    lfo.setPhase (-1.0);
    EXPECT_EQ (lfo.getPhase(), 0.0);
    lfo.setPhase (2.0);
    EXPECT_EQ (lfo.getPhase(), 2.0);
}

TEST (Lfo, TheTriangleStartsAtZeroAfterSetPhase)
{
    auto lfo = makePrepared (48000.0, Shape::triangle);
    for (int i = 0; i < 100; ++i)
        lfo.tick();

    // After 100 ticks the triangle is mid-cycle; setPhase(0) must make the next tick exactly 0.
    lfo.setPhase (0.0);
    EXPECT_EQ (lfo.tick(), 0.0f);

    // A quarter cycle later the triangle peaks.
    for (int i = 1; i < 12000; ++i)
        lfo.tick();
    // 12000 ticks at 48000 Hz and 1 Hz is a quarter cycle, phase π/2, where the triangle is at 1.
    EXPECT_NEAR (lfo.tick(), 1.0f, 1.0e-6);
}

// The expected phase is 2π·rate·seconds + offset, wrapped to [0, 2π). For example, 1.5 s at 1 Hz
// is 1.5 cycles, giving π. An offset of 4 gives π + 4, which exceeds 2π and so loses 2π.
TEST (Lfo, SyncToHostTimeAlignsThePhaseToThePlayPosition)
{
    const struct
    {
        double seconds;
        double offset;
        double expected;
    } cases[]{
        { 1.5, 0.0, pi },
        { 1.5, 0.5, pi + 0.5 },
        { 1.5, 4.0, pi + 4.0 - twoPi },
        { 0.25, 0.0, pi / 2.0 },
        { 0.0, -1.0, twoPi - 1.0 },
        // 4.8e9 samples: past the range of 32-bit integers, and a whole number of cycles.
        { 100000.0, 0.25, 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.seconds << " s, offset " << c.offset);
        auto lfo = makePrepared (48000.0);
        lfo.syncToHostTime (c.seconds, c.offset);
        EXPECT_NEAR (lfo.getPhase(), c.expected, 1.0e-6);
    }
}

TEST (Lfo, SyncUsesTheRateReachedSoFar)
{
    auto lfo = makePrepared (48000.0);
    // Without a tick the glide has not moved, so the sync still uses 1 Hz: 0.25 s gives π/2 rather
    // than the π that 2 Hz would give.
    lfo.setRate (2.0); // not yet ticked: the increment is still that of 1 Hz
    lfo.syncToHostTime (0.25, 0.0);
    EXPECT_NEAR (lfo.getPhase(), pi / 2.0, 1.0e-9);
}

TEST (Lfo, TheRandomStepDrawsOncePerHalfCycleFromItsSeed)
{
    constexpr double rate = 1000.0; // 10 Hz gives 50 samples per half cycle
    auto lfo = makePrepared (rate, Shape::randomStep);
    // With no smoothing the level jumps at each draw, so equal adjacent samples mark a run.
    lfo.setSmoothingSeconds (0.0f);
    lfo.setRate (10.0);
    lfo.setRandomSeed (1234);

    std::vector<float> levels;
    std::vector<int> runLengths;
    for (int i = 0; i < 1000; ++i)
    {
        const auto value = lfo.tick();
        // A new level starts a run whenever the tick value changes.
        if (levels.empty() || value != levels.back())
        {
            levels.push_back (value);
            runLengths.push_back (0);
        }
        ++runLengths.back();
    }

    juce::Random reference (1234);
    float previous = 0.0f;
    // 1000 ticks at 50 ticks per half cycle make 20 levels.
    ASSERT_EQ (levels.size(), 20u);
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        // The reference maps nextFloat to [-1, 1) and draws again when a value repeats the
        // previous level, so the levels it expects always differ from their neighbour. Equal
        // neighbours would merge into one run above.
        auto expected = (reference.nextFloat() - 0.5f) * 2.0f;
        if (expected == previous)
            expected = (reference.nextFloat() - 0.5f) * 2.0f;
        EXPECT_EQ (levels[k], expected) << k;
        // Every run except the last must last about 50 ticks.
        if (k + 1 < levels.size())
        {
            EXPECT_NEAR (runLengths[k], 50, 1) << k;
        }
        previous = expected;
    }
}

TEST (Lfo, TheRandomShapeStaysInRangeAndRepeatsWithItsSeed)
{
    auto first = makePrepared (48000.0, Shape::randomShape);
    auto second = makePrepared (48000.0, Shape::randomShape);
    // Both oscillators get the same seed and rate, so over one second at 48000 Hz their outputs
    // must match sample for sample and stay within ±1.
    for (auto* lfo : { &first, &second })
    {
        lfo->setRandomSeed (99);
        lfo->setRate (5.0);
    }

    for (int i = 0; i < 48000; ++i)
    {
        const auto a = first.tick();
        ASSERT_EQ (a, second.tick()) << i;
        ASSERT_LE (std::abs (a), 1.0f) << i;
    }
}

TEST (Lfo, DepthGlidesOverFiftyMilliseconds)
{
    auto lfo = makePrepared (44100.0, Shape::pulse);
    // A width of 1 holds the pulse at 1, so the output equals the depth as it glides from its
    // starting value. After 2204 ticks it is still above 0.5, tick 2205 reaches 0.5, and tickRaw
    // gives the shape value without depth.
    lfo.setPulseWidth (1.0f); // the pulse holds 1, so the output is the depth
    lfo.setDepth (0.5f);

    float value = 0.0f;
    for (int i = 0; i < 2204; ++i)
        value = lfo.tick();
    EXPECT_GT (value, 0.5f);
    EXPECT_FLOAT_EQ (lfo.tick(), 0.5f);
    EXPECT_FLOAT_EQ (lfo.tickRaw(), 1.0f);
}

TEST (Lfo, TickingAllocatesNothing)
{
    auto lfo = makePrepared (48000.0, Shape::randomShape);

    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 4096; ++i)
    {
        // The rate changes on every tick, so each tick restarts the glide while the allocation
        // counter runs. The sync call below is counted as well.
        lfo.setRate (1.0 + i * 0.001);
        lfo.tick();
    }
    lfo.syncToHostTime (3.0, 0.1);
    EXPECT_EQ (counter.getCount(), 0u);
}

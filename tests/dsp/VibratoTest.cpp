/*
 * Tests a stereo vibrato that delays its input by a modulated, fractional number of samples. The
 * delay sweeps from 3 samples up to 3 plus a share of a rate-dependent depth range set by the
 * amount, and the output must equal the input at that delay. Other cases check bit-exact
 * passthrough at amount zero, crossfades into and out of zero, prepare clearing the rings and
 * restarting the oscillator at 2 Hz, the oscillator range once active, repeatability by seed, and
 * no allocation while processing.
 */
#include "framework/dsp/Vibrato.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using zarnik::Vibrato;

namespace
{

constexpr double twoPi = 6.283185307179586;

/** A vibrato prepared at sampleRate with its amount settled on the given value. */
Vibrato makeVibrato (double sampleRate, float amount)
{
    Vibrato vibrato;
    vibrato.setRandomSeed (17);
    vibrato.setAmount (amount);
    vibrato.prepare (sampleRate);
    return vibrato;
}

// n is a double so a fractional delay can be subtracted from it.
double sineAt (double frequencyHz, double sampleRate, double n)
{
    return std::sin (twoPi * frequencyHz * n / sampleRate);
}

} // namespace

TEST (Vibrato, AtAmountZeroTheSignalPassesUnchanged)
{
    auto vibrato = makeVibrato (44100.0, 0.0f);
    for (int n = 0; n < 44100; ++n)
    {
        const auto x = static_cast<float> (sineAt (330.0, 44100.0, n));
        // The right channel gets a scaled, inverted copy so its own path is checked apart from the
        // left.
        auto left = x, right = -0.5f * x;
        vibrato.process (left, right);
        // ASSERT_EQ demands bit-exact passthrough, not mere closeness.
        ASSERT_EQ (left, x) << n;
        ASSERT_EQ (right, -0.5f * x) << n;
    }
}

TEST (Vibrato, TheDelaySpansThreeSamplesPlusTheDepthRange)
{
    // The depth range is 2 ms of samples (88 at 44.1 kHz); the longest delay is 3 + depthRange *
    // amount / 20, e.g. 3 + 88 * 0.75 = 69 at amount 15, while amount 20 spans the whole range to
    // 91.
    const struct
    {
        double sampleRate;
        float amount;
        int depthRange;
        float longest;
    } cases[]{
        { 44100.0, 15.0f, 88, 69.0f },
        { 44100.0, 20.0f, 88, 91.0f },
        { 48000.0, 15.0f, 96, 75.0f },
        { 384000.0, 15.0f, 768, 579.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, amount " << c.amount);
        auto vibrato = makeVibrato (c.sampleRate, c.amount);
        EXPECT_EQ (vibrato.getDepthRange(), c.depthRange);

        float shortest = 1.0e9f, longest = 0.0f;
        // Eight seconds give at least 1.6 oscillator cycles even at 0.2 Hz, so both extremes of
        // the delay are reached.
        for (int n = 0; n < static_cast<int> (c.sampleRate * 8.0); ++n)
        {
            auto left = 0.0f, right = 0.0f;
            vibrato.process (left, right);
            if (n > c.sampleRate * 0.1) // past the depth glide
            {
                shortest = std::min (shortest, vibrato.getLastDelay());
                longest = std::max (longest, vibrato.getLastDelay());
            }
        }

        EXPECT_GE (shortest, 3.0f);
        EXPECT_LT (shortest, 3.05f);
        EXPECT_LE (longest, c.longest + 1.0e-3f);
        EXPECT_GT (longest, c.longest - 0.05f);
    }
}

TEST (Vibrato, TheOutputIsTheInputDelayedByTheCurrentDelay)
{
    for (const auto rate : { 44100.0, 384000.0, 705600.0 })
    {
        SCOPED_TRACE (rate);
        auto vibrato = makeVibrato (rate, 15.0f);
        // The ring must hold more than the longest possible delay of 3 + depthRange samples, also
        // at 705.6 kHz.
        EXPECT_GT (vibrato.getRingLength(), vibrato.getDepthRange() + 3);

        constexpr double frequency = 150.0;
        for (int n = 0; n < static_cast<int> (rate * 3.0); ++n)
        {
            const auto x = static_cast<float> (sineAt (frequency, rate, n));
            auto left = x, right = x;
            vibrato.process (left, right);

            // Until n passes the delay plus a small margin the delayed time is before the first
            // input, so those samples are skipped.
            if (static_cast<double> (n) > vibrato.getLastDelay() + 4.0)
            {
                // The expected output is the sine at the fractional time n - delay; the tolerance
                // absorbs interpolation error.
                const auto expected =
                    sineAt (frequency, rate, n - static_cast<double> (vibrato.getLastDelay()));
                ASSERT_NEAR (left, expected, 1.0e-4) << n;
                ASSERT_EQ (left, right) << n;
            }
        }
    }
}

TEST (Vibrato, AConstantInputGivesAConstantOutputOnceTheRingIsFilled)
{
    auto vibrato = makeVibrato (48000.0, 15.0f);
    for (int n = 0; n < 48000; ++n)
    {
        auto left = 0.25f, right = -0.75f;
        vibrato.process (left, right);
        // Past 200 samples every read lands on the constant, since the longest delay at 48 kHz and
        // amount 15 is 75 samples.
        if (n >= 200)
        {
            ASSERT_FLOAT_EQ (left, 0.25f) << n;
            ASSERT_FLOAT_EQ (right, -0.75f) << n;
        }
    }
}

TEST (Vibrato, ReachingOrLeavingAmountZeroCrossfadesWithoutAJump)
{
    constexpr double rate = 44100.0;
    constexpr double frequency = 200.0;
    auto vibrato = makeVibrato (rate, 15.0f);

    // The largest step a 200 Hz sine takes between samples; a switch to a signal three or more
    // samples earlier would jump by about three times as much.
    const auto naturalStep = twoPi * frequency / rate;
    float previous = 0.0f;
    int n = 0;

    // Feeds count samples of the sine, optionally checking each output step; n and previous carry
    // across runs so the signal stays continuous.
    const auto run = [&] (int count, bool checkSteps)
    {
        for (int i = 0; i < count; ++i, ++n)
        {
            const auto x = static_cast<float> (sineAt (frequency, rate, n));
            auto left = x, right = x;
            vibrato.process (left, right);
            if (checkSteps)
            {
                ASSERT_LT (std::abs (left - previous), 1.6 * naturalStep) << n;
            }
            previous = left;
        }
    };

    // One unchecked second lets the depth settle before steps are checked.
    run (44100, false);
    run (100, true);
    // Falling to zero must glide back to the dry signal rather than jump from a delayed tap to the
    // present one.
    vibrato.setAmount (0.0f);
    run (4410, true);

    // Settled at 0: the input passes unchanged.
    for (int i = 0; i < 100; ++i, ++n)
    {
        const auto x = static_cast<float> (sineAt (frequency, rate, n));
        auto left = x, right = x;
        vibrato.process (left, right);
        ASSERT_EQ (left, x) << n;
        previous = left;
    }

    // Leaving zero must crossfade into the delayed signal just as smoothly.
    vibrato.setAmount (15.0f);
    run (4410, true);
}

TEST (Vibrato, PrepareClearsTheRingsAndStartsTheSineAtTwoHertz)
{
    auto vibrato = makeVibrato (48000.0, 15.0f);
    for (int n = 0; n < 1000; ++n)
    {
        auto left = 1.0f, right = 1.0f;
        vibrato.process (left, right);
    }

    // This rate does not survive prepare, which restarts the oscillator at 2 Hz.
    vibrato.setRate (1.0f);
    vibrato.prepare (48000.0);
    EXPECT_EQ (vibrato.getOscillatorFrequency(), 2.0f);

    auto left = 0.0f, right = 0.0f;
    vibrato.process (left, right);
    EXPECT_EQ (left, 0.0f); // no leftover of the ones written before
    EXPECT_EQ (right, 0.0f);
}

TEST (Vibrato, TheSineIdlesAtTwoHertzUntilTheAmountRises)
{
    auto vibrato = makeVibrato (44100.0, 0.0f);
    for (int n = 0; n < 1000; ++n)
    {
        auto left = 0.0f, right = 0.0f;
        vibrato.process (left, right);
    }
    EXPECT_EQ (vibrato.getOscillatorFrequency(), 2.0f);

    vibrato.setAmount (15.0f);
    for (int n = 0; n < 44100; ++n)
    {
        auto left = 0.0f, right = 0.0f;
        vibrato.process (left, right);
        // After the first 0.1 s the oscillator stays within 0.2 to 1.2 Hz.
        if (n > 4410)
        {
            ASSERT_GE (vibrato.getOscillatorFrequency(), 0.2f) << n;
            ASSERT_LE (vibrato.getOscillatorFrequency(), 1.2f + 1.0e-5f) << n;
        }
    }
}

TEST (Vibrato, TheSameSeedGivesTheSameWobble)
{
    auto first = makeVibrato (48000.0, 15.0f);
    auto second = makeVibrato (48000.0, 15.0f);

    for (int n = 0; n < 48000; ++n)
    {
        const auto x = static_cast<float> (sineAt (440.0, 48000.0, n));
        auto l1 = x, r1 = x, l2 = x, r2 = x;
        first.process (l1, r1);
        second.process (l2, r2);
        // Only the left outputs are compared; the same seed must give bit-identical results.
        ASSERT_EQ (l1, l2) << n;
    }
}

TEST (Vibrato, ProcessingAllocatesNothing)
{
    auto vibrato = makeVibrato (96000.0, 15.0f);

    orvane::test::AllocationCounter counter;
    for (int n = 0; n < 9600; ++n)
    {
        auto left = 0.1f, right = 0.2f;
        // The amount drops from 15 to 0 halfway, so the crossfade to the dry path is also counted.
        vibrato.setAmount (n < 4800 ? 15.0f : 0.0f);
        vibrato.process (left, right);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

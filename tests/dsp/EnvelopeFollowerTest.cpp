/*
 * Tests a stereo envelope follower. Per-sample attack and release reach within 1% of their target
 * in the nominal time, and block processing steps the detector on every second sample of the
 * stream, counted across calls. The reported level is clamped to 1, offset by 3 in decibels and
 * scaled by an output gain that glides over one millisecond of reads. Further tests cover clamping
 * of non-positive times, which calls clear the envelopes, reads from another thread and zero
 * allocation while processing.
 */
#include "framework/dsp/EnvelopeFollower.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using zarnik::EnvelopeFollower;

namespace
{

/** Feeds a stereo block of the given channels through processBlock. */
void feed (EnvelopeFollower& follower, const std::vector<float>& left, const std::vector<float>& right,
           bool mono = false)
{
    // processBlock takes an array of channel pointers, left first and right second.
    const float* channels[]{ left.data(), right.data() };
    follower.processBlock (static_cast<int> (left.size()), channels, mono);
}

void feed (EnvelopeFollower& follower, const std::vector<float>& both)
{
    feed (follower, both, both);
}

} // namespace

// At the 44100 rate the constructed output gain climbs from 0.01 to 1 in 44 reads, 0.99 / 44 =
// 0.0225 per read.
TEST (EnvelopeFollower, TheConstructedOutputGainRampsOverTheFirst44Reads)
{
    EnvelopeFollower follower;
    feed (follower, std::vector<float> (44100, 0.5f));
    ASSERT_NEAR (follower.getEnvelope (0), 0.5, 1.0e-12);

    for (int n = 1; n <= 44; ++n)
    {
        // Read 1 expects 0.5 × 0.0325; the last read is pinned to exactly 1.
        const auto gain = n == 44 ? 1.0 : 0.01 + n * 0.0225;
        ASSERT_NEAR (follower.getLevel(), 0.5 * gain, 1.0e-6) << n;
    }
    EXPECT_FLOAT_EQ (follower.getLevel(), 0.5f);
}

// A coefficient of 0.01^(1 / samples) leaves 1% of the gap after the nominal time, so a rise from
// 0 ends at 0.99 and a fall from 1 at 0.01.
TEST (EnvelopeFollower, AttackAndReleaseTimesAreTheTimeToOnePercent)
{
    const struct
    {
        double sampleRate, attackMs, releaseMs;
    } cases[]{ { 48000.0, 10.0, 100.0 }, { 44100.0, 250.0, 600.0 }, { 96000.0, 1.0, 2000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << c.sampleRate << " Hz, " << c.attackMs << " / " << c.releaseMs << " ms");
        EnvelopeFollower follower;
        follower.prepare (c.sampleRate, c.attackMs, c.releaseMs, 1.0f);

        // 10 ms at 48 kHz is 480 samples; the last of them is fed as −1.
        const auto attackSamples = static_cast<int> (std::lround (c.attackMs * c.sampleRate / 1000.0));
        float e = 0.0f;
        for (int i = 0; i < attackSamples - 1; ++i)
            e = follower.processSample (1.0f);
        EXPECT_LT (e, 0.99f);
        EXPECT_NEAR (follower.processSample (-1.0f), 0.99, 1.0e-6); // the detector takes the magnitude

        // Settles the envelope at 1 before the release is measured.
        for (int i = 0; i < 100000; ++i)
            follower.processSample (1.0f);

        const auto releaseSamples = static_cast<int> (std::lround (c.releaseMs * c.sampleRate / 1000.0));
        for (int i = 0; i < releaseSamples; ++i)
            e = follower.processSample (0.0f);
        EXPECT_NEAR (e, 0.01, 1.0e-6);
    }
}

TEST (EnvelopeFollower, BlocksRiseTwiceAsSlowlyAsTheNominalTime)
{
    EnvelopeFollower follower;
    follower.prepare (48000.0, 10.0, 100.0, 1.0f);

    // 10 ms is 480 detector steps; in blocks they take 960 samples, the 480th step at index 958.
    feed (follower, std::vector<float> (958, 1.0f));
    EXPECT_LT (follower.getEnvelope (0), 0.99);
    feed (follower, std::vector<float> (1, 1.0f));
    EXPECT_NEAR (follower.getEnvelope (0), 0.99, 1.0e-9);
    EXPECT_NEAR (follower.getEnvelope (1), 0.99, 1.0e-9);
    feed (follower, std::vector<float> (1, 1.0f)); // not taken
    EXPECT_NEAR (follower.getEnvelope (0), 0.99, 1.0e-9);
}

TEST (EnvelopeFollower, EverySecondSampleOfTheStreamIsTaken)
{
    // A near-instant attack and a near-endless release: the envelope is the peak of the samples taken.
    EnvelopeFollower follower;
    follower.prepare (48000.0, 0.01, 1.0e9, 1.0f);

    // Positions run on across calls: block three covers stream positions 9 to 11, so only position
    // 10, its local index 1, is taken.
    const struct
    {
        std::vector<float> block;
        double peakTaken;
    } blocks[]{
        { { 0.1f, 0.7f, 0.2f, 0.7f }, 0.2 },          // indices 0 and 2
        { { 0.3f, 0.9f, 0.25f, 0.9f, 0.35f }, 0.35 }, // indices 0, 2 and 4
        { { 0.95f, 0.5f, 0.95f }, 0.5 },              // index 1: the stream continues
        { { 0.6f, 0.99f }, 0.6 },                     // index 0
    };

    for (const auto& b : blocks)
    {
        SCOPED_TRACE (b.block.size());
        feed (follower, b.block);
        EXPECT_NEAR (follower.getEnvelope (0), b.peakTaken, 1.0e-3);
    }
}

// Fed one sample per call, the stream must still take the same samples, so the two envelopes match
// bit for bit.
TEST (EnvelopeFollower, OneSampleBlocksUpdateTheLevelLikeOneLongBlock)
{
    EnvelopeFollower whole, pieces;
    for (auto* follower : { &whole, &pieces })
        follower->prepare (44100.0, 250.0, 1600.0, 1.0f);

    std::vector<float> signal (4410);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin (0.05f * static_cast<float> (i)) * (i < 2000 ? 0.8f : 0.1f);

    feed (whole, signal);
    for (const auto sample : signal)
        feed (pieces, { sample });

    EXPECT_EQ (whole.getEnvelope (0), pieces.getEnvelope (0));
    EXPECT_GT (pieces.getEnvelope (0), 0.0);

    // A fresh follower takes its very first sample, so a one-sample block already moves the
    // envelope and the level.
    EnvelopeFollower single;
    single.prepare (44100.0, 250.0, 1600.0, 1.0f);
    feed (single, { 0.5f });
    EXPECT_GT (single.getEnvelope (0), 0.0);
    EXPECT_GT (single.getLevel(), 0.0f);
}

// With mono set, channel 1's 0.9 is ignored and its envelope stays at zero.
TEST (EnvelopeFollower, MonoBlocksUseChannelZeroOnly)
{
    EnvelopeFollower follower;
    follower.prepare (48000.0, 0.01, 0.01, 1.0f);
    feed (follower, { 0.2f, 0.2f }, { 0.9f, 0.9f }, true);
    EXPECT_NEAR (follower.getEnvelope (0), 0.2, 1.0e-4);
    EXPECT_EQ (follower.getEnvelope (1), 0.0);
}

// Zero and negative times are clamped to 0.01 ms; at the 44100 rate that is 0.441 samples, giving
// the coefficient 0.01^(1 / 0.441).
TEST (EnvelopeFollower, NonPositiveTimesBecomeAHundredthOfAMillisecond)
{
    for (const auto ms : { 0.0, -5.0 })
    {
        EnvelopeFollower follower;
        follower.setAttack (ms);
        follower.setRelease (ms);
        EXPECT_EQ (follower.getAttackMs(), 0.01);
        EXPECT_EQ (follower.getReleaseMs(), 0.01);
        EXPECT_DOUBLE_EQ (follower.getAttackCoefficient(), std::pow (0.01, 1.0 / (0.01 * 44100.0 / 1000.0)));
    }
}

// An envelope of 4 reads as level 1 on both channels, and the decibel value comes from the clamped
// level, 20·log10(1) + 3 = 3, not the roughly 15 the raw envelope would give.
TEST (EnvelopeFollower, TheLevelNeverExceedsOne)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0, 0.01, 100.0, 1.0f);
    feed (follower, std::vector<float> (64, 4.0f));
    EXPECT_EQ (follower.getLevel(), 1.0f);
    EXPECT_EQ (follower.getChannelLevel (1), 1.0f);
    EXPECT_EQ (follower.getLevelDb (0), 3.0f);
}

// Silence reads −97, and an envelope of 0.1 gives 20·log10(0.1) + 3 = −17.
TEST (EnvelopeFollower, LevelInDecibelsIsOffsetByThree)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0, 0.01, 100.0, 1.0f);
    EXPECT_EQ (follower.getLevelDb (0), -97.0f);

    feed (follower, std::vector<float> (64, 0.1f));
    EXPECT_NEAR (follower.getLevelDb (0), -17.0f, 1.0e-4);
}

// setRelease recomputes only the release coefficient, 0.01^(1 / (700 × 44.1)), and keeps the
// envelope at 0.5; updateCoefficients zeroes both channels.
TEST (EnvelopeFollower, UpdateCoefficientsClearsTheEnvelopesButSetReleaseDoesNot)
{
    EnvelopeFollower follower;
    follower.prepare (44100.0, 1.0, 100.0, 1.0f);
    feed (follower, std::vector<float> (4410, 0.5f));

    follower.setRelease (700.0);
    EXPECT_NEAR (follower.getEnvelope (0), 0.5, 1.0e-9);
    EXPECT_DOUBLE_EQ (follower.getReleaseCoefficient(), std::pow (0.01, 1.0 / (700.0 * 44.1)));

    follower.updateCoefficients();
    EXPECT_EQ (follower.getEnvelope (0), 0.0);
    EXPECT_EQ (follower.getEnvelope (1), 0.0);
}

// After a new prepare with output gain 0.5, the level must stay above 0.5 for 47 reads and reach
// it on the 48th, one millisecond at 48 kHz.
TEST (EnvelopeFollower, PrepareGlidesTheOutputGainOverOneMillisecondOfReads)
{
    EnvelopeFollower follower;
    follower.prepare (48000.0, 0.01, 100.0, 1.0f);
    feed (follower, std::vector<float> (16, 1.0f));
    follower.getLevel();

    follower.prepare (48000.0, 0.01, 100.0, 0.5f);
    float level = 0.0f;
    for (int n = 1; n < 48; ++n)
    {
        level = follower.getLevel();
        ASSERT_GT (level, 0.5f) << n;
    }
    EXPECT_FLOAT_EQ (follower.getLevel(), 0.5f);
}

// Levels are read in a tight loop while blocks switch between 0.9 and silence every 100 blocks;
// any read outside 0..1 is counted.
TEST (EnvelopeFollower, ALevelReaderOnAnotherThreadSeesWholeValues)
{
    EnvelopeFollower follower;
    follower.prepare (48000.0, 5.0, 50.0, 1.0f);
    std::atomic<bool> done{ false };
    std::atomic<int> outOfRange{ 0 };

    std::thread reader (
        [&]
        {
            while (!done)
            {
                const auto level = follower.getLevel();
                // The negated comparison also counts NaN.
                if (!(level >= 0.0f && level <= 1.0f))
                    ++outOfRange;
            }
        });

    std::vector<float> block (64);
    for (int b = 0; b < 2000; ++b)
    {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = (b / 100) % 2 == 0 ? 0.9f : 0.0f;
        feed (follower, block);
    }
    done = true;
    reader.join();

    EXPECT_EQ (outOfRange.load(), 0);
}

TEST (EnvelopeFollower, ProcessingAllocatesNothing)
{
    EnvelopeFollower follower;
    follower.prepare (48000.0, 250.0, 1600.0, 1.0f);
    std::vector<float> block (512, 0.3f);

    // The counter covers block and sample processing, a level read and setRelease.
    orvane::test::AllocationCounter counter;
    feed (follower, block);
    for (const auto sample : block)
        follower.processSample (sample);
    follower.getLevel();
    follower.setRelease (900.0);
    EXPECT_EQ (counter.getCount(), 0u);
}

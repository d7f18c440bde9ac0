/*
 * Tests OfflineRenderer, which runs a whole input buffer through a processor block by block. It
 * drives a transport, can add a tail, and applies ParameterAutomation at each block.
 * RecordingProcessor logs every block, so the tests can check block lengths, host sample
 * positions, prepare and release calls, exact pass-through, mono input fed to both channels, and
 * the automated gain per block.
 */
#include "tools/host/OfflineRenderer.h"

#include "tests/integration/host/RecordingProcessor.h"

#include <gtest/gtest.h>

namespace orvane::host
{

namespace
{
// Channel c, sample i holds (c+1) × 0.001 × i (channel 1, sample 10 is 0.02), so every channel and
// index has its own value.
juce::AudioBuffer<float> ramp (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float)(c + 1) * 0.001f * (float)i);
    return buffer;
}
} // namespace

TEST (OfflineRenderer, SplitsTheInputIntoBlocksWithTheTransport)
{
    struct Case
    {
        int length;
        int blockSize;
        double tailSeconds;
    };
    // The block size is 1, smaller than, equal to and larger than the input. The last case adds
    // 0.01 s × 10000 = 100 tail samples: 1099 in all, rendered as 11 blocks with a final block of
    // 99.
    const Case cases[] = {
        { 1000, 1, 0.0 }, { 1000, 64, 0.0 }, { 1000, 1000, 0.0 }, { 1000, 4096, 0.0 }, { 999, 100, 0.01 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.length << " samples in blocks of " << c.blockSize);
        test::RecordingProcessor processor;
        OfflineRenderer::Settings settings;
        settings.sampleRate = 10000.0;
        settings.blockSize = c.blockSize;
        settings.transport.bpm = 133.0;
        settings.tailSeconds = c.tailSeconds;

        const auto output = OfflineRenderer (processor).render (ramp (2, c.length), settings, {});
        // The total includes the tail samples, truncated to a whole sample count.
        const auto total = c.length + (int)(c.tailSeconds * settings.sampleRate);

        EXPECT_EQ (output.getNumSamples(), total);
        EXPECT_EQ (processor.preparedSampleRate, 10000.0);
        EXPECT_EQ (processor.preparedBlockSize, c.blockSize);
        // Each render prepares the processor once and releases it exactly once.
        EXPECT_EQ (processor.releaseCount, 1);
        // This is ceiling division, so a partial last block still counts: 1000 in blocks of 64 is
        // 15 full blocks plus one of 40, making 16.
        ASSERT_EQ ((int)processor.blocks.size(), (total + c.blockSize - 1) / c.blockSize);

        juce::int64 expectedStart = 0;
        // Blocks must be contiguous: each block's play-head sample is where the one before it
        // ended.
        for (const auto& block : processor.blocks)
        {
            EXPECT_EQ (block.hostSample, expectedStart);
            EXPECT_EQ (block.bpm, 133.0);
            EXPECT_TRUE (block.playing);
            expectedStart += block.numSamples;
        }
        EXPECT_EQ (expectedStart, total);
        EXPECT_EQ (processor.getPlayHead(), nullptr)
            << "the renderer's play head must not outlive the render";
    }
}

TEST (OfflineRenderer, PassesTheInputAndFeedsAMonoFileToBothInputs)
{
    test::RecordingProcessor processor;
    OfflineRenderer::Settings settings;
    // 37 does not divide 500, so the last block is partial (13 × 37 = 481, leaving 19). With the
    // default gain of 1 the output must match the input bit for bit.
    settings.blockSize = 37;

    const auto stereo = ramp (2, 500);
    const auto stereoOut = OfflineRenderer (processor).render (stereo, settings, {});
    ASSERT_EQ (stereoOut.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < stereo.getNumSamples(); ++i)
            ASSERT_EQ (stereoOut.getSample (c, i), stereo.getSample (c, i)) << c << " " << i;

    const auto mono = ramp (1, 500);
    // A one-channel input must come out identically on both output channels.
    const auto monoOut = OfflineRenderer (processor).render (mono, settings, {});
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < mono.getNumSamples(); ++i)
            ASSERT_EQ (monoOut.getSample (c, i), mono.getSample (0, i)) << c << " " << i;
}

TEST (OfflineRenderer, AppliesAutomationAtEachBlockStart)
{
    test::RecordingProcessor processor;
    OfflineRenderer::Settings settings;
    settings.sampleRate = 1000.0;
    settings.blockSize = 100;

    ParameterAutomation automation;
    // Gain lane points: 0 at 0.2 s and 1 at 0.6 s.
    automation.addLane (processor.gain->getParameterIndex(), { { 0.2, 0.0f }, { 0.6, 1.0f } });

    std::vector<float> seenAfterBlock;
    OfflineRenderer renderer (processor);
    // Called after each block; here it reads the gain the processor was left with.
    renderer.onBlockRendered = [&] (juce::int64, int) { seenAfterBlock.push_back (processor.gain->get()); };

    // With an input of all ones, the output sample equals the gain used for that block.
    juce::AudioBuffer<float> ones (2, 1000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 1000);

    const auto output = renderer.render (ones, settings, automation);

    // Block starts at 0.0, 0.1, ... 0.9 s: held at 0 until 0.2 s, linear to 1 at 0.6 s, then held.
    const float expected[] = { 0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f };
    ASSERT_EQ (processor.blocks.size(), std::size (expected));
    ASSERT_EQ (seenAfterBlock.size(), std::size (expected));

    for (size_t b = 0; b < std::size (expected); ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_NEAR (processor.blocks[b].gain, expected[b], 1.0e-6f);
        EXPECT_NEAR (seenAfterBlock[b], expected[b], 1.0e-6f);
        // Mid-block samples show that the gain stays constant within a block. Block 3 starts at
        // 0.3 s: (0.3 − 0.2) / 0.4 = 0.25.
        EXPECT_NEAR (output.getSample (1, (int)b * 100 + 50), expected[b], 1.0e-6f);
    }
}

} // namespace orvane::host

/*
 * Tests Playback, a sample voice, by encoding channels of float samples as an in-memory WAV,
 * loading it through the voice's own reader and reading it back one sample at a time. Each test
 * keeps the same order: load sets the reader and prepares from it; setters such as loop, speed,
 * gain, balance or fade follow; prepare with the host rate comes next; reads come last. Expected
 * values are worked out by hand from the ratio of file rate to host rate, linear interpolation and
 * the loop seam. The last tests cover rewinds from another thread, allocation during reads and the
 * known file formats.
 */
#include "framework/core/Playback.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using zarnik::Playback;

namespace
{

/** Encodes channels of samples as a 32-bit float WAV file in memory. */
juce::MemoryBlock encodeWav (const std::vector<std::vector<float>>& channels, double sampleRate)
{
    juce::MemoryBlock block;
    juce::WavAudioFormat format;
    const auto numChannels = static_cast<int> (channels.size());
    // With no channels the writer gets zero samples; otherwise every channel must be at least as
    // long as the first.
    const auto numSamples = channels.empty() ? 0 : static_cast<int> (channels[0].size());

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (block, false), sampleRate,
                                static_cast<unsigned int> (numChannels), 32, {}, 0));
    EXPECT_NE (writer, nullptr);

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, channels[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)]);
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    writer.reset(); // flushes the header into the block
    return block;
}

/** Fills a voice from a WAV of the given channels, through the voice's own format object. */
void load (Playback& voice, const std::vector<std::vector<float>>& channels, double fileRate,
           bool autoplay = true)
{
    const auto wav = encodeWav (channels, fileRate);
    // MemoryInputStream with true keeps its own copy, so the reader's stream outlives wav, which
    // is destroyed when load returns.
    voice.setReader (std::unique_ptr<juce::AudioFormatReader> (
        voice.wavFormat.createReaderFor (new juce::MemoryInputStream (wav, true), true)));
    voice.prepareFromReader (autoplay);
}

std::vector<float> ramp (int length)
{
    std::vector<float> samples (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<std::size_t> (i)] = 0.1f * static_cast<float> (i + 1);
    return samples;
}

} // namespace

TEST (Playback, ASampleAtAnotherRateIsReadAtTheRatioOfTheRates)
{
    const struct
    {
        double fileRate, hostRate, rate;
    } cases[]{ { 48000.0, 44100.0, 1.088435 }, { 44100.0, 48000.0, 0.91875 }, { 44100.0, 44100.0, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fileRate << " in " << c.hostRate);
        Playback voice;
        load (voice, { std::vector<float> (1000, 0.5f) }, c.fileRate);
        voice.prepare (c.hostRate);

        EXPECT_NEAR (voice.getRate(), c.rate, 1.0e-6);
        EXPECT_DOUBLE_EQ (voice.getRatio(), c.fileRate / c.hostRate);
        for (int i = 0; i < 100; ++i)
            voice.getNextSample();
        EXPECT_NEAR (voice.getPosition(), 100.0 * c.fileRate / c.hostRate, 1.0e-9);
    }
}

TEST (Playback, AOneShotVoiceStopsBeforeItsLastSample)
{
    Playback voice;
    load (voice, { { 0.1f, 0.2f, 0.3f, 0.4f } }, 44100.0);
    voice.prepare (44100.0);

    EXPECT_FLOAT_EQ (voice.getNextSample(), 0.1f);
    EXPECT_FLOAT_EQ (voice.getNextSample(), 0.2f);
    EXPECT_FLOAT_EQ (voice.getNextSample(), 0.3f);
    EXPECT_FALSE (voice.finished);
    // Four samples give only three reads. The fourth read returns 0 and sets finished, and later
    // reads stay silent.
    EXPECT_EQ (voice.getNextSample(), 0.0f);
    EXPECT_TRUE (voice.finished);
    EXPECT_EQ (voice.getNextSample(), 0.0f);
}

TEST (Playback, AOneShotVoiceInterpolatesBetweenSamples)
{
    Playback voice;
    load (voice, { { 0.0f, 1.0f, 0.0f, -1.0f, 0.0f } }, 22050.0); // read at half speed in 44.1 kHz
    voice.prepare (44100.0);

    // At half speed each read advances 0.5, so every second value is the midpoint of two
    // neighbours; five samples give eight values before silence.
    const float expected[]{ 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -0.5f };
    for (const auto value : expected)
        EXPECT_FLOAT_EQ (voice.getNextSample(), value);
    EXPECT_EQ (voice.getNextSample(), 0.0f);
    EXPECT_TRUE (voice.finished);
}

TEST (Playback, ALoopingVoiceInterpolatesAcrossTheSeam)
{
    Playback voice;
    load (voice, { ramp (4) }, 22050.0); // 0.1 0.2 0.3 0.4, half speed
    voice.loop = true;
    voice.prepare (44100.0);

    // After 0.4 at position 3, position 3.5 mixes the last sample with the wrapped first one, (0.4
    // + 0.1) / 2 = 0.25, and reading then goes on at 0.1.
    const float expected[]{ 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.25f, 0.1f, 0.15f };
    for (const auto value : expected)
        EXPECT_FLOAT_EQ (voice.getNextSample(), value);
    EXPECT_FALSE (voice.finished);
}

TEST (Playback, ALoopingVoiceWrapsFastReadsWithinTheSample)
{
    Playback voice;
    load (voice, { ramp (3) }, 44100.0);
    voice.loop = true;
    voice.setSpeed (7.5f); // 7.5 samples per read on a 3-sample loop
    voice.prepare (44100.0);

    for (int i = 0; i < 1000; ++i)
    {
        voice.getNextSample();
        ASSERT_GE (voice.getPosition(), 0.0);
        ASSERT_LT (voice.getPosition(), 3.0);
    }
    // 1000 reads of 7.5 make 7500, and 7500 mod 3 = 0, so the wrapped position ends at 0.
    EXPECT_NEAR (voice.getPosition(), std::fmod (1000 * 7.5, 3.0), 1.0e-9);
}

TEST (Playback, AnEmptyLoopingVoiceIsSilentAndReturns)
{
    Playback voice;
    load (voice, { std::vector<float>() }, 44100.0);
    voice.loop = true;
    voice.prepare (44100.0);

    EXPECT_TRUE (voice.isLoaded());
    EXPECT_EQ (voice.getLength(), 0);
    // A zero-length loop must still return from each read, giving 0.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (voice.getNextSample(), 0.0f);

    float left = 0.0f, right = 0.0f;
    voice.addNextStereoSample (left, right);
    EXPECT_EQ (left, 0.0f);
}

TEST (Playback, RewindPlaysAFinishedOneShotAgain)
{
    Playback voice;
    load (voice, { ramp (3) }, 44100.0);
    voice.prepare (44100.0);
    while (!voice.finished)
        voice.getNextSample();

    voice.rewind();
    EXPECT_FALSE (voice.finished);
    EXPECT_FLOAT_EQ (voice.getNextSample(), 0.1f);
    EXPECT_FLOAT_EQ (voice.getNextSample(), 0.2f);
}

TEST (Playback, RandomStartDependsOnTheLength)
{
    for (const auto length : { 50, 100, 101 })
    {
        SCOPED_TRACE (length);
        Playback voice;
        load (voice, { std::vector<float> (static_cast<std::size_t> (length), 0.1f) }, 44100.0);
        // For these lengths, up to 101 samples, the random start stays at 0.
        voice.startAtRandomPosition();
        EXPECT_EQ (voice.getPosition(), 0.0);
    }

    for (const auto seed : { 1, 2, 3 })
    {
        SCOPED_TRACE (seed);
        Playback voice;
        load (voice, { std::vector<float> (5000, 0.1f) }, 44100.0);
        voice.setRandomSeed (seed);
        voice.startAtRandomPosition();

        juce::Random reference (seed);
        // A juce::Random with the same seed, drawing once from [1, 4900), gives the same start as
        // the voice.
        EXPECT_EQ (voice.getPosition(), static_cast<double> (reference.nextInt (juce::Range<int> (1, 4900))));
        EXPECT_GE (voice.getPosition(), 1.0);
        EXPECT_LT (voice.getPosition(), 4900.0);
    }
}

TEST (Playback, WithoutAReaderTheVoiceStaysSilent)
{
    Playback voice;
    // With no reader, autoplay still leaves playing false.
    voice.prepareFromReader (true);
    EXPECT_FALSE (voice.playing);
    EXPECT_FALSE (voice.isLoaded());
    EXPECT_EQ (voice.getNextSample(), 0.0f);
}

TEST (Playback, AStoppedVoiceIsSilent)
{
    Playback voice;
    load (voice, { ramp (10) }, 44100.0, false);
    EXPECT_FALSE (voice.playing);
    EXPECT_EQ (voice.getNextSample(), 0.0f);
    // Setting playing directly starts reading from the first sample.
    voice.playing = true;
    EXPECT_FLOAT_EQ (voice.getNextSample(), 0.1f);
}

TEST (Playback, GainAndBalanceScaleTheMonoRead)
{
    const struct
    {
        float gain, balance, factor;
        double positionAfter;
    } cases[]{
        { 1.0f, 0.5f, 1.0f, 1.0 },  { 0.5f, 0.5f, 0.5f, 1.0 }, { 1.0f, 0.75f, 0.5f, 1.0 },
        { 1.0f, 0.25f, 1.0f, 1.0 }, { 0.0f, 0.5f, 0.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "gain " << c.gain << " balance " << c.balance);
        Playback voice;
        load (voice, { { 0.8f, 0.8f, 0.8f, 0.8f } }, 44100.0);
        voice.setGain (c.gain);
        voice.setBalance (c.balance);
        voice.prepare (44100.0); // settles both smoothers

        EXPECT_FLOAT_EQ (voice.getNextSample(), 0.8f * c.factor);
        EXPECT_EQ (voice.getPosition(), c.positionAfter);
    }
}

TEST (Playback, StereoReadsAddBothChannelsAndBalance)
{
    Playback voice;
    load (voice, { { 0.5f, 0.5f, 0.5f, 0.5f }, { -0.25f, -0.25f, -0.25f, -0.25f } }, 44100.0);
    voice.setBalance (0.25f);
    voice.prepare (44100.0);

    float left = 0.1f, right = 0.1f;
    voice.addNextStereoSample (left, right);
    EXPECT_FLOAT_EQ (left, 0.6f);
    // Balance 0.25 keeps the left at full level, 0.1 + 0.5 = 0.6. The right is halved after the
    // sample is added to it, so the caller's 0.1 is scaled along with the -0.25.
    EXPECT_FLOAT_EQ (right, (0.1f - 0.25f) * 0.5f);
}

TEST (Playback, LoopingStereoReadsCrossfadeAtTheSeam)
{
    constexpr int length = 1000;
    Playback voice;
    std::vector<float> constant (length, 0.5f), line (length);
    for (int i = 0; i < length; ++i)
        line[static_cast<std::size_t> (i)] = static_cast<float> (i) / length;
    load (voice, { constant, line }, 44100.0);
    voice.loop = true;
    voice.setFadeMs (1.0); // 44 samples
    voice.prepare (44100.0);
    // 1 ms at 44.1 kHz is 44.1 samples, and the fade length must come out as 44.
    ASSERT_EQ (voice.getFadeSamples(), 44);

    for (int n = 0; n < 5 * length; ++n)
    {
        float left = 0.0f, right = 0.0f;
        voice.addNextStereoSample (left, right);
        // A constant passes the seam unchanged: the two heads' gains sum to one.
        ASSERT_NEAR (left, 0.5f, 1.0e-6) << n;
        // The right channel rises from 0 to 0.999. Across the seam the crossfade mixes two points
        // of that line, so it stays within [0, 1).
        ASSERT_GE (right, 0.0f) << n;
        ASSERT_LT (right, 1.0f) << n;
    }
}

TEST (Playback, RewindFromAnotherThreadTakesEffectAtTheNextRead)
{
    Playback voice;
    load (voice, { std::vector<float> (100000, 0.3f) }, 44100.0);
    voice.loop = true; // however the two threads are scheduled, the reader never runs off the end
    voice.prepare (44100.0);
    std::atomic<bool> done{ false };

    std::thread window (
        [&]
        {
            for (int i = 0; i < 200; ++i)
                voice.rewind();
            done = true;
        });

    while (!done)
        EXPECT_NEAR (voice.getNextSample(), 0.3f, 1.0e-6f);
    window.join();

    // One more read after the rewinds must leave the position inside the sample.
    voice.getNextSample();
    EXPECT_LT (voice.getPosition(), 100000.0);
}

TEST (Playback, ReadingAllocatesNothing)
{
    Playback voice;
    load (voice, { ramp (1000), ramp (1000) }, 48000.0);
    voice.loop = true;
    voice.setFadeMs (2.0);
    voice.prepare (44100.0);

    // The counter counts allocations while it exists. Mono and stereo reads, resampling from 48
    // kHz, the loop crossfade and a rewind must all make none.
    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 5000; ++i)
    {
        voice.getNextSample();
        float left = 0.0f, right = 0.0f;
        voice.addNextStereoSample (left, right);
    }
    voice.rewind();
    voice.getNextSample();
    EXPECT_EQ (counter.getCount(), 0u);
}

TEST (Playback, KnowsTheBasicFormats)
{
    Playback voice;
    for (const auto* extension : { ".wav", ".aiff", ".flac", ".ogg" })
        EXPECT_NE (voice.formatManager.findFormatForFileExtension (extension), nullptr) << extension;
}

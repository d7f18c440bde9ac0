/*
 * Tests WavFile: a write followed by a read returns the same rate and every sample unchanged, and
 * a read of a bad file fails with an error.
 */
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

namespace orvane::host
{

TEST (WavFile, WritesAndReadsEverySampleExactly)
{
    // A seed per channel count makes the random samples repeat on each run.
    for (const auto channels : { 1, 2, 6 })
    {
        SCOPED_TRACE (channels);
        juce::Random random (channels);
        juce::AudioBuffer<float> samples (channels, 1001);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                samples.setSample (c, i, (random.nextFloat() - 0.5f) * 3.0f); // beyond full scale too

        // The temporary file is deleted when it goes out of scope.
        const juce::TemporaryFile file (".wav");
        juce::String error;
        ASSERT_TRUE (WavFile::write (file.getFile(), samples, 88200.0, error)) << error;

        juce::AudioBuffer<float> read;
        double rate = 0.0;
        ASSERT_TRUE (WavFile::read (file.getFile(), read, rate, error)) << error;
        EXPECT_EQ (rate, 88200.0);
        ASSERT_EQ (read.getNumChannels(), channels);
        ASSERT_EQ (read.getNumSamples(), samples.getNumSamples());
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                ASSERT_EQ (read.getSample (c, i), samples.getSample (c, i));
    }
}

TEST (WavFile, ReportsFilesItCannotRead)
{
    const juce::TemporaryFile notWav (".wav");
    // A text file with a .wav name must fail to read and report why.
    ASSERT_TRUE (notWav.getFile().replaceWithText ("not audio"));

    juce::AudioBuffer<float> read;
    double rate = 0.0;
    juce::String error;
    EXPECT_FALSE (WavFile::read (notWav.getFile(), read, rate, error));
    EXPECT_TRUE (error.isNotEmpty());
    // A missing file must fail as well.
    EXPECT_FALSE (WavFile::read (juce::File ("/nonexistent/x.wav"), read, rate, error));
}

} // namespace orvane::host

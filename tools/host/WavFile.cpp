/*
 * Wraps JUCE's WavAudioFormat for whole-file reads and writes. The care lies in handing over the
 * stream: each function keeps its stream in a unique_ptr until the reader or writer exists, and
 * releases it only after that.
 */
#include "tools/host/WavFile.h"

namespace orvane::host
{

namespace
{
constexpr int floatBits = 32;
}

bool WavFile::read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                    juce::String& error)
{
    auto stream = file.createInputStream();
    juce::WavAudioFormat wav;
    // With false as the second argument, a failed open leaves the stream with this function, where
    // the unique_ptr frees it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        stream == nullptr ? nullptr : wav.createReaderFor (stream.get(), false));

    if (reader == nullptr)
    {
        error = "could not read " + file.getFullPathName() + " as a WAV file";
        return false;
    }

    stream.release(); // now owned by the reader

    // Buffer sizes and read() counts are int, so a longer file is refused before the cast.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFullPathName() + " is too long";
        return false;
    }

    const auto length = (int)reader->lengthInSamples;
    samples.setSize ((int)reader->numChannels, length);
    reader->read (&samples, 0, length, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool WavFile::write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     juce::String& error)
{
    // A FileOutputStream on an existing file writes at its end, so the old file is deleted first
    // to make the write a replacement.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "could not create " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, (unsigned int)samples.getNumChannels(), floatBits, {}, 0));

    if (writer == nullptr)
    {
        error = "could not write a WAV file with " + juce::String (samples.getNumChannels()) +
                " channels at " + juce::String (sampleRate) + " Hz";
        return false;
    }

    stream.release(); // now owned by the writer

    if (!writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
    {
        error = "could not write " + file.getFullPathName();
        return false;
    }

    return true;
}

} // namespace orvane::host

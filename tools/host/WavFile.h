#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane::host
{

/**
    Reads and writes WAV files for the test host. Files are written as 32-bit float samples, so a
    render written and read back keeps every sample exactly.
*/
class WavFile
{
public:
    /** Reads the whole file; false and an error when it is missing or not a WAV file. */
    static bool read (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate,
                      juce::String& error);

    /** Writes all channels as 32-bit float at the sample rate (Hz), replacing the file. */
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                       juce::String& error);
};

} // namespace orvane::host

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvane::host
{

/**
    The transport a host reports to a plug-in during an offline render: a fixed tempo and time
    signature, playing or stopped, starting at sample 0.

    The position moves only while playing, by the number of samples rendered (advance()). Musical
    positions are counted in quarter notes: ppq = seconds * bpm / 60, and a bar lasts
    numerator * 4 / denominator quarter notes.

    Threads: the renderer advances it and the plug-in reads it on the same (rendering) thread.
*/
class HostPlayHead : public juce::AudioPlayHead
{
public:
    /** Transport settings given on the command line. */
    struct Transport
    {
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        bool playing = true;
    };

    HostPlayHead (Transport transport, double sampleRate) noexcept;

    /** Back to sample 0. */
    void reset() noexcept;

    /** Moves the position on by numSamples when playing. */
    void advance (int numSamples) noexcept;

    /** Current position in samples. */
    juce::int64 getTimeInSamples() const noexcept { return timeInSamples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    Transport transport;
    double sampleRate;
    juce::int64 timeInSamples = 0;
};

} // namespace orvane::host

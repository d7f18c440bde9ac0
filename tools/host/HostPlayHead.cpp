/*
 * Turns a sample counter into the transport position reported to the plug-in. advance() moves the
 * counter only while playing, and reset() sets it back to 0.
 */
#include "tools/host/HostPlayHead.h"

#include <cmath>

namespace orvane::host
{

namespace
{
constexpr double secondsPerMinute = 60.0;
constexpr double quarterNotesPerWholeNote = 4.0;
} // namespace

HostPlayHead::HostPlayHead (Transport transportToUse, double sampleRateHz) noexcept
    : transport (transportToUse)
    , sampleRate (sampleRateHz)
{
}

void HostPlayHead::reset() noexcept
{
    timeInSamples = 0;
}

void HostPlayHead::advance (int numSamples) noexcept
{
    if (transport.playing)
        timeInSamples += numSamples;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    PositionInfo info;
    // At 48000 Hz and 96000 samples this is 2 s, so at 120 bpm ppq is 4. In 3/4 a bar is 3 quarter
    // notes, so the bar count is 1 and the last bar started at ppq 3.
    const auto seconds = (double)timeInSamples / sampleRate;
    const auto ppq = seconds * transport.bpm / secondsPerMinute;
    const auto quarterNotesPerBar = transport.numerator * quarterNotesPerWholeNote / transport.denominator;
    const auto bars = std::floor (ppq / quarterNotesPerBar);

    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds (seconds);
    info.setBpm (transport.bpm);
    info.setTimeSignature (TimeSignature{ transport.numerator, transport.denominator });
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (bars * quarterNotesPerBar);
    info.setBarCount ((juce::int64)bars);
    info.setIsPlaying (transport.playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

} // namespace orvane::host

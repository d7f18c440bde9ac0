/*
 * Turns the last CLAP transport the host delivered into JUCE's PositionInfo for the slice being
 * processed. setTransport stores a copy together with the sample where it took effect,
 * setSliceOffset moves the read point, and getPosition extrapolates the samples between the two
 * into tempo, seconds, samples and beats. Without a transport getPosition returns an empty
 * optional.
 */
#include "targets/clap/ClapPlayHead.h"

#include <cmath>

namespace orvane::clap
{

namespace
{
constexpr double kSecondsPerMinute = 60.0;
} // namespace

void ClapPlayHead::setSampleRate (double newSampleRate) noexcept
{
    // A non-positive rate is ignored, so getPosition never divides by zero; the default stays
    // until a valid rate arrives.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

void ClapPlayHead::setTransport (const clap_event_transport_t* newTransport, uint32_t atSample) noexcept
{
    hasTransport = newTransport != nullptr;
    if (hasTransport)
        transport = *newTransport;
    transportSample = atSample;
    // The slice point resets to the transport's own sample, so elapsed time starts again from
    // zero.
    sliceSample = atSample;
}

void ClapPlayHead::setSliceOffset (uint32_t sampleInBlock) noexcept
{
    sliceSample = sampleInBlock;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (!hasTransport)
        return {};

    const auto flags = transport.flags;
    const bool playing = (flags & kClapTransportIsPlaying) != 0;
    // A slice that starts before the transport's sample counts as no elapsed time instead of
    // wrapping the unsigned difference.
    const auto elapsedSamples = sliceSample > transportSample ? sliceSample - transportSample : 0u;
    // A stopped transport does not advance: seconds and beats stay where the host put them.
    const auto elapsedSeconds = playing ? static_cast<double> (elapsedSamples) / sampleRate : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & kClapTransportIsRecording) != 0);
    info.setIsLooping ((flags & kClapTransportIsLoopActive) != 0);

    double bpm = 0.0;
    if ((flags & kClapTransportHasTempo) != 0)
    {
        // The tempo ramp uses elapsed samples even while stopped. Example: 120 bpm, tempo_inc
        // 0.001, 100 samples later gives 120.1 bpm.
        bpm = transport.tempo + transport.tempo_inc * static_cast<double> (elapsedSamples);
        info.setBpm (bpm);
    }

    if ((flags & kClapTransportHasTimeSignature) != 0)
        info.setTimeSignature (TimeSignature{ transport.tsig_num, transport.tsig_denom });

    if ((flags & kClapTransportHasSecondsTimeline) != 0)
    {
        // Example at 48000 Hz: the host at 2 s, playing, 480 samples later gives 2.01 s and 96480
        // samples.
        const auto seconds =
            static_cast<double> (transport.song_pos_seconds) / kClapSecTimeFactor + elapsedSeconds;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples (static_cast<int64_t> (std::llround (seconds * sampleRate)));
    }

    if ((flags & kClapTransportHasBeatsTimeline) != 0)
    {
        // Beats advance by elapsed seconds times bpm / 60; without a tempo bpm stays 0, so beats
        // then stay at the host's position.
        const auto beats = static_cast<double> (transport.song_pos_beats) / kClapBeatTimeFactor +
                           elapsedSeconds * bpm / kSecondsPerMinute;
        info.setPpqPosition (beats);
        // Bar start and bar number are passed through as the host sent them, without advancing
        // inside the block.
        info.setPpqPositionOfLastBarStart (static_cast<double> (transport.bar_start) / kClapBeatTimeFactor);
        info.setBarCount (transport.bar_number);

        if ((flags & kClapTransportIsLoopActive) != 0)
            info.setLoopPoints (
                LoopPoints{ static_cast<double> (transport.loop_start_beats) / kClapBeatTimeFactor,
                            static_cast<double> (transport.loop_end_beats) / kClapBeatTimeFactor });
    }

    return info;
}

} // namespace orvane::clap

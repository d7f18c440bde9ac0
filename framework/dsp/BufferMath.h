#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarnik
{

/**
    Stateless arithmetic on stereo audio buffers.

    Every operation works on the first count samples; "both channels" means channels 0 and 1, which
    must exist in every buffer involved. Counts larger than a buffer are cut to its length, counts
    below 1 do nothing. Each operation marks every buffer it writes as not clear.

    Threading: any thread. All operations but extractRange allocate nothing and take no lock, so they
    may run on the audio thread; extractRange returns a new buffer and so allocates.
*/
struct BufferMath
{
    BufferMath() = delete;

    /** dest = dest * destGain + src * srcGain, both channels. */
    static void crossfade (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int count,
                           float destGain, float srcGain) noexcept;

    /** dest += src, both channels. */
    static void add (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int count) noexcept;

    /** dest = a + b, both channels. dest may be a or b. */
    static void sum (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& a,
                     const juce::AudioBuffer<float>& b, int count) noexcept;

    /** dest = dest * destGain + src * srcGain, channel 0 only. */
    static void crossfadeMono (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int count,
                               float destGain, float srcGain) noexcept;

    /** Copies channel 0 of src into channel 0 of dest. */
    static void copyMono (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src,
                          int count) noexcept;

    /** Copies both channels of src into dest. */
    static void copy (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src,
                      int count) noexcept;

    /**
        Cuts a range out of src and fades its ends; returns the new buffer.

        The range runs from startFraction to endFraction of src's length (fractions of 0..1); a start
        at or past the end moves to two samples before the end, and the result is at least one
        sample long. It has src's channel count; channels 0 and 1 are copied (nothing when src is
        flagged clear), any further channel is silent. Samples the range reaches past the end of
        src are silent, so an empty or one-sample source still gives a valid buffer.

        The fade-in covers fadeInFraction of the result from its start, the fade-out
        fadeOutFraction up to its end (0: no fade). A curve of 0.5 fades linearly; above 0.5 the
        gain follows an exponential that rises late (fade-in) or falls early (fade-out), below 0.5 one
        that rises early or falls late, more strongly towards 0 and 1, where the exponential runs
        over six decades. The curved fades act on channels 0 and 1 of a two-channel buffer and on
        channel 0 otherwise; the linear fades on every channel.

        Allocates the result; not for the audio thread.
    */
    static juce::AudioBuffer<float> extractRange (const juce::AudioBuffer<float>& src, float startFraction,
                                                  float endFraction, float fadeInFraction, float fadeInCurve,
                                                  float fadeOutFraction, float fadeOutCurve);
};

} // namespace zarnik

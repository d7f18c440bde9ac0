#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarnik
{

/**
    A per-sample gain ramp that fades a buffer out to a floor or in to unity.

    The owner sets step, limit and fadingOut directly, for example a step of 1 / (0.02 * sampleRate)
    for a 20 ms fade. Plain value type: no allocation, no lock; apply() runs on the audio thread.
*/
struct FadeRamp
{
    /** Gain change per sample: 1 / (fade seconds * sample rate). */
    float step = 0.0f;
    /** Current gain. */
    float gain = 1.0f;
    /** Floor of a fade-out and start of a fade-in. */
    float limit = 0.0f;
    /** Non-zero: the ramp falls from 1 to limit; zero: it rises from limit to 1. */
    int fadingOut = 0;

    /** Puts the ramp at its start: gain 1 when fading out, limit when fading in. */
    void reset() noexcept;

    /** True once a fade-out has reached its floor, or a fade-in has reached unity. */
    bool isFinished() const noexcept;

    /** Multiplies the first numSamples samples of every channel by the ramp and advances it by
        numSamples steps. The gain applied never exceeds 1, so a ramp can only attenuate. */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Advances the ramp by numSamples steps exactly as apply() would, for audio that is not
        heard. */
    void advance (int numSamples) noexcept;

private:
    /** The gain for the next sample, the ramp then moved on by one step. */
    float nextGain() noexcept;
};

} // namespace zarnik

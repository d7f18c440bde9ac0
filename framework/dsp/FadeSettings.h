#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace zarnik
{

/**
    Fade-in and fade-out of an impulse response, with exponential curves.

    A curve value c from 0 to 1 bends the fade within a dynamic range R in dB: 0 is strongly convex
    (slow start), 0.5 nearly straight, 1 strongly concave. For a fade of K samples the gain runs
    g_k = (r^k - 1) / (r^K - 1), r = base^(2 / K), from 0 towards 1, where base follows from c and R
    (see apply()). Gains never exceed 1: a fade only attenuates.

    Threading: set() may be called on any thread while apply() runs on another; every value is an
    atomic read once at the start of apply(), so an apply() uses whichever value each field held
    then. apply() allocates nothing; it runs on the engine's reshaping thread.
*/
class FadeSettings
{
public:
    /** Dynamic range the convolver engine passes, in dB. */
    static constexpr float defaultRangeDb = 80.0f;

    FadeSettings() = default;

    /** Stores all five values. Lengths and starts are fractions of the response (fadeInLength 0
        means no fade-in, fadeOutStart 1 no fade-out); curves 0 .. 1; rangeDb the curves' range. */
    void set (float fadeInLength, float fadeInCurve, float fadeOutStart, float fadeOutCurve,
              float rangeDb) noexcept;

    /** Shapes the first numSamples samples of every channel of buffer in place: a fade-in from 0 at
        sample 0 over round (fadeInLength * N) samples, and a fade-out ending at 0 on the last sample
        over round ((1 - fadeOutStart) * N) samples (halves round to even; at most N). */
    void apply (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept;

    float getFadeInLength() const noexcept { return fadeInLength.load(); }
    float getFadeInCurve() const noexcept { return fadeInCurve.load(); }
    float getFadeOutStart() const noexcept { return fadeOutStart.load(); }
    float getFadeOutCurve() const noexcept { return fadeOutCurve.load(); }
    float getRangeDb() const noexcept { return rangeDb.load(); }

    /** The ramp's base for a curve value and range: the ratio between the slopes of the fade's end
        and start, minus one. Exposed for tests. */
    static double curveBase (float curve, float rangeDb) noexcept;

private:
    std::atomic<float> fadeInLength{ 0.0f };
    std::atomic<float> fadeInCurve{ 0.5f };
    std::atomic<float> fadeOutStart{ 1.0f };
    std::atomic<float> fadeOutCurve{ 0.5f };
    std::atomic<float> rangeDb{ defaultRangeDb };
};

} // namespace zarnik

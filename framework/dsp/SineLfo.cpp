/*
 * Unipolar sine LFO. tick returns the value at the current phase, then advances the phase by an
 * increment computed in double from frequency and sampleRate, and wraps it.
 */
#include "framework/dsp/SineLfo.h"

#include <cmath>

namespace zarnik
{

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float twoPiFloat = static_cast<float> (twoPi);
constexpr float minFrequencyHz = 0.0001f;
} // namespace

void SineLfo::setFrequency (float hz) noexcept
{
    // NaN fails the comparison, so it also becomes 0.0001 Hz.
    frequency = hz > 0.0f ? hz : minFrequencyHz;
}

void SineLfo::setSampleRateAndFrequency (float sampleRateHz, float hz) noexcept
{
    setSampleRate (sampleRateHz);
    setFrequency (hz);
}

void SineLfo::setPhase (float radians) noexcept
{
    if (!std::isfinite (radians))
        radians = 0.0f;

    // fmod keeps the argument's sign, so -1 rad stays -1 here and is lifted to about 5.283.
    phase = std::fmod (radians, twoPiFloat);
    if (phase < 0.0f)
        phase += twoPiFloat;
}

float SineLfo::tick() noexcept
{
    const auto value = (std::sin (phase) + 1.0f) * 0.5f;
    const auto increment =
        static_cast<float> (twoPi * static_cast<double> (frequency) / static_cast<double> (sampleRate));
    phase += increment;

    if (phase > twoPiFloat)
    {
        phase -= twoPiFloat;
        // One subtraction is enough for normal increments. fmod catches increments above 2 pi, for
        // example a frequency above the sample rate.
        if (phase > twoPiFloat)
            phase = std::fmod (phase, twoPiFloat);
    }

    return value;
}

} // namespace zarnik

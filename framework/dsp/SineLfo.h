#pragma once

namespace zarnik
{

/**
    Unipolar sine oscillator in single precision: (sin (phase) + 1) / 2, the delay-time modulator of
    Vibrato.

    Plain value type: no allocation, no lock; runs on the thread that owns it.
*/
class SineLfo
{
public:
    /** Sample rate in Hz. */
    void setSampleRate (float hz) noexcept { sampleRate = hz; }

    /** Frequency in Hz; 0 or less (or NaN) gives 0.0001 Hz. */
    void setFrequency (float hz) noexcept;

    /** Sample rate and frequency together. */
    void setSampleRateAndFrequency (float sampleRateHz, float hz) noexcept;

    /** Phase in radians, brought into [0, 2 pi]. */
    void setPhase (float radians) noexcept;

    /** Returns (sin (phase) + 1) / 2, then advances the phase by 2 pi x frequency / sample rate. */
    float tick() noexcept;

    float getFrequency() const noexcept { return frequency; }
    float getPhase() const noexcept { return phase; }

private:
    float sampleRate = 44100.0f;
    float frequency = 0.0f;
    float phase = 0.0f;
};

} // namespace zarnik

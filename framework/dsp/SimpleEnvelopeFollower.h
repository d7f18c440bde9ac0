#pragma once

namespace zarnik
{

/**
    Single-channel peak envelope follower in single precision whose attack and release are time
    constants (time to 1/e of a step): coefficient e^(-1 / (ms x rate / 1000)).

    Plain value type: no allocation, no lock; runs on the thread that owns it.
*/
class SimpleEnvelopeFollower
{
public:
    /** Stores the rate and clears the state. */
    void prepare (double newSampleRate) noexcept;

    /** Clears the state. */
    void reset() noexcept;

    /** Attack and release time constants in ms (both above 0). */
    void setTimes (float attackMs, float releaseMs) noexcept;

    /** One detector step on |sample|; returns the envelope. */
    float processSample (float sample) noexcept;

    /** Magnitude of the last input. */
    float getLastInput() const noexcept { return lastInput; }

private:
    double sampleRate = 44100.0;
    float lastInput = 0.0f;
    float envelope = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
};

} // namespace zarnik

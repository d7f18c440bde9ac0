#pragma once

#include <juce_core/juce_core.h>

namespace zarnik
{

/**
    Stepped sequencer over a 256-point cycle: each time the cycle position wraps, the current step moves
    by the chosen mode (random, up, down or ping-pong), and the value handed out is the step (plus an
    offset, modulo the step count) scaled to [0, 1].

    Polymorphic value type (virtual destructor) without allocation or lock; its random steps use its own
    generator, seeded from the clock (setRandomSeed makes them repeatable). prepare runs while audio is
    stopped; everything else on the audio thread.
*/
class LfoVowel
{
public:
    /** How the step moves at each wrap of the cycle. Any other value holds the step. */
    enum class Mode : int
    {
        hold = 0,         ///< the step stays
        random = 4,       ///< a random step in [0, max step]
        up = 10,          ///< one up, past the max step back to 0
        down = 11,        ///< one down, below 0 back to the max step
        pingPongUp = 12,  ///< bounces between 0 and the max step, starting upwards from 0
        pingPongDown = 13 ///< bounces between the max step and 0, starting downwards from the max step
    };

    static constexpr float cycleLength = 256.0f;

    LfoVowel() = default;
    virtual ~LfoVowel() = default;

    /** Stores the rate and recomputes the increment. */
    void prepare (double newSampleRate) noexcept;

    /** New rate in Hz; 0 or less gives 0.01. */
    void setRate (float hz) noexcept;

    /** Stores the rate as given. */
    void setRateDirect (float hz) noexcept;

    /** Rate from the tempo: multiplier x bpm / 240 Hz. */
    void setTempoSync (float bpm, float multiplier) noexcept;

    /** Number of values (at least 2), highest step reached by the moves (0 to numSteps - 1) and the
        offset added to the step before the modulo. */
    void setSteps (int newNumSteps, int newMaxStep, int newStepOffset) noexcept;

    /** Places the position and the step for a host position in samples, as if the sequence had run
        from step 0 (from the max step for pingPongDown) at sample 0; random and unknown modes keep the
        step. */
    void syncToPosition (juce::int64 samples, Mode mode) noexcept;

    /** Advances the position; at each wrap moves the step by the mode. Returns
        ((step + offset) mod numSteps) / (numSteps - 1). */
    float tick (Mode mode) noexcept;

    /** Reseeds the generator of the random mode (for repeatable tests). */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** Current step. */
    int getCurrentStep() const noexcept { return currentStep; }
    /** Position within the cycle, [0, 256). */
    float getPosition() const noexcept { return position; }

private:
    void moveStep (Mode mode) noexcept;
    void updateIncrement() noexcept;
    float currentValue() const noexcept;

    float position = 0.0f;
    int numSteps = 10;
    int currentStep = 0;
    int stepOffset = 0;
    int maxStep = 1;
    bool descending = false;
    float rate = 1.0f;
    double sampleRate = 44100.0;
    float increment = cycleLength / 44100.0f;
    Mode directionMode = Mode::pingPongUp;
    juce::Random random;
};

} // namespace zarnik

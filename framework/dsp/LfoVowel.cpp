/*
 * LfoVowel advances a position through a 256-unit cycle by a per-tick increment and moves a step
 * index each time the position wraps. It hands out the step plus an offset, modulo the step count,
 * scaled to [0, 1]. prepare, setRate and setRateDirect recompute the increment from the rate and
 * the sample rate. syncToPosition rebuilds the position, the step and the ping-pong direction
 * directly from a sample count, so that later ticks continue as if the sequence had run from the
 * start.
 */
#include "framework/dsp/LfoVowel.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
constexpr float minRateHz = 0.01f;
constexpr float beatsPerCycle = 240.0f;
} // namespace

void LfoVowel::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    updateIncrement();
}

void LfoVowel::setRate (float hz) noexcept
{
    // A rate of zero or below becomes 0.01 Hz so the position keeps moving; setRateDirect skips
    // this check.
    rate = hz > 0.0f ? hz : minRateHz;
    updateIncrement();
}

void LfoVowel::setRateDirect (float hz) noexcept
{
    rate = hz;
    updateIncrement();
}

void LfoVowel::setTempoSync (float bpm, float multiplier) noexcept
{
    // At 120 bpm with multiplier 1 this gives 0.5 Hz, which is one cycle every four beats.
    setRate (multiplier * bpm / beatsPerCycle);
}

void LfoVowel::setSteps (int newNumSteps, int newMaxStep, int newStepOffset) noexcept
{
    numSteps = std::max (2, newNumSteps);
    maxStep = std::clamp (newMaxStep, 0, numSteps - 1);
    stepOffset = newStepOffset;
    // The current step is clamped again so that it stays in range after maxStep shrinks.
    currentStep = std::clamp (currentStep, 0, maxStep);
}

void LfoVowel::syncToPosition (juce::int64 samples, Mode mode) noexcept
{
    const auto cycles = static_cast<double> (samples) * static_cast<double> (rate) / sampleRate;
    // A non-finite count, for example from an infinite rate, leaves the whole state unchanged.
    if (!std::isfinite (cycles))
        return;

    const auto whole = std::floor (cycles);
    // Only the fraction of a cycle sets the position: 2.25 cycles gives 64.
    position = static_cast<float> ((cycles - whole) * static_cast<double> (cycleLength));
    const auto span = static_cast<double> (maxStep + 1);
    // A ping-pong pass lasts 2 x maxStep wraps; the max with 1 keeps fmod from dividing by zero
    // when maxStep is 0.
    const auto bounce = static_cast<double> (std::max (1, 2 * maxStep));

    switch (mode)
    {
    case Mode::up:
        currentStep = static_cast<int> (std::fmod (whole, span));
        break;
    case Mode::down:
        currentStep = maxStep - static_cast<int> (std::fmod (whole, span));
        break;
    case Mode::pingPongUp:
    case Mode::pingPongDown:
    {
        const auto k = maxStep == 0 ? 0 : static_cast<int> (std::fmod (whole, bounce));
        const auto rising = k < maxStep;
        // With maxStep 3 and 4 whole cycles, k is 4, so rising is false and fromZero is 2, which
        // matches ticking through 0,1,2,3,2.
        const auto fromZero = k <= maxStep ? k : 2 * maxStep - k;
        // The stored mode matches the requested one, so the next moveStep keeps the reconstructed
        // direction.
        directionMode = mode;
        if (mode == Mode::pingPongUp)
        {
            currentStep = fromZero;
            descending = !rising;
        }
        else
        {
            currentStep = maxStep - fromZero;
            descending = rising;
        }
        break;
    }
    case Mode::hold:
    case Mode::random:
    default:
        break;
    }
}

float LfoVowel::tick (Mode mode) noexcept
{
    position += increment;

    if (position >= cycleLength)
    {
        // fmod handles increments larger than a cycle, but only one step move happens per tick.
        position = std::fmod (position, cycleLength);
        moveStep (mode);
    }
    else if (!(position >= 0.0f))
    {
        position = 0.0f;
    }

    return currentValue();
}

void LfoVowel::moveStep (Mode mode) noexcept
{
    switch (mode)
    {
    case Mode::random:
        // The draw covers [0, maxStep] and can repeat the current step.
        currentStep = random.nextInt (maxStep + 1);
        break;
    case Mode::up:
        currentStep = currentStep >= maxStep ? 0 : currentStep + 1;
        break;
    case Mode::down:
        currentStep = currentStep <= 0 ? maxStep : currentStep - 1;
        break;
    case Mode::pingPongUp:
    case Mode::pingPongDown:
        // Switching between the two ping-pong modes restarts the bounce: up starts ascending and
        // down starts descending.
        if (mode != directionMode)
        {
            directionMode = mode;
            descending = mode == Mode::pingPongDown;
        }

        if (maxStep == 0)
            currentStep = 0;
        else if (descending)
        {
            if (--currentStep <= 0)
            {
                currentStep = 0;
                descending = false;
            }
        }
        else if (++currentStep >= maxStep)
        {
            currentStep = maxStep;
            descending = true;
        }
        break;
    case Mode::hold:
    default:
        break;
    }
}

void LfoVowel::updateIncrement() noexcept
{
    // At 1 Hz and 44100 Hz this is about 0.0058 units per tick, so the position wraps once every
    // 44100 ticks.
    increment = static_cast<float> (static_cast<double> (cycleLength * rate) / sampleRate);
}

float LfoVowel::currentValue() const noexcept
{
    auto index = (currentStep + stepOffset) % numSteps;
    // C++ % keeps the dividend's sign: with 10 steps, step 1 and offset -3 the result is -2, which
    // becomes 8 and returns 8 / 9.
    if (index < 0)
        index += numSteps;
    return static_cast<float> (index) / static_cast<float> (numSteps - 1);
}

} // namespace zarnik

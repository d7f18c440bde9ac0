/*
 * One-pole peak follower. processSample rectifies the input and pulls the envelope toward it,
 * using the attack coefficient while the envelope is below the input and the release coefficient
 * otherwise.
 */
#include "framework/dsp/SimpleEnvelopeFollower.h"

#include <cmath>

namespace zarnik
{

namespace
{
constexpr double msPerSecond = 1000.0;

float timeConstantCoefficient (float ms, double sampleRate) noexcept
{
    // Example: 10 ms at 48 kHz is 480 samples, so e^(-1/480) is about 0.99792.
    return static_cast<float> (std::exp (-1.0 / (static_cast<double> (ms) * sampleRate / msPerSecond)));
}
} // namespace

void SimpleEnvelopeFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SimpleEnvelopeFollower::reset() noexcept
{
    lastInput = 0.0f;
    envelope = 0.0f;
}

void SimpleEnvelopeFollower::setTimes (float attackMs, float releaseMs) noexcept
{
    // This uses the rate stored by prepare, so call it after prepare. Until it is called both
    // coefficients are 0 and the envelope equals the input.
    attackCoefficient = timeConstantCoefficient (attackMs, sampleRate);
    releaseCoefficient = timeConstantCoefficient (releaseMs, sampleRate);
}

float SimpleEnvelopeFollower::processSample (float sample) noexcept
{
    lastInput = std::abs (sample);
    const auto k = envelope < lastInput ? attackCoefficient : releaseCoefficient;
    envelope = lastInput + (envelope - lastInput) * k;
    return envelope;
}

} // namespace zarnik

/*
 * Keeps the one-pole coefficient in step with the time constant and sample rate: the constructor
 * and both setters store their value and then recompute it.
 */
#include "framework/dsp/EnvelopeDetector.h"

#include <cmath>

namespace zarnik
{

namespace
{
constexpr double msPerSecond = 1000.0;
}

EnvelopeDetector::EnvelopeDetector (double timeConstantMsToUse, double sampleRateToUse) noexcept
    : sampleRate (sampleRateToUse)
    , timeConstantMs (timeConstantMsToUse)
{
    EnvelopeDetector::setCoefficient();
}

void EnvelopeDetector::setTimeConstant (double ms) noexcept
{
    timeConstantMs = ms;
    setCoefficient();
}

void EnvelopeDetector::setSampleRate (double hz) noexcept
{
    sampleRate = hz;
    setCoefficient();
}

void EnvelopeDetector::setCoefficient() noexcept
{
    // Example: 10 ms at 48000 Hz gives exp(-1/480), about 0.99792.
    coefficient = std::exp (-msPerSecond / (timeConstantMs * sampleRate));
}

} // namespace zarnik

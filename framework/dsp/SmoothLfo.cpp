#include "framework/dsp/SmoothLfo.h"

#include "framework/dsp/detail/LfoShapes.h"
#include "framework/dsp/detail/RampUtilities.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
using Shapes = detail::LfoShapes;

constexpr double defaultSampleRate = 44100.0;
constexpr float defaultRateHz = 1.0f;
constexpr double depthGlideSeconds = 0.05;
constexpr juce::uint32 smootherBlockSize = 512;
constexpr double randomCutoffFactor = 2.0;
constexpr double minRandomCutoffHz = 0.01;
constexpr double maxRandomCutoffFraction = 0.4999;
constexpr double smoothedOutputCutoffHz = 100.0;
constexpr double openOutputCutoffHz = 20000.0;

int toSteps (double seconds, double sampleRate) noexcept
{
    return static_cast<int> (std::floor (seconds * sampleRate));
}
} // namespace

SmoothLfo::SmoothLfo() noexcept
{
    randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomSmoother.reset();
    detail::setImmediately (rateRamp, defaultRateHz);
    detail::prepareSteps (rateRamp, defaultSampleRate, toSteps (smoothingSeconds, defaultSampleRate));
}

void SmoothLfo::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    randomSmoother.prepare ({ newSampleRate, smootherBlockSize, 1 });
    updateRandomSmootherCutoff();

    const auto cutoff = outputSmoothing ? smoothedOutputCutoffHz : openOutputCutoffHz;
    poleFeedback = std::exp (-Shapes::twoPi * cutoff / newSampleRate);
    poleInput = 1.0 - poleFeedback;

    detail::snapToTarget (rateRamp);
    increment = Shapes::twoPi * rate / newSampleRate;
    depth.reset (toSteps (depthGlideSeconds, newSampleRate));
    phase = 0.0;
}

void SmoothLfo::setRate (double hz) noexcept
{
    if (hz == rate || std::isnan (hz))
        return;

    rate = hz;
    rateRamp.setTarget (static_cast<float> (hz));
    updateRandomSmootherCutoff();

    // Without glide steps the ramp jumps and never runs, so the increment follows here.
    if (!detail::isRamping (rateRamp))
        increment = static_cast<double> (rateRamp.target) * Shapes::twoPi / sampleRate;
}

void SmoothLfo::setDepth (float target) noexcept
{
    depth.setTargetValue (target);
}

void SmoothLfo::setShape (Shape newShape) noexcept
{
    shape = newShape;
}

float SmoothLfo::tick() noexcept
{
    if (detail::isRamping (rateRamp))
        increment = static_cast<double> (rateRamp.getNext()) * Shapes::twoPi / sampleRate;

    double value = 0.0;

    switch (shape)
    {
    case Shape::sine:
        value = Shapes::sine (phase);
        break;
    case Shape::triangle:
        value = Shapes::triangle (phase);
        break;
    case Shape::rampUp:
        value = Shapes::rampUp (phase);
        break;
    case Shape::rampDown:
        value = Shapes::rampDown (phase);
        break;
    case Shape::pulse:
        value = Shapes::pulse (phase, pulseWidth);
        break;
    case Shape::risingHalfCosine:
        value = Shapes::risingHalfCosine (phase);
        break;
    case Shape::fallingHalfCosine:
        value = Shapes::fallingHalfCosine (phase);
        break;
    case Shape::risingExponential:
        value = Shapes::risingExponential (phase);
        break;
    case Shape::fallingExponential:
        value = Shapes::fallingExponential (phase);
        break;

    case Shape::randomStep:
    {
        const auto half = Shapes::halfCycleSign (phase, pulseWidth);
        if (half != randomSign)
        {
            randomSign = half;
            randomValue = (random.nextFloat() - 0.5f) * 2.0f;
        }
        value = static_cast<double> (randomValue);
        break;
    }

    case Shape::randomShape:
    {
        const auto noisy = std::sin (static_cast<double> (random.nextFloat()) + phase);
        value = static_cast<double> (randomSmoother.processSample (0, static_cast<float> (noisy)));
        break;
    }

    default:
        break;
    }

    phase = Shapes::wrap (phase + increment);

    output = poleInput * (value * static_cast<double> (depth.getNextValue())) + poleFeedback * output;
    return static_cast<float> (output);
}

void SmoothLfo::setPulseWidth (float width) noexcept
{
    pulseWidth = width;
}

void SmoothLfo::setSmoothingSeconds (float seconds) noexcept
{
    smoothingSeconds = seconds;
    rateRamp.steps = toSteps (seconds, sampleRate);
}

void SmoothLfo::syncToHostTime (double seconds, double offsetRadians) noexcept
{
    phase = Shapes::wrap (seconds * sampleRate * increment + offsetRadians);
}

void SmoothLfo::setPhase (double radians) noexcept
{
    phase = std::isnan (radians) ? 0.0 : std::clamp (radians, 0.0, Shapes::twoPi);
}

void SmoothLfo::resetPhase (double radians) noexcept
{
    depth.reset (toSteps (depthGlideSeconds, sampleRate));
    setPhase (radians);
}

void SmoothLfo::setRandomSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
}

double SmoothLfo::getCurrentRate() const noexcept
{
    return increment * sampleRate / Shapes::twoPi;
}

void SmoothLfo::updateRandomSmootherCutoff() noexcept
{
    const auto cutoff =
        std::clamp (randomCutoffFactor / rate, minRandomCutoffHz, maxRandomCutoffFraction * sampleRate);
    randomSmoother.setCutoffFrequency (static_cast<float> (cutoff));
}

} // namespace zarnik

#include "framework/dsp/Lfo.h"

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
constexpr double minRandomCutoffHz = 0.0001;
constexpr double maxRandomCutoffFraction = 0.4999;
constexpr int randomShapeCount = 8;
constexpr double randomJumpScale = 0.99;

int toSteps (double seconds, double sampleRate) noexcept
{
    return static_cast<int> (std::floor (seconds * sampleRate));
}
} // namespace

Lfo::Lfo() noexcept
{
    randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    randomSmoother.reset();
    detail::setImmediately (rateRamp, defaultRateHz);
    detail::prepareSteps (rateRamp, defaultSampleRate, toSteps (smoothingSeconds, defaultSampleRate));
    increment = 1.0;
}

void Lfo::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    randomSmoother.prepare ({ newSampleRate, smootherBlockSize, 1 });
    updateRandomSmootherCutoff();
    detail::snapToTarget (rateRamp);
    increment = static_cast<double> (rateRamp.getNext()) * Shapes::twoPi / sampleRate;
    depth.reset (toSteps (depthGlideSeconds, sampleRate));
    phase = 0.0;
}

void Lfo::setRate (double hz) noexcept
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

void Lfo::setShape (Shape newShape) noexcept
{
    shape = newShape;
}

void Lfo::setPhase (double radians) noexcept
{
    phase = radians < 0.0 ? 0.0 : Shapes::wrap (radians);
}

void Lfo::syncToHostTime (double seconds, double offsetRadians) noexcept
{
    // The sample count stays in double precision: a long session overflows 32-bit integers.
    const auto samples = std::round (seconds * sampleRate);
    phase = Shapes::wrap (samples * increment + offsetRadians);
}

float Lfo::tick() noexcept
{
    const auto value = nextShapeValue();
    return static_cast<float> (value * static_cast<double> (depth.getNextValue()));
}

float Lfo::tickRaw() noexcept
{
    return static_cast<float> (nextShapeValue());
}

void Lfo::setDepth (float target) noexcept
{
    depth.setTargetValue (target);
}

void Lfo::setPulseWidth (float width) noexcept
{
    pulseWidth = width;
}

void Lfo::setSmoothingSeconds (float seconds) noexcept
{
    smoothingSeconds = seconds;
    detail::prepareSteps (rateRamp, rateRamp.sampleRate, toSteps (seconds, sampleRate));
    increment = static_cast<double> (rateRamp.target) * Shapes::twoPi / sampleRate;
}

void Lfo::resetPhase (double radians) noexcept
{
    depth.reset (toSteps (depthGlideSeconds, sampleRate));
    setPhase (radians);
}

void Lfo::setRandomSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
}

double Lfo::getCurrentRate() const noexcept
{
    return increment * sampleRate / Shapes::twoPi;
}

void Lfo::updateRandomSmootherCutoff() noexcept
{
    const auto cutoff =
        std::clamp (randomCutoffFactor / rate, minRandomCutoffHz, maxRandomCutoffFraction * sampleRate);
    randomSmoother.setCutoffFrequency (static_cast<float> (cutoff));
}

double Lfo::nextShapeValue() noexcept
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
            auto drawn = (random.nextFloat() - 0.5f) * 2.0f;
            if (drawn == randomValue)
                drawn = (random.nextFloat() - 0.5f) * 2.0f;
            randomValue = drawn;
        }
        value = static_cast<double> (randomValue);
        break;
    }

    case Shape::randomShape:
    {
        const auto half = Shapes::halfCycleSign (phase, pulseWidth);
        if (half != randomSign)
        {
            randomSign = half;
            randomShapeIndex = random.nextInt (randomShapeCount);
            phase = static_cast<double> (random.nextFloat()) * randomJumpScale * Shapes::twoPi;
        }

        double raw = 0.0;
        switch (randomShapeIndex)
        {
        case 0:
            raw = Shapes::rampUp (phase);
            break;
        case 1:
            raw = Shapes::rampDown (phase);
            break;
        case 3:
            raw = Shapes::risingHalfCosine (phase);
            break;
        case 4:
            raw = Shapes::fallingHalfCosine (phase);
            break;
        case 5:
            raw = Shapes::risingExponential (phase);
            break;
        case 6:
            raw = Shapes::fallingExponential (phase);
            break;
        default:
            raw = Shapes::sine (phase);
            break;
        }

        value = static_cast<double> (randomSmoother.processSample (0, static_cast<float> (raw)));
        break;
    }

    default:
        break;
    }

    phase = Shapes::wrap (phase + increment);
    return value;
}

} // namespace zarnik

/*
 * Wraps LfoCore. tick takes the core's next waveform value (the random shape comes from
 * nextRandomShapeValue) and scales it by the depth ramp. It then runs the result through a
 * one-pole low-pass whose coefficients only prepare computes, so setOutputSmoothing takes effect
 * at the next prepare.
 */
#include "framework/dsp/SmoothLfo.h"

#include "framework/dsp/detail/LfoShapes.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
using Shapes = detail::LfoShapes;

constexpr double minRandomCutoffHz = 0.01;
constexpr double smoothedOutputCutoffHz = 100.0;
constexpr double openOutputCutoffHz = 20000.0;
} // namespace

SmoothLfo::SmoothLfo() noexcept
    : core (minRandomCutoffHz, detail::RandomStepDraw::anyLevel)
{
}

void SmoothLfo::prepare (double newSampleRate) noexcept
{
    core.prepare (newSampleRate);

    const auto cutoff = outputSmoothing ? smoothedOutputCutoffHz : openOutputCutoffHz;
    // Example: at 100 Hz and 48 kHz the feedback is e^(-0.01309), about 0.98699, and the input
    // weight about 0.01301. The weights sum to 1, so DC passes at unity.
    poleFeedback = std::exp (-Shapes::twoPi * cutoff / newSampleRate);
    poleInput = 1.0 - poleFeedback;

    // The increment depends on the sample rate, so it is rebuilt for the new rate straight from
    // core.rate.
    core.increment = core.incrementFor (core.rate);
}

void SmoothLfo::setRate (double hz) noexcept
{
    core.setRate (hz);
}

void SmoothLfo::setDepth (float target) noexcept
{
    core.depth.setTargetValue (target);
}

void SmoothLfo::setShape (Shape newShape) noexcept
{
    core.shape = newShape;
}

float SmoothLfo::tick() noexcept
{
    const auto value = core.nextValue ([this] { return nextRandomShapeValue(); });
    // Depth is applied before the pole, so depth changes are smoothed along with the waveform.
    output = poleInput * (value * static_cast<double> (core.depth.getNextValue())) + poleFeedback * output;
    return static_cast<float> (output);
}

void SmoothLfo::setPulseWidth (float width) noexcept
{
    core.pulseWidth = width;
}

void SmoothLfo::setSmoothingSeconds (float seconds) noexcept
{
    core.smoothingSeconds = seconds;
    core.rateRamp.steps = core.stepsFor (seconds);
}

void SmoothLfo::syncToHostTime (double seconds, double offsetRadians) noexcept
{
    // seconds x sampleRate is the tick count at that host time, and times the per-tick increment
    // it gives the phase advanced since zero.
    core.phase = Shapes::wrap (seconds * core.sampleRate * core.increment + offsetRadians);
}

void SmoothLfo::setPhase (double radians) noexcept
{
    // NaN is mapped to 0 before clamp. Values outside the range pin rather than wrap, so 7 rad
    // becomes 2 pi.
    core.phase = std::isnan (radians) ? 0.0 : std::clamp (radians, 0.0, Shapes::twoPi);
}

void SmoothLfo::resetPhase (double radians) noexcept
{
    core.resetDepth();
    setPhase (radians);
}

void SmoothLfo::setRandomSeed (juce::int64 seed) noexcept
{
    core.random.setSeed (seed);
}

double SmoothLfo::getCurrentRate() const noexcept
{
    return core.getCurrentRate();
}

double SmoothLfo::nextRandomShapeValue() noexcept
{
    // A sine whose phase is pushed by fresh noise on every tick, then smoothed.
    const auto noisy = std::sin (static_cast<double> (core.random.nextFloat()) + core.phase);
    // Channel 0 of randomSmoother low-passes the noisy sine.
    return static_cast<double> (core.randomSmoother.processSample (0, static_cast<float> (noisy)));
}

} // namespace zarnik

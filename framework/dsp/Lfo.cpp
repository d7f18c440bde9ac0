/*
 * Lfo keeps its phase, rate glide, depth smoother, pulse width and random generator in one
 * detail::LfoCore and forwards most setters to it. Each tick asks the core for the next waveform
 * value and then scales it by the depth. The core takes a callable for the random-shape waveform,
 * because the shape index it plays is a member of Lfo. Changing the sample rate or the glide
 * length recomputes the per-tick phase increment.
 */
#include "framework/dsp/Lfo.h"

#include "framework/dsp/detail/LfoShapes.h"
#include "framework/dsp/detail/RampUtilities.h"

#include <cmath>

namespace zarnik
{

namespace
{
using Shapes = detail::LfoShapes;

constexpr double minRandomCutoffHz = 0.0001;
constexpr int randomShapeCount = 8;
constexpr double randomJumpScale = 0.99;
} // namespace

Lfo::Lfo() noexcept
    : core (minRandomCutoffHz, detail::RandomStepDraw::newLevel)
{
}

void Lfo::prepare (double newSampleRate) noexcept
{
    core.prepare (newSampleRate);
    // The increment depends on the sample rate, so it is recomputed from the rate ramp's next
    // value after the core takes the new rate.
    core.increment = core.incrementFor (static_cast<double> (core.rateRamp.getNext()));
}

void Lfo::setRate (double hz) noexcept
{
    core.setRate (hz);
}

void Lfo::setShape (Shape newShape) noexcept
{
    core.shape = newShape;
}

void Lfo::setPhase (double radians) noexcept
{
    // A negative phase gives 0 rather than wrapping: -1 rad gives 0, while 7 rad wraps to about
    // 0.717.
    core.phase = radians < 0.0 ? 0.0 : Shapes::wrap (radians);
}

void Lfo::syncToHostTime (double seconds, double offsetRadians) noexcept
{
    // The sample count stays in double precision: a long session overflows 32-bit integers.
    const auto samples = std::round (seconds * core.sampleRate);
    // If the increment is 2 pi / 48000 (1 Hz at 48 kHz), 2.5 s gives 120000 samples, which is 5 pi
    // and wraps to pi before the offset.
    core.phase = Shapes::wrap (samples * core.increment + offsetRadians);
}

float Lfo::tick() noexcept
{
    const auto value = nextShapeValue();
    // Only this path advances the depth smoother, so tickRaw leaves the depth glide where it was.
    return static_cast<float> (value * static_cast<double> (core.depth.getNextValue()));
}

float Lfo::tickRaw() noexcept
{
    return static_cast<float> (nextShapeValue());
}

void Lfo::setDepth (float target) noexcept
{
    core.depth.setTargetValue (target);
}

void Lfo::setPulseWidth (float width) noexcept
{
    core.pulseWidth = width;
}

void Lfo::setSmoothingSeconds (float seconds) noexcept
{
    core.smoothingSeconds = seconds;
    detail::prepareSteps (core.rateRamp, core.rateRamp.sampleRate, core.stepsFor (seconds));
    // Using the ramp's target rather than its current value makes the increment jump straight to
    // the target rate.
    core.increment = core.incrementFor (static_cast<double> (core.rateRamp.target));
}

void Lfo::resetPhase (double radians) noexcept
{
    core.resetDepth();
    setPhase (radians);
}

void Lfo::setRandomSeed (juce::int64 seed) noexcept
{
    core.random.setSeed (seed);
}

double Lfo::getCurrentRate() const noexcept
{
    return core.getCurrentRate();
}

double Lfo::nextShapeValue() noexcept
{
    // The random-shape callable needs this object because randomShapeIndex lives here rather than
    // in the core.
    return core.nextValue ([this] { return nextRandomShapeValue(); });
}

double Lfo::nextRandomShapeValue() noexcept
{
    // Every half cycle: one of the deterministic shapes at random, entered at a random phase.
    const auto half = Shapes::halfCycleSign (core.phase, core.pulseWidth);
    // The sign flips when the phase crosses the pulse-width point or wraps, which marks a new half
    // cycle.
    if (half != core.randomSign)
    {
        core.randomSign = half;
        randomShapeIndex = core.random.nextInt (randomShapeCount);
        // The jump lands in [0, 0.99 x 2 pi), so the new phase is always below a full turn.
        core.phase = static_cast<double> (core.random.nextFloat()) * randomJumpScale * Shapes::twoPi;
    }

    double raw = 0.0;
    switch (randomShapeIndex)
    {
    case 0:
        raw = Shapes::rampUp (core.phase);
        break;
    case 1:
        raw = Shapes::rampDown (core.phase);
        break;
    case 3:
        raw = Shapes::risingHalfCosine (core.phase);
        break;
    case 4:
        raw = Shapes::fallingHalfCosine (core.phase);
        break;
    case 5:
        raw = Shapes::risingExponential (core.phase);
        break;
    case 6:
        raw = Shapes::fallingExponential (core.phase);
        break;
    default:
        raw = Shapes::sine (core.phase);
        break;
    }

    // Smoothing on channel 0 rounds off the steps the shape changes and phase jumps make.
    return static_cast<double> (core.randomSmoother.processSample (0, static_cast<float> (raw)));
}

} // namespace zarnik

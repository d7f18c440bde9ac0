#pragma once

#include "framework/core/LinearRamp.h"
#include "framework/dsp/detail/LfoShapes.h"
#include "framework/dsp/detail/RampUtilities.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace zarnik::detail
{

/** How the random step picks the level of a new half cycle. */
enum class RandomStepDraw
{
    anyLevel, ///< one draw, which may repeat the level held
    newLevel  ///< a draw equal to the level held is drawn once more
};

/**
    State and per-tick work shared by the phase-accumulator oscillators (Lfo, SmoothLfo): the rate and
    its glide, the phase and its increment, the depth smoother, the shape dispatch with the
    deterministic waveforms and the random step, and the random-shape smoother with its cutoff. Each
    owner adds its own random shape, phase setter, host sync and output stage, and works on the fields
    directly.

    Plain value type: allocates nothing and takes no lock. One thread owns it (the owner's audio
    thread).

    @tparam Shape  the owner's waveform enum (Lfo::Shape); the core reads its enumerators.
*/
template <typename Shape>
struct LfoCore
{
    /** Sample rate assumed before prepare, in Hz. */
    static constexpr double defaultSampleRate = 44100.0;
    /** Start rate, in Hz. */
    static constexpr float defaultRateHz = 1.0f;
    /** Start length of a rate glide. */
    static constexpr float defaultSmoothingSeconds = 0.05f;
    /** Glide length of the depth once prepared. */
    static constexpr double depthGlideSeconds = 0.05;
    /** Block size the random-shape smoother is prepared for; it runs sample by sample. */
    static constexpr juce::uint32 smootherBlockSize = 512;
    /** The random-shape smoother's cutoff is this over the rate, in Hz. */
    static constexpr double randomCutoffFactor = 2.0;
    /** Upper bound of the random-shape smoother's cutoff, as a fraction of the sample rate. */
    static constexpr double maxRandomCutoffFraction = 0.4999;

    /** 1 Hz, sine, depth 1, phase 0; a rate change glides over floor (0.05 s x 44.1 kHz) ticks.
        lowestRandomCutoffHz bounds the random-shape smoother's cutoff from below; draw chooses how the
        random step picks its levels. */
    LfoCore (double lowestRandomCutoffHz, RandomStepDraw draw) noexcept
        : minRandomCutoffHz (lowestRandomCutoffHz)
        , randomStepDraw (draw)
    {
        randomSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
        randomSmoother.reset();
        setImmediately (rateRamp, defaultRateHz);
        // Until prepare the sample rate is the default one.
        prepareSteps (rateRamp, sampleRate, stepsFor (smoothingSeconds));
    }

    /** Ticks in a length of time at the sample rate: floor (seconds x sample rate). */
    int stepsFor (double seconds) const noexcept
    {
        return static_cast<int> (std::floor (seconds * sampleRate));
    }

    /** The part of prepare both owners share: stores the rate, prepares the random-shape smoother and
        its cutoff, ends a running rate glide at its target, snaps the depth (50 ms glide from now on)
        and sets the phase to 0. The increment is left to the owner. */
    void prepare (double newSampleRate) noexcept
    {
        jassert (newSampleRate > 0.0);
        sampleRate = newSampleRate;
        randomSmoother.prepare ({ newSampleRate, smootherBlockSize, 1 });
        updateRandomSmootherCutoff();
        snapToTarget (rateRamp);
        resetDepth();
        phase = 0.0;
    }

    /** New rate in Hz; an unchanged or NaN rate does nothing. The rate glides to it over the ramp's
        length (at once without glide steps); the random-shape smoother's cutoff follows. */
    void setRate (double hz) noexcept
    {
        if (hz == rate || std::isnan (hz))
            return;

        rate = hz;
        rateRamp.setTarget (static_cast<float> (hz));
        updateRandomSmootherCutoff();

        // Without glide steps the ramp jumps and never runs, so the increment follows here.
        if (!isRamping (rateRamp))
            increment = incrementFor (static_cast<double> (rateRamp.target));
    }

    /** Phase increment per tick, in radians, of a rate in Hz. */
    double incrementFor (double hz) const noexcept { return hz * LfoShapes::twoPi / sampleRate; }

    /** Rate the oscillator currently runs at, in Hz. */
    double getCurrentRate() const noexcept { return increment * sampleRate / LfoShapes::twoPi; }

    /** Snaps the depth to its target; from now on it glides over 50 ms. */
    void resetDepth() noexcept { depth.reset (stepsFor (depthGlideSeconds)); }

    /** One tick: advances a running rate glide, evaluates the shape at the phase, then advances the
        phase. The random shape is the owner's: randomShapeValue() gives its value and may move the
        phase. An unknown shape gives 0. */
    template <typename RandomShape>
    double nextValue (RandomShape&& randomShapeValue) noexcept
    {
        if (isRamping (rateRamp))
            increment = incrementFor (static_cast<double> (rateRamp.getNext()));

        double value = 0.0;

        switch (shape)
        {
        case Shape::sine:
            value = LfoShapes::sine (phase);
            break;
        case Shape::triangle:
            value = LfoShapes::triangle (phase);
            break;
        case Shape::rampUp:
            value = LfoShapes::rampUp (phase);
            break;
        case Shape::rampDown:
            value = LfoShapes::rampDown (phase);
            break;
        case Shape::pulse:
            value = LfoShapes::pulse (phase, pulseWidth);
            break;
        case Shape::risingHalfCosine:
            value = LfoShapes::risingHalfCosine (phase);
            break;
        case Shape::fallingHalfCosine:
            value = LfoShapes::fallingHalfCosine (phase);
            break;
        case Shape::risingExponential:
            value = LfoShapes::risingExponential (phase);
            break;
        case Shape::fallingExponential:
            value = LfoShapes::fallingExponential (phase);
            break;
        case Shape::randomStep:
            value = nextRandomStep();
            break;
        case Shape::randomShape:
            value = randomShapeValue();
            break;
        default:
            break;
        }

        phase = LfoShapes::wrap (phase + increment);
        return value;
    }

    double sampleRate = defaultSampleRate;
    /** Rate as last set, in Hz. */
    double rate = static_cast<double> (defaultRateHz);
    Shape shape = Shape::sine;
    /** Rate glide length as last set. */
    float smoothingSeconds = defaultSmoothingSeconds;
    /** Radians per tick. */
    double increment = 1.0;
    /** Radians, [0, 2 pi) after every tick. */
    double phase = 0.0;
    float pulseWidth = 0.5f;
    juce::SmoothedValue<float> depth{ 1.0f };
    /** Half cycle the random shapes last saw: 1 for the first, -1 for the second and before any tick. */
    int randomSign = -1;
    /** Level the random step holds. */
    float randomValue = 0.0f;
    juce::dsp::FirstOrderTPTFilter<float> randomSmoother;
    juce::Random random;
    LinearRamp<float> rateRamp;
    double minRandomCutoffHz;
    RandomStepDraw randomStepDraw;

private:
    void updateRandomSmootherCutoff() noexcept
    {
        const auto cutoff =
            std::clamp (randomCutoffFactor / rate, minRandomCutoffHz, maxRandomCutoffFraction * sampleRate);
        randomSmoother.setCutoffFrequency (static_cast<float> (cutoff));
    }

    /** Draws a new level whenever the phase enters the other half cycle. */
    double nextRandomStep() noexcept
    {
        const auto half = LfoShapes::halfCycleSign (phase, pulseWidth);
        if (half != randomSign)
        {
            randomSign = half;
            auto drawn = drawLevel();
            if (randomStepDraw == RandomStepDraw::newLevel && drawn == randomValue)
                drawn = drawLevel();
            randomValue = drawn;
        }
        return static_cast<double> (randomValue);
    }

    /** Uniform level in [-1, 1). */
    float drawLevel() noexcept { return (random.nextFloat() - 0.5f) * 2.0f; }
};

} // namespace zarnik::detail

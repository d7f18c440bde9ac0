#pragma once

#include "framework/dsp/detail/LfoCore.h"

#include <juce_dsp/juce_dsp.h>

namespace zarnik
{

/**
    Low-frequency oscillator that computes its waveform from a phase in radians on every sample, with
    eleven shapes, a smoothed rate and a smoothed depth.

    A rate change glides over a fixed number of ticks (2205 until setSmoothingSeconds says otherwise,
    whatever the sample rate). The random shapes draw from the oscillator's own generator, seeded from
    the clock; setRandomSeed makes them repeatable.

    Plain value type: allocates nothing after construction and takes no lock. prepare runs while audio
    is stopped; everything else on the audio thread.
*/
class Lfo
{
public:
    /** Waveform, with theta the phase in [0, 2 pi); every output lies in [-1, 1]. */
    enum class Shape : int
    {
        sine = 0,               ///< sin theta
        triangle = 1,           ///< 0 at theta = 0, 1 at pi / 2
        rampUp = 2,             ///< theta / pi - 1
        rampDown = 3,           ///< 1 - theta / pi
        pulse = 4,              ///< 1 while theta < pulse width x 2 pi, else -1
        risingHalfCosine = 5,   ///< cos (theta / 2 + pi), from -1 to 1
        fallingHalfCosine = 6,  ///< cos (theta / 2), from 1 to -1
        risingExponential = 7,  ///< 2 (1 - (1 + theta)^-theta) - 1
        fallingExponential = 8, ///< 2 (1 + theta)^-theta - 1
        randomStep = 9,         ///< a random level held for half a cycle
        randomShape = 10        ///< a random shape with a random phase jump every half cycle, smoothed
    };

    /** 1 Hz, sine, depth 1, phase 0; the rate glides over 2205 ticks. */
    Lfo() noexcept;

    /** Stores the rate, prepares the random-shape smoother, ends a running rate glide at its target,
        derives the phase increment from it, snaps the depth (50 ms glide from now on) and sets the phase
        to 0. Allocates nothing. */
    void prepare (double newSampleRate) noexcept;

    /** New rate in Hz; an unchanged rate does nothing. The rate glides to it over the smoothing length;
        the random-shape smoother's cutoff becomes clamp (2 / hz, 0.0001, 0.4999 x sample rate) Hz. */
    void setRate (double hz) noexcept;

    /** Waveform of the following ticks. */
    void setShape (Shape newShape) noexcept;

    /** Sets the phase in radians: a value of 2 pi or more is reduced modulo 2 pi, a negative one gives 0. */
    void setPhase (double radians) noexcept;

    /** Phase in radians, [0, 2 pi). */
    double getPhase() const noexcept { return core.phase; }

    /** Aligns the phase to a host time: round (seconds x sample rate) x increment + offset, brought into
        [0, 2 pi). Uses the increment of the last tick, that is the rate reached so far. */
    void syncToHostTime (double seconds, double offsetRadians) noexcept;

    /** Next value of the waveform times the next depth value. */
    float tick() noexcept;

    /** Next value of the waveform without the depth (the depth smoother does not move). */
    float tickRaw() noexcept;

    /** Target of the depth, which glides there over 50 ms once prepared (at once before). */
    void setDepth (float target) noexcept;

    /** Duty cycle of the pulse and half-cycle point of the random shapes, 0 to 1. */
    void setPulseWidth (float width) noexcept;

    /** Rate glide length: floor (sample rate x seconds) ticks; snaps the rate to its target. */
    void setSmoothingSeconds (float seconds) noexcept;

    /** Snaps the depth to its target and sets the phase as setPhase does. */
    void resetPhase (double radians) noexcept;

    /** Reseeds the generator of the random shapes (for repeatable tests). */
    void setRandomSeed (juce::int64 seed) noexcept;

    /** Rate as last set, in Hz. */
    double getRate() const noexcept { return core.rate; }

    /** Rate the oscillator currently runs at, in Hz (follows the glide). */
    double getCurrentRate() const noexcept;

    /** Current waveform. */
    Shape getShape() const noexcept { return core.shape; }

private:
    double nextShapeValue() noexcept;
    double nextRandomShapeValue() noexcept;

    detail::LfoCore<Shape> core;
    /** Waveform the random shape plays in the current half cycle. */
    int randomShapeIndex = 0;
};

} // namespace zarnik

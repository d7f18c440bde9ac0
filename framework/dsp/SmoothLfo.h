#pragma once

#include "framework/dsp/Lfo.h"
#include "framework/dsp/detail/LfoCore.h"

#include <juce_dsp/juce_dsp.h>

namespace zarnik
{

/**
    The phase-accumulator oscillator of Lfo followed by a one-pole output smoother (100 Hz, or
    20 kHz with output smoothing off).

    It shares Lfo's shapes, with two differences: the random step draws one value per half cycle
    without avoiding a repeat, and the random shape is a smoothed noisy sine, sin (r + theta) with a new
    random r on every sample. The random sources are seeded from the clock; setRandomSeed makes them
    repeatable.

    Plain value type: allocates nothing after construction and takes no lock. prepare runs while audio
    is stopped; everything else on the audio thread.
*/
class SmoothLfo
{
public:
    using Shape = Lfo::Shape;

    /** 1 Hz, sine, depth 1, phase 0, output smoothing on. */
    SmoothLfo() noexcept;

    /** Stores the rate, prepares the random-shape smoother, sets the output pole (100 Hz, or 20 kHz
        with output smoothing off), takes the increment from the rate as last set (ending a running
        glide), snaps the depth (50 ms glide from now on) and sets the phase to 0. */
    void prepare (double newSampleRate) noexcept;

    /** New rate in Hz; an unchanged rate does nothing. The rate glides to it over the smoothing length;
        the random-shape smoother's cutoff becomes clamp (2 / hz, 0.01, 0.4999 x sample rate) Hz. */
    void setRate (double hz) noexcept;

    /** Target of the depth, which glides there over 50 ms once prepared (at once before). */
    void setDepth (float target) noexcept;

    /** Waveform of the following ticks. */
    void setShape (Shape newShape) noexcept;

    /** Next value: the waveform times the next depth value, through the output smoother. */
    float tick() noexcept;

    /** Duty cycle of the pulse and half-cycle point of the random step, 0 to 1. */
    void setPulseWidth (float width) noexcept;

    /** Rate glide length: floor (sample rate x seconds) ticks (the running glide is kept). */
    void setSmoothingSeconds (float seconds) noexcept;

    /** Chooses the output smoother's cutoff at the next prepare: 100 Hz when on, 20 kHz when off. */
    void setOutputSmoothing (bool on) noexcept { outputSmoothing = on; }

    /** Aligns the phase to a host time: seconds x sample rate x increment + offset, brought into
        [0, 2 pi). */
    void syncToHostTime (double seconds, double offsetRadians) noexcept;

    /** Sets the phase, clamped to [0, 2 pi]. */
    void setPhase (double radians) noexcept;

    /** Snaps the depth to its target and sets the phase as setPhase does. */
    void resetPhase (double radians) noexcept;

    /** Phase in radians. */
    double getPhase() const noexcept { return core.phase; }

    /** Reseeds the generator of the random shapes (for repeatable tests). */
    void setRandomSeed (juce::int64 seed) noexcept;

    /** Rate as last set, in Hz. */
    double getRate() const noexcept { return core.rate; }

    /** Rate the oscillator currently runs at, in Hz (follows the glide). */
    double getCurrentRate() const noexcept;

private:
    double nextRandomShapeValue() noexcept;

    detail::LfoCore<Shape> core;
    bool outputSmoothing = true;
    double poleFeedback = 0.0;
    double poleInput = 1.0;
    double output = 0.0;
};

} // namespace zarnik

#pragma once

#include "framework/core/LinearRamp.h"
#include "framework/dsp/WavetableLfo.h"

#include <juce_core/juce_core.h>

/**
    The amplitude wobble of the two modulation stages: each channel's gain dips slowly and irregularly,
    driven by white noise and a random-step oscillator, by an amount that follows "Modulation".

    Audio thread only (prepare while processing is stopped); allocates nothing.
*/
struct WobbleUnit
{
    WobbleUnit();

    /** Draws new oscillator rates and gain-ramp lengths from random and snaps every ramp. */
    void prepare (double sampleRate);

    /** Runs the wobble over the first numSamples samples of left and right, in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Output gain, never changed. */
    float gain = 1.0f;
    juce::Random random;
    zarnik::WavetableLfo lfoLeft, lfoRight;
    zarnik::LinearRamp<float> gainLeft, gainRight;
    /** Wobble depth, 0..3: three times the "Modulation" value. */
    zarnik::LinearRamp<float> depth;
};

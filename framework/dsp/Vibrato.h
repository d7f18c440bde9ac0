#pragma once

#include "framework/dsp/DelayLine.h"
#include "framework/dsp/SineLfo.h"
#include "framework/dsp/WavetableLfo.h"
#include "framework/core/LinearRamp.h"

namespace zarnik
{

/**
    Stereo vibrato: a short delay line per channel whose delay follows a slow sine, whose sine rate
    wanders randomly between 0.2 and 1.2 Hz, and whose depth follows an amount (depth = 0.05 x amount).
    The output is the delayed signal alone, read with 4-point Hermite interpolation, so the effect is a
    gentle pitch wobble. The delay spans 3 samples plus up to 2 ms x depth.

    With the amount at 0 the signal passes unchanged. The switch between the delayed and the clean
    signal, when the amount reaches or leaves 0, is a 10 ms crossfade rather than a jump.

    The rings are sized in prepare for depths up to 1 at the prepared rate (400 samples at least); a
    longer delay holds at the longest the ring can give. prepare clears them.

    Value type. prepare allocates when the ring length changes (call it while audio is stopped);
    process allocates nothing and takes no lock (audio thread).
*/
class Vibrato
{
public:
    /** Shortest delay in samples, the interpolation's look-behind. */
    static constexpr float minimumDelaySamples = 3.0f;
    /** Ring length used at ordinary sample rates. */
    static constexpr int defaultRingLength = 400;

    /** Rate 2 Hz and depth 0.5, reached from 0.01 over 441 samples; amount 0.01. Allocates the
        rings. */
    Vibrato();

    /** Stores the rate; runs the sine at 2 Hz; delay swing 2 ms (0.002 s x rate, truncated); rate
        smoother 10 ms, depth smoother 50 ms, both snapped and retargeted to the last set values;
        prepares the rate wanderer and the amount (10 ms); sizes and clears the rings. */
    void prepare (double newSampleRate);

    /** Sine rate target in Hz. */
    void setRate (float hz) noexcept;

    /** Depth target, 0 to 1 (1 swings the delay by 2 ms). */
    void setDepth (float value) noexcept;

    /** Amount target; the depth follows 0.05 x the amount while the amount is above 0. */
    void setAmount (float value) noexcept { amount.setTarget (value); }

    /** One stereo sample in place. */
    void process (float& left, float& right) noexcept;

    /** Sets every ring entry to 0. */
    void clear() noexcept;

    /** Reseeds the rate wanderer and redraws its levels (for repeatable tests). */
    void setRandomSeed (juce::int64 seed) noexcept { rateWander.setRandomSeed (seed); }

    /** Last oscillator output, 0 to 1. */
    float getLastModulation() const noexcept { return lastModulation; }
    /** Last delay in samples. */
    float getLastDelay() const noexcept { return lastDelay; }
    /** Delay swing at depth 1, in samples. */
    int getDepthRange() const noexcept { return depthRange; }
    /** Ring length in samples. */
    int getRingLength() const noexcept { return left.getLength(); }
    /** Current sine frequency in Hz. */
    float getOscillatorFrequency() const noexcept { return oscillator.getFrequency(); }

    /** Random-step source of the sine rate (1 Hz). Prepared by prepare. */
    WavetableLfo rateWander;
    /** Effect amount (10 ms glide once prepared). */
    LinearRamp<float> amount;

private:
    float readDelayed (const DelayLine& line, float delay) const noexcept;

    SineLfo oscillator;
    DelayLine left{ defaultRingLength };
    DelayLine right{ defaultRingLength };
    LinearRamp<float> rate;
    LinearRamp<float> depth;
    double sampleRate = 44100.0;
    int depthRange = 1;
    float lastRate = 2.0f;
    float lastDepth = 0.5f;
    float lastModulation = 0.0f;
    float lastDelay = 0.0f;
    float maxDelay = static_cast<float> (defaultRingLength - 4);
    LinearRamp<float> wetMix;
};

} // namespace zarnik

/*
 * Stereo vibrato that reads each channel from a ring buffer at a fractional delay, using 4-point
 * cubic interpolation. On every sample, a smoothed amount decides whether the effect is active.
 * While it is active, the amount sets the depth, and a random-step wander LFO sets the oscillator
 * rate. The oscillator output times the depth scales a swing of depthRange samples that is added
 * to the minimum delay. A wet-mix ramp crossfades between the dry and delayed signals. prepare()
 * sizes the rings, sets the swing for the sample rate and clears the stored audio.
 */
#include "framework/dsp/Vibrato.h"

#include "framework/dsp/detail/RampUtilities.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
constexpr float constructedRateHz = 2.0f;
constexpr float constructedDepth = 0.5f;
constexpr float preparedOscillatorHz = 2.0f;
constexpr float swingSeconds = 0.002f; // delay swing at depth 1, taken in single precision
constexpr double rateGlideSeconds = 0.01;
constexpr double depthGlideSeconds = 0.05;
constexpr double amountGlideSeconds = 0.01;
constexpr double wetMixGlideSeconds = 0.01;
constexpr float depthPerAmount = 0.05f;
constexpr float minimumWanderRateHz = 0.2f;
constexpr float wanderRateHz = 1.0f;
// Room kept at the far end of the ring: the 4-point read reaches one entry past the delayed position.
constexpr int ringReadMargin = 4;
constexpr int ringSizingMargin = 8;
} // namespace

Vibrato::Vibrato()
{
    rateWander.setRate (wanderRateHz);
    rateWander.snapDepth();
    setRate (constructedRateHz);
    setDepth (constructedDepth);
    oscillator.setSampleRate (static_cast<float> (sampleRate));
    // The wet mix is snapped rather than ramped, so an effect that is already active starts fully
    // wet, with no fade-in.
    detail::setImmediately (wetMix, amount.target > 0.0f ? 1.0f : 0.0f);
}

void Vibrato::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    oscillator.setSampleRate (static_cast<float> (newSampleRate));
    oscillator.setFrequency (preparedOscillatorHz);
    // The swing is truncated to whole samples. For example, 0.002 s gives 88 samples at 44100 Hz
    // and 96 at 48000 Hz.
    depthRange = static_cast<int> (static_cast<double> (swingSeconds) * newSampleRate);

    rate.prepare (newSampleRate, rateGlideSeconds);
    depth.prepare (newSampleRate, depthGlideSeconds);
    // The last requested rate and depth are applied again as targets, so values set before
    // prepare() still take effect.
    rate.setTarget (lastRate);
    depth.setTarget (lastDepth);

    rateWander.prepare (newSampleRate);
    amount.prepare (newSampleRate, amountGlideSeconds);
    wetMix.prepare (newSampleRate, wetMixGlideSeconds);
    detail::setImmediately (wetMix, amount.target > 0.0f ? 1.0f : 0.0f);

    // The rings are only resized when their length changes, but their contents are always cleared.
    const auto ringLength = std::max (defaultRingLength, depthRange + ringSizingMargin);
    if (ringLength != left.getLength())
    {
        left.setSize (ringLength);
        right.setSize (ringLength);
    }
    clear();
    // The longest readable delay is the ring length minus the read margin.
    maxDelay = static_cast<float> (ringLength - ringReadMargin);
}

void Vibrato::setRate (float hz) noexcept
{
    lastRate = hz;
    rate.setTarget (hz);
}

void Vibrato::setDepth (float value) noexcept
{
    lastDepth = value;
    depth.setTarget (value);
}

void Vibrato::process (float& leftSample, float& rightSample) noexcept
{
    const auto a = amount.getNext();
    const auto active = a > 0.0f;

    if (active)
    {
        // The depth is 0.05 times the amount. At amount 1 and 44100 Hz, that scales the 88-sample
        // swing to about 4.4 samples.
        setDepth (depthPerAmount * a);
        const auto wander = rateWander.tickUnipolar (WavetableLfo::Waveform::randomSteps);
        setRate (wander + minimumWanderRateHz);
    }

    // The oscillator frequency is only written while the rate ramp is moving.
    if (detail::isRamping (rate))
        oscillator.setFrequency (rate.getNext());

    const auto m = oscillator.tick();
    lastModulation = m;
    const auto d = depth.getNext();

    const auto delay = static_cast<float> (depthRange) * (m * d) + minimumDelaySamples;
    lastDelay = delay;
    // Delays below the minimum are raised to it, and delays above maxDelay are lowered to it.
    const auto readDelay = delay > minimumDelaySamples ? std::min (delay, maxDelay) : minimumDelaySamples;

    // Both channels are read before the new sample is pushed, so the delay is counted back from
    // the newest sample already stored.
    const auto wetLeft = readDelayed (left, readDelay);
    const auto wetRight = readDelayed (right, readDelay);
    left.push (leftSample);
    right.push (rightSample);

    wetMix.setTarget (active ? 1.0f : 0.0f);
    const auto mix = wetMix.getNext();

    // A mix of 1 or more replaces the dry signal; a mix of 0 or less leaves it untouched.
    if (mix >= 1.0f)
    {
        leftSample = wetLeft;
        rightSample = wetRight;
    }
    else if (mix > 0.0f)
    {
        leftSample += (wetLeft - leftSample) * mix;
        rightSample += (wetRight - rightSample) * mix;
    }
}

void Vibrato::clear() noexcept
{
    left.clear();
    right.clear();
}

float Vibrato::readDelayed (const DelayLine& line, float delay) const noexcept
{
    const auto length = line.getLength();
    // The read position is wrapped into 0 .. length by repeated adding or subtracting of the
    // length.
    auto p = static_cast<float> (line.getWriteIndex() - 1) - delay;
    while (p < 0.0f)
        p += static_cast<float> (length);
    while (p >= static_cast<float> (length))
        p -= static_cast<float> (length);

    // The clamp keeps i below the length even if float rounding puts p exactly at the length.
    const auto i = std::min (static_cast<int> (p), length - 1);
    const auto f = static_cast<double> (p - static_cast<float> (i));

    const auto s0 = static_cast<double> (line.entry (i));
    const auto s1 = static_cast<double> (line.entry (i + 1));
    const auto s2 = static_cast<double> (line.entry (i + 2));
    const auto s3 = static_cast<double> (line.entry (i + 3));

    // These are Catmull-Rom cubic coefficients, evaluated in double. The result is s1 at f = 0 and
    // s2 at f = 1.
    const auto c0 = s1;
    const auto c1 = 0.5 * (s2 - s0);
    const auto c2 = s0 - 2.5 * s1 + 2.0 * s2 - 0.5 * s3;
    const auto c3 = 0.5 * (s3 - s0) + 1.5 * (s1 - s2);
    return static_cast<float> (((c3 * f + c2) * f + c1) * f + c0);
}

} // namespace zarnik

/*
 * Dips each channel's gain by a random-step oscillator plus white noise, scaled by the depth ramp.
 * prepare draws fresh oscillator rates and ramp lengths from the unit's own Random on each call.
 * process then retargets both gain ramps every sample and multiplies the samples by their next
 * values.
 */
#include "plugin/processor/WobbleUnit.h"

#include <cmath>

namespace
{

constexpr float leftLfoDepth = 0.0996f;
constexpr float rightLfoDepth = 0.08976f;
constexpr float leftNoiseDepth = 0.0096f;
constexpr float rightNoiseDepth = 0.0088f;
constexpr int lowestLfoRateHz = 2;
constexpr int highestLfoRateHz = 5; // excluded
constexpr float gainRampSpreadSeconds = 0.2f;
constexpr float leftGainRampSeconds = 0.5678f;
constexpr float rightGainRampSeconds = 0.5f;
constexpr double depthRampSeconds = 0.01;
constexpr float glideTarget = 1.0f;

void snapWithSteps (zarnik::LinearRamp<float>& ramp, double sampleRate, double steps) noexcept
{
    ramp.sampleRate = sampleRate;
    // The step count is floored (27254.4 becomes 27254), and current jumps straight to the target.
    ramp.steps = static_cast<std::int32_t> (std::floor (steps));
    ramp.current = ramp.target;
    ramp.countdown = -1;
}

} // namespace

WobbleUnit::WobbleUnit()
{
    // The three ramps start at 0.01 and glide to 1 over their first 441 samples.
    gainLeft.setTarget (glideTarget);
    gainRight.setTarget (glideTarget);
    depth.setTarget (glideTarget);
}

void WobbleUnit::prepare (double sampleRate)
{
    const auto randomRate = [this]
    {
        // The range's end is excluded, so the whole part is 2, 3 or 4 and the rate lies in [2, 5)
        // Hz.
        const auto whole = random.nextInt (juce::Range<int> (lowestLfoRateHz, highestLfoRateHz));
        return static_cast<float> (whole) + random.nextFloat();
    };

    lfoLeft.prepare (sampleRate);
    lfoLeft.setRate (randomRate());
    lfoLeft.setDepth (leftLfoDepth);

    lfoRight.prepare (sampleRate);
    lfoRight.setRate (randomRate());
    lfoRight.setDepth (rightLfoDepth);

    const auto rampSeconds = [this] (float shortest)
    { return static_cast<double> (random.nextFloat() * gainRampSpreadSeconds + shortest); };
    // Left ramps last 0.5678 to 0.7678 s, right ramps 0.5 to 0.7 s.
    snapWithSteps (gainLeft, sampleRate, rampSeconds (leftGainRampSeconds) * sampleRate);
    snapWithSteps (gainRight, sampleRate, rampSeconds (rightGainRampSeconds) * sampleRate);
    snapWithSteps (depth, sampleRate, depthRampSeconds * sampleRate);
}

void WobbleUnit::process (float* left, float* right, int numSamples) noexcept
{
    using Waveform = zarnik::WavetableLfo::Waveform;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = lfoLeft.tickUnipolar (Waveform::randomSteps);
        const auto r = random.nextFloat();
        // One depth value per sample serves both channels; with depth 0 both targets stay at 1.
        const auto g = depth.getNext();
        // Example: noise 0.5, an oscillator output of 0.05 and depth 1 give a target of 1 -
        // (0.0048 + 0.05) = 0.9452.
        gainLeft.setTarget (1.0f - (r * leftNoiseDepth + a) * g);

        const auto b = lfoRight.tickUnipolar (Waveform::randomSteps);
        const auto r2 = random.nextFloat();
        gainRight.setTarget (1.0f - (r2 * rightNoiseDepth + b) * g);

        left[i] *= gainLeft.getNext() * gain;
        right[i] *= gainRight.getNext() * gain;
    }
}

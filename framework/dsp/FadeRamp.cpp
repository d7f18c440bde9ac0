/*
 * Drives FadeRamp's per-sample gain: nextGain returns the current gain clamped to 0 .. 1 and then
 * moves it by step. apply and advance both go through nextGain, so heard and unheard audio advance
 * the ramp alike.
 */
#include "framework/dsp/FadeRamp.h"

namespace zarnik
{

void FadeRamp::reset() noexcept
{
    gain = fadingOut != 0 ? 1.0f : limit;
}

bool FadeRamp::isFinished() const noexcept
{
    return fadingOut != 0 ? gain <= limit : gain >= 1.0f;
}

float FadeRamp::nextGain() noexcept
{
    if (fadingOut != 0)
    {
        // The floor is applied before use, so the stored gain may sit one step below it.
        if (gain < limit)
            gain = limit;
        // Only the returned value is clamped; on a fade-in the stored gain keeps rising past 1.
        const auto applied = juce::jlimit (0.0f, 1.0f, gain);
        gain -= step;
        return applied;
    }

    const auto applied = juce::jlimit (0.0f, 1.0f, gain);
    gain += step;
    return applied;
}

void FadeRamp::apply (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    jassert (numSamples <= buffer.getNumSamples());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = buffer.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto applied = nextGain();
        // Unity gain skips the multiply, so a finished fade-in costs one compare per sample.
        if (applied != 1.0f)
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= applied;
    }
}

void FadeRamp::advance (int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        (void)nextGain();
}

} // namespace zarnik

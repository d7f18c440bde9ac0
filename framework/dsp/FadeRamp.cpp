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
        float applied = 1.0f;

        if (fadingOut != 0)
        {
            // The floor is applied before use, so the stored gain may sit one step below it.
            if (gain < limit)
                gain = limit;
            applied = juce::jlimit (0.0f, 1.0f, gain);
            gain -= step;
        }
        else
        {
            applied = juce::jlimit (0.0f, 1.0f, gain);
            gain += step;
        }

        if (applied != 1.0f)
            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= applied;
    }
}

} // namespace zarnik

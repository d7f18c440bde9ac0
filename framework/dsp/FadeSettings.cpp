#include "framework/dsp/FadeSettings.h"

#include <cmath>
#include <limits>

namespace zarnik
{

namespace
{

/** Below this level (dB) a curve's exponential is taken as reaching its limit. */
constexpr float floorDb = -100.0f;

/** The curve's range starts this far (dB) from the straight line at c = 0.5. */
constexpr float centreDb = 6.0f;

/** The recurrence g = g r + b of a fade of K samples, with g_0 = 0 and g_K = 1. */
struct Ramp
{
    double r = 1.0;
    double b = 0.0;
    double linearStep = 0.0; // used instead when the exponential has no usable form
    bool linear = false;
    double gain = 0.0;

    Ramp (float curve, float rangeDb, int length) noexcept
    {
        const double base = FadeSettings::curveBase (curve, rangeDb);
        r = std::pow (base, 2.0 / (double)length);
        const double q = std::pow (r, (double)length);
        b = (r - 1.0) / (q - 1.0);

        // A base of 1 (a curve value a hair below 0.5), 0 or infinity leaves r^K - 1 without a
        // usable value; the straight line k / K is the limit the curves approach there.
        constexpr double tiny = 1.0e-9;
        linear = !std::isfinite (r) || !std::isfinite (b) || std::abs (q - 1.0) < tiny;
        linearStep = 1.0 / (double)length;
    }

    double next() noexcept
    {
        gain = linear ? gain + linearStep : gain * r + b;
        gain = juce::jlimit (0.0, 1.0, gain);
        return gain;
    }
};

int fadeLength (float fraction, int numSamples) noexcept
{
    const float product = fraction * (float)numSamples;
    if (!(product > 0.0f))
        return 0;
    const double rounded = std::nearbyint ((double)product); // halves to even
    return rounded >= (double)numSamples ? numSamples : (int)rounded;
}

} // namespace

double FadeSettings::curveBase (float curve, float rangeDb) noexcept
{
    if (curve <= 0.5f)
    {
        const float x = 2.0f * curve * (rangeDb - centreDb) - rangeDb;
        if (x > floorDb)
            return 1.0 / (double)std::pow (10.0f, x / 20.0f) - 1.0;
        return std::numeric_limits<double>::infinity();
    }

    const float x = 2.0f * (rangeDb - centreDb) * (1.0f - curve) - rangeDb;
    if (x > floorDb)
        return 1.0 / (1.0 - (double)std::pow (10.0f, x / 20.0f)) - 1.0;
    return 0.0;
}

void FadeSettings::set (float newFadeInLength, float newFadeInCurve, float newFadeOutStart,
                        float newFadeOutCurve, float newRangeDb) noexcept
{
    fadeInLength.store (newFadeInLength);
    fadeInCurve.store (newFadeInCurve);
    fadeOutStart.store (newFadeOutStart);
    fadeOutCurve.store (newFadeOutCurve);
    rangeDb.store (newRangeDb);
}

void FadeSettings::apply (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept
{
    const float inLength = fadeInLength.load();
    const float inCurve = fadeInCurve.load();
    const float outStart = fadeOutStart.load();
    const float outCurve = fadeOutCurve.load();
    const float range = rangeDb.load();

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    const int numChannels = buffer.getNumChannels();
    if (numSamples < 1 || numChannels < 1)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    if (inLength > 0.0f)
    {
        const int length = fadeLength (inLength, numSamples);
        for (int c = 0; c < numChannels; ++c)
            channels[c][0] = 0.0f;

        if (length > 1)
        {
            Ramp ramp (inCurve, range, length);
            for (int i = 1; i < length; ++i)
            {
                const double gain = ramp.next();
                for (int c = 0; c < numChannels; ++c)
                    channels[c][i] = (float)((double)channels[c][i] * gain);
            }
        }
    }

    if (outStart < 1.0f)
    {
        const int length = fadeLength (1.0f - outStart, numSamples);
        const int last = numSamples - 1;
        for (int c = 0; c < numChannels; ++c)
            channels[c][last] = 0.0f;

        if (length > 1)
        {
            Ramp ramp (outCurve, range, length);
            for (int k = 1; k < length; ++k)
            {
                const auto gain = (float)ramp.next();
                for (int c = 0; c < numChannels; ++c)
                    channels[c][last - k] *= gain;
            }
        }
    }
}

} // namespace zarnik

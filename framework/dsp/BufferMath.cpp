/*
 * Mixes, copies and cuts juce audio buffers, stopping short instead of writing out of bounds. The
 * public functions pass a channel count of two (stereo) or one (mono) to shared helpers, which
 * check every buffer has those channels, cut the sample count to the shortest buffer, and do
 * nothing for counts below one. extractRange() copies a fractional range of a source into a new
 * buffer and then shapes its ends with linear or exponential fades. Only extractRange allocates.
 */
#include "framework/dsp/BufferMath.h"

#include <cmath>

namespace zarnik
{

namespace
{

constexpr int stereoChannels = 2;

/** ln(10^6): at a curve of 0 or 1 the fade's exponential runs from 1 down to 10^-6 before it is cut
    off; at 0.5 it would run over a single e-fold. */
constexpr double sixDecades = 13.815511;

/** The number of samples all buffers can give, checked against count. */
int usableCount (int count, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept
{
    // The assertion flags a too-large count in debug builds; the jmin keeps release builds inside
    // the buffers, e.g. count 512 with 480- and 600-sample buffers gives 480.
    jassert (count <= a.getNumSamples() && count <= b.getNumSamples());
    return juce::jmin (count, a.getNumSamples(), b.getNumSamples());
}

bool hasChannels (int channels, const juce::AudioBuffer<float>& buffer) noexcept
{
    // Returns false rather than failing, so a buffer with too few channels makes the caller skip
    // the whole operation.
    jassert (buffer.getNumChannels() >= channels);
    return buffer.getNumChannels() >= channels;
}

void crossfadeChannel (float* dest, const float* src, int count, float destGain, float srcGain) noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = dest[i] * destGain + src[i] * srcGain;
}

void crossfadeChannels (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int channels,
                        int count, float destGain, float srcGain) noexcept
{
    if (!hasChannels (channels, dest) || !hasChannels (channels, src))
        return;
    count = usableCount (count, dest, src);
    if (count < 1)
        return;

    for (int c = 0; c < channels; ++c)
        crossfadeChannel (dest.getWritePointer (c), src.getReadPointer (c), count, destGain, srcGain);
}

void copyChannels (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int channels,
                   int count) noexcept
{
    if (!hasChannels (channels, dest) || !hasChannels (channels, src))
        return;
    count = usableCount (count, dest, src);
    if (count < 1)
        return;

    for (int c = 0; c < channels; ++c)
    {
        auto* d = dest.getWritePointer (c);
        const auto* s = src.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            d[i] = s[i];
    }
}

/** A fraction limited to 0..1; NaN counts as 0. */
float clampFraction (float fraction) noexcept
{
    // fraction > 0 is false for NaN, which is how NaN becomes 0; 1.3 is cut to 1.
    return fraction > 0.0f ? juce::jmin (fraction, 1.0f) : 0.0f;
}

/**
    One exponential fade, run as the recurrence gain = gain * decay + offset over a walk of samples.

    A falling walk starts at gain 1 and reaches 0 after `steps` samples; a rising walk starts at 0 and
    reaches 1. The exponential's cut-off k (10^-6 at a curve of 0 or 1, 1 at 0.5) sets how bent the
    curve is.
*/
struct ExponentialFade
{
    ExponentialFade (float curve, int steps, bool isFalling) noexcept
        : falling (isFalling)
    {
        // decay is chosen so that decay^steps = k / (1 + k); the gain then follows (1 + k) decay^n
        // - k when falling and (1 + k)(1 - decay^n) when rising, exactly 0 or 1 after steps
        // samples. Curve 0 or 1 gives k = 10^-6, curve 0.75 gives 10^-3.
        const auto k = std::exp (-std::abs (2.0 * curve - 1.0) * sixDecades);
        // jmax turns a step count of 0 into 1, avoiding a division by zero. At curve 1 and 10
        // steps decay = e^(-1.3816) = 0.2512, so a falling gain drops to about a quarter after one
        // sample.
        decay = std::exp (-std::log ((1.0 + k) / k) / juce::jmax (1, steps));
        // offset is (1 - decay) times the value the recurrence tends to: -k falling, 1 + k rising.
        offset = isFalling ? -k * (1.0 - decay) : (1.0 - decay) * (1.0 + k);
    }

    /** Walks numPositions samples from first in direction (+1 or -1), multiplying the given channels.
        Positions outside the buffer advance the gain but touch nothing. */
    void walk (juce::AudioBuffer<float>& buffer, int channels, int first, int direction,
               int numPositions) const noexcept
    {
        const auto length = buffer.getNumSamples();
        // The gain is applied before it is stepped, so the first position gets 1 (falling) or 0
        // (rising).
        double gain = falling ? 1.0 : 0.0;

        for (int j = 0, position = first; j < numPositions; ++j, position += direction)
        {
            if (position >= 0 && position < length)
                for (int c = 0; c < channels; ++c)
                    buffer.getWritePointer (c)[position] *= (float)gain;

            gain = gain * decay + offset;
            gain = falling ? juce::jmax (0.0, gain) : juce::jmin (1.0, gain);
        }
    }

    bool falling;
    double decay = 1.0;
    double offset = 0.0;
};

void applyFadeIn (juce::AudioBuffer<float>& buffer, float fraction, float curve)
{
    const auto length = buffer.getNumSamples();
    const auto n = (int)(fraction * (float)length);
    // The exponential fades reach both channels of a stereo buffer but only channel 0 of any other
    // (none with zero channels); the linear fade below covers every channel.
    const auto curvedChannels =
        buffer.getNumChannels() == stereoChannels ? stereoChannels : juce::jmin (1, buffer.getNumChannels());

    if (curve > 0.5f)
    {
        // A falling walk run backwards from n: sample n keeps gain 1 and sample 0 gets 0, so read
        // forwards the fade rises. With fraction 1, n equals the length and that first position is
        // skipped.
        ExponentialFade (curve, n, true).walk (buffer, curvedChannels, n, -1, n + 1);
    }
    else if (curve < 0.5f)
    {
        ExponentialFade (curve, n, false).walk (buffer, curvedChannels, 0, 1, n + 1);
    }
    else
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            // Sample i gets i / n, e.g. n = 4 gives 0, 0.25, 0.5, 0.75; samples from n on are
            // untouched.
            for (int i = 0; i < juce::jmin (n, length); ++i)
                samples[i] *= (float)i / (float)n;
        }
    }
}

void applyFadeOut (juce::AudioBuffer<float>& buffer, float fraction, float curve)
{
    const auto length = buffer.getNumSamples();
    const auto fadeStart = (int)((float)length - fraction * (float)length);
    const auto fadeLength = length - fadeStart;
    const auto curvedChannels =
        buffer.getNumChannels() == stereoChannels ? stereoChannels : juce::jmin (1, buffer.getNumChannels());

    if (curve > 0.5f)
    {
        // With 1000 samples and fraction 0.25 the walk covers 750 to 999: sample 750 keeps gain 1
        // and sample 999 gets the gain after 249 steps, just above 0.
        ExponentialFade (curve, fadeLength, true).walk (buffer, curvedChannels, fadeStart, 1, fadeLength);
    }
    else if (curve < 0.5f)
    {
        // Rising backwards: the last sample gets 0 and fadeStart the gain after fadeLength - 1
        // steps, just below 1.
        ExponentialFade (curve, fadeLength, false).walk (buffer, curvedChannels, length - 1, -1, fadeLength);
    }
    else
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            // Sample fadeStart + j gets 1 - j / fadeLength: 1, 0.996, ..., 0.004 over 250 samples.
            for (int j = 0; j < fadeLength; ++j)
                if (fadeStart + j >= 0 && fadeStart + j < length)
                    samples[fadeStart + j] *= 1.0f - (float)j / (float)fadeLength;
        }
    }
}

} // namespace

//==============================================================================
void BufferMath::crossfade (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int count,
                            float destGain, float srcGain) noexcept
{
    crossfadeChannels (dest, src, stereoChannels, count, destGain, srcGain);
}

void BufferMath::add (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src, int count) noexcept
{
    crossfadeChannels (dest, src, stereoChannels, count, 1.0f, 1.0f);
}

void BufferMath::sum (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& a,
                      const juce::AudioBuffer<float>& b, int count) noexcept
{
    if (!hasChannels (stereoChannels, dest) || !hasChannels (stereoChannels, a) ||
        !hasChannels (stereoChannels, b))
        return;
    count = juce::jmin (usableCount (count, dest, a), usableCount (count, dest, b));
    if (count < 1)
        return;

    for (int c = 0; c < stereoChannels; ++c)
    {
        auto* d = dest.getWritePointer (c);
        const auto* x = a.getReadPointer (c);
        const auto* y = b.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            d[i] = x[i] + y[i];
    }
}

void BufferMath::crossfadeMono (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src,
                                int count, float destGain, float srcGain) noexcept
{
    crossfadeChannels (dest, src, 1, count, destGain, srcGain);
}

void BufferMath::copyMono (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src,
                           int count) noexcept
{
    copyChannels (dest, src, 1, count);
}

void BufferMath::copy (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& src,
                       int count) noexcept
{
    copyChannels (dest, src, stereoChannels, count);
}

//==============================================================================
juce::AudioBuffer<float> BufferMath::extractRange (const juce::AudioBuffer<float>& src, float startFraction,
                                                   float endFraction, float fadeInFraction, float fadeInCurve,
                                                   float fadeOutFraction, float fadeOutCurve)
{
    const auto sourceLength = src.getNumSamples();

    // Sources of 0 or 1 samples would put the two-before-the-end start below 0: it stays at 0, and
    // the copy below never reads past the end of src.
    auto start = (int)(clampFraction (startFraction) * (float)sourceLength);
    // A start fraction of 1 would copy nothing, so the start moves two samples back: 98 of 100.
    if (start >= sourceLength)
        start = sourceLength - 2;
    start = juce::jmax (0, start);

    const auto end = (int)(clampFraction (endFraction) * (float)sourceLength);
    // The result is at least one sample long: start 50 and end 20 of 100 samples give a one-sample
    // result holding source sample 50.
    const auto length = juce::jmax (1, juce::jmin (sourceLength, end) - start);

    // The result has every source channel, but only the first two receive samples; the rest stay
    // zero. Constructing it allocates, so this is not for the audio thread.
    juce::AudioBuffer<float> result (src.getNumChannels(), length);
    result.clear();

    // copyLength falls below length only for an empty source, where it is 0 and the one-sample
    // result stays zero.
    const auto copyLength = juce::jmin (length, sourceLength - start);
    if (!src.hasBeenCleared() && copyLength > 0)
        for (int c = 0; c < juce::jmin (stereoChannels, src.getNumChannels()); ++c)
            result.copyFrom (c, 0, src, c, start, copyLength);

    // The fade-in runs first; a sample under both fades gets the product of the two gains.
    if (const auto fraction = clampFraction (fadeInFraction); fraction > 0.0f)
        applyFadeIn (result, fraction, fadeInCurve);

    if (const auto fraction = clampFraction (fadeOutFraction); fraction > 0.0f)
        applyFadeOut (result, fraction, fadeOutCurve);

    return result;
}

} // namespace zarnik

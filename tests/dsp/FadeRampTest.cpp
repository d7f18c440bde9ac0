/*
 * Tests a linear gain ramp applied to every channel of a buffer. A fade-out falls by its step per
 * sample to its floor and finishes, and a fade-in rises to 1 and then passes samples unchanged.
 * Reset returns the gain to the fade's full-signal end, and applied gains are clamped to 0..1.
 * Advance moves the gain and the finished state exactly as apply does.
 */
#include "framework/dsp/FadeRamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Buffers of constant 1 make each output sample equal the gain applied to it.
juce::AudioBuffer<float> ones (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, samples);
    return buffer;
}

std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int c)
{
    return { buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples() };
}

} // namespace

TEST (FadeRamp, FadeOutReachesItsFloorAndFinishes)
{
    // Fields in order: step, starting gain, floor, and 1 for a fade-out; each sample is scaled
    // before the gain moves, so five samples show 1 down to 0.
    zarnik::FadeRamp ramp{ 0.25f, 1.0f, 0.0f, 1 };
    auto buffer = ones (2, 5);

    ramp.apply (buffer, 5);

    const std::vector<float> expected{ 1.0f, 0.75f, 0.5f, 0.25f, 0.0f };
    EXPECT_EQ (channel (buffer, 0), expected);
    EXPECT_EQ (channel (buffer, 1), expected);
    EXPECT_TRUE (ramp.isFinished());
}

TEST (FadeRamp, FadeInRisesThenPassesTheInputUnchanged)
{
    zarnik::FadeRamp ramp{ 0.5f, 0.0f, 0.0f, 0 };
    auto buffer = ones (1, 5);

    ramp.apply (buffer, 5);

    EXPECT_EQ (channel (buffer, 0), (std::vector<float>{ 0.0f, 0.5f, 1.0f, 1.0f, 1.0f }));
    EXPECT_TRUE (ramp.isFinished());
}

TEST (FadeRamp, ApplyingNoSamplesLeavesTheGain)
{
    zarnik::FadeRamp ramp{ 0.25f, 0.6f, 0.0f, 1 };
    auto buffer = ones (1, 4);

    ramp.apply (buffer, 0);

    EXPECT_FLOAT_EQ (ramp.gain, 0.6f);
    EXPECT_EQ (channel (buffer, 0), (std::vector<float> (4, 1.0f)));
}

TEST (FadeRamp, ResetStartsFromTheFullSignalEnd)
{
    zarnik::FadeRamp out{ 0.1f, 0.3f, 0.0f, 1 };
    zarnik::FadeRamp in{ 0.1f, 0.3f, 0.0f, 0 };

    out.reset();
    in.reset();

    EXPECT_EQ (out.gain, 1.0f);
    EXPECT_EQ (in.gain, 0.0f);
    EXPECT_FALSE (out.isFinished());
    EXPECT_FALSE (in.isFinished());
}

TEST (FadeRamp, NeverBoostsOrInvertsTheSignal)
{
    // Both starting gains lie outside 0..1; the applied samples must still stay at 1 and 0.
    zarnik::FadeRamp grown{ 0.5f, 3.0f, 0.0f, 0 };   // a fade-in left running past unity
    zarnik::FadeRamp below{ 0.5f, -2.0f, -1.0f, 1 }; // a floor below zero
    auto a = ones (1, 3);
    auto b = ones (1, 3);

    grown.apply (a, 3);
    below.apply (b, 3);

    for (auto sample : channel (a, 0))
        EXPECT_EQ (sample, 1.0f);
    for (auto sample : channel (b, 0))
        EXPECT_EQ (sample, 0.0f);
}

TEST (FadeRamp, AdvancingMovesTheGainAsApplyingDoes)
{
    // Out with a floor, in from a floor, and past their ends, in uneven steps.
    for (const zarnik::FadeRamp start :
         { zarnik::FadeRamp{ 0.01f, 1.0f, 0.2f, 1 }, zarnik::FadeRamp{ 0.01f, 0.2f, 0.2f, 0 } })
    {
        SCOPED_TRACE (start.fadingOut);
        auto applied = start, advanced = start;
        juce::AudioBuffer<float> buffer (1, 64);
        // The steps add up to 243 samples, well past the 80 that each ramp needs at 0.01 per
        // sample between 1 and 0.2.
        for (const int n : { 1, 13, 64, 0, 37, 64, 64 })
        {
            applied.apply (buffer, n);
            advanced.advance (n);
            ASSERT_EQ (advanced.gain, applied.gain) << n;
            ASSERT_EQ (advanced.isFinished(), applied.isFinished()) << n;
        }
        EXPECT_TRUE (advanced.isFinished());
    }
}

/*
 * Checks the buffer helpers. The per-sample operations (gain-weighted crossfade, add, sum, copy
 * and their channel-0-only forms) are tested against hand-worked numbers, for aliasing of
 * destination and operand, and for resetting the cleared flag. extractRange is then checked as it
 * cuts a fractional range with clamped bounds and applies linear or exponential fades, whose
 * closed forms CurveShape rebuilds. Small helpers build buffers from literals, an index pattern or
 * all ones, and read a channel back as a vector.
 */
#include "framework/dsp/BufferMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using zarnik::BufferMath;
using Samples = std::vector<float>;

juce::AudioBuffer<float> makeBuffer (const std::vector<Samples>& channels)
{
    // The first vector sets the sample count, so every other vector must be at least as long; no
    // channels gives an empty buffer.
    juce::AudioBuffer<float> buffer ((int)channels.size(), channels.empty() ? 0 : (int)channels[0].size());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, channels[(size_t)c][(size_t)i]);
    return buffer;
}

Samples channelOf (const juce::AudioBuffer<float>& buffer, int c)
{
    // Copies the channel out so that whole channels compare with EXPECT_EQ and print on failure.
    return { buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples() };
}

/** A buffer of n samples per channel: channel c holds 100 * c + i at sample i. */
juce::AudioBuffer<float> indexBuffer (int channels, int n)
{
    // The 100-per-channel offset lets a result show which channel and sample each value came from.
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, (float)(100 * c + i));
    return buffer;
}

juce::AudioBuffer<float> onesBuffer (int channels, int n)
{
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, n);
    return buffer;
}

void expectNear (const Samples& actual, const Samples& expected, float tolerance = 1.0e-6f)
{
    ASSERT_EQ (actual.size(), expected.size());
    // Reports every sample out of tolerance with its index instead of stopping at the first.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "at sample " << i;
}

//==============================================================================
struct OperationCase
{
    const char* name;
    // Writes into dest from a and b; not every operation reads b.
    std::function<void (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& a,
                        const juce::AudioBuffer<float>& b)>
        run;
    // The full expected contents of each dest channel, including the fourth sample that must stay
    // untouched.
    Samples expectedLeft;
    Samples expectedRight;
};

// dest = { 1, 2, 3, 4 | 10, 20, 30, 40 }, a = { 0.5, -1, 2, 8 | 4, 0, -2, 8 },
// b = { 3, 3, 3, 3 | -1, -1, -1, -1 }; every operation is asked for three samples, so the fourth
// sample of dest must stay as it was.
TEST (BufferMath, OperationsMatchHandComputedValues)
{
    // crossfade computes dest × first gain + a × second gain, so the first sample is 0.5 × 1 + 2 ×
    // 0.5 = 1.5, and sum writes a + b. The Mono forms change channel 0 only: crossfadeMono 0 / −1
    // leaves −a there and the right channel keeps its original values.
    const OperationCase cases[] = {
        { "crossfade 0.5 / 2",
          [] (auto& d, auto& a, auto&) { BufferMath::crossfade (d, a, 3, 0.5f, 2.0f); },
          { 1.5f, -1.0f, 5.5f, 4.0f },
          { 13.0f, 10.0f, 11.0f, 40.0f } },
        { "add",
          [] (auto& d, auto& a, auto&) { BufferMath::add (d, a, 3); },
          { 1.5f, 1.0f, 5.0f, 4.0f },
          { 14.0f, 20.0f, 28.0f, 40.0f } },
        { "sum",
          [] (auto& d, auto& a, auto& b) { BufferMath::sum (d, a, b, 3); },
          { 3.5f, 2.0f, 5.0f, 4.0f },
          { 3.0f, -1.0f, -3.0f, 40.0f } },
        { "crossfadeMono 0 / -1",
          [] (auto& d, auto& a, auto&) { BufferMath::crossfadeMono (d, a, 3, 0.0f, -1.0f); },
          { -0.5f, 1.0f, -2.0f, 4.0f },
          { 10.0f, 20.0f, 30.0f, 40.0f } },
        { "copyMono",
          [] (auto& d, auto& a, auto&) { BufferMath::copyMono (d, a, 3); },
          { 0.5f, -1.0f, 2.0f, 4.0f },
          { 10.0f, 20.0f, 30.0f, 40.0f } },
        { "copy",
          [] (auto& d, auto& a, auto&) { BufferMath::copy (d, a, 3); },
          { 0.5f, -1.0f, 2.0f, 4.0f },
          { 4.0f, 0.0f, -2.0f, 40.0f } },
        { "add of no samples",
          [] (auto& d, auto& a, auto&) { BufferMath::add (d, a, 0); },
          { 1.0f, 2.0f, 3.0f, 4.0f },
          { 10.0f, 20.0f, 30.0f, 40.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto dest = makeBuffer ({ { 1, 2, 3, 4 }, { 10, 20, 30, 40 } });
        const auto a = makeBuffer ({ { 0.5f, -1, 2, 8 }, { 4, 0, -2, 8 } });
        const auto b = makeBuffer ({ { 3, 3, 3, 3 }, { -1, -1, -1, -1 } });

        c.run (dest, a, b);

        EXPECT_EQ (channelOf (dest, 0), c.expectedLeft);
        EXPECT_EQ (channelOf (dest, 1), c.expectedRight);
    }
}

TEST (BufferMath, SumMayWriteIntoAnOperandAndCrossfadeIntoItsSource)
{
    auto a = makeBuffer ({ { 1, 2 }, { 3, 4 } });
    const auto b = makeBuffer ({ { 10, 20 }, { 30, 40 } });
    // dest and a are the same buffer, so each sample must be read before it is overwritten: 1 + 10
    // = 11.
    BufferMath::sum (a, a, b, 2);
    EXPECT_EQ (channelOf (a, 0), (Samples{ 11, 22 }));
    EXPECT_EQ (channelOf (a, 1), (Samples{ 33, 44 }));

    // Gains of 1 and 1 with the source equal to dest double every sample, 11 → 22.
    BufferMath::crossfade (a, a, 2, 1.0f, 1.0f);
    EXPECT_EQ (channelOf (a, 0), (Samples{ 22, 44 }));
}

TEST (BufferMath, WrittenBuffersAreMarkedNotClear)
{
    const std::function<void (juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&)> operations[] = {
        [] (auto& d, auto& s) { BufferMath::crossfade (d, s, 2, 1.0f, 1.0f); },
        [] (auto& d, auto& s) { BufferMath::add (d, s, 2); },
        [] (auto& d, auto& s) { BufferMath::sum (d, s, s, 2); },
        [] (auto& d, auto& s) { BufferMath::crossfadeMono (d, s, 2, 1.0f, 1.0f); },
        [] (auto& d, auto& s) { BufferMath::copyMono (d, s, 2); },
        [] (auto& d, auto& s) { BufferMath::copy (d, s, 2); },
    };

    int index = 0;
    for (const auto& operation : operations)
    {
        SCOPED_TRACE (index++);
        juce::AudioBuffer<float> dest (2, 2);
        // Clearing first sets the cleared flag, which each operation must reset. Sample (0, 1)
        // confirms data was written; for sum with s twice it is 2 + 2 = 4.
        dest.clear();
        const auto src = makeBuffer ({ { 1, 2 }, { 3, 4 } });

        operation (dest, src);

        EXPECT_FALSE (dest.hasBeenCleared());
        EXPECT_NE (dest.getSample (0, 1), 0.0f);
    }
}

//==============================================================================
struct RangeCase
{
    const char* description;
    int sourceLength;
    float startFraction;
    float endFraction;
    // Where the cut begins in the source and how many samples it keeps; channel 1 values are
    // offset by 100.
    int expectedStart;
    int expectedLength;
};

TEST (BufferMath, ExtractRangeCutsTheAskedPart)
{
    // The cases fit start = fraction × length clamped to [0, length − 2] and end clamped to
    // length, keeping at least one sample. Start 1.5 on 10 samples gives 8 with 2 samples; end 0.2
    // before start 0.5 gives 5 with 1 sample.
    const RangeCase cases[] = {
        { "middle", 10, 0.2f, 0.7f, 2, 5 },
        { "whole", 10, 0.0f, 1.0f, 0, 10 },
        { "start fraction 1 starts two before the end", 10, 1.0f, 1.0f, 8, 2 },
        { "start past the end", 10, 1.5f, 1.0f, 8, 2 },
        { "end before start gives one sample", 10, 0.5f, 0.2f, 5, 1 },
        { "end past the source", 10, 0.5f, 3.0f, 5, 5 },
        { "negative start", 10, -0.5f, 0.3f, 0, 3 },
        { "two samples, start fraction 1", 2, 1.0f, 1.0f, 0, 2 },
        { "one sample", 1, 0.0f, 1.0f, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto src = indexBuffer (2, c.sourceLength);

        // Zero fade lengths with the linear curve 0.5 isolate the range logic.
        const auto result = BufferMath::extractRange (src, c.startFraction, c.endFraction, 0, 0.5f, 0, 0.5f);

        ASSERT_EQ (result.getNumChannels(), 2);
        ASSERT_EQ (result.getNumSamples(), c.expectedLength);
        for (int i = 0; i < c.expectedLength; ++i)
        {
            EXPECT_EQ (result.getSample (0, i), (float)(c.expectedStart + i));
            EXPECT_EQ (result.getSample (1, i), (float)(100 + c.expectedStart + i));
        }
    }
}

struct TinySourceCase
{
    int sourceLength;
    float startFraction;
    float endFraction;
    float fadeIn;
    float fadeOut;
};

// The source refers into the middle of a larger array whose other samples hold a marker, so any
// read outside the source shows up in the result.
TEST (BufferMath, ExtractRangeFromTinySourcesStaysInside)
{
    // Lengths 0 and 1 with each start/end mix; the last case fades over the whole single sample.
    const TinySourceCase cases[] = {
        { 0, 0.0f, 1.0f, 0, 0 }, { 0, 1.0f, 1.0f, 0, 0 },       { 0, 0.5f, 0.0f, 0.5f, 0.5f },
        { 1, 0.0f, 1.0f, 0, 0 }, { 1, 1.0f, 1.0f, 0, 0 },       { 1, 1.0f, 0.0f, 0, 0 },
        { 1, 0.5f, 1.0f, 0, 0 }, { 1, 1.0f, 1.0f, 1.0f, 1.0f },
    };
    constexpr float marker = 777.0f;
    constexpr float value = 0.25f;
    constexpr int guard = 4;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sourceLength) + " samples, start " + juce::String (c.startFraction) +
                      ", end " + juce::String (c.endFraction));

        // guard marker samples on each side of the one real value catch any read before or after
        // the referenced range.
        std::vector<float> left (2 * guard + 1, marker), right (2 * guard + 1, marker);
        left[guard] = value;
        right[guard] = -value;
        float* channels[] = { left.data(), right.data() };
        // This JUCE constructor refers to the vectors' memory from index guard on, so the source
        // is either empty or exactly the value at that index.
        const juce::AudioBuffer<float> src (channels, 2, guard, c.sourceLength);

        const auto result =
            BufferMath::extractRange (src, c.startFraction, c.endFraction, c.fadeIn, 0.75f, c.fadeOut, 0.25f);

        ASSERT_EQ (result.getNumChannels(), 2);
        // Even an empty source yields one sample, which must then be silence.
        ASSERT_EQ (result.getNumSamples(), 1);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto sample = result.getSample (ch, 0);
            // Fades may only scale the real value down and must never bring in a marker.
            EXPECT_NE (std::abs (sample), marker);
            EXPECT_LE (std::abs (sample), value);
            if (c.sourceLength == 0)
            {
                EXPECT_EQ (sample, 0.0f);
            }
            else if (c.fadeIn == 0.0f && c.fadeOut == 0.0f)
            {
                EXPECT_EQ (sample, ch == 0 ? value : -value);
            }
        }
    }
}

TEST (BufferMath, ExtractRangeCopiesTwoChannelsAndNothingFromAClearSource)
{
    const auto three = indexBuffer (3, 6);
    // From three channels the result keeps three, copies the first two and leaves the third at
    // zero; 0.5 of 6 samples is 3.
    const auto result = BufferMath::extractRange (three, 0.0f, 0.5f, 0, 0.5f, 0, 0.5f);
    ASSERT_EQ (result.getNumChannels(), 3);
    EXPECT_EQ (channelOf (result, 0), (Samples{ 0, 1, 2 }));
    EXPECT_EQ (channelOf (result, 1), (Samples{ 100, 101, 102 }));
    EXPECT_EQ (channelOf (result, 2), (Samples{ 0, 0, 0 }));

    auto cleared = indexBuffer (2, 6);
    cleared.clear();
    // A cleared source yields silence across the full 6-sample range.
    const auto silent = BufferMath::extractRange (cleared, 0.0f, 1.0f, 0, 0.5f, 0, 0.5f);
    EXPECT_EQ (channelOf (silent, 0), Samples (6, 0.0f));
    EXPECT_EQ (channelOf (silent, 1), Samples (6, 0.0f));
}

TEST (BufferMath, ExtractRangeLinearFades)
{
    const auto src = onesBuffer (3, 8);

    // With 8 samples a fraction of 0.5 is 4: the fade-in runs 0, 0.25, 0.5, 0.75 from the first
    // sample, while the fade-out ends at 0.25, not 0. Fractions of 0.25 give 2-sample fades: 0
    // then 0.5 in, 1 then 0.5 out.
    const auto in = BufferMath::extractRange (src, 0.0f, 1.0f, 0.5f, 0.5f, 0, 0.5f);
    const auto out = BufferMath::extractRange (src, 0.0f, 1.0f, 0, 0.5f, 0.5f, 0.5f);
    const auto both = BufferMath::extractRange (src, 0.0f, 1.0f, 0.25f, 0.5f, 0.25f, 0.5f);

    for (int c = 0; c < 2; ++c) // the third channel of the source is not copied
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (channelOf (in, c), (Samples{ 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1 }));
        EXPECT_EQ (channelOf (out, c), (Samples{ 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f }));
        EXPECT_EQ (channelOf (both, c), (Samples{ 0, 0.5f, 1, 1, 1, 1, 1, 0.5f }));
    }
}

//==============================================================================
/** The closed forms of the curved fades: with k = e^(-|2 curve - 1| ln 10^6) and
    d = (k / (1 + k))^(1 / steps), a falling walk has gain (1 + k) d^j - k after j samples, a rising
    walk (1 + k)(1 - d^j). */
struct CurveShape
{
    // k sets how steep the exponential is, and d is the per-sample factor that carries a walk from
    // 1 to 0, or 0 to 1, in exactly steps samples.
    double k, d;

    // A curve of 0 or 1 gives k = 1e-6, the steepest shape, and 0.75 or 0.25 gives k = 1e-3;
    // max(1, steps) keeps the root defined for zero steps.
    CurveShape (float curve, int steps)
        : k (std::pow (1.0e-6, std::abs (2.0 * curve - 1.0)))
        , d (std::pow (k / (1.0 + k), 1.0 / std::max (1, steps)))
    {
    }

    // falling(0) = 1 and falling(steps) = (1 + k) × k / (1 + k) − k = 0; rising mirrors this from
    // 0 to 1, and the clamps hold both in [0, 1].
    float falling (int j) const { return (float)std::max (0.0, (1.0 + k) * std::pow (d, j) - k); }
    float rising (int j) const { return (float)std::min (1.0, (1.0 + k) * (1.0 - std::pow (d, j))); }
};

struct CurvedFadeCase
{
    float curve;
    int channels;
};

TEST (BufferMath, ExtractRangeCurvedFadeInFollowsItsExponential)
{
    constexpr int length = 40;
    constexpr float fraction = 0.5f;
    // 0.5 of 40 samples makes a 20-step fade whose full-gain sample is index 20.
    constexpr int n = 20;

    const CurvedFadeCase cases[] = { { 1.0f, 2 }, { 0.75f, 2 }, { 0.6f, 1 },
                                     { 0.4f, 2 }, { 0.25f, 1 }, { 0.0f, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("curve " + juce::String (c.curve));
        const auto result = BufferMath::extractRange (onesBuffer (c.channels, length), 0.0f, 1.0f, fraction,
                                                      c.curve, 0, 0.5f);
        const CurveShape shape (c.curve, n);

        // Curves above 0.5 walk backward from full gain at sample n with the falling form, and
        // those below walk forward from silence with the rising form; both give 0 at sample 0 and
        // 1 at n.
        Samples expected ((size_t)length, 1.0f);
        for (int i = 0; i <= n; ++i)
            expected[(size_t)i] = c.curve > 0.5f ? shape.falling (n - i) : shape.rising (i);

        for (int ch = 0; ch < c.channels; ++ch)
            expectNear (channelOf (result, ch), expected);

        EXPECT_NEAR (result.getSample (0, 0), 0.0f, 1.0e-6f);
        EXPECT_NEAR (result.getSample (0, n), 1.0f, 1.0e-6f);
        // Above 0.5 the fade rises late, below it rises early.
        if (c.curve > 0.5f)
            EXPECT_LT (result.getSample (0, n / 2), 0.5f);
        else
            EXPECT_GT (result.getSample (0, n / 2), 0.5f);
    }
}

TEST (BufferMath, ExtractRangeCurvedFadeOutFollowsItsExponential)
{
    constexpr int length = 40;
    constexpr float fraction = 0.25f;
    // 0.25 of 40 is 10 samples, so the fade-out covers samples 30 to 39.
    constexpr int fadeStart = 30;
    constexpr int fadeLength = 10;

    const CurvedFadeCase cases[] = { { 1.0f, 2 }, { 0.8f, 1 }, { 0.3f, 2 }, { 0.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("curve " + juce::String (c.curve));
        const auto result = BufferMath::extractRange (onesBuffer (c.channels, length), 0.0f, 1.0f, 0, 0.5f,
                                                      fraction, c.curve);
        const CurveShape shape (c.curve, fadeLength);

        Samples expected ((size_t)length, 1.0f);
        for (int j = 0; j < fadeLength; ++j)
        {
            // Above 0.5 the walk falls forward from gain 1 at sample 30, so the last sample stays
            // just above 0; below 0.5 it rises backward from 0 at the last sample, so sample 30
            // stays just below 1.
            if (c.curve > 0.5f)
                expected[(size_t)(fadeStart + j)] = shape.falling (j);
            else
                expected[(size_t)(length - 1 - j)] = shape.rising (j);
        }

        for (int ch = 0; ch < c.channels; ++ch)
            expectNear (channelOf (result, ch), expected);

        // Above 0.5 the fade falls early, below it falls late.
        if (c.curve > 0.5f)
            EXPECT_LT (result.getSample (0, fadeStart + fadeLength / 2), 0.5f);
        else
            EXPECT_GT (result.getSample (0, fadeStart + fadeLength / 2), 0.5f);
    }
}

TEST (BufferMath, CurvedFadesTouchOnlyChannelZeroUnlessStereo)
{
    // With three channels, the curved fades (0.9 in, 0.1 out) reach only channel 0, whose two ends
    // drop to about 0, while channel 1 stays at 1.
    const auto three = BufferMath::extractRange (onesBuffer (3, 10), 0.0f, 1.0f, 0.5f, 0.9f, 0.5f, 0.1f);
    EXPECT_NEAR (three.getSample (0, 0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (three.getSample (0, 9), 0.0f, 1.0e-6f);
    EXPECT_EQ (channelOf (three, 1), Samples (10, 1.0f));

    // A linear fade on the same three channels does reach channel 1, as its first sample of 0
    // shows.
    const auto linear = BufferMath::extractRange (onesBuffer (3, 10), 0.0f, 1.0f, 0.5f, 0.5f, 0, 0.5f);
    EXPECT_EQ (linear.getSample (1, 0), 0.0f);
}

TEST (BufferMath, FullLengthCurvedFadesStayInsideTheBuffer)
{
    constexpr int length = 16;
    // A fade fraction of 1 makes each fade as long as the whole 16-sample range.
    const auto in = BufferMath::extractRange (onesBuffer (2, length), 0.0f, 1.0f, 1.0f, 0.9f, 0, 0.5f);
    const auto out = BufferMath::extractRange (onesBuffer (2, length), 0.0f, 1.0f, 0, 0.5f, 1.0f, 0.9f);

    // The fade-in's full-gain sample would lie one past the end; the walk starts there virtually.
    const CurveShape shape (0.9f, length);
    EXPECT_NEAR (in.getSample (0, length - 1), shape.falling (1), 1.0e-6f);
    EXPECT_NEAR (in.getSample (1, 0), 0.0f, 1.0e-6f);
    // The full-length fade-out starts at gain 1 on sample 0 and ends at falling(15); with two
    // channels, channel 1 carries the same fades as channel 0.
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, length - 1), shape.falling (length - 1), 1.0e-6f);
}

} // namespace

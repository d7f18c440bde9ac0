/*
 * Tests the convolution engine from loading a response through convolving it, reshaping it and
 * switching to a rebuilt response. Most tests feed a signal through both channels in blocks with
 * processSignal and compare channel 0 with a double-precision direct convolution or a known
 * response. Settings changes arm a sample countdown; when it runs out the engine moves through
 * requested, fadingOut, rebuilding and fadingIn back to steady. Tests using InlineJobEngine call
 * runPendingJob by hand, so the rebuild lands at a chosen block. A plain Engine rebuilds on its
 * own thread, which the threading, stress and stopped-load tests exercise.
 */
#include "framework/dsp/ConvolverEngine.h"

#include "tests/dsp/ConvolutionReference.h"
#include "tests/dsp/ConvolverEngineTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>
#include <thread>

using namespace orvane::test;
using Engine = zarnik::ConvolverEngine;

namespace
{

// Every channel gets the same value. Tests use the block both as input and, through a third
// channel the engine does not convolve, as a direct readout of the fade gain.
juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

/** Runs a mono signal through both channels of the engine in blocks; returns channel 0. */
std::vector<float> processSignal (Engine& engine, const std::vector<float>& signal, int blockSize)
{
    // The block buffer is sized once to blockSize, and process is told how many samples are valid.
    // For example, 1000 samples with blockSize 256 give calls of 256, 256, 256 and 232. Both
    // channels carry the same samples, so channel 0 alone shows the result.
    std::vector<float> output;
    juce::AudioBuffer<float> block (2, blockSize);
    for (std::size_t start = 0; start < signal.size(); start += (std::size_t)blockSize)
    {
        // The last block may be shorter than blockSize when the signal length is not a multiple of
        // it.
        const int n = (int)std::min<std::size_t> ((std::size_t)blockSize, signal.size() - start);
        for (int c = 0; c < 2; ++c)
            std::copy (signal.begin() + (long)start, signal.begin() + (long)start + n,
                       block.getWritePointer (c));
        engine.process (block, n);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
    }
    return output;
}

// Length must be at least 1, because sample 0 is written without a check.
std::vector<float> impulse (std::size_t length)
{
    std::vector<float> signal (length, 0.0f);
    signal[0] = 1.0f;
    return signal;
}

// The 0.0 start value makes std::accumulate add in double rather than float.
double sum (const float* samples, int count)
{
    return std::accumulate (samples, samples + count, 0.0);
}

} // namespace

//==============================================================================
TEST (ConvolverEngine, NeverLoadedEngineLeavesTheAudioUntouched)
{
    // An engine that has never loaded a response is expected to leave the input exactly as it was.
    Engine engine;
    auto block = constantBlock (2, 64, 0.25f);
    engine.process (block, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (block.getSample (c, i), 0.25f);
    EXPECT_FALSE (engine.isPrepared());
}

TEST (ConvolverEngine, LoadsFlacFromMemoryAtCommonRates)
{
    // Three cases keep the file rate equal to the host rate, and three resample up or down.
    const struct
    {
        double fileRate, hostRate;
    } cases[] = { { 44100.0, 44100.0 }, { 48000.0, 48000.0 }, { 96000.0, 96000.0 },
                  { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 96000.0, 48000.0 } };

    // A smooth stereo response (its spectrum lies far below every Nyquist frequency), so that
    // resampling keeps its sum and shape.
    const int length = 3000;
    // Channel 0 is a half-sine with an exponential decay at peak 0.5. Channel 1 is a plain
    // half-sine at 0.25, which gives it the larger sum of squares.
    juce::AudioBuffer<float> response (2, length);
    for (int i = 0; i < length; ++i)
    {
        const double t = (double)i / length;
        response.setSample (
            0, i, (float)(0.5 * std::sin (juce::MathConstants<double>::pi * t) * std::exp (-3.0 * t)));
        response.setSample (1, i, (float)(0.25 * std::sin (juce::MathConstants<double>::pi * t)));
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.fileRate << " -> " << c.hostRate);
        // The encoded data must be non-empty before any load is tried with it.
        const auto file = encodeAudioFile (response, c.fileRate);
        ASSERT_GT (file.getSize(), 0u);

        Engine engine;
        // The shaped response is read back below, so the engine is asked to keep it.
        engine.setKeepsShapedResponse (true);
        // Exactly one change message is expected from the load, checked after the load returns.
        ChangeCounter changes (engine);
        ASSERT_TRUE (loadFile (engine, file, c.hostRate, 256));
        EXPECT_TRUE (engine.isPrepared());
        EXPECT_TRUE (engine.isReady());
        EXPECT_FALSE (engine.isBuilding());
        EXPECT_EQ (engine.getNumChannels(), 2);
        EXPECT_EQ (engine.getFileRate(), c.fileRate);
        EXPECT_EQ (changes.count(), 1);

        // Normalised by the smaller channel gain: channel 1 has the smaller norm's reciprocal here?
        const auto& loaded = engine.getLoadedResponse();
        // Here channel 1's sum of squares is about 94 against about 33 for channel 0, so level is
        // the reciprocal of channel 1's norm, roughly 1/9.7, or 0.10. Both channels share that one
        // gain.
        double norm0 = 0.0, norm1 = 0.0;
        for (int i = 0; i < length; ++i)
        {
            norm0 += (double)response.getSample (0, i) * response.getSample (0, i);
            norm1 += (double)response.getSample (1, i) * response.getSample (1, i);
        }
        const double level = std::min (1.0 / std::sqrt (norm0), 1.0 / std::sqrt (norm1));
        // Only every 97th sample is checked, which still covers the whole 3000-sample response.
        for (int i = 0; i < length; i += 97)
            EXPECT_NEAR (loaded.getSample (0, i), response.getSample (0, i) * level, 1.0e-5);

        const auto& shaped = engine.getShapedResponse();
        // The shaped length follows the rate ratio. From 44100 to 48000, 3000 / (44100 / 48000) is
        // 3265.3, so 3266 samples. From 48000 to 44100 it is 2757, and from 96000 to 48000 it is
        // 1500.
        const int expectedLength = (int)std::ceil (length / (c.fileRate / c.hostRate));
        EXPECT_EQ (shaped.getNumSamples(), expectedLength);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Resampling scales amplitudes by the rate ratio, so the sum of each channel is
            // expected to survive. The tolerance grows with the ratio: 0.001 * 2 * 3000 = 6 for
            // 96000 to 48000.
            const double ratio = c.fileRate / c.hostRate;
            EXPECT_NEAR (sum (shaped.getReadPointer (ch), shaped.getNumSamples()),
                         sum (loaded.getReadPointer (ch), length), 1.0e-3 * ratio * length);
        }
        // Without a rate change the shaped response must equal the loaded one bit for bit.
        if (c.fileRate == c.hostRate)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (shaped.getSample (1, i), loaded.getSample (1, i));
        }

        // End to end: an impulse through the engine gives the shaped response.
        const auto out = processSignal (engine, impulse (4000), 256);
        // Comparison stops at the shorter of the 4000-sample impulse and the shaped response.
        for (int i = 0; i < std::min (4000, shaped.getNumSamples()); ++i)
            ASSERT_NEAR (out[(std::size_t)i], shaped.getSample (0, i), 1.0e-5) << i;
    }
}

TEST (ConvolverEngine, NormalisesTheResponseNormWithinLimits)
{
    const struct
    {
        // norm is the L2 norm of the test response; expectedGain is the gain the table expects
        // normalisation to apply.
        float norm;
        float expectedGain;
    } cases[] = { { 0.8f, 1.25f }, { 0.1f, 2.0f }, { 1000.0f, 0.005f }, { 0.0f, 2.0f } };

    // Four equal samples of value norm/2 have an L2 norm of 2 * value = norm. The expected gain is
    // 1 / norm, held between 0.005 and 2. So 0.8 gives 1.25, 0.1 would give 10 but is held at 2,
    // and 1000 would give 0.001 but is held at 0.005. A silent response expects gain 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.norm);
        // Four equal samples of norm c.norm.
        const float value = c.norm / 2.0f;
        Engine engine;
        ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ value, value, value, value }), 48000.0,
                                      48000.0, 64, -1.0f));
        // The tolerance grows with the sample for the large case, where value is 500.
        EXPECT_NEAR (engine.getLoadedResponse().getSample (0, 0), value * c.expectedGain,
                     1.0e-6f * std::max (1.0f, value));
    }

    Engine engine;
    // With a level of 0.5 instead of -1, the expected result is the sample times that level as
    // given: 0.3 * 0.5 = 0.15 on channel 1.
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 0.3f, 0.1f }), 48000.0, 48000.0, 64, 0.5f));
    EXPECT_FLOAT_EQ (engine.getLoadedResponse().getSample (1, 0), 0.15f);
}

TEST (ConvolverEngine, HeadAndTailSizesFollowTheHostBlockWithAFloorForTinyBlocks)
{
    // The table expects head = block rounded up to a power of two, at least 32, and 128 when the
    // block is unknown (-1). For example, 300 becomes 512, and 1 and 2 become 32. The tail is the
    // tail block size held between twice the head and 8192: tail block 5 with head 64 gives 128,
    // 512 with head 512 gives 1024, and 100000 gives 8192.
    const struct
    {
        double block;
        int tailBlock, head, tail;
    } cases[] = { { 512, 8192, 512, 8192 }, { 300, 8192, 512, 8192 }, { 1, 8192, 32, 8192 },
                  { 2, 8192, 32, 8192 },    { 512, 512, 512, 1024 },  { -1, 8192, 128, 8192 },
                  { 64, 5, 64, 128 },       { 64, 100000, 64, 8192 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.block << " " << c.tailBlock);
        Engine engine;
        engine.setTailBlockSize (c.tailBlock);
        ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 1.0f }), 48000.0, 48000.0, c.block, 1.0f));
        EXPECT_EQ (engine.getHeadSize(), c.head);
        EXPECT_EQ (engine.getTailSize(), c.tail);
    }
}

TEST (ConvolverEngine, ConvolvesWithZeroLatencyAtEveryHostBlockIncludingOneSample)
{
    // A 20000-tap response against a 1024-sample tail block spans many tail partitions, so every
    // partition size is exercised.
    const auto h = decayingResponse (20000, 3u);
    juce::AudioBuffer<float> response (1, (int)h.size());
    std::copy (h.begin(), h.end(), response.getWritePointer (0));
    const auto x = randomSignal (30000, 4u, 0.5f);
    const auto expected = directConvolution (x, h);

    // Block sizes from one sample up to 4096 test that output lines up with input with no added
    // delay at any host block.
    for (int block : { 1, 37, 64, 512, 4096 })
    {
        SCOPED_TRACE (block);
        Engine engine;
        engine.setTailBlockSize (1024);
        ASSERT_TRUE (prepareResponse (engine, response, 48000.0, 48000.0, block, 1.0f));
        const auto y = processSignal (
            engine, std::vector<float> (x.begin(), x.begin() + (block == 1 ? 6000 : 30000)), block);
        // The reference is cut to the length actually processed, because relativeMaxError walks
        // b's length and reads a at the same indices.
        const std::vector<double> reference (expected.begin(), expected.begin() + (long)y.size());
        EXPECT_LT (relativeMaxError (y, reference), 1.0e-5);
    }
}

TEST (ConvolverEngine, UnitAndDelayedResponsesPassAndDelayTheInput)
{
    const auto x = randomSignal (2000, 5u);

    // A single unit tap must reproduce the input within 1e-6.
    Engine unit;
    ASSERT_TRUE (prepareResponse (unit, responseBuffer ({ 1.0f }), 48000.0, 48000.0, 128, 1.0f));
    const auto same = processSignal (unit, x, 128);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (same[i], x[i], 1.0e-6);

    // A tap of 0.5 at index 10 must delay the input by exactly ten samples and halve it, with
    // silence before sample 10.
    std::vector<float> delayedHalf (11, 0.0f);
    delayedHalf[10] = 0.5f;
    Engine delayed;
    ASSERT_TRUE (prepareResponse (delayed, responseBuffer (delayedHalf), 48000.0, 48000.0, 128, 1.0f));
    const auto shifted = processSignal (delayed, x, 128);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (shifted[i], i >= 10 ? 0.5f * x[i - 10] : 0.0f, 1.0e-6);
}

TEST (ConvolverEngine, MonoResponseConvolvesBothChannels)
{
    Engine engine;
    // The trailing 1 makes a mono response; its only nonzero tap is 0.5 at index 1.
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 0.0f, 0.5f }, 1), 48000.0, 48000.0, 64, 1.0f));
    EXPECT_EQ (engine.getNumChannels(), 1);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    // Opposite impulses on the two channels show that each channel is convolved with the one
    // response separately, not mixed.
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, -1.0f);
    engine.process (block, 64);
    EXPECT_NEAR (block.getSample (0, 1), 0.5f, 1.0e-6);
    EXPECT_NEAR (block.getSample (1, 1), -0.5f, 1.0e-6);
}

TEST (ConvolverEngine, SilentOrUnreadableResponses)
{
    // A silent response gives silence, never the input at full level.
    Engine silent;
    // Level -1 asks for normalisation. A silent response has norm zero, and the output must still
    // be exact zeros rather than the dry input.
    ASSERT_TRUE (prepareResponse (silent, responseBuffer (std::vector<float> (500, 0.0f)), 48000.0, 48000.0,
                                  64, -1.0f));
    EXPECT_TRUE (silent.isPrepared());
    auto block = constantBlock (2, 64, 0.5f);
    silent.process (block, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (block.getSample (c, i), 0.0f);

    // Data no format reads: no load, and the audio passes untouched.
    Engine unreadable;
    const char garbage[] = "this is not an audio file at all, not even close";
    // Data that no format can read must make the load fail and leave the engine unprepared and not
    // building.
    EXPECT_FALSE (unreadable.loadImpulseResponse (garbage, sizeof (garbage), 0, false, false, 48000.0, 64,
                                                  -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f,
                                                  false, false, 0, 20000.0f, 0.707f));
    EXPECT_FALSE (unreadable.isPrepared());
    EXPECT_FALSE (unreadable.isBuilding());
    block = constantBlock (2, 64, 0.5f);
    unreadable.process (block, 64);
    // A failed load leaves the input as it was.
    EXPECT_EQ (block.getSample (0, 10), 0.5f);
}

TEST (ConvolverEngine, DeactivatedEnginePassesTheAudioUntilTheNextLoad)
{
    Engine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 0.5f }), 48000.0, 48000.0, 64, 1.0f));
    // After deactivate the engine is expected to pass audio unchanged until another response is
    // prepared.
    engine.deactivate();
    auto block = constantBlock (2, 64, 0.8f);
    engine.process (block, 64);
    EXPECT_EQ (block.getSample (1, 5), 0.8f);

    // Preparing again puts the engine back in the path: 0.8 * 0.5 = 0.4.
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 0.5f }), 48000.0, 48000.0, 64, 1.0f));
    engine.process (block, 64);
    EXPECT_NEAR (block.getSample (1, 5), 0.4f, 1.0e-6);
}

TEST (ConvolverEngine, DenormalInputNeverReachesTheOutput)
{
    Engine engine;
    ASSERT_TRUE (
        prepareResponse (engine, responseBuffer ({ 1.0f, 0.5f, 0.25f }), 48000.0, 48000.0, 64, 1.0f));
    // 1e-40 lies below the smallest normal float, about 1.18e-38, as the assertion on the next
    // line confirms.
    auto block = constantBlock (2, 64, 1.0e-40f);
    ASSERT_EQ (std::fpclassify (block.getSample (0, 0)), FP_SUBNORMAL);
    engine.process (block, 64);
    // Zero is allowed; only subnormal values fail.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_NE (std::fpclassify (block.getSample (c, i)), FP_SUBNORMAL);
}

//==============================================================================
TEST (ConvolverEngine, SettingsChangesAndChangeMessages)
{
    // An engine with no response must neither arm a countdown nor send a message, even when
    // forced.
    Engine unprepared;
    ChangeCounter none (unprepared);
    unprepared.setParameters (neutralSettings(), true);
    EXPECT_EQ (unprepared.getCountdown(), Engine::noCountdown);
    EXPECT_EQ (none.count(), 0);

    InlineJobEngine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 1.0f }), 44100.0, 44100.0, 128, 1.0f));
    ChangeCounter changes (engine);
    const int afterLoad = changes.count();

    engine.setParameters (neutralSettings(), false);
    // 441 samples is 10 ms at 44100 Hz. The first unforced call arms the countdown without sending
    // a message.
    EXPECT_EQ (engine.getCountdown(), 441);
    EXPECT_EQ (changes.count(), afterLoad);

    engine.setParameters (neutralSettings(), false); // unchanged: one message for the pending change
    EXPECT_EQ (changes.count(), afterLoad + 1);
    engine.setParameters (neutralSettings(), false); // and then none
    EXPECT_EQ (changes.count(), afterLoad + 1);

    // The response filter off: its mode, cutoff and Q do not count.
    auto s = neutralSettings();
    // With the response filter off, the stored filter mode is expected to stay 0, however mode,
    // cutoff and Q are set.
    s.irFilterMode = 5;
    s.irFilterCutoff = 300.0f;
    s.irFilterQ = 0.1f;
    engine.setParameters (s, false);
    EXPECT_EQ (engine.getSettings().irFilterMode, 0);

    // The pre-filter switched on with its stored samples and cutoff is a change.
    s.preFilterOn = true;
    engine.setParameters (s, false);
    EXPECT_TRUE (engine.getSettings().preFilterOn);

    // A stretch below 0.5 arms 16 ms: 0.016 * 44100 = 705.6 samples.
    engine.setParameters (neutralSettings (0.25f), false);
    EXPECT_EQ (engine.getCountdown(), 705);

    // Force stores and arms even when nothing changed.
    engine.setParameters (neutralSettings (0.25f), true);
    EXPECT_EQ (engine.getCountdown(), 705);
}

TEST (ConvolverEngine, SwitchTimelineAt44100With128SampleBlocks)
{
    constexpr int block = 128;
    constexpr double rate = 44100.0;
    // 0.025 s at 44100 Hz is 1102.5 samples, so each fade sample steps the gain by about 0.000907.
    const float step = 1.0f / (0.025f * (float)rate); // 1 / 1102.5

    InlineJobEngine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 1.0f }), rate, rate, block, 1.0f));
    engine.setParameters (neutralSettings(), false);
    ASSERT_EQ (engine.getCountdown(), 441);

    // Channel 2 is not convolved, so it shows the fade gains exactly; channels 0 and 1 carry the
    // unit response's output, equal to the input within the transforms' rounding.
    auto run = [&] (std::vector<float>& out)
    {
        auto buffer = constantBlock (3, block, 1.0f);
        engine.process (buffer, block);
        out.assign (buffer.getReadPointer (2), buffer.getReadPointer (2) + block);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_NEAR (buffer.getSample (c, i), out[(std::size_t)i], 1.0e-6);
    };

    std::vector<float> out;
    // The countdown falls by one block each call: 441 - 128 = 313, then 185, 57 and -71. It goes
    // below zero while the state stays steady.
    const int expectedCountdown[] = { 313, 185, 57, -71 };
    for (int b = 0; b < 4; ++b)
    {
        run (out);
        EXPECT_EQ (engine.getSwitchState(), Engine::steady);
        EXPECT_EQ (engine.getCountdown(), expectedCountdown[b]);
        EXPECT_EQ (out, std::vector<float> (block, 1.0f));
    }

    run (out); // the fifth block requests the switch at its end
    EXPECT_EQ (engine.getSwitchState(), Engine::requested);
    EXPECT_EQ (engine.getCountdown(), Engine::noCountdown);
    EXPECT_EQ (out, std::vector<float> (block, 1.0f));

    // Fade-out: 1, 1 - 1/1102.5, ... over 1103 samples, then silence.
    std::vector<float> fade;
    while (true)
    {
        run (out);
        fade.insert (fade.end(), out.begin(), out.end());
        if (engine.getSwitchState() == Engine::rebuilding)
            break;
        ASSERT_EQ (engine.getSwitchState(), Engine::fadingOut);
        ASSERT_LT (fade.size(), 5000u);
    }
    EXPECT_TRUE (engine.hasPendingJob());
    // Nine blocks give 1152 samples, enough for the 1103-sample fade. The tenth block, all silent,
    // is the one whose state reads rebuilding.
    EXPECT_EQ (fade.size(), 10u * block); // nine fading blocks, then the block that starts the rebuild
    for (std::size_t k = 0; k < fade.size(); ++k)
    {
        // Sample k has gain 1 - k / 1102.5, down to about 0.00045 at k = 1102. From k = 1103 on it
        // must be exactly zero.
        const float expected = k < 1103 ? 1.0f - (float)k * step : 0.0f;
        ASSERT_NEAR (fade[k], expected, 1.0e-4) << k;
        if (k >= 1103)
        {
            ASSERT_EQ (fade[k], 0.0f) << k;
        }
    }

    // Silent for as long as the rebuild takes.
    for (int b = 0; b < 3; ++b)
    {
        run (out);
        EXPECT_EQ (engine.getSwitchState(), Engine::rebuilding);
        EXPECT_EQ (out, std::vector<float> (block, 0.0f));
    }

    engine.runPendingJob();
    EXPECT_TRUE (engine.isReady());

    std::vector<float> rise;
    // The rise.empty() check makes sure at least one block runs even if the state already reads
    // steady. The 5000-sample bound stops a fade-in that never ends.
    while (engine.getSwitchState() != Engine::steady || rise.empty())
    {
        run (out);
        rise.insert (rise.end(), out.begin(), out.end());
        ASSERT_LT (rise.size(), 5000u);
    }
    for (std::size_t k = 0; k < rise.size(); ++k)
    {
        // The fade-in mirrors the fade-out: gain k / 1102.5 for the first 1103 samples, then
        // exactly 1.
        const float expected = k < 1103 ? (float)k * step : 1.0f;
        ASSERT_NEAR (rise[k], expected, 1.0e-4) << k;
    }
    EXPECT_EQ (rise.back(), 1.0f);
    EXPECT_EQ (engine.getCountdown(), Engine::noCountdown);
}

TEST (ConvolverEngine, ChangeDuringASwitchLeadsToASecondSwitchAfterIt)
{
    InlineJobEngine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 1.0f }), 44100.0, 44100.0, 128, 1.0f));
    engine.setParameters (neutralSettings(), false);

    auto buffer = constantBlock (2, 128, 1.0f);
    // The loop stops at the first block whose state reads rebuilding; the job stays pending until
    // runPendingJob.
    while (engine.getSwitchState() != Engine::rebuilding)
        engine.process (buffer, 128);

    // The job counts as running: 441 + 0.5 s.
    engine.setParameters (neutralSettings (0.75f), false);
    // A settings change while a job counts as running arms 441 samples plus half a second, 22050
    // samples at 44100 Hz.
    EXPECT_EQ (engine.getCountdown(), 441 + 22050);

    for (int b = 0; b < 5; ++b)
        engine.process (buffer, 128);
    // Five blocks later the countdown is unchanged, because it only counts in the steady state.
    EXPECT_EQ (engine.getCountdown(), 441 + 22050); // no counting outside the steady state

    engine.runPendingJob();
    int blocks = 0;
    while (engine.getSwitchState() != Engine::steady)
    {
        engine.process (buffer, 128);
        ASSERT_LT (++blocks, 100);
    }

    // Now it counts down, and a call of zero samples still steps and triggers.
    const int left = engine.getCountdown();
    // Some counting has happened by the time the state is steady again, so the countdown is below
    // its armed value.
    EXPECT_LT (left, 441 + 22050);
    // (left + 127) / 128 rounds up to whole blocks. For example, left = 300 takes 3 blocks to
    // reach zero or below.
    for (int b = 0; b < (left + 127) / 128; ++b)
    {
        EXPECT_EQ (engine.getSwitchState(), Engine::steady);
        engine.process (buffer, 128);
    }
    EXPECT_LE (engine.getCountdown(), 0);
    EXPECT_EQ (engine.getSwitchState(), Engine::steady);
    // Each zero-sample call still advances the switch by one state: first requested, then
    // fadingOut.
    engine.process (buffer, 0);
    EXPECT_EQ (engine.getSwitchState(), Engine::requested);
    engine.process (buffer, 0);
    EXPECT_EQ (engine.getSwitchState(), Engine::fadingOut);
}

TEST (ConvolverEngine, FadeOutAt48000SpansAbout1200SamplesAndTheSilenceIsExact)
{
    InlineJobEngine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 1.0f }), 48000.0, 48000.0, 100, 1.0f));
    // The forced call arms the countdown; the loop runs until the switch is requested.
    engine.setParameters (neutralSettings(), true);

    auto buffer = constantBlock (3, 100, 1.0f);
    while (engine.getSwitchState() != Engine::requested)
        engine.process (buffer, 100);

    // faded counts samples strictly between 0 and 1. At 48000 Hz the 0.025 s fade spans 1200
    // samples, and the first one, at gain 1, is not counted. silent counts exact zeros: 2000
    // samples in 20 blocks, less the fade, leave about 800, because the job is never run.
    int faded = 0, silent = 0;
    for (int b = 0; b < 20; ++b)
    {
        buffer = constantBlock (3, 100, 1.0f);
        engine.process (buffer, 100);
        for (int i = 0; i < 100; ++i)
        {
            const float g = buffer.getSample (2, i);
            // All three channels faded alike; the third is not convolved.
            EXPECT_NEAR (buffer.getSample (0, i), g, 1.0e-6);
            EXPECT_NEAR (buffer.getSample (1, i), g, 1.0e-6);
            if (g > 0.0f && g < 1.0f)
                ++faded;
            if (g == 0.0f)
                ++silent;
        }
    }
    EXPECT_NEAR (faded, 1200, 2);
    EXPECT_GT (silent, 500);
}

TEST (ConvolverEngine, ResetDuringARebuildKeepsThePathSilentThenFadesIn)
{
    InlineJobEngine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer ({ 1.0f }), 44100.0, 44100.0, 128, 1.0f));
    engine.setParameters (neutralSettings(), true);

    auto buffer = constantBlock (2, 128, 1.0f);
    while (engine.getSwitchState() != Engine::rebuilding)
        engine.process (buffer, 128);

    // A reset while rebuilding must not bring back sound: the path stays silent until the job has
    // run.
    engine.resetConvolvers();
    for (int b = 0; b < 4; ++b)
    {
        buffer = constantBlock (2, 128, 1.0f);
        engine.process (buffer, 128);
        EXPECT_EQ (engine.getSwitchState(), Engine::rebuilding);
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 0.0f);
    }

    engine.runPendingJob();
    buffer = constantBlock (2, 128, 1.0f);
    engine.process (buffer, 128);
    // After the job the next block fades in from exactly 0. At 44100 Hz, sample 127 has gain about
    // 127 / 1102.5, 0.115, under the 0.2 bound.
    EXPECT_EQ (engine.getSwitchState(), Engine::fadingIn);
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_LT (buffer.getSample (0, 127), 0.2f);
}

TEST (ConvolverEngine, ResetForgetsEarlierInputAtTheNextBlock)
{
    const auto h = decayingResponse (3000, 8u);
    juce::AudioBuffer<float> response (1, (int)h.size());
    std::copy (h.begin(), h.end(), response.getWritePointer (0));

    Engine engine;
    engine.setTailBlockSize (256);
    ASSERT_TRUE (prepareResponse (engine, response, 48000.0, 48000.0, 64, 1.0f));
    // This first signal only fills the convolver's history; its output is discarded.
    processSignal (engine, randomSignal (5000, 9u), 64);

    engine.resetConvolvers();
    const auto later = randomSignal (6000, 10u);
    const auto y = processSignal (engine, later, 64);
    // After the reset, the output on a new signal must match a convolution that starts from
    // silence, with no trace of the earlier 5000 samples.
    EXPECT_LT (relativeMaxError (y, directConvolution (later, h)), 1.0e-5);
}

//==============================================================================
namespace
{

/** Loads a 1000-sample stereo response with unit level at 48 kHz and runs one rebuild with the
    given settings; returns the shaped response. */
juce::AudioBuffer<float> reshaped (const juce::AudioBuffer<float>& response, const Engine::Settings& settings,
                                   double fileRate = 48000.0, double hostRate = 48000.0)
{
    // The rebuild is forced with the given settings. The loop stops at the first block whose state
    // reads rebuilding, at most 1000 blocks in, and then the job runs inline.
    InlineJobEngine engine;
    EXPECT_TRUE (prepareResponse (engine, response, fileRate, hostRate, 64, 1.0f));
    engine.setParameters (settings, true);

    // Through the switch, with the job run between blocks.
    juce::AudioBuffer<float> block (2, 64);
    for (int b = 0; b < 1000 && engine.getSwitchState() != Engine::rebuilding; ++b)
    {
        // process writes its output into block, so the block is cleared before each call to keep
        // the input silent.
        block.clear();
        engine.process (block, 64);
    }
    EXPECT_TRUE (engine.hasPendingJob());
    engine.runPendingJob();

    juce::AudioBuffer<float> shaped;
    // makeCopyOf gives the caller its own copy of the shaped response.
    shaped.makeCopyOf (engine.getShapedResponse());
    return shaped;
}

// Channel 0 rises linearly from 1 / length to 1; any other channel is -0.5 times that. With length
// 1000, channel 0 runs 0.001 to 1.0 and channel 1 runs -0.0005 to -0.5. Every sample is nonzero
// and distinct, so trimming, reversing and fades show up sample by sample.
juce::AudioBuffer<float> rampResponse (int length, int channels = 2)
{
    juce::AudioBuffer<float> response (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            response.setSample (c, i, (float)(i + 1) / (float)length * (c == 0 ? 1.0f : -0.5f));
    return response;
}

} // namespace

TEST (ConvolverEngine, TrimSelectsASectionAndWidensAnEmptyOne)
{
    const auto response = rampResponse (1000);

    auto s = neutralSettings();
    s.trimStart = 0.0f;
    // Trim positions are fractions of the length: 0 to 0.3 of 1000 samples keeps the first 300.
    s.trimEnd = 0.3f;
    auto shaped = reshaped (response, s);
    ASSERT_EQ (shaped.getNumSamples(), 300);
    EXPECT_EQ (shaped.getSample (0, 299), response.getSample (0, 299));

    s.trimStart = 0.5f;
    s.trimEnd = 0.25f; // the end becomes 0.50001: empty, widened to 64 samples from 500
    shaped = reshaped (response, s);
    ASSERT_EQ (shaped.getNumSamples(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (shaped.getSample (1, i), response.getSample (1, 500 + i));
}

TEST (ConvolverEngine, StretchChangesLengthAndKeepsTheSum)
{
    // A smooth response, so that interpolation keeps its sum.
    juce::AudioBuffer<float> response (2, 1000);
    for (int i = 0; i < 1000; ++i)
        for (int c = 0; c < 2; ++c)
            response.setSample (c, i, (float)std::sin (juce::MathConstants<double>::pi * i / 1000.0));
    const double original = sum (response.getReadPointer (0), 1000);

    const struct
    {
        // stretch is the setting; length and scale are the expected shaped length and amplitude
        // factor.
        float stretch;
        int length;
        float scale;
    } cases[] = {
        { 0.25f, 4500, 1.0f / 4.5f }, { 1.0f, 500, 2.0f }, { 0.0f, 8000, 1.0f / 8.0f }, { 3.0f, 500, 2.0f }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stretch);
        auto s = neutralSettings (c.stretch);
        const auto shaped = reshaped (response, s);
        ASSERT_EQ (shaped.getNumSamples(), c.length);
        EXPECT_NEAR (sum (shaped.getReadPointer (0), c.length), original, 0.01 * original);
        // The middle of the stretched half-sine keeps its height times the scale.
        EXPECT_NEAR (shaped.getSample (1, c.length / 2), c.scale, 0.02 * c.scale);
    }

    // Stretch 0.5 is expected to leave the response bit for bit as loaded.
    const auto same = reshaped (response, neutralSettings (0.5f));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (same.getSample (0, i), response.getSample (0, i));
}

TEST (ConvolverEngine, ReverseFadesGainPolarityOnEveryChannel)
{
    const auto response = rampResponse (1000);

    auto s = neutralSettings();
    s.reverse = true;
    auto shaped = reshaped (response, s);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (shaped.getSample (c, i), response.getSample (c, 999 - i));

    s = neutralSettings();
    // A fade-in of 0.01 covers the first 10 of 1000 samples and a fade-out starts at 0.5. Sample 0
    // and the last sample become zero, sample 5 is reduced, and samples 10 and 499 are unchanged.
    s.fadeInLength = 0.01f;
    s.fadeOutStart = 0.5f;
    shaped = reshaped (response, s);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (shaped.getSample (c, 0), 0.0f);
        EXPECT_EQ (shaped.getSample (c, 999), 0.0f);
        EXPECT_LT (std::abs (shaped.getSample (c, 5)), std::abs (response.getSample (c, 5)));
        EXPECT_EQ (shaped.getSample (c, 10), response.getSample (c, 10));
        EXPECT_EQ (shaped.getSample (c, 499), response.getSample (c, 499));
        EXPECT_LT (std::abs (shaped.getSample (c, 750)), std::abs (response.getSample (c, 750)));
    }

    // gain and invert are the settings; factor is the expected multiplier on each sample.
    const struct
    {
        float gain;
        bool invert;
        float factor;
    } levels[] = {
        { 2.0f, false, 2.0f }, { 0.5f, true, -0.5f }, { -2.0f, true, -1.0f }, { -2.0f, false, 1.0f }
    };
    for (const auto& l : levels)
    {
        SCOPED_TRACE (::testing::Message() << l.gain << " " << l.invert);
        s = neutralSettings();
        s.gain = l.gain;
        s.invertPolarity = l.invert;
        shaped = reshaped (response, s);
        for (int c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ (shaped.getSample (c, 123), response.getSample (c, 123) * l.factor);
    }
}

TEST (ConvolverEngine, ResamplingScalesByTheRateRatio)
{
    juce::AudioBuffer<float> response (1, 4800);
    for (int i = 0; i < 4800; ++i)
        response.setSample (0, i, (float)std::sin (juce::MathConstants<double>::pi * i / 4800.0));

    const auto shaped = reshaped (response, neutralSettings(), 48000.0, 44100.0);
    // 4800 * 44100 / 48000 is exactly 4410, so ceil gives 4410.
    EXPECT_EQ (shaped.getNumSamples(), (int)std::ceil (4800.0 * 44100.0 / 48000.0));
    // The peak of the half-sine scaled by 48000 / 44100.
    EXPECT_NEAR (shaped.getSample (0, shaped.getNumSamples() / 2), 48000.0 / 44100.0, 0.01);
}

TEST (ConvolverEngine, ResponseFilterModesAndPreFilterMatchTheFilterApplied)
{
    std::vector<float> samples (2000, 0.0f);
    samples[0] = 1.0f;
    // An impulse at 0 and a negative one at 700 give a response whose filtered ringing is easy to
    // check at both onsets.
    samples[700] = -0.5f;
    const auto response = responseBuffer (samples);

    /** The same filter chain run on its own. */
    auto expectedFilter = [&] (int type, bool cascaded, float cutoff, float q)
    {
        zarnik::StateVariableFilter a, b;
        for (auto* f : { &a, &b })
        {
            f->prepare (48000.0);
            f->setType (type);
            f->reset (false);
            f->setCutoff (false, cutoff);
            f->setResonance (false, q);
            f->updateCoefficients();
        }
        std::vector<float> out (samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            float y = a.processSample (samples[i], 0);
            if (cascaded)
                y = b.processSample (y, 0);
            out[i] = y;
        }
        return out;
    };

    const struct
    {
        int mode, type;
        bool cascaded;
    } modes[] = { { 0, zarnik::StateVariableFilter::lowPass, false },
                  { 3, zarnik::StateVariableFilter::highPass, true },
                  { 4, zarnik::StateVariableFilter::unitGainBandPass, false },
                  { 7, zarnik::StateVariableFilter::notch, true } };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.mode);
        auto s = neutralSettings();
        s.irFilterOn = true;
        s.irFilterMode = m.mode;
        s.irFilterCutoff = 1500.0f;
        s.irFilterQ = 0.4f;
        const auto shaped = reshaped (response, s);
        const auto expected = expectedFilter (m.type, m.cascaded, 1500.0f, 0.4f);
        // Near rather than equal: the rebuild flushes denormal numbers, this reference does not.
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < samples.size(); i += 7)
                ASSERT_NEAR (shaped.getSample (c, (int)i), expected[i], 1.0e-6f) << i;
    }

    // Pre-filter: a low-pass over the first 100 samples only, set up as the engine sets it up (its
    // resonance is the smoother's initial value).
    auto s = neutralSettings();
    s.preFilterOn = true;
    s.preFilterSamples = 100;
    s.preFilterCutoff = 2000.0f;
    const auto shaped = reshaped (response, s);

    // Only the cutoff is set, so the resonance stays at the filter's initial value. Samples from
    // 100 on pass through unfiltered.
    zarnik::StateVariableFilter preFilter;
    preFilter.prepare (48000.0);
    preFilter.reset (false);
    preFilter.setCutoff (false, 2000.0f);
    preFilter.updateCoefficients();
    for (int i = 0; i < 2000; ++i)
    {
        const float expected =
            i < 100 ? preFilter.processSample (samples[(std::size_t)i], 0) : samples[(std::size_t)i];
        ASSERT_FLOAT_EQ (shaped.getSample (0, i), expected) << i;
    }
    // A low-pass cannot pass the impulse's first sample at full height, which shows the pre-filter
    // was applied.
    EXPECT_LT (shaped.getSample (0, 0), 1.0f);
}

//==============================================================================
TEST (ConvolverEngine, ProcessAllocatesNothingThroughAWholeSwitch)
{
    const auto h = decayingResponse (30000, 11u);
    juce::AudioBuffer<float> response (2, (int)h.size());
    for (int c = 0; c < 2; ++c)
        std::copy (h.begin(), h.end(), response.getWritePointer (c));

    Engine engine; // the real engine thread
    engine.setTailBlockSize (1024);
    ASSERT_TRUE (prepareResponse (engine, response, 48000.0, 48000.0, 256, -1.0f));
    // The forced stretch change of 0.4 starts a full switch, including a rebuild on the engine's
    // own thread.
    engine.setParameters (neutralSettings (0.4f), true);

    auto buffer = constantBlock (2, 256, 0.1f);
    bool sawRebuild = false;
    // The counter must see no allocation at all over the blocks from the start of the switch to
    // its return to steady.
    AllocationCounter counter;
    for (int b = 0; b < 200000; ++b)
    {
        engine.process (buffer, 256);
        sawRebuild = sawRebuild || engine.getSwitchState() == Engine::rebuilding;
        if (sawRebuild && engine.getSwitchState() == Engine::steady)
            break;
        // While rebuilding, the loop yields so the engine's thread can run. The loop is capped at
        // 200000 blocks in case the switch never ends.
        if (engine.getSwitchState() == Engine::rebuilding)
            juce::Thread::yield();
    }
    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_TRUE (sawRebuild);
    EXPECT_EQ (engine.getSwitchState(), Engine::steady);
}

TEST (ConvolverEngine, SwapDuringContinuousAudioAddsNoStep)
{
    // A short decaying response and a 1 kHz sine; the rebuild keeps the same settings, so that the
    // output before and after the swap is the same signal and only the switch could add a step.
    const auto h = decayingResponse (300, 12u);
    juce::AudioBuffer<float> response (2, (int)h.size());
    for (int c = 0; c < 2; ++c)
        std::copy (h.begin(), h.end(), response.getWritePointer (c));

    const double rate = 48000.0;
    // firstSample keeps the sine's phase continuous from block to block, so the input itself has
    // no step.
    auto sineBlock = [&] (juce::AudioBuffer<float>& block, long firstSample)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const double t = (double)(firstSample + i) / rate;
            const auto value = (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
            block.setSample (0, i, value);
            block.setSample (1, i, value);
        }
    };

    // Returns the largest difference between neighbouring samples from index from onward.
    auto largestStep = [] (const std::vector<float>& y, std::size_t from)
    {
        float largest = 0.0f;
        for (std::size_t i = from + 1; i < y.size(); ++i)
            largest = std::max (largest, std::abs (y[i] - y[i - 1]));
        return largest;
    };

    /** Runs the sine through an engine; with a swap, asks for it after 40 blocks and goes on until
        the switch is over and 100 more blocks have passed. */
    auto render = [&] (bool swap, std::size_t minimumLength)
    {
        Engine engine;
        EXPECT_TRUE (prepareResponse (engine, response, rate, rate, 128, -1.0f));
        std::vector<float> output;
        juce::AudioBuffer<float> block (2, 128);
        int afterSwitch = -1;
        bool sawRebuild = false;
        // The loop runs until 100 blocks have passed after the switch ends and the output is at
        // least minimumLength long. For the reference, with no swap, counting starts after block
        // 60.
        for (long b = 0; afterSwitch < 100 || output.size() < minimumLength; ++b)
        {
            if (swap && b == 40)
                engine.setParameters (neutralSettings(), true);
            sineBlock (block, b * 128);
            engine.process (block, 128);
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + 128);

            sawRebuild = sawRebuild || engine.getSwitchState() == Engine::rebuilding;
            // Once afterSwitch reaches 0 it counts every block that follows.
            if (afterSwitch >= 0 ||
                (b > 60 && (!swap || (sawRebuild && engine.getSwitchState() == Engine::steady))))
                ++afterSwitch;
            if (engine.getSwitchState() == Engine::rebuilding)
                juce::Thread::yield();
            EXPECT_LT (b, 1000000);
        }
        EXPECT_EQ (sawRebuild, swap);
        return output;
    };

    const auto output = render (true, 0);
    // The reference is rendered at least as long as the swapped run, so both can be compared index
    // by index.
    const auto reference = render (false, output.size());
    ASSERT_GE (reference.size(), output.size());

    // Skip the onset of the sine, which is not steady in either run.
    EXPECT_LE (largestStep (output, 1000), largestStep (reference, 1000));

    // After the switch the same response plays the same signal again.
    const std::size_t tail = 128 * 50;
    // The last 50 blocks, 6400 samples, are compared after the swap.
    for (std::size_t i = output.size() - tail; i < output.size(); ++i)
        ASSERT_NEAR (output[i], reference[i], 1.0e-4) << i;
}

//==============================================================================
namespace
{

/** Records what JUCE logs, such as a thread that had to be killed because it did not stop. */
class RecordingLogger final : public juce::Logger
{
public:
    // The logger installs itself on construction and removes itself on destruction, so it must
    // outlive any thread whose messages it should see.
    RecordingLogger() { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        // The lock guards the message list, because messages may arrive from the engine's threads
        // while a test reads them.
        const juce::ScopedLock lock (messagesLock);
        messages.add (message);
    }

    bool contains (const juce::String& text) const
    {
        const juce::ScopedLock lock (messagesLock);
        for (const auto& message : messages)
            if (message.containsIgnoreCase (text))
                return true;
        return false;
    }

private:
    juce::CriticalSection messagesLock;
    juce::StringArray messages;
};

Engine::Settings randomSettings (std::mt19937& random)
{
    // Stretch is drawn from 0 to 1, and the filter mode from 0 to 7, since unit stays below 1.
    // trimEnd runs from 0.2 to 1 and fadeInLength up to 0.05. Each flag is set with a fixed
    // probability.
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto s = neutralSettings (unit (random));
    s.reverse = unit (random) < 0.3f;
    s.invertPolarity = unit (random) < 0.3f;
    s.irFilterOn = unit (random) < 0.5f;
    s.irFilterMode = (int)(unit (random) * 8.0f);
    s.irFilterCutoff = 100.0f + 15000.0f * unit (random);
    s.trimEnd = 0.2f + 0.8f * unit (random);
    s.fadeInLength = 0.05f * unit (random);
    s.fadeOutStart = unit (random);
    s.fadeOutCurve = unit (random);
    s.preFilterOn = unit (random) < 0.3f;
    return s;
}

} // namespace

TEST (ConvolverEngine, StressLoadsRebuildsResetsAndTailChangesWhileAudioRuns)
{
    // Short responses keep every build quick, so that many of them overlap the audio in a few
    // seconds, also under the sanitizers.
    std::vector<juce::MemoryBlock> files;
    std::vector<juce::AudioBuffer<float>> decoded;
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    for (int i = 0; i < 3; ++i)
    {
        // The three responses are 3000, 5500 and 8000 samples, at 44100, 48000 and 96000 Hz. The
        // second is mono; the others are stereo. All are scaled by 0.5.
        const auto h = decayingResponse (3000 + 2500 * (std::size_t)i, 20u + (unsigned)i);
        juce::AudioBuffer<float> response (i == 1 ? 1 : 2, (int)h.size());
        for (int c = 0; c < response.getNumChannels(); ++c)
            for (int s = 0; s < response.getNumSamples(); ++s)
                response.setSample (c, s, 0.5f * h[(std::size_t)s]);
        files.push_back (encodeAudioFile (response, rates[i]));
        decoded.push_back (response);
    }

    RecordingLogger logger;
    auto engine = std::make_unique<Engine>();
    ASSERT_TRUE (loadFile (*engine, files[0], 48000.0, 256));

    std::atomic<bool> stop{ false };
    std::atomic<long> blocks{ 0 }, rebuilds{ 0 };
    std::atomic<bool> finite{ true };

    std::thread audio (
        [&]
        {
            std::mt19937 random (1);
            // Block lengths from 1 to 600 fit the 600-sample buffer and vary the partition
            // boundaries on every call.
            std::uniform_int_distribution<int> length (1, 600);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            juce::AudioBuffer<float> buffer (2, 600);
            int lastState = Engine::steady;
            while (!stop.load())
            {
                const int n = length (random);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (c, i, noise (random));
                engine->process (buffer, n);
                // Any non-finite output sample clears the flag for the main thread to check.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        if (!std::isfinite (buffer.getSample (c, i)))
                            finite.store (false);
                ++blocks;
                const int state = engine->getSwitchState();
                // A rebuild is counted once, on the block where the state first reads rebuilding,
                // not on every block it lasts.
                if (state == Engine::rebuilding && lastState != Engine::rebuilding)
                    ++rebuilds;
                lastState = state;
            }
        });

    auto loader = [&] (unsigned seed)
    {
        std::mt19937 random (seed);
        // action from 0 to 9: 0 and 1 load a file, 2 prepares a decoded buffer, 3 changes the tail
        // block size, 4 unloads, 5 deactivates, and 6 to 9 do nothing.
        std::uniform_int_distribution<int> pick (0, 2), blockSize (1, 1024), action (0, 9), pause (0, 60);
        while (!stop.load())
        {
            // Pauses leave time for the rebuilds that the settings changes start.
            juce::Thread::sleep (pause (random));
            const auto which = (std::size_t)pick (random);
            const double hostRate = rates[pick (random)];
            switch (action (random))
            {
            case 0:
            case 1:
                (void)loadFile (*engine, files[which], hostRate, blockSize (random));
                break;
            case 2:
                (void)engine->prepareImpulseResponse (decoded[which], rates[which], 16, true, false, hostRate,
                                                      blockSize (random), -1.0f, 1.0f, 0.4f, 0.0f, 0.9f,
                                                      0.01f, 0.5f, 0.8f, 0.3f, false, true, 3, 3000.0f, 0.3f);
                break;
            case 3:
                // 32 shifted by 0, 1 or 2 gives a tail block size of 32, 64 or 128.
                engine->setTailBlockSize (32 << pick (random));
                break;
            case 4:
                engine->unload();
                break;
            case 5:
                engine->deactivate();
                break;
            default:
                break;
            }
        }
    };

    std::thread firstLoader (loader, 2u);
    std::thread secondLoader (loader, 3u);

    std::mt19937 random (4);
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // For three seconds, about every 2 ms, the main thread applies random settings, forced in
        // one call of four, and clears the convolvers.
        engine->setParameters (randomSettings (random), random() % 4 == 0);
        engine->resetConvolvers();
        juce::Thread::sleep (2);
    }

    // The stop flag must be set before the joins; each thread checks it once per loop.
    stop.store (true);
    audio.join();
    firstLoader.join();
    secondLoader.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (rebuilds.load(), 0);
    EXPECT_TRUE (finite.load());
    RecordProperty ("blocks", (int)blocks.load());
    RecordProperty ("rebuilds", (int)rebuilds.load());
    EXPECT_FALSE (engine->isBuilding());

    // Destroying the engine stops its threads. The logger must not have recorded a thread that had
    // to be killed.
    engine.reset();
    EXPECT_FALSE (logger.contains ("killing thread"));
}

TEST (ConvolverEngine, TwoLoadersRunOneAfterTheOther)
{
    const auto h = decayingResponse (20000, 30u);
    juce::AudioBuffer<float> response (2, (int)h.size());
    for (int c = 0; c < 2; ++c)
        std::copy (h.begin(), h.end(), response.getWritePointer (c));
    const auto file = encodeAudioFile (response, 48000.0);

    Engine engine;
    std::atomic<int> loaded{ 0 };
    // Both threads load the same file into one engine at once. Both loads must succeed, which
    // requires the engine to let the second load wait for the first.
    auto load = [&] { loaded += loadFile (engine, file, 48000.0, 128) ? 1 : 0; };
    std::thread a (load), b (load);
    a.join();
    b.join();

    EXPECT_EQ (loaded.load(), 2);
    EXPECT_TRUE (engine.isPrepared());
    EXPECT_FALSE (engine.isBuilding());
}

TEST (ConvolverEngine, DestroyingDuringARebuildStopsTheThreadsWithoutForce)
{
    RecordingLogger logger;
    const auto h = decayingResponse (200000, 31u);
    juce::AudioBuffer<float> response (2, (int)h.size());
    for (int c = 0; c < 2; ++c)
        std::copy (h.begin(), h.end(), response.getWritePointer (c));

    for (int round = 0; round < 3; ++round)
    {
        Engine engine;
        ASSERT_TRUE (prepareResponse (engine, response, 48000.0, 48000.0, 64, -1.0f));
        // Stretch 0 lengthens the 200000-sample response 8 times, so the rebuild is still running
        // when the engine is destroyed.
        engine.setParameters (neutralSettings (0.0f), true); // eight times as long: a long rebuild
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        while (engine.getSwitchState() != Engine::rebuilding)
            engine.process (block, 64);
        // Rounds 0, 1 and 2 run 0, 3 and 6 extra blocks, so destruction comes at different moments
        // of the rebuild.
        for (int b = 0; b < round * 3; ++b)
            engine.process (block, 64);
    }
    EXPECT_FALSE (logger.contains ("killing thread"));
}

TEST (ConvolverEngine, UnknownFilterModeKeepsTheFiltersPreviousType)
{
    std::vector<float> samples (1000, 0.0f);
    samples[0] = 1.0f;

    InlineJobEngine engine;
    ASSERT_TRUE (prepareResponse (engine, responseBuffer (samples), 48000.0, 48000.0, 64, 1.0f));

    // Each call forces a rebuild with the given filter mode, runs blocks until a job is pending,
    // runs the job, and then runs blocks until the state reads steady again.
    auto rebuildWith = [&] (int mode)
    {
        auto s = neutralSettings();
        s.irFilterOn = true;
        s.irFilterMode = mode;
        s.irFilterCutoff = 2000.0f;
        engine.setParameters (s, true);
        juce::AudioBuffer<float> block (2, 64);
        for (int b = 0; b < 1000 && !engine.hasPendingJob(); ++b)
        {
            block.clear();
            engine.process (block, 64);
        }
        ASSERT_TRUE (engine.hasPendingJob());
        engine.runPendingJob();
        for (int b = 0; b < 1000 && engine.getSwitchState() != Engine::steady; ++b)
            engine.process (block, 64);
    };

    // Mode 3: two high-passes in series. Mode 9, odd as well, runs both filters with the types they
    // had, so it gives the same response.
    rebuildWith (3);
    juce::AudioBuffer<float> highPassed;
    highPassed.makeCopyOf (engine.getShapedResponse());

    rebuildWith (9);
    const auto& kept = engine.getShapedResponse();
    for (int i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ (kept.getSample (0, i), highPassed.getSample (0, i)) << i;

    // A fresh engine's filters start as low-passes, which pass DC; the high-pass removes it.
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i)
        sum += kept.getSample (0, i);
    // The high-passes drive the DC sum of the impulse response toward zero; a low-pass would leave
    // it near 1.
    EXPECT_NEAR (sum, 0.0, 0.05);
}

TEST (ConvolverEngine, ASkippedEngineRunsItsSwitchAndRebuildAsProcessWould)
{
    // Two engines alike, one heard and one skipped, through a change, its fade-out, its rebuild and
    // its fade-in: the skipped one must pass through every phase in the same block, so that it is
    // ready with the new response when it is heard again.
    constexpr int block = 128;
    InlineJobEngine heard, skipped;
    for (auto* engine : { &heard, &skipped })
    {
        ASSERT_TRUE (
            prepareResponse (*engine, responseBuffer ({ 1.0f, 0.5f }), 44100.0, 44100.0, block, 1.0f));
        // Both engines get the same unforced stretch change, so they arm the same countdown.
        engine->setParameters (neutralSettings (0.75f), false);
    }

    auto buffer = constantBlock (2, block, 1.0f);
    int rebuilds = 0;
    for (int b = 0; b < 200; ++b)
    {
        SCOPED_TRACE (b);
        heard.process (buffer, block);
        // skip advances the skipped engine by a block without audio. After each block, state,
        // countdown and pending job must all match the heard engine's.
        skipped.skip (block);
        ASSERT_EQ (skipped.getSwitchState(), heard.getSwitchState());
        ASSERT_EQ (skipped.getCountdown(), heard.getCountdown());
        ASSERT_EQ (skipped.hasPendingJob(), heard.hasPendingJob());
        if (heard.hasPendingJob())
        {
            heard.runPendingJob();
            skipped.runPendingJob();
            ++rebuilds;
        }
    }
    // Over 200 blocks exactly one rebuild happens, and both engines end steady.
    ASSERT_EQ (rebuilds, 1);
    ASSERT_EQ (skipped.getSwitchState(), Engine::steady);

    // Heard again from a cleared history: the reshaped response at once, at full level.
    heard.resetConvolvers();
    skipped.resetConvolvers();
    const auto expected = processSignal (heard, impulse (4 * block), block);
    const auto output = processSignal (skipped, impulse (4 * block), block);
    // With cleared histories, an impulse must give bit-identical output from both engines, proving
    // the skipped engine holds the rebuilt response at full level.
    EXPECT_EQ (output, expected);
    EXPECT_GT (std::abs (sum (output.data(), (int)output.size())), 0.1); // not silent
    EXPECT_EQ (skipped.getShapedResponse().getNumSamples(), heard.getShapedResponse().getNumSamples());
}

TEST (ConvolverEngine, UnloadGivesBackTheResponseAndTheNextLoadStartsAfresh)
{
    const auto file = encodeAudioFile (responseBuffer ({ 1.0f, 0.25f, 0.125f }), 44100.0);
    Engine engine;
    // Level 1.0 keeps the samples as written, so the impulse output later reads 1, 0.25 and 0.125.
    ASSERT_TRUE (loadFile (engine, file, 44100.0, 128, 1.0f));
    ASSERT_EQ (engine.getLoadedResponse().getNumSamples(), 3);

    engine.unload();
    EXPECT_FALSE (engine.isPrepared());
    // An unloaded engine is expected to hold no response samples at all.
    EXPECT_EQ (engine.getLoadedResponse().getNumSamples(), 0);

    // Taken out of the audio path first, then unloaded: nothing stays either.
    ASSERT_TRUE (loadFile (engine, file, 44100.0, 128, 1.0f));
    // Deactivating first must not stop the later unload from giving the response back.
    engine.deactivate();
    engine.unload();
    EXPECT_EQ (engine.getLoadedResponse().getNumSamples(), 0);

    ASSERT_TRUE (loadFile (engine, file, 44100.0, 128, 1.0f));
    // An 8-sample impulse in one 8-sample block reads the response directly: sample 0 is 1 and
    // sample 2 is 0.125.
    const auto output = processSignal (engine, impulse (8), 8);
    EXPECT_NEAR (output[0], 1.0f, 1.0e-5f);
    EXPECT_NEAR (output[2], 0.125f, 1.0e-5f);
}

TEST (ConvolverEngine, AnUnloadWaitsForARebuildHeldLongerThanALoadWaitsAndThenGivesBackTheResponse)
{
    // A rebuild holds the engine for longer than a load would wait for it. The unload, on a worker
    // thread, must neither give up nor leave the response in memory: it completes once the rebuild
    // has ended.
    const auto file = encodeAudioFile (responseBuffer ({ 1.0f, 0.25f, 0.125f }), 44100.0);
    // The key is built from the same file data and the same 1.0 level as the load below, so it
    // names the shared entry that load creates.
    const auto key = zarnik::SharedResponses::makeKey (file.getData(), file.getSize(), 1.0f, 0);
    HeldRebuildEngine engine;
    ASSERT_TRUE (loadFile (engine, file, 44100.0, 128, 1.0f));

    engine.setParameters (neutralSettings (0.75f), false);
    auto block = constantBlock (2, 128, 0.0f);
    for (int b = 0; b < 1000 && engine.getSwitchState() != Engine::rebuilding; ++b)
        engine.process (block, 128);
    // Waits up to 10 s for the rebuild to reach the point where the test engine holds it.
    ASSERT_TRUE (engine.waitUntilHeld (10000)) << "no rebuild began";
    ASSERT_TRUE (engine.isBuilding());

    // Out of the audio path first, as the owner takes a set that leaves it.
    engine.deactivate();
    std::atomic<bool> returned{ false };
    std::thread worker (
        [&]
        {
            engine.unload();
            returned = true;
        });

    // The sleep lasts as long as a load would poll for a busy engine plus three more polls, so an
    // unload that gave up like a load would have returned by then.
    const auto loadWaitMs = Engine::busyPollTries * Engine::busyPollMs;
    std::this_thread::sleep_for (std::chrono::milliseconds (loadWaitMs + 3 * Engine::busyPollMs));
    EXPECT_FALSE (returned.load()) << "the unload gave up while the rebuild held the engine";

    // Once the rebuild is let go, the unload must finish, leaving the engine unprepared, with no
    // samples, and no shared entry under the key.
    engine.letGo();
    worker.join();
    EXPECT_FALSE (engine.isBuilding());
    EXPECT_FALSE (engine.isPrepared());
    EXPECT_EQ (engine.getLoadedResponse().getNumSamples(), 0);
    EXPECT_TRUE (zarnik::SharedResponses::find (key) == nullptr) << "the response stays in memory";
}

//==============================================================================
namespace
{

/** A stop query that counts its questions and answers true from question stopAt on; never when
    stopAt is 0. */
class CountingStop
{
public:
    explicit CountingStop (int stopAtQuestion)
        : stopAt (stopAtQuestion)
    {
    }

    // The returned query captures this, so the CountingStop must outlive every use of it. Each
    // call counts one question; with stopAt above 0 it answers true from question stopAt on.
    zarnik::StopQuery query()
    {
        return [this] { return ++asked >= stopAt && stopAt > 0; };
    }

    int getAsked() const noexcept { return asked.load(); }

private:
    // 0 means the query only counts and never stops.
    const int stopAt;
    std::atomic<int> asked{ 0 };
};

struct StoppedLoadCase
{
    // The name is used as the instantiated test's name.
    const char* name;
    /** Where the stop comes among the questions that a whole load asks once it has taken the
        engine (all but the first): 0 the first of them, 1 the last. */
    double position;
    /** Shaped by the settings as part of the load, or loaded plain. */
    bool applySettings;
};

// Different file and host rates force a resampling step in every load.
constexpr double stoppedLoadFileRate = 44100.0;
constexpr double stoppedLoadHostRate = 48000.0;
constexpr int stoppedLoadBlock = 256;
// Stretch 0.25 lengthens the response 4.5 times, as StretchChangesLengthAndKeepsTheSum expects.
constexpr float lowStretch = 0.25f;

/** A load in which every step has work: a long stereo file at another rate than the host's,
    stretched 4.5 times when the settings apply. */
bool loadLong (Engine& engine, const juce::MemoryBlock& file, bool applySettings,
               const zarnik::StopQuery& stop)
{
    // The empty-level argument -1.0f asks for normalisation, matching the -1.0f in the keys made
    // for this load.
    return engine.loadImpulseResponse (
        file.getData(), file.getSize(), 0, applySettings, false, stoppedLoadHostRate, stoppedLoadBlock, -1.0f,
        1.0f, lowStretch, 0.0f, 1.0f, 0.01f, 0.5f, 1.0f, 1.0f, false, false, 0, 20000.0f, 0.707f, stop);
}

class StoppedLoadTest : public ::testing::TestWithParam<StoppedLoadCase>
{
};

} // namespace

TEST_P (StoppedLoadTest, LeavesTheEngineUnloadedAndTheNextLoadWhole)
{
    const auto& param = GetParam();
    juce::AudioBuffer<float> response (2, 100000);
    for (int c = 0; c < 2; ++c)
    {
        const auto h = decayingResponse ((std::size_t)response.getNumSamples(), 50u + (unsigned)c);
        std::copy (h.begin(), h.end(), response.getWritePointer (c));
    }
    const auto file = encodeAudioFile (response, stoppedLoadFileRate);
    // The key uses the -1 level of loadLong, so it names the entry the stopped load would have
    // left.
    const auto key = zarnik::SharedResponses::makeKey (file.getData(), file.getSize(), -1.0f, 0);

    int questions = 0;
    {
        Engine whole;
        CountingStop never (0);
        ASSERT_TRUE (loadLong (whole, file, param.applySettings, never.query()));
        // A full load with no stop counts how many questions it asks. The stop position in each
        // case is taken from that count.
        questions = never.getAsked();
    }
    ASSERT_GT (questions, 10) << "the load asks too seldom to stop between its steps";

    // What the engine held before the load goes too.
    Engine engine;
    engine.setKeepsShapedResponse (true);
    const auto earlier = encodeAudioFile (responseBuffer ({ 1.0f, 0.5f, 0.25f }), stoppedLoadHostRate);
    // A response held before the stopped load checks that the stopped load also drops what was
    // already there.
    ASSERT_TRUE (loadFile (engine, earlier, stoppedLoadHostRate, stoppedLoadBlock));

    // Question 1 comes before the load takes the engine, so position 0 maps to question 2 and
    // position 1 to the last question. For example, with 42 questions, position 0.25 stops at
    // question 2 + 10 = 12.
    CountingStop stop (2 + (int)std::lround (param.position * (double)(questions - 2)));
    EXPECT_FALSE (loadLong (engine, file, param.applySettings, stop.query()));
    EXPECT_FALSE (engine.isPrepared());
    EXPECT_FALSE (engine.isBuilding());
    EXPECT_EQ (engine.getLoadedResponse().getNumSamples(), 0);
    // At most one sample may remain in the shaped response after a stopped load.
    EXPECT_LE (engine.getShapedResponse().getNumSamples(), 1);
    EXPECT_TRUE (zarnik::SharedResponses::find (key) == nullptr) << "the stopped load left its response";

    // Out of the audio path: the audio passes untouched.
    auto block = constantBlock (2, stoppedLoadBlock, 0.5f);
    engine.process (block, stoppedLoadBlock);
    EXPECT_EQ (block.getSample (0, stoppedLoadBlock - 1), 0.5f);
    EXPECT_EQ (block.getSample (1, 0), 0.5f);

    // The next load is whole: it convolves exactly as the same load on a fresh engine.
    Engine fresh;
    fresh.setKeepsShapedResponse (true);
    // An empty query never stops, so both loads run to the end.
    ASSERT_TRUE (loadLong (fresh, file, param.applySettings, {}));
    ASSERT_TRUE (loadLong (engine, file, param.applySettings, {}));
    ASSERT_TRUE (engine.isPrepared());
    ASSERT_EQ (engine.getShapedResponse().getNumSamples(), fresh.getShapedResponse().getNumSamples());
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (std::equal (engine.getShapedResponse().getReadPointer (c),
                                 engine.getShapedResponse().getReadPointer (c) +
                                     engine.getShapedResponse().getNumSamples(),
                                 fresh.getShapedResponse().getReadPointer (c)))
            << "channel " << c;

    // Four maximum tail blocks of impulse reach well into the tail partitions, so any leftover
    // state from the stopped load would show up.
    const auto signal = impulse (4 * (std::size_t)Engine::maximumTailBlockSize);
    EXPECT_EQ (processSignal (engine, signal, stoppedLoadBlock),
               processSignal (fresh, signal, stoppedLoadBlock));
}

TEST (ConvolverEngine, ALoadStoppedBeforeItTakesTheEngineLeavesItAsItWas)
{
    const auto earlier = encodeAudioFile (responseBuffer ({ 1.0f, 0.5f, 0.25f }), stoppedLoadHostRate);
    const auto later = encodeAudioFile (responseBuffer ({ 0.5f }), stoppedLoadHostRate);
    Engine engine;
    ASSERT_TRUE (loadFile (engine, earlier, stoppedLoadHostRate, stoppedLoadBlock, 1.0f));

    // A query that answers true at once stops the load before it takes the engine. The earlier
    // response must keep playing: 0.5 at sample 1 and 0.25 at sample 2.
    EXPECT_FALSE (loadLong (engine, later, true, [] { return true; }));
    EXPECT_TRUE (engine.isPrepared());
    EXPECT_FALSE (engine.isBuilding());
    const auto output = processSignal (engine, impulse (8), 8);
    EXPECT_NEAR (output[1], 0.5f, 1.0e-5f);
    EXPECT_NEAR (output[2], 0.25f, 1.0e-5f);
}

// Eight positions: five shaped loads and three plain ones. The last lambda turns each case's name
// into its test name.
INSTANTIATE_TEST_SUITE_P (Positions, StoppedLoadTest,
                          ::testing::Values (StoppedLoadCase{ "shapedFirstQuestion", 0.0, true },
                                             StoppedLoadCase{ "shapedAQuarterIn", 0.25, true },
                                             StoppedLoadCase{ "shapedHalfwayIn", 0.5, true },
                                             StoppedLoadCase{ "shapedThreeQuartersIn", 0.75, true },
                                             StoppedLoadCase{ "shapedLastQuestion", 1.0, true },
                                             StoppedLoadCase{ "plainFirstQuestion", 0.0, false },
                                             StoppedLoadCase{ "plainHalfwayIn", 0.5, false },
                                             StoppedLoadCase{ "plainLastQuestion", 1.0, false }),
                          [] (const ::testing::TestParamInfo<StoppedLoadCase>& testCase)
                          { return std::string (testCase.param.name); });

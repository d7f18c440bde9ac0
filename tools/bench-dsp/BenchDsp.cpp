#include "framework/core/Playback.h"
#include "framework/dsp/BiquadFilter.h"
#include "framework/dsp/EnvelopeFollower.h"
#include "framework/dsp/Lfo.h"
#include "framework/dsp/LfoVowel.h"
#include "framework/dsp/NoiseGenerator.h"
#include "framework/dsp/SimpleComp.h"
#include "framework/dsp/SimpleCompRms.h"
#include "framework/dsp/SimpleEnvelopeFollower.h"
#include "framework/dsp/SmoothLfo.h"
#include "framework/dsp/Vibrato.h"
#include "framework/dsp/Waveshaper.h"
#include "framework/dsp/WavetableLfo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Every benchmark runs one block of blockSize samples per iteration and reports the time per sample
// ("per_sample") and the samples per second.

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double minSeconds = 0.2;

std::vector<float> testSignal()
{
    std::vector<float> samples (blockSize);
    for (int i = 0; i < blockSize; ++i)
        samples[static_cast<std::size_t> (i)] = 0.7f * std::sin (0.05f * static_cast<float> (i));
    return samples;
}

void reportPerSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["per_sample"] = benchmark::Counter (
        blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Reads a sine of any length without a file. */
class SineReader : public juce::AudioFormatReader
{
public:
    SineReader (int lengthSamples, double rate)
        : juce::AudioFormatReader (nullptr, "sine")
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = 2;
        lengthInSamples = lengthSamples;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destChannels[c] == nullptr)
                continue;
            auto* out = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
                out[i] = std::sin (0.01f * static_cast<float> (startSampleInFile + i));
        }
        return true;
    }
};

void biquadStereoBlock (benchmark::State& state)
{
    zarnik::BiquadFilter filter;
    filter.setType (zarnik::BiquadFilter::Type::peak);
    filter.setCutoff (440.0);
    filter.setQ (10.0);
    filter.setGain (-14.0);
    filter.prepare (sampleRate, 0.01f);
    auto left = testSignal(), right = testSignal();

    for (auto _ : state)
    {
        filter.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
    }
    reportPerSample (state);
}

void biquadRetunedEverySample (benchmark::State& state)
{
    zarnik::BiquadFilter filter;
    filter.setType (zarnik::BiquadFilter::Type::bandPass);
    filter.prepare (sampleRate, 1.0f);
    const auto input = testSignal();
    int counter = 0;

    for (auto _ : state)
    {
        for (const auto x : input)
        {
            filter.setCutoff (1000.0 + (++counter & 511));
            filter.setQ (0.5 + 0.001 * (counter & 255));
            if (filter.isSmoothing())
                filter.advance();
            benchmark::DoNotOptimize (filter.processSample (static_cast<double> (x)));
        }
    }
    reportPerSample (state);
}

void lfoTriangle (benchmark::State& state)
{
    zarnik::Lfo lfo;
    lfo.prepare (sampleRate);
    lfo.setShape (zarnik::Lfo::Shape::triangle);
    lfo.setRate (0.447);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (lfo.tick());
    reportPerSample (state);
}

void smoothLfoFallingExponential (benchmark::State& state)
{
    zarnik::SmoothLfo lfo;
    lfo.prepare (sampleRate);
    lfo.setShape (zarnik::SmoothLfo::Shape::fallingExponential);
    int counter = 0;

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            lfo.setRate (0.5 + 0.001 * (++counter & 63));
            lfo.setDepth (0.5f);
            benchmark::DoNotOptimize (lfo.tick());
        }
    reportPerSample (state);
}

void wavetableLfoRandomSteps (benchmark::State& state)
{
    zarnik::WavetableLfo lfo;
    lfo.prepare (sampleRate);
    lfo.setRate (3.5f);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (lfo.tickUnipolar (zarnik::WavetableLfo::Waveform::randomSteps));
    reportPerSample (state);
}

void wavetableLfoSine (benchmark::State& state)
{
    zarnik::WavetableLfo lfo;
    lfo.prepare (sampleRate);
    lfo.setRate (1.5f);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (lfo.tickBipolar (zarnik::WavetableLfo::Waveform::sine));
    reportPerSample (state);
}

void lfoVowelUp (benchmark::State& state)
{
    zarnik::LfoVowel lfo;
    lfo.prepare (sampleRate);
    lfo.setRate (4.0f);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (lfo.tick (zarnik::LfoVowel::Mode::up));
    reportPerSample (state);
}

void envelopeFollowerStereoBlock (benchmark::State& state)
{
    zarnik::EnvelopeFollower follower;
    follower.prepare (sampleRate, 250.0, 1600.0, 1.0f);
    const auto left = testSignal(), right = testSignal();
    const float* channels[]{ left.data(), right.data() };

    for (auto _ : state)
    {
        follower.processBlock (blockSize, channels, false);
        benchmark::DoNotOptimize (follower.getEnvelope (0));
    }
    reportPerSample (state);
}

void envelopeFollowerSample (benchmark::State& state)
{
    zarnik::EnvelopeFollower follower;
    follower.prepare (sampleRate, 250.0, 600.0, 1.0f);
    const auto input = testSignal();

    for (auto _ : state)
        for (const auto x : input)
            benchmark::DoNotOptimize (follower.processSample (x));
    reportPerSample (state);
}

void simpleEnvelopeFollower (benchmark::State& state)
{
    zarnik::SimpleEnvelopeFollower follower;
    follower.prepare (sampleRate);
    follower.setTimes (5.0f, 100.0f);
    const auto input = testSignal();

    for (auto _ : state)
        for (const auto x : input)
            benchmark::DoNotOptimize (follower.processSample (x));
    reportPerSample (state);
}

void simpleCompressorPeak (benchmark::State& state)
{
    zarnik::SimpleComp comp;
    comp.setSampleRate (sampleRate);
    comp.setThreshold (-12.0);
    comp.setRatio (4.0);
    const auto input = testSignal();

    for (auto _ : state)
        for (const auto x : input)
        {
            double left = x, right = -x;
            comp.process (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

void simpleCompressorRms (benchmark::State& state)
{
    zarnik::SimpleCompRms comp;
    comp.setSampleRate (sampleRate);
    comp.setThreshold (-12.0);
    comp.setRatio (4.0);
    const auto input = testSignal();

    for (auto _ : state)
        for (const auto x : input)
        {
            double left = x, right = -x;
            comp.processRms (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

void waveshaperStereo (benchmark::State& state)
{
    zarnik::Waveshaper shaper;
    shaper.setParameters ({ zarnik::Waveshaper::Shape::rationalTanh, zarnik::Waveshaper::Shape::sinh, 0.47f,
                            0.19f, 0.49f, 1.0f, true });
    shaper.prepare (sampleRate);
    const auto input = testSignal();

    for (auto _ : state)
        for (const auto x : input)
        {
            auto left = x, right = -x;
            shaper.processSample (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

void vibratoStereo (benchmark::State& state)
{
    zarnik::Vibrato vibrato;
    vibrato.setAmount (15.0f);
    vibrato.prepare (sampleRate);
    const auto input = testSignal();

    for (auto _ : state)
        for (const auto x : input)
        {
            auto left = x, right = -x;
            vibrato.process (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

void noiseGenerator (benchmark::State& state)
{
    zarnik::NoiseGenerator noise;

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (noise.getNextValue());
    reportPerSample (state);
}

void playbackMonoLoop (benchmark::State& state)
{
    zarnik::Playback voice;
    voice.setReader (std::make_unique<SineReader> (48000, 44100.0));
    voice.prepareFromReader (true);
    voice.loop = true;
    voice.prepare (sampleRate);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (voice.getNextSample());
    reportPerSample (state);
}

void playbackStereoCrossfadedLoop (benchmark::State& state)
{
    zarnik::Playback voice;
    voice.setReader (std::make_unique<SineReader> (4800, 44100.0));
    voice.prepareFromReader (true);
    voice.loop = true;
    voice.setFadeMs (10.0);
    voice.prepare (sampleRate);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            float left = 0.0f, right = 0.0f;
            voice.addNextStereoSample (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

} // namespace

BENCHMARK (biquadStereoBlock)->MinTime (minSeconds);
BENCHMARK (biquadRetunedEverySample)->MinTime (minSeconds);
BENCHMARK (lfoTriangle)->MinTime (minSeconds);
BENCHMARK (smoothLfoFallingExponential)->MinTime (minSeconds);
BENCHMARK (wavetableLfoRandomSteps)->MinTime (minSeconds);
BENCHMARK (wavetableLfoSine)->MinTime (minSeconds);
BENCHMARK (lfoVowelUp)->MinTime (minSeconds);
BENCHMARK (envelopeFollowerStereoBlock)->MinTime (minSeconds);
BENCHMARK (envelopeFollowerSample)->MinTime (minSeconds);
BENCHMARK (simpleEnvelopeFollower)->MinTime (minSeconds);
BENCHMARK (simpleCompressorPeak)->MinTime (minSeconds);
BENCHMARK (simpleCompressorRms)->MinTime (minSeconds);
BENCHMARK (waveshaperStereo)->MinTime (minSeconds);
BENCHMARK (vibratoStereo)->MinTime (minSeconds);
BENCHMARK (noiseGenerator)->MinTime (minSeconds);
BENCHMARK (playbackMonoLoop)->MinTime (minSeconds);
BENCHMARK (playbackStereoCrossfadedLoop)->MinTime (minSeconds);

BENCHMARK_MAIN();

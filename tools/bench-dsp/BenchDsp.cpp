/*
 * Times DSP components from the framework with Google Benchmark, at 48 kHz. Each benchmark
 * function builds and sets up one component, then passes a lambda to a shared runner. runSource
 * drives generators that take no input, and runOscillator prepares an oscillator before handing it
 * to runSource. runMono and runStereoPairs feed the fixed test signal through the component. Every
 * runner ends in reportPerSample, and the registrations near the end run each case for at least
 * minSeconds.
 */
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

// Every component is prepared at this rate; it also sets the time scale of the rates, cutoffs and
// times below.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Passed to MinTime, so each benchmark keeps iterating for at least 0.2 s of measured time.
constexpr double minSeconds = 0.2;

std::vector<float> testSignal()
{
    // A 0.7-amplitude sine advancing 0.05 rad per sample, a period of about 125.7 samples (about
    // 382 Hz at 48 kHz); every call returns the same block.
    std::vector<float> samples (blockSize);
    for (int i = 0; i < blockSize; ++i)
        samples[static_cast<std::size_t> (i)] = 0.7f * std::sin (0.05f * static_cast<float> (i));
    return samples;
}

void reportPerSample (benchmark::State& state)
{
    // Makes the library report items per second as blockSize times the iteration count, divided by
    // the elapsed time.
    state.SetItemsProcessed (state.iterations() * blockSize);
    // The iteration-invariant rate scales blockSize by the iterations and divides by time, and
    // kInvert turns that into seconds per sample: 512 samples in 2.56 µs shows as 5 ns.
    state.counters["per_sample"] = benchmark::Counter (
        blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Calls `next` blockSize times per iteration and keeps every value it returns: the case of a
    source that takes no input (oscillator, noise, playback). */
template <typename Next>
void runSource (benchmark::State& state, Next&& next)
{
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (next());
    reportPerSample (state);
}

/** runSource on an Oscillator prepared at the sample rate and set to rateHz; `tick` takes the
    oscillator and returns its next value. */
template <typename Oscillator, typename Tick>
void runOscillator (benchmark::State& state, float rateHz, Tick&& tick)
{
    // The oscillator outlives the iterations, so its phase carries on from one block to the next.
    Oscillator oscillator;
    oscillator.prepare (sampleRate);
    oscillator.setRate (rateHz);
    runSource (state, [&] { return tick (oscillator); });
}

/** Feeds the test signal through `process`, one sample per call, and keeps every output. */
template <typename Process>
void runMono (benchmark::State& state, Process&& process)
{
    const auto input = testSignal();
    for (auto _ : state)
        for (const auto x : input)
            benchmark::DoNotOptimize (process (x));
    reportPerSample (state);
}

/** Feeds the test signal as left and its negation as right, as Sample, through `process`, which
    works on one pair in place, and keeps both outputs. */
template <typename Sample, typename Process>
void runStereoPairs (benchmark::State& state, Process&& process)
{
    const auto input = testSignal();
    for (auto _ : state)
        for (const auto x : input)
        {
            // Right is the negation of left, so a stereo process sees two channels that differ.
            Sample left = x, right = -x;
            process (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

/** The compressor settings both compressor cases use. */
template <typename Compressor>
void setUpCompressor (Compressor& comp)
{
    // Both compressor cases get identical settings, so the peak and RMS timings can be compared.
    comp.setSampleRate (sampleRate);
    comp.setThreshold (-12.0);
    comp.setRatio (4.0);
}

/** Reads a sine of any length without a file. */
class SineReader : public juce::AudioFormatReader
{
public:
    // Reports two 32-bit floating-point channels, so readers of this object expect float data in
    // the int buffers.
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
            // Channels the caller does not want arrive as null and are skipped.
            if (destChannels[c] == nullptr)
                continue;
            // With usesFloatingPointData set, the int buffers carry floats, hence the cast.
            auto* out = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;
            // The phase comes from the absolute file position, 0.01 rad per sample, so consecutive
            // reads join without a jump. Every request succeeds, whatever range it asks for.
            for (int i = 0; i < numSamples; ++i)
                out[i] = std::sin (0.01f * static_cast<float> (startSampleInFile + i));
        }
        return true;
    }
};

/** Gives the voice a sine of lengthSamples at 44.1 kHz to play in a loop. */
void loadLoopingSine (zarnik::Playback& voice, int lengthSamples)
{
    // The reader's 44.1 kHz differs from the 48 kHz at which the voice is later prepared.
    voice.setReader (std::make_unique<SineReader> (lengthSamples, 44100.0));
    voice.prepareFromReader (true);
    voice.loop = true;
}

void biquadStereoBlock (benchmark::State& state)
{
    zarnik::BiquadFilter filter;
    filter.setType (zarnik::BiquadFilter::Type::peak);
    filter.setCutoff (440.0);
    filter.setQ (10.0);
    filter.setGain (-14.0);
    filter.prepare (sampleRate, 0.01f);
    // The filter works in place on these buffers, so each iteration after the first filters the
    // previous output, not the original signal.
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
    int counter = 0;

    runMono (state,
             [&] (float x)
             {
                 // Cutoff cycles over 1000 to 1511 Hz and Q over 0.5 to 0.755, so the filter is
                 // retuned on every sample.
                 filter.setCutoff (1000.0 + (++counter & 511));
                 filter.setQ (0.5 + 0.001 * (counter & 255));
                 // advance is called only while the filter reports smoothing, so each sample
                 // includes both the retune and the smoothing step.
                 if (filter.isSmoothing())
                     filter.advance();
                 return filter.processSample (static_cast<double> (x));
             });
}

void lfoTriangle (benchmark::State& state)
{
    zarnik::Lfo lfo;
    lfo.prepare (sampleRate);
    lfo.setShape (zarnik::Lfo::Shape::triangle);
    lfo.setRate (0.447);
    runSource (state, [&] { return lfo.tick(); });
}

void smoothLfoFallingExponential (benchmark::State& state)
{
    zarnik::SmoothLfo lfo;
    lfo.prepare (sampleRate);
    lfo.setShape (zarnik::SmoothLfo::Shape::fallingExponential);
    int counter = 0;

    runSource (state,
               [&]
               {
                   // Rate cycles over 0.5 to 0.563 every 64 ticks, and depth is set again each
                   // tick, so setter cost is part of each sample.
                   lfo.setRate (0.5 + 0.001 * (++counter & 63));
                   lfo.setDepth (0.5f);
                   return lfo.tick();
               });
}

void wavetableLfoRandomSteps (benchmark::State& state)
{
    runOscillator<zarnik::WavetableLfo> (
        state, 3.5f,
        [] (auto& lfo) { return lfo.tickUnipolar (zarnik::WavetableLfo::Waveform::randomSteps); });
}

void wavetableLfoSine (benchmark::State& state)
{
    runOscillator<zarnik::WavetableLfo> (
        state, 1.5f, [] (auto& lfo) { return lfo.tickBipolar (zarnik::WavetableLfo::Waveform::sine); });
}

void lfoVowelUp (benchmark::State& state)
{
    runOscillator<zarnik::LfoVowel> (state, 4.0f,
                                     [] (auto& lfo) { return lfo.tick (zarnik::LfoVowel::Mode::up); });
}

void envelopeFollowerStereoBlock (benchmark::State& state)
{
    zarnik::EnvelopeFollower follower;
    follower.prepare (sampleRate, 250.0, 1600.0, 1.0f);
    const auto left = testSignal(), right = testSignal();
    const float* channels[]{ left.data(), right.data() };

    for (auto _ : state)
    {
        // Both channels go through each block, but only channel 0's envelope is read back to keep
        // the work alive.
        follower.processBlock (blockSize, channels, false);
        benchmark::DoNotOptimize (follower.getEnvelope (0));
    }
    reportPerSample (state);
}

void envelopeFollowerSample (benchmark::State& state)
{
    zarnik::EnvelopeFollower follower;
    follower.prepare (sampleRate, 250.0, 600.0, 1.0f);
    runMono (state, [&] (float x) { return follower.processSample (x); });
}

void simpleEnvelopeFollower (benchmark::State& state)
{
    zarnik::SimpleEnvelopeFollower follower;
    follower.prepare (sampleRate);
    follower.setTimes (5.0f, 100.0f);
    runMono (state, [&] (float x) { return follower.processSample (x); });
}

void simpleCompressorPeak (benchmark::State& state)
{
    zarnik::SimpleComp comp;
    setUpCompressor (comp);
    runStereoPairs<double> (state, [&] (double& left, double& right) { comp.process (left, right); });
}

void simpleCompressorRms (benchmark::State& state)
{
    zarnik::SimpleCompRms comp;
    setUpCompressor (comp);
    runStereoPairs<double> (state, [&] (double& left, double& right) { comp.processRms (left, right); });
}

void waveshaperStereo (benchmark::State& state)
{
    zarnik::Waveshaper shaper;
    shaper.setParameters ({ zarnik::Waveshaper::Shape::rationalTanh, zarnik::Waveshaper::Shape::sinh, 0.47f,
                            0.19f, 0.49f, 1.0f, true });
    shaper.prepare (sampleRate);
    runStereoPairs<float> (state, [&] (float& left, float& right) { shaper.processSample (left, right); });
}

void vibratoStereo (benchmark::State& state)
{
    zarnik::Vibrato vibrato;
    vibrato.setAmount (15.0f);
    vibrato.prepare (sampleRate);
    runStereoPairs<float> (state, [&] (float& left, float& right) { vibrato.process (left, right); });
}

void noiseGenerator (benchmark::State& state)
{
    zarnik::NoiseGenerator noise;
    runSource (state, [&] { return noise.getNextValue(); });
}

void playbackMonoLoop (benchmark::State& state)
{
    zarnik::Playback voice;
    // 48000 source samples at 44.1 kHz is about 1.09 s of sine before the loop wraps.
    loadLoopingSine (voice, 48000);
    voice.prepare (sampleRate);
    runSource (state, [&] { return voice.getNextSample(); });
}

void playbackStereoCrossfadedLoop (benchmark::State& state)
{
    zarnik::Playback voice;
    // A short loop of 4800 source samples makes the voice wrap many times during a run.
    loadLoopingSine (voice, 4800);
    // The fade length is set before prepare, so prepare runs with it already in place.
    voice.setFadeMs (10.0);
    voice.prepare (sampleRate);

    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            // Both outputs are reset to zero each sample, so nothing the voice adds builds up
            // across calls.
            float left = 0.0f, right = 0.0f;
            voice.addNextStereoSample (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    reportPerSample (state);
}

} // namespace

// Each case is registered with the same minimum run time.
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

// Supplies main, which parses the benchmark command-line flags and runs every registered case.
BENCHMARK_MAIN();

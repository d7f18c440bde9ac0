#include "tests/integration/render/RenderSupport.h"

#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterLookup.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace orvane::test::render
{

namespace
{

constexpr double bpm = 120.0;
constexpr int stepsPerBar = 16;
constexpr double stepSeconds = 60.0 / bpm / 4.0;
/** Ends every hit with a short linear fade so that it stops at exactly 0. */
constexpr double hitReleaseSeconds = 0.01;

/** Rate the instances are created at: a different one from renderRate, so that the render's
    preparation loads the responses for the values set in between. */
constexpr double creationRate = 44100.0;

constexpr int fftOrder = 12;
constexpr int fftSize = 1 << fftOrder;
constexpr int numOctaveBands = 9;
constexpr double lowestBandCentreHz = 62.5;
constexpr double silenceDb = -400.0;

/** Waiting for a response-set switch: the warm-up gives up after this many blocks. */
constexpr int maximumSettleBlocks = 200000;
/** Blocks rendered after the wet signal has come back, to let the fade-in end (0.1 s). */
constexpr int blocksAfterSwitch = 24;
/** A block below this peak counts as silent. */
constexpr float silentPeak = 1.0e-6f;

enum class Drum
{
    kick,
    snare,
    hat
};

struct Hit
{
    Drum drum;
    double lengthSeconds;
};

constexpr Hit kickHit{ Drum::kick, 1.0 };
constexpr Hit snareHit{ Drum::snare, 0.5 };
constexpr Hit hatHit{ Drum::hat, 0.12 };

/** One sample of a hit, t seconds after its start, with a noise value in -1..1. */
float hitSample (Drum drum, double t, float noise)
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    switch (drum)
    {
    case Drum::kick:
    {
        // A sine falling from 150 Hz to 50 Hz: phase is the integral of the frequency.
        constexpr double restHz = 50.0, sweepHz = 100.0, sweepSeconds = 0.03, decaySeconds = 0.12;
        const auto phase =
            twoPi * (restHz * t + sweepHz * sweepSeconds * (1.0 - std::exp (-t / sweepSeconds)));
        return static_cast<float> (std::sin (phase) * std::exp (-t / decaySeconds));
    }
    case Drum::snare:
    {
        constexpr double toneHz = 190.0, noiseDecay = 0.07, toneDecay = 0.04;
        return static_cast<float> (0.6 * noise * std::exp (-t / noiseDecay) +
                                   0.5 * std::sin (twoPi * toneHz * t) * std::exp (-t / toneDecay));
    }
    case Drum::hat:
    default:
    {
        constexpr double decaySeconds = 0.015;
        return static_cast<float> (0.35 * noise * std::exp (-t / decaySeconds));
    }
    }
}

/** Adds a hit at startSample with a velocity and a left/right balance (0 left .. 1 right). */
void addHit (juce::AudioBuffer<float>& audio, const Hit& hit, int startSample, float velocity, float balance,
             juce::Random& random)
{
    const auto length = static_cast<int> (hit.lengthSeconds * renderRate);
    const auto release = static_cast<int> (hitReleaseSeconds * renderRate);
    float previousNoise = 0.0f;

    for (int i = 0; i < length && startSample + i < audio.getNumSamples(); ++i)
    {
        // Hats are brighter: a first difference of white noise.
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        const auto noise = hit.drum == Drum::hat ? 0.5f * (white - previousNoise) : white;
        previousNoise = white;

        auto v = velocity * hitSample (hit.drum, static_cast<double> (i) / renderRate, noise);
        if (i >= length - release)
            v *= static_cast<float> (length - 1 - i) / static_cast<float> (release);

        if (audio.getNumChannels() == 1)
            audio.addSample (0, startSample + i, v);
        else
        {
            audio.addSample (0, startSample + i, v * 2.0f * (1.0f - balance));
            audio.addSample (1, startSample + i, v * 2.0f * balance);
        }
    }
}

const juce::File& fileOf (Deliverable deliverable)
{
    static const juce::File vst2 (ORVANE_VST2_PLUGIN_FILE);
    static const juce::File clap (ORVANE_CLAP_PLUGIN_FILE);
    return deliverable == Deliverable::vst2 ? vst2 : clap;
}

void setValue (juce::AudioProcessorParameter& parameter, float value)
{
    // As a host's automation does: the new value, then the listeners.
    parameter.setValue (value);
    parameter.sendValueChangedMessageToListeners (value);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const char* name)
{
    const auto index = orvane::host::ParameterLookup::find (processor, name);
    return index < 0 ? nullptr : processor.getParameters()[index];
}

float blockPeak (const juce::AudioBuffer<float>& block)
{
    float peak = 0.0f;
    for (int c = 0; c < block.getNumChannels(); ++c)
        peak = juce::jmax (peak, block.getMagnitude (c, 0, block.getNumSamples()));
    return peak;
}

/**
    "Hi" is reached through the effect's own response-set switch, which loads the set on a worker
    while the wet signal is silent, however fast the host feeds blocks. This runs noise through the
    instance with "Dry" at 0 until the wet signal has gone silent and come back, then restores "Dry"
    and leaves the instance released. The wait is for the switch, not for a time.
*/
void completeResponseSetSwitch (juce::AudioPluginInstance& instance)
{
    auto* dry = findParameter (instance, "Dry");
    ASSERT_NE (dry, nullptr);
    const auto dryValue = dry->getValue();
    setValue (*dry, 0.0f);

    instance.setRateAndBufferSizeDetails (renderRate, renderBlock);
    instance.prepareToPlay (renderRate, renderBlock);

    const auto channels =
        juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, renderBlock);
    juce::MidiBuffer midi;
    juce::Random random (1);
    bool wentSilent = false;
    int blocksSinceBack = -1;

    for (int b = 0; b < maximumSettleBlocks && blocksSinceBack < blocksAfterSwitch; ++b)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < renderBlock; ++i)
                block.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

        instance.processBlock (block, midi);
        const auto silent = blockPeak (block) < silentPeak;

        if (silent && blocksSinceBack < 0)
        {
            wentSilent = true;
            std::this_thread::yield(); // the worker is loading; let it run
        }
        else if (wentSilent)
            ++blocksSinceBack;
    }

    instance.releaseResources();
    setValue (*dry, dryValue);

    ASSERT_TRUE (wentSilent) << "the response-set switch never silenced the wet signal";
    ASSERT_GE (blocksSinceBack, blocksAfterSwitch) << "the wet signal did not come back after the switch";
}

} // namespace

DrumLoop makeDrumLoop (int numChannels, double lengthSeconds, double hitsEndSeconds, juce::int64 seed)
{
    DrumLoop loop;
    loop.audio.setSize (numChannels, static_cast<int> (lengthSeconds * renderRate));
    loop.audio.clear();

    juce::Random random (seed);
    const auto velocity = [&random] (float lowest) { return lowest + (1.0f - lowest) * random.nextFloat(); };

    const auto add = [&] (const Hit& hit, double start, float v, float balance)
    {
        if (start + hit.lengthSeconds > hitsEndSeconds)
            return;
        const auto startSample = static_cast<int> (start * renderRate);
        addHit (loop.audio, hit, startSample, v, balance, random);
        loop.endOfLastHit =
            juce::jmax (loop.endOfLastHit, startSample + static_cast<int> (hit.lengthSeconds * renderRate));
    };

    constexpr float kickLowest = 0.7f, snareLowest = 0.6f, hatLowest = 0.3f, ghostChance = 0.15f;
    for (int step = 0; step * stepSeconds < hitsEndSeconds; ++step)
    {
        const auto start = step * stepSeconds;
        const auto inBar = step % stepsPerBar;

        if (inBar == 0 || inBar == 3 || inBar == 8 || inBar == 10)
            add (kickHit, start, velocity (kickLowest), 0.5f);
        if (inBar == 4 || inBar == 12)
            add (snareHit, start, velocity (snareLowest), 0.45f);
        else if (random.nextFloat() < ghostChance)
            add (snareHit, start, 0.3f * velocity (snareLowest), 0.55f);
        if (inBar % 2 == 0)
            add (hatHit, start, velocity (hatLowest), inBar % 4 == 0 ? 0.3f : 0.7f);
    }

    return loop;
}

const char* nameOf (Deliverable deliverable) noexcept
{
    return deliverable == Deliverable::vst2 ? "Vst2" : "Clap";
}

std::unique_ptr<juce::AudioPluginInstance> loadDeliverable (Deliverable deliverable, Layout layout,
                                                            const ParameterValues& values)
{
    // Never destroyed, so that it outlives every instance it creates and is not torn down after
    // JUCE has shut down at exit.
    static auto* loader = new orvane::host::PluginLoader();

    juce::String error;
    auto instance = loader->createInstance (fileOf (deliverable), creationRate, renderBlock, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return nullptr;

    instance->releaseResources();

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout == Layout::stereo ? juce::AudioChannelSet::stereo()
                                                   : juce::AudioChannelSet::mono());
    buses.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->setBusesLayout (buses));

    bool switchesResponseSet = false;
    for (const auto& [name, value] : values)
    {
        auto* parameter = findParameter (*instance, name);
        EXPECT_NE (parameter, nullptr) << name;
        if (parameter == nullptr)
            return nullptr;
        setValue (*parameter, value);
        if (juce::String (name) == "Dynamic" && value >= 0.5f)
            switchesResponseSet = true;
    }

    if (switchesResponseSet)
        completeResponseSetSwitch (*instance);

    return instance;
}

juce::AudioBuffer<float> renderThrough (juce::AudioPluginInstance& instance,
                                        const juce::AudioBuffer<float>& input)
{
    orvane::host::OfflineRenderer::Settings settings;
    settings.sampleRate = renderRate;
    settings.blockSize = renderBlock;
    return orvane::host::OfflineRenderer (instance).render (input, settings, {});
}

juce::AudioBuffer<float> render (Deliverable deliverable, Layout layout, const ParameterValues& values,
                                 const juce::AudioBuffer<float>& input)
{
    auto instance = loadDeliverable (deliverable, layout, values);
    if (instance == nullptr)
        return {};
    return renderThrough (*instance, input);
}

std::vector<double> octaveBandLevelsDb (const juce::AudioBuffer<float>& audio, int start, int end)
{
    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<float> frame (static_cast<size_t> (2 * fftSize));
    std::vector<double> power (static_cast<size_t> (fftSize / 2 + 1), 0.0);

    // Half-overlapping frames; the last partial frame is zero-padded.
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int frameStart = start; frameStart < end; frameStart += fftSize / 2)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            const auto length = juce::jmin (fftSize, end - frameStart);
            std::copy_n (audio.getReadPointer (c, frameStart), length, frame.begin());
            window.multiplyWithWindowingTable (frame.data(), fftSize);
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);
            for (size_t k = 0; k < power.size(); ++k)
                power[k] += static_cast<double> (frame[k]) * static_cast<double> (frame[k]);
        }

    std::vector<double> levels;
    const auto binHz = renderRate / fftSize;
    for (int band = 0; band < numOctaveBands; ++band)
    {
        const auto centre = lowestBandCentreHz * std::pow (2.0, band);
        const auto lo = centre / std::sqrt (2.0), hi = centre * std::sqrt (2.0);
        double sum = 0.0;
        for (size_t k = 0; k < power.size(); ++k)
        {
            const auto hz = static_cast<double> (k) * binHz;
            if (hz >= lo && hz < hi)
                sum += power[k];
        }
        levels.push_back (sum > 0.0 ? 10.0 * std::log10 (sum) : silenceDb);
    }
    return levels;
}

double largestBandDifferenceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
        largest = juce::jmax (largest, std::abs (a[i] - b[i]));
    return largest;
}

double rmsDb (const juce::AudioBuffer<float>& audio, int start, int end)
{
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            sum +=
                static_cast<double> (audio.getSample (c, i)) * static_cast<double> (audio.getSample (c, i));

    const auto count = static_cast<double> (audio.getNumChannels()) * static_cast<double> (end - start);
    return sum > 0.0 && count > 0.0 ? 10.0 * std::log10 (sum / count) : silenceDb;
}

double peakDb (const juce::AudioBuffer<float>& audio)
{
    const auto peak = blockPeak (audio);
    return peak > 0.0f ? 20.0 * std::log10 (static_cast<double> (peak)) : silenceDb;
}

bool isFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

} // namespace orvane::test::render

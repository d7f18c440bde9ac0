/*
 * Loads the deliverables through one shared loader, prepares them with the requested channel
 * counts, writes test signals block by block and tallies the health of the output. A test calls
 * createInstance, then prepare, then feeds fillSignal blocks to processBlock and passes the
 * results to OutputStats::add. Giving fillSignal each block's start position continues one signal
 * across blocks. An OutputStats keeps adding across calls until it is discarded.
 */
#include "tests/integration/conformance/ConformanceHost.h"

#include "tools/host/ParameterLookup.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::test::conformance
{

namespace
{
constexpr double sweepStartHz = 20.0;
constexpr float dcLevel = 0.5f;
// Base seed for the noise; each block and channel derives its own seed from it.
constexpr juce::int64 noiseSeed = 0x0c0ffee;

orvane::host::PluginLoader& loader()
{
    // Never destroyed: it must outlive every instance it creates, including ones alive at exit.
    static auto* instance = new orvane::host::PluginLoader();
    return *instance;
}
} // namespace

std::string nameOf (Deliverable deliverable)
{
    return deliverable == Deliverable::vst2 ? "Vst2" : "Clap";
}

void PrintTo (Deliverable deliverable, std::ostream* os)
{
    *os << nameOf (deliverable);
}

juce::File fileOf (Deliverable deliverable)
{
    // Both paths come from preprocessor definitions that the test build must supply.
    return juce::File (deliverable == Deliverable::vst2 ? ORVANE_VST2_PLUGIN_FILE : ORVANE_CLAP_PLUGIN_FILE);
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (Deliverable deliverable, double sampleRate,
                                                           int blockSize)
{
    juce::String error;
    auto instance = loader().createInstance (fileOf (deliverable), sampleRate, blockSize, error);
    // The expectation fails the current test but the null pointer is still returned, so every
    // caller must check it.
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

bool prepare (juce::AudioPluginInstance& instance, int inputs, int outputs, double sampleRate, int blockSize)
{
    // Releasing first lets prepare be called again on an instance that is already prepared.
    instance.releaseResources();

    juce::AudioProcessor::BusesLayout layout;
    // A count of 1 gives the mono set and 2 gives stereo.
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    if (!instance.setBusesLayout (layout))
        return false;

    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);
    // Returns true only when the instance ends up with exactly the requested totals.
    return instance.getTotalNumInputChannels() == inputs && instance.getTotalNumOutputChannels() == outputs;
}

std::string nameOf (Signal signal)
{
    switch (signal)
    {
    case Signal::silence:
        return "Silence";
    case Signal::noise:
        return "Noise";
    case Signal::sweep:
        return "Sweep";
    case Signal::dc:
        return "Dc";
    }
    return "Unknown";
}

void fillSignal (juce::AudioBuffer<float>& buffer, int numSamples, Signal signal, juce::int64 first,
                 double sampleRate)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* out = buffer.getWritePointer (c);
        switch (signal)
        {
        case Signal::silence:
            std::fill (out, out + numSamples, 0.0f);
            break;
        case Signal::noise:
        {
            // The seed mixes the block's start with the channel, so channels differ and equal
            // block sizes repeat the input exactly; e.g. first = 256 on channel 1 adds 1793. The
            // same position filled with another block size gets different noise.
            juce::Random random (noiseSeed + first * 7 + c);
            for (int i = 0; i < numSamples; ++i)
                out[i] = random.nextFloat() * 2.0f - 1.0f;
            break;
        }
        case Signal::sweep:
        {
            // Exponential sweep: phase(t) = 2 pi f0 T / ln(f1/f0) * (exp(t ln(f1/f0) / T) - 1).
            const auto endHz = sampleRate / 2.0;
            // k is ln(f1 / f0); at 48 kHz it is ln(24000 / 20), about 7.09.
            const auto k = std::log (endHz / sweepStartHz);
            for (int i = 0; i < numSamples; ++i)
            {
                // fmod restarts the sweep every sweepSeconds, so at 48 kHz position 48000 is t = 0
                // again.
                const auto t = std::fmod (static_cast<double> (first + i) / sampleRate, sweepSeconds);
                const auto phase = juce::MathConstants<double>::twoPi * sweepStartHz * sweepSeconds / k *
                                   (std::exp (t * k / sweepSeconds) - 1.0);
                out[i] = static_cast<float> (std::sin (phase));
            }
            break;
        }
        case Signal::dc:
            std::fill (out, out + numSamples, dcLevel);
            break;
        }
    }
}

void OutputStats::add (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* x = buffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            // Non-finite samples are only counted and kept out of the peak, so one NaN or infinity
            // cannot spoil the maximum. Subnormals still count towards the peak.
            if (!std::isfinite (x[i]))
                ++nonFinite;
            else
            {
                if (std::fpclassify (x[i]) == FP_SUBNORMAL)
                    ++subnormal;
                peak = std::max (peak, std::abs (x[i]));
            }
        }
    }
}

void setRandomValues (juce::AudioProcessor& processor, juce::Random& random)
{
    // nextFloat stays below 1, so a parameter is never set to exactly 1.
    for (auto* parameter : processor.getParameters())
        parameter->setValue (random.nextFloat());
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    const auto index = orvane::host::ParameterLookup::find (processor, name);
    // A negative index from the lookup means there is no parameter with that name.
    return index < 0 ? nullptr : processor.getParameters()[index];
}

} // namespace orvane::test::conformance

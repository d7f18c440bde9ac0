/*
 * Helpers shared by the VST 2.4 integration tests: they locate the built plug-in and host program,
 * describe the plug-in once, and create instances either hosted through the test host's loader or
 * directly as a reference. processDirectly renders a reference output block by block under a play
 * head, and maxDifference compares two buffers; makeNoise supplies seeded input.
 */
#include "tests/integration/vst2/Vst2TestSupport.h"

#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::test::vst2
{

juce::File pluginFile()
{
    return juce::File (ORVANE_VST2_PLUGIN_FILE);
}

juce::File hostProgram()
{
    return juce::File (ORVANE_HOST_PROGRAM);
}

const juce::PluginDescription& description()
{
    // Described once per process by the first call; when describe finds nothing, an empty
    // description is kept and the loader's error is dropped.
    static const auto found = []
    {
        orvane::host::PluginLoader loader;
        juce::String error;
        auto descriptions = loader.describe (pluginFile(), error);
        return descriptions.isEmpty() ? juce::PluginDescription() : *descriptions.getFirst();
    }();
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> createHosted (double sampleRate, int blockSize)
{
    // Never destroyed, so that it outlives every instance it creates and is not torn down after
    // JUCE has shut down at exit.
    static auto* loader = new orvane::host::PluginLoader();
    juce::String error;
    auto instance = loader->createInstance (description(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

std::unique_ptr<juce::AudioProcessor> createReference()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> noise (numChannels, numSamples);
    // One generator runs across all channels in order, so each channel gets its own samples;
    // nextFloat minus 0.5 lies in -0.5..0.5.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);
    return noise;
}

juce::AudioBuffer<float> processDirectly (juce::AudioProcessor& processor,
                                          const juce::AudioBuffer<float>& input, double sampleRate,
                                          int blockSize, orvane::host::HostPlayHead::Transport transport)
{
    orvane::host::HostPlayHead playHead (transport, sampleRate);
    // The play head is a local, so it is attached before preparing and detached again before
    // returning.
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto numInputs = processor.getTotalNumInputChannels();
    const auto numOutputs = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> output (numOutputs, input.getNumSamples());
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // For 1000 samples and a blockSize of 512, this gives blocks of 512 and then 488 samples.
        const auto length = juce::jmin (blockSize, input.getNumSamples() - start);
        // processBlock works in place, so the block holds the larger of the two channel counts and
        // is cleared so that channels without input start silent.
        juce::AudioBuffer<float> block (juce::jmax (numInputs, numOutputs), length);
        block.clear();
        for (int c = 0; c < numInputs; ++c)
            block.copyFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), start, length);

        processor.processBlock (block, midi);

        for (int c = 0; c < numOutputs; ++c)
            output.copyFrom (c, start, block, c, 0, length);

        playHead.advance (length);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return output;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

} // namespace orvane::test::vst2

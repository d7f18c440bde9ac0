#pragma once

#include "tools/host/HostPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvane::test::vst2
{

/** The built VST 2.4 deliverable. */
juce::File pluginFile();

/** The built test host program. */
juce::File hostProgram();

/** The deliverable's description as JUCE's VST 2.4 host reads it (loaded once per process). */
const juce::PluginDescription& description();

/** A new instance of the deliverable, loaded through the test host's library; fails the current
    test (and returns nullptr) when it cannot be created. */
std::unique_ptr<juce::AudioPluginInstance> createHosted (double sampleRate = 48000.0, int blockSize = 512);

/** The same processor created directly, without a plug-in format in between. */
std::unique_ptr<juce::AudioProcessor> createReference();

/** Deterministic white noise in -0.5..0.5, different per channel. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed);

/**
    Runs a processor directly, as the reference for a hosted render: prepare, then consecutive
    blocks of blockSize samples (the last one shorter) with the host's transport, then release.
    Returns the output channels, as long as the input.
*/
juce::AudioBuffer<float> processDirectly (juce::AudioProcessor& processor,
                                          const juce::AudioBuffer<float>& input, double sampleRate,
                                          int blockSize,
                                          orvane::host::HostPlayHead::Transport transport = {});

/** Largest absolute difference between two buffers of the same shape (infinity if they differ). */
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

} // namespace orvane::test::vst2

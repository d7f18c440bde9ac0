#pragma once

#include "tests/support/TestProcessorBase.h"

#include <vector>

namespace orvane::test
{

/**
    A stereo processor for testing the host's library: it multiplies its input by its "Gain"
    parameter (0..1, default 1) and records, for every block, its length, the host's position and
    the gain it used. It also has a "Trip Speed" parameter (to test names with blanks) and a
    stepped "Mode" parameter.
*/
class RecordingProcessor : public TestProcessorBase
{
public:
    struct Block
    {
        int numSamples = 0;
        juce::int64 hostSample = -1;
        double bpm = 0.0;
        bool playing = false;
        float gain = 0.0f;
    };

    RecordingProcessor();

    std::vector<Block> blocks;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int releaseCount = 0;

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterFloat* tripSpeed = nullptr;
    juce::AudioParameterChoice* mode = nullptr;

    const juce::String getName() const override { return "Recording"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override { ++releaseCount; }
    using TestProcessorBase::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    void getStateInformation (juce::MemoryBlock& data) override;
    void setStateInformation (const void* data, int size) override;
};

} // namespace orvane::test

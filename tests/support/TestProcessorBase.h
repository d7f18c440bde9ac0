#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::test
{

/** The answers every small test processor gives alike: no MIDI, no editor, one unnamed program. A
    derived processor adds its name, buses, processing and state. */
class TestProcessorBase : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
};

} // namespace orvane::test

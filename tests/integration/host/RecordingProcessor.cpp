/*
 * Implements the test processor. The constructor registers three parameters, and prepareToPlay
 * records the settings it is given. processBlock logs each block with the host position and gain
 * and then applies that gain. The state is saved as three floats and is restored only from data of
 * exactly that size.
 */
#include "tests/integration/host/RecordingProcessor.h"

namespace orvane::test
{

RecordingProcessor::RecordingProcessor()
    : TestProcessorBase (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Registration order fixes the indices (Gain 0, Trip Speed 1, Mode 2) that the lookup and
    // automation tests rely on.
    addParameter (gain = new juce::AudioParameterFloat ({ "Gain", 1 }, "Gain", 0.0f, 1.0f, 1.0f));
    addParameter (tripSpeed =
                      new juce::AudioParameterFloat ({ "TripSpeed", 1 }, "Trip Speed", 0.0f, 10.0f, 2.0f));
    addParameter (mode = new juce::AudioParameterChoice ({ "Mode", 1 }, "Mode", { "Low", "Mid", "High" }, 0));
}

void RecordingProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumBlockSize;
}

void RecordingProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Without a play head or position, the logged block keeps its defaults (-1 sample, 0 bpm, not
    // playing).
    Block block;
    block.numSamples = buffer.getNumSamples();
    // The gain is read once, so the logged gain and the applied gain are the same value.
    block.gain = gain->get();

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            block.hostSample = position->getTimeInSamples().orFallback (-1);
            block.bpm = position->getBpm().orFallback (0.0);
            block.playing = position->getIsPlaying();
        }
    }

    blocks.push_back (block);
    // The whole block is scaled by the gain read at its start.
    buffer.applyGain (block.gain);
}

void RecordingProcessor::getStateInformation (juce::MemoryBlock& data)
{
    // Example: gain 0.5, trip speed 2 and mode Mid are saved as {0.5, 2, 1}.
    const float values[] = { gain->get(), tripSpeed->get(), (float)mode->getIndex() };
    data.replaceAll (values, sizeof (values));
}

void RecordingProcessor::setStateInformation (const void* data, int size)
{
    float values[3] = {};
    // Data of any other size is ignored, leaving every parameter unchanged.
    if (size != (int)sizeof (values))
        return;

    // Copying into a local array avoids assumptions about how data is aligned; the mode index is
    // truncated back to an int.
    std::memcpy (values, data, sizeof (values));
    *gain = values[0];
    *tripSpeed = values[1];
    *mode = (int)values[2];
}

} // namespace orvane::test

/*
 * Drives a processor through prepare, block-by-block processing and release. For each block it
 * sets automation for the block's start time, copies input into a scratch buffer and processes it
 * in place. It then copies the first output channels into the result and advances the play head.
 */
#include "tools/host/OfflineRenderer.h"

#include <cmath>
#include <limits>

namespace orvane::host
{

OfflineRenderer::OfflineRenderer (juce::AudioProcessor& processorToRender) noexcept
    : processor (processorToRender)
{
}

juce::AudioBuffer<float> OfflineRenderer::render (const juce::AudioBuffer<float>& input,
                                                  const Settings& settings,
                                                  const ParameterAutomation& automation)
{
    jassert (settings.sampleRate > 0.0 && settings.blockSize > 0);

    // The play head lives on this stack frame, which is why it is detached again before returning.
    HostPlayHead playHead (settings.transport, settings.sampleRate);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    const auto numInputs = processor.getTotalNumInputChannels();
    const auto numOutputs = processor.getTotalNumOutputChannels();
    // A 0.5 s tail at 48000 Hz adds 24000 samples; a negative tail adds none.
    const auto tailSamples = (int)std::lround (settings.tailSeconds * settings.sampleRate);
    const auto totalSamples = input.getNumSamples() + juce::jmax (0, tailSamples);

    juce::AudioBuffer<float> output (numOutputs, totalSamples);
    // The buffer has at least one channel and is as wide as the wider side, so processBlock can
    // write its outputs in place.
    juce::AudioBuffer<float> work (juce::jmax (1, numInputs, numOutputs), settings.blockSize);
    juce::MidiBuffer midi;
    // NaN never compares equal, so each lane's first value is always sent.
    std::vector<float> lastValues (automation.getLanes().size(), std::numeric_limits<float>::quiet_NaN());

    for (int start = 0; start < totalSamples; start += settings.blockSize)
    {
        const auto numSamples = juce::jmin (settings.blockSize, totalSamples - start);
        applyAutomation (automation, (double)start / settings.sampleRate, lastValues);

        work.clear();
        // Within the last input block this is the remainder of the input; once the tail starts it
        // is 0 and the block stays silent.
        const auto fromInput = juce::jlimit (0, numSamples, input.getNumSamples() - start);
        if (input.getNumChannels() > 0)
            for (int c = 0; c < numInputs; ++c)
                work.copyFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), start, fromInput);

        // This view on work's channels has this block's length, so the last, shorter block is
        // passed with its true size.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), numSamples);
        midi.clear();
        processor.processBlock (block, midi);

        for (int c = 0; c < numOutputs; ++c)
            output.copyFrom (c, start, block, c, 0, numSamples);

        playHead.advance (numSamples);

        if (onBlockRendered)
            onBlockRendered (start, numSamples);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return output;
}

void OfflineRenderer::applyAutomation (const ParameterAutomation& automation, double seconds,
                                       std::vector<float>& lastValues)
{
    const auto& parameters = processor.getParameters();
    const auto& lanes = automation.getLanes();

    for (size_t i = 0; i < lanes.size(); ++i)
    {
        // Indexing a juce::Array past its end yields nullptr, so a lane for an index the processor
        // lacks is skipped.
        auto* parameter = parameters[lanes[i].parameterIndex];
        if (parameter == nullptr)
            continue;

        const auto value = ParameterAutomation::valueAt (lanes[i].points, seconds);
        if (value == lastValues[i]) // NaN before the first value, so that one is always set
            continue;

        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
        lastValues[i] = value;
    }
}

} // namespace orvane::host

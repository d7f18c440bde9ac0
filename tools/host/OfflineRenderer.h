#pragma once

#include "tools/host/HostPlayHead.h"
#include "tools/host/ParameterAutomation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvane::host
{

/**
    Runs audio through a processor the way a host's offline bounce does: prepare at a sample rate
    and maximum block size, then process the input in consecutive blocks of that size (the last one
    shorter), with a transport and parameter automation, then release.

    The processor may be a hosted plug-in (juce::AudioPluginInstance) or a processor created
    directly; the renderer only uses juce::AudioProcessor's host-side interface. Automated values
    are set at the start of each block through the parameter's setValue() followed by
    sendValueChangedMessageToListeners(), as a plug-in wrapper does when its host automates it, and
    only when the value differs from the one set before.

    Input channels: the processor's input channel c receives the source's channel c, or its last
    channel when the source has fewer (a mono file feeds both sides of a stereo input).

    Threads: call on the thread that owns the processor (the message thread for hosted plug-ins).
    Allocates; not for real-time use.
*/
class OfflineRenderer
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        HostPlayHead::Transport transport;
        /** Silence appended after the input, in seconds, to hear a tail. */
        double tailSeconds = 0.0;
    };

    explicit OfflineRenderer (juce::AudioProcessor& processorToRender) noexcept;

    /** Called after every block with the block's first sample and its length, for observers. */
    std::function<void (juce::int64 firstSample, int numSamples)> onBlockRendered;

    /** Renders the input and returns the processor's main outputs (input length plus tail). */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const Settings& settings,
                                     const ParameterAutomation& automation);

private:
    void applyAutomation (const ParameterAutomation& automation, double seconds,
                          std::vector<float>& lastValues);

    juce::AudioProcessor& processor;
};

} // namespace orvane::host

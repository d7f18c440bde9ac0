#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvane::clap
{

/**
    The play head a wrapped processor reads: the host's latest CLAP transport, moved on to the start
    of the slice of the block being processed.

    The audio thread calls setTransport at the start of each block and for each transport event, and
    setSliceOffset before each call into the processor; the processor calls getPosition from its
    process call on the same thread. Nothing allocates or locks.
*/
class ClapPlayHead final : public juce::AudioPlayHead
{
public:
    /** Sets the sample rate used to advance positions within a block. Main thread, while inactive. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Copies @p transport, or forgets the transport when it is nullptr (a free-running host).
        Offsets count from here until the next call. Audio thread. */
    void setTransport (const clap_event_transport_t* transport, uint32_t atSample) noexcept;

    /** Sets the first sample of the slice the processor is about to process, counted from the start
        of the block. Audio thread. */
    void setSliceOffset (uint32_t sampleInBlock) noexcept;

    /** The host's position at the start of the current slice; nullopt without a transport. */
    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport_t transport{};
    bool hasTransport = false;
    uint32_t transportSample = 0;
    uint32_t sliceSample = 0;
    double sampleRate = 44100.0;
};

} // namespace orvane::clap

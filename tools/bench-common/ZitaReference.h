#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <zita-convolver.h>

namespace orvane::bench
{

/**
    zita-convolver set up as the benchmarks' reference: two inputs, no latency (the smallest
    partition equals the host block, the largest is zita-convolver's maximum, density 0.5).
    Construct, add the responses, start; the destructor stops zita-convolver's background threads,
    waiting for them, and frees its memory. A step zita-convolver refuses ends the process with a
    message, as a benchmark without its reference has nothing to compare.

    All calls come from one thread, the one that feeds the audio.
*/
class ZitaReference
{
public:
    /** Configures numOutputs outputs for responses of up to maxLengthSamples, processing blockSize
        samples per cycle. Allocates. */
    ZitaReference (int numOutputs, int maxLengthSamples, int blockSize);

    /** Stops the background threads, sleeping until they have ended, and frees everything. */
    ~ZitaReference();

    /** Convolves input 0 with the response's channel 0 into firstOutput and input 1 with its
        channel 1 into firstOutput + 1. zita-convolver takes its own copy of the samples during the
        call. Before start(); allocates. */
    void addStereoResponse (const juce::AudioBuffer<float>& response, int firstOutput);

    /** Starts the background threads at an absolute priority under a scheduling policy
        (SCHED_OTHER with priority 0, or SCHED_FIFO). */
    void start (int priority, int policy);

    /** Copies one block (the block size given at construction) of both channels into the inputs and
        runs one cycle. Synchronous, the cycle waits for the background levels; otherwise a level
        that is not ready is skipped and reported late. Returns zita-convolver's flags
        (Convproc::FL_LATE, ...). */
    int process (const float* const* channels, int numSamples, bool synchronous) noexcept;

    /** An output's samples of the last cycle, one block long. */
    const float* getOutput (int output) const noexcept;

private:
    Convproc convolver;

    JUCE_DECLARE_NON_COPYABLE (ZitaReference)
};

} // namespace orvane::bench

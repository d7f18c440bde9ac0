#pragma once

#include "framework/dsp/Buffer.h"
#include "framework/dsp/SingleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace zarnik
{

/**
    Zero-latency convolution of a mono stream with a long response at a bounded cost per call.

    With a head size H and a tail size T (powers of two, 2H <= T), the response is split into:
    - the head stage, partitions of H, convolved in every call with no added latency;
    - the first tail, response samples up to 2T after the head, in one or more uniformly partitioned
      stages whose partition size grows by four from stage to stage (the first tail of a classic
      two-stage design is one stage of H partitions; splitting it keeps the number of products per
      sample small even when T is many times H). A stage of partition S starts at least S samples
      into the response, so each block of S input samples is convolved the moment it is complete and
      its result is added into a ring of future output;
    - the tail stage, partitions of T from sample 2T on. Its work is handed to startTailJob() at every
      tail-block boundary (every T input samples) and is due one tail block later, when its result
      is played for a further tail block (2T after its input).
    The output equals the direct convolution with the trimmed response for any sequence of call
    lengths, with no delay.

    The tail job is exposed as a pair of hooks: this class runs it at once on the calling thread;
    zarnik::Convolver runs it on its own thread. Both hooks are called from process() and reset().

    Storage: a new init() reuses what the last one allocated where the sizes allow (stages, rings and
    blocks keep their storage when the head and tail sizes stay; the tail stage's spectra grow or
    shrink in place within what reserve() set aside), so rebuilding the same convolver with another
    response does not churn the process's memory.

    Threading: init() and reserve() allocate (not on the audio thread). process() and reset() allocate nothing
    and take no lock of their own; the only blocking point is waitForTailJob() at a tail-block
    boundary. process(), reset() and init() must not overlap; the owner keeps them apart (reset()
    may overlap a running tail job).
*/
class DoubleConvolver
{
public:
    DoubleConvolver();
    virtual ~DoubleConvolver();

    /** Prepares convolution with response[0 .. length). Trailing samples below the silence
        threshold are dropped first; an empty result leaves the convolver not ready, and process()
        then leaves its output untouched. headSize and tailSize are rounded up to powers of two;
        tailSize is raised to at least twice headSize. Always returns true. Allocates. */
    bool init (int headSize, int tailSize, const float* response, int length);

    /** Sets aside storage for responses of up to length samples with these head and tail sizes
        (rounded as by init()), so that later inits up to that length keep their storage. Reserves
        address space only; waits for a running tail job first. Allocates. */
    void reserve (int headSize, int tailSize, int length);

    /** Convolves length samples; input and output must be different arrays. Overwrites output.
        Does nothing while not ready. Audio thread; waits for the tail job at tail-block boundaries. */
    void process (const float* input, float* output, int length) noexcept;

    /** Returns to silence, keeping the response: later output depends only on later input. Does not
        wait for a running tail job (its result is dropped at the next tail-block boundary) and
        writes only a few block lengths, so the audio thread may call it between process() calls. */
    void reset() noexcept;

    /** True once init() has been given a response that was not silent. */
    bool isReady() const noexcept { return ready; }

    int getHeadSize() const noexcept { return headSize; }
    int getTailSize() const noexcept { return tailSize; }
    int getResponseLength() const noexcept { return responseLength; }

    /** Partition sizes of the first-tail stages, smallest first (empty when the head alone reaches
        the tail stage or the end of the response). */
    std::vector<int> getFirstTailPartitionSizes() const;

    /** True when the response reaches the tail stage (2T samples or more). */
    bool hasTailStage() const noexcept { return !tailPlaying.isEmpty(); }

protected:
    /** Starts the tail job for the block just copied to the background block. Default: runs it. */
    virtual void startTailJob() noexcept;

    /** Returns once the last started tail job has finished. Default: nothing to wait for. */
    virtual void waitForTailJob() noexcept;

    /** The tail job: convolves the background block with the tail stage into the filling buffer. */
    void runTailJob() noexcept;

private:
    struct FirstTailStage
    {
        SingleConvolver convolver;
        int blockSize = 0; // S, samples
        int offset = 0;    // first response sample of the stage; at least S
    };

    void runFirstTailStages() noexcept;

    bool ready = false;
    int responseLength = 0;
    int headSize = 0;
    int tailSize = 0;
    int tailFill = 0;              // input samples gathered in the current tail block
    int playPosition = 0;          // read position in tailPlaying, moves with tailFill
    int stepSize = 0;              // process() stops at every multiple of this to run the stages
    bool tailResetPending = false; // reset() came while the tail stage may have been in use

    SingleConvolver headStage;
    std::vector<std::unique_ptr<FirstTailStage>> firstTailStages;
    SingleConvolver tailStage;

    Buffer<float> futureOutput; // ring of first-tail results still to be played
    std::size_t futureMask = 0;
    std::size_t futurePosition = 0; // ring index of the next output sample
    Buffer<float> stageOutput;      // one first-tail stage's block result

    Buffer<float> tailCollect;     // input of the current tail block
    Buffer<float> tailFilling;     // tail result being computed (owned by the tail job meanwhile)
    Buffer<float> tailPlaying;     // tail result being played
    Buffer<float> backgroundBlock; // tail block handed to the tail job

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleConvolver)
};

} // namespace zarnik

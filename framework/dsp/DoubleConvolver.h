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
      sample small even when T is many times H). Each block of S input samples is convolved once it
      is complete and its result is added into a ring of future output:
      - the smallest stage (S = 4H) starts S samples into the response and is convolved at once, in
        the call that completes the block;
      - every larger stage starts 2S samples into the response, so its result is first needed one
        stage block after its input is complete: its block is handed to startStageJob() and
        collected at the next block boundary of that stage, after waitForStageJob();
    - the tail stage, partitions of T from sample 2T on. Its work is handed to startTailJob() at every
      tail-block boundary (every T input samples) and is due one tail block later, when its result
      is played for a further tail block (2T after its input).
    So the audio thread itself convolves only the head and the smallest first-tail stage; the large
    transforms of the other stages happen on whichever thread runs the jobs.

    All block boundaries may be shifted by a block phase given to init(): the convolver then behaves
    as if phase samples of silence had come before the first input, which moves the calls that
    carry block work without changing the output. Convolvers run one after another on one audio
    thread use different phases so that their block work lands in different calls.

    The output equals the direct convolution with the trimmed response for any sequence of call
    lengths, with no delay, whatever the phase.

    The jobs are exposed as pairs of hooks: this class runs them at once on the calling thread;
    zarnik::Convolver runs them on its own thread. The hooks are called from process(), reset()
    and init().

    Storage: a new init() reuses what the last one allocated where the sizes allow (stages with
    their job blocks, rings and blocks keep their storage when the head and tail sizes stay; the
    tail stage's spectra grow or shrink in place within what reserve() set aside), so rebuilding the
    same convolver with another response does not churn the process's memory.

    Threading: init() and reserve() allocate (not on the audio thread). process() and reset()
    allocate nothing and take no lock of their own; the only blocking points are the waits for jobs
    at block boundaries. process(), reset() and init() must not overlap; the owner keeps them apart
    (reset() may overlap running jobs).
*/
class DoubleConvolver
{
public:
    DoubleConvolver();
    virtual ~DoubleConvolver();

    /** Prepares convolution with response[0 .. length). Trailing samples below the silence
        threshold are dropped first; an empty result leaves the convolver not ready, and process()
        then leaves its output untouched. headSize and tailSize are rounded up to powers of two;
        tailSize is raised to at least twice headSize. blockPhase (taken modulo the tail size)
        shifts every block boundary, see above. shouldStop is asked before each stage and within
        each stage's transforms (see SingleConvolver::init): when it answers true, init() returns
        false and leaves the convolver empty and not ready, as a silent response does. Otherwise
        returns true. Allocates. */
    bool init (int headSize, int tailSize, const float* response, int length, int blockPhase = 0,
               const StopQuery& shouldStop = {});

    /** Sets aside storage for responses of up to length samples with these head and tail sizes
        (rounded as by init()), so that later inits up to that length keep their storage. Reserves
        address space only; waits for a running tail job first. Allocates. */
    void reserve (int headSize, int tailSize, int length);

    /** Convolves length samples; input and output must be different arrays. Overwrites output.
        Does nothing while not ready. Audio thread; waits for the tail job at tail-block boundaries. */
    void process (const float* input, float* output, int length) noexcept;

    /** Returns to silence, keeping the response: later output depends only on later input. Does not
        wait for running jobs (each result is dropped at the next boundary of its stage) and writes
        only a few block lengths, so the audio thread may call it between process() calls. */
    void reset() noexcept;

    /** True once init() has been given a response that was not silent. */
    bool isReady() const noexcept { return ready; }

    int getHeadSize() const noexcept { return headSize; }
    int getTailSize() const noexcept { return tailSize; }
    int getResponseLength() const noexcept { return responseLength; }
    int getBlockPhase() const noexcept { return blockPhase; }

    /** Partition sizes of the first-tail stages, smallest first (empty when the head alone reaches
        the tail stage or the end of the response). */
    std::vector<int> getFirstTailPartitionSizes() const;

    /** Number of first-tail stages whose blocks are handed to startStageJob() (all but the
        smallest). */
    int getStageJobCount() const noexcept;

    /** Most first-tail stages there can be (sizes 4H, 16H, ... up to T / 2 with T < 2^31). */
    static constexpr int maxFirstTailStages = 15;

    /** True when the response reaches the tail stage (2T samples or more). */
    bool hasTailStage() const noexcept { return !tailPlaying.isEmpty(); }

protected:
    /** Starts the tail job for the block just copied to the background block. Default: runs it. */
    virtual void startTailJob() noexcept;

    /** Returns once the last started tail job has finished. Default: nothing to wait for. */
    virtual void waitForTailJob() noexcept;

    /** The tail job: convolves the background block with the tail stage into the filling buffer. */
    void runTailJob() noexcept;

    /** Starts the job of first-tail stage `stage` (its index among the first-tail stages, smallest
        first; 1 or more, as the smallest stage is no job) for the block just copied to that stage's
        job input. Default: runs it. */
    virtual void startStageJob (int stage) noexcept;

    /** Returns once the last started job of that stage has finished. Default: nothing to wait for. */
    virtual void waitForStageJob (int stage) noexcept;

    /** The job of first-tail stage `stage`: convolves its job input into its job output. */
    void runStageJob (int stage) noexcept;

private:
    struct FirstTailStage
    {
        SingleConvolver convolver;
        int blockSize = 0;         // S, samples
        int offset = 0;            // first response sample of the stage; S, or at least 2S for a job
        bool isJob = false;        // convolved by stage jobs, one stage block after its input
        bool resetPending = false; // reset() came while a job may have been using the stage
        Buffer<float> jobInput;    // S samples: the block handed to the job
        Buffer<float> jobOutput;   // S samples: the job's result, collected at the next boundary
    };

    /** Frees every stage and buffer: the state of a silent response. */
    void releaseStages();
    void runFirstTailStages() noexcept;
    void collectAndStartStageJob (int stage) noexcept;

    bool ready = false;
    int responseLength = 0;
    int headSize = 0;
    int tailSize = 0;
    int tailFill = 0;              // input samples gathered in the current tail block
    int playPosition = 0;          // read position in tailPlaying, moves with tailFill
    int stepSize = 0;              // process() stops at every multiple of this to run the stages
    int blockPhase = 0;            // tailFill after init() and reset(): shifts every block boundary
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

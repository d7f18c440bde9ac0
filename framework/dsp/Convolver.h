#pragma once

#include "framework/dsp/ConvolverBackgroundThread.h"
#include "framework/dsp/DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace zarnik
{

/**
    A zarnik::DoubleConvolver whose jobs, the tail job and the jobs of the larger first-tail stages,
    run on its own "ConvolutionBackground" thread, started at construction with the highest
    priority and stopped by the destructor.

    At every block boundary of a stage that runs as jobs, process() collects that stage's job started
    at its previous boundary: the thread has one block of that stage of audio time for the block's
    work (one tail block for the tail stage). Requested jobs run one at a time in order of stage
    size, smallest (soonest due) first. A job the thread has not begun by its deadline (a starved
    thread on an overloaded machine) is taken back and run by the caller, which costs what the job
    costs instead of an unbounded wait for the scheduler; only a job already under way is waited
    for, without a time limit. Between boundaries the audio thread and a job touch disjoint buffers;
    the hand-over happens after the wait. A re-init() waits for outstanding jobs first; reset()
    leaves them alone and drops their results at the next boundaries.
*/
class Convolver final : public DoubleConvolver
{
public:
    Convolver();

    /** Stops the background thread (after its current job) before anything it uses goes. */
    ~Convolver() override;

protected:
    void startTailJob() noexcept override;
    void waitForTailJob() noexcept override;
    void startStageJob (int stage) noexcept override;
    void waitForStageJob (int stage) noexcept override;

private:
    friend class ConvolverBackgroundThread;

    /** Runs the requested jobs, smallest stage first and the tail job last, until none is left,
        signalling the end of each; called by the background thread only. */
    void runBackgroundJob() noexcept;

    /** Takes a requested job that nobody has begun; true when this caller is to run it. */
    bool claimJob (std::uint32_t bit) noexcept;

    /** Bit of the tail job in requestedJobs; bit i is first-tail stage i. */
    static constexpr std::uint32_t tailJobBit = 1u << maxFirstTailStages;

    std::atomic<std::uint32_t> requestedJobs{ 0 };
    detail::WakeEvent backgroundFinished{ true };                    // tail job: signalled while none is due
    std::array<detail::WakeEvent, maxFirstTailStages> stageFinished; // per stage, likewise
    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Convolver)
};

} // namespace zarnik

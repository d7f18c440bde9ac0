/*
 * Runs a DoubleConvolver's tail and stage jobs on a background thread, with one bit per job in
 * requestedJobs and one WakeEvent per job. A start resets the event and then sets the bit. A wait
 * clears the bit itself; if the bit was still set, the calling thread runs the job before it waits
 * on the event.
 */
#include "framework/dsp/Convolver.h"

namespace zarnik
{

Convolver::Convolver()
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    for (auto& event : stageFinished)
        event.signal();
    backgroundThread->startThread (juce::Thread::Priority::highest);
}

Convolver::~Convolver()
{
    backgroundThread.reset();
}

void Convolver::startTailJob() noexcept
{
    // The reset must come before the bit is set: otherwise the thread could claim, run and signal
    // first, and this reset would leave the wait blocked.
    backgroundFinished.reset();
    requestedJobs.fetch_or (tailJobBit);
    backgroundThread->requestJob();
}

void Convolver::waitForTailJob() noexcept
{
    if (claimJob (tailJobBit))
    {
        runTailJob();
        backgroundFinished.signal();
    }
    backgroundFinished.wait();
}

void Convolver::startStageJob (int stage) noexcept
{
    stageFinished[(std::size_t)stage].reset();
    requestedJobs.fetch_or (1u << stage);
    backgroundThread->requestJob();
}

void Convolver::waitForStageJob (int stage) noexcept
{
    auto& finished = stageFinished[(std::size_t)stage];
    if (claimJob (1u << stage))
    {
        runStageJob (stage);
        finished.signal();
    }
    finished.wait();
}

bool Convolver::claimJob (std::uint32_t bit) noexcept
{
    // Atomically clears the bit and reports whether it was set, so exactly one caller wins each
    // requested job.
    return (requestedJobs.fetch_and (~bit) & bit) != 0;
}

void Convolver::runBackgroundJob() noexcept
{
    // One job claimed at a time, the smallest stage (soonest due) first and the tail job last; a
    // job requested meanwhile is taken in turn.
    for (auto jobs = requestedJobs.load(); jobs != 0; jobs = requestedJobs.load())
    {
        // Takes the lowest set bit: 0b0110 gives 0b0010, which is stage 1. The tail bit lies above
        // every stage bit, so it is taken last.
        const auto bit = jobs & (~jobs + 1u);
        if (!claimJob (bit))
            continue;

        if (bit == tailJobBit)
        {
            runTailJob();
            backgroundFinished.signal();
        }
        else
        {
            const auto stage = __builtin_ctz (bit);
            runStageJob (stage);
            stageFinished[(std::size_t)stage].signal();
        }
    }
}

} // namespace zarnik

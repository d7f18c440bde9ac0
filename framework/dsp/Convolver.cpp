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
    backgroundFinished.reset();
    requestedJobs.fetch_or (tailJobBit);
    backgroundThread->requestJob();
}

void Convolver::waitForTailJob() noexcept
{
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
    stageFinished[(std::size_t)stage].wait();
}

void Convolver::runBackgroundJob() noexcept
{
    // A job requested meanwhile is taken by the next pass; smaller stages are due sooner.
    for (auto jobs = requestedJobs.exchange (0); jobs != 0; jobs = requestedJobs.exchange (0))
    {
        for (int stage = 1; stage < maxFirstTailStages; ++stage)
            if ((jobs & (1u << stage)) != 0)
            {
                runStageJob (stage);
                stageFinished[(std::size_t)stage].signal();
            }

        if ((jobs & tailJobBit) != 0)
        {
            runTailJob();
            backgroundFinished.signal();
        }
    }
}

} // namespace zarnik

#include "framework/dsp/Convolver.h"

namespace zarnik
{

Convolver::Convolver()
    : backgroundThread (std::make_unique<ConvolverBackgroundThread> (*this))
{
    backgroundThread->startThread (juce::Thread::Priority::highest);
}

Convolver::~Convolver()
{
    backgroundThread.reset();
}

void Convolver::startTailJob() noexcept
{
    backgroundFinished.reset();
    backgroundThread->requestJob();
}

void Convolver::waitForTailJob() noexcept
{
    backgroundFinished.wait();
}

void Convolver::runBackgroundJob() noexcept
{
    runTailJob();
    backgroundFinished.signal();
}

} // namespace zarnik

#include "framework/dsp/ConvolverEngineThread.h"
#include "framework/dsp/detail/ThreadStop.h"

#include "framework/dsp/ConvolverEngine.h"

namespace zarnik
{

ConvolverEngineThread::ConvolverEngineThread (ConvolverEngine& ownerToUse)
    : juce::Thread ("ConvolverEngineParameters")
    , owner (ownerToUse)
{
}

ConvolverEngineThread::~ConvolverEngineThread()
{
    detail::stopWithoutKilling (*this, stopTimeoutMs);
}

void ConvolverEngineThread::requestJob() noexcept
{
    jobRequested.store (true);
    notify();
}

void ConvolverEngineThread::run()
{
    while (!threadShouldExit())
    {
        wait (-1);

        if (jobRequested.exchange (false))
            owner.runReshapeJob();
    }

    // A job requested too late to run still has to be marked as over.
    if (jobRequested.exchange (false))
        owner.abandonReshapeJob();
}

} // namespace zarnik

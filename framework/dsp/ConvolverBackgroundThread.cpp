#include "framework/dsp/ConvolverBackgroundThread.h"
#include "framework/dsp/detail/ThreadStop.h"

#include "framework/dsp/Convolver.h"

namespace zarnik
{

ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& ownerToUse)
    : juce::Thread ("ConvolutionBackground")
    , owner (ownerToUse)
{
}

ConvolverBackgroundThread::~ConvolverBackgroundThread()
{
    detail::stopWithoutKilling (*this, stopTimeoutMs);
}

void ConvolverBackgroundThread::requestJob() noexcept
{
    jobRequested.store (true);
    notify();
}

void ConvolverBackgroundThread::run()
{
    while (!threadShouldExit())
    {
        wait (-1);

        // A job that was requested is always finished, even when the thread is about to exit, so
        // that no one waiting for it is left waiting.
        if (jobRequested.exchange (false))
            owner.runBackgroundJob();
    }

    if (jobRequested.exchange (false))
        owner.runBackgroundJob();
}

} // namespace zarnik

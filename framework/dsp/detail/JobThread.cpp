#include "framework/dsp/detail/JobThread.h"

namespace zarnik::detail
{

JobThread::JobThread (const juce::String& name)
    : juce::Thread (name)
{
}

JobThread::~JobThread()
{
    jassert (!isThreadRunning());
}

void JobThread::requestJob() noexcept
{
    jobRequested.store (true);
    wakeUp.signal();
}

void JobThread::wake() noexcept
{
    wakeUp.signal();
}

void JobThread::waitForWake (int timeoutMs) noexcept
{
    wakeUp.wait (timeoutMs);
    wakeUp.reset();
}

void JobThread::stop (int timeoutMs)
{
    signalThreadShouldExit();
    wake();
    if (!waitForThreadToExit (timeoutMs))
    {
        DBG ("Waiting on for " << getThreadName() << " to finish its step");
        waitForThreadToExit (-1);
    }
}

void JobThread::run()
{
    while (!threadShouldExit() && !ExitGuard::hasExitBegun())
    {
        // The flag is looked at first: a job's own waitForWake() may have used up the wake of a
        // request that arrived while it ran.
        if (!jobRequested.load())
            wakeUp.wait();
        wakeUp.reset();

        if (threadShouldExit() || ExitGuard::hasExitBegun())
            break;
        if (jobRequested.exchange (false))
            runJob();
    }

    if (jobRequested.exchange (false))
        runLateJob();
}

} // namespace zarnik::detail

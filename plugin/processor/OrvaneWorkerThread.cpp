#include "plugin/processor/OrvaneWorkerThread.h"

OrvaneWorkerThread::OrvaneWorkerThread (const juce::String& name)
    : zarnik::detail::JobThread (name)
{
}

OrvaneWorkerThread::~OrvaneWorkerThread() = default;

void OrvaneWorkerThread::requestRun() noexcept
{
    requested.fetch_add (1);
    requestJob();
}

bool OrvaneWorkerThread::waitUntilIdle (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        // Reset before looking: a run that ends after the look signals after the reset.
        runEnded.reset();
        if (!isBusy())
            return true;

        auto waitMs = -1;
        if (timeoutMs >= 0)
        {
            const auto remaining = deadline - juce::Time::getMillisecondCounterHiRes();
            if (remaining <= 0.0)
                return false;
            waitMs = static_cast<int> (remaining) + 1;
        }
        runEnded.wait (waitMs);
    }
}

void OrvaneWorkerThread::runJob()
{
    // Every request made up to here is served by this run; one made later asks for another run.
    const auto served = requested.load();
    runWork();
    completed.store (served);
    runEnded.signal();
}

void OrvaneWorkerThread::runLateJob()
{
    completed.store (requested.load());
    runEnded.signal();
}

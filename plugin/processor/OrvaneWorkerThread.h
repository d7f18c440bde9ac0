#pragma once

#include "framework/dsp/detail/JobThread.h"
#include "framework/dsp/detail/WakeEvent.h"

#include <atomic>
#include <cstdint>

/**
    A worker of the processor: started with the processor, it sleeps until its job is asked for, runs
    the job once and sleeps again, until the processor stops it before anything the job touches goes.

    Asking for the job (requestRun) is real-time safe: an atomic counter and a futex wake, no lock, no
    allocation and no thread creation, so the audio thread may ask at any time. A request that arrives
    while the job runs is not lost: the job runs once more after it.
*/
class OrvaneWorkerThread : public zarnik::detail::JobThread
{
public:
    explicit OrvaneWorkerThread (const juce::String& name);

    /** The derived class must have stopped the thread by then. */
    ~OrvaneWorkerThread() override;

    /** Asks for one run of the job. Any thread, the audio thread included. */
    void requestRun() noexcept;

    /** True from a request until a run that began after it has ended. */
    bool isBusy() const noexcept { return requested.load() != completed.load(); }

    /** Waits until the worker is no longer busy, up to timeoutMs (negative: without a limit). True
        when it is idle. Not the audio thread. */
    bool waitUntilIdle (int timeoutMs);

protected:
    /** The job. Runs on the worker only. */
    virtual void runWork() = 0;

private:
    void runJob() final;

    /** A job asked for after the thread was told to exit is dropped: the processor is going. */
    void runLateJob() final;

    std::atomic<std::uint32_t> requested{ 0 };
    std::atomic<std::uint32_t> completed{ 0 };
    zarnik::detail::WakeEvent runEnded;

    JUCE_DECLARE_NON_COPYABLE (OrvaneWorkerThread)
};

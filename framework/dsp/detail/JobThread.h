#pragma once

#include "framework/core/ExitGuard.h"
#include "framework/dsp/detail/WakeEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace zarnik::detail
{

/**
    A worker thread that sleeps until a job is requested, runs it and sleeps again.

    requestJob() and wake() are real-time safe: an atomic flag and a zarnik::detail::WakeEvent, so
    the audio thread starts jobs without a lock or an allocation. A derived class calls stop() in its
    destructor, while everything its jobs use is still there.

    When the library's exit begins (zarnik::ExitGuard) with the owner still alive, the thread is
    asked to exit and woken like by stop(), and ends after the step it is in; a thread started after
    that ends at once. Either way a job still requested then is handed to runLateJob().
*/
class JobThread : public juce::Thread
{
public:
    explicit JobThread (const juce::String& name);

    /** The thread must have been stopped by then. */
    ~JobThread() override;

    /** Marks a job as requested and wakes the thread. */
    void requestJob() noexcept;

    /** Ends a waitForWake() of the running job, or the sleep between jobs. */
    void wake() noexcept;

    /** Pauses the running job until wake() is called or timeoutMs has passed. Called by the job. */
    void waitForWake (int timeoutMs) noexcept;

    /** Asks the thread to exit, wakes it and waits for it: up to timeoutMs, then, should a slow step
        still be running (a heavily loaded or instrumented process), for as long as that step takes.
        A thread killed by force can leave a lock held or the heap broken, so a worker is never
        killed; jobs check threadShouldExit() between short steps, which bounds the wait. */
    void stop (int timeoutMs);

protected:
    virtual void runJob() = 0;

    /** A job requested too late to run, once the thread has been asked to exit: by default it still
        runs, so that nobody waiting for it is left waiting. */
    virtual void runLateJob() { runJob(); }

private:
    void run() final;

    std::atomic<bool> jobRequested{ false };
    WakeEvent wakeUp;
    /** Last, so that it is withdrawn before the event that its stop hook signals goes. */
    ExitGuard::Registration exitRegistration{ *this, [this] { wake(); } };

    JUCE_DECLARE_NON_COPYABLE (JobThread)
};

} // namespace zarnik::detail

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace zarnik
{

class ConvolverEngine;

/**
    The thread ("ConvolverEngineParameters") that runs one zarnik::ConvolverEngine's reshaping jobs.

    It sleeps until a job is requested, runs it and sleeps again. The job looks at its cancel and
    exit flags between short steps (a few tens of milliseconds of work at most), and its waits for
    the building flag wake on notify(), so the destructor's stop ends well inside its limit.
*/
class ConvolverEngineThread final : public juce::Thread
{
public:
    /** Time the destructor allows the thread to finish, milliseconds. */
    static constexpr int stopTimeoutMs = 3000;

    explicit ConvolverEngineThread (ConvolverEngine& owner);

    /** Asks the thread to exit, wakes it and waits for it (stopTimeoutMs, then on until its step ends;
        never a forced kill). The owner cancels
        a running job first. */
    ~ConvolverEngineThread() override;

    /** Marks a job as requested and wakes the thread. Called on the audio thread: signals an
        event, allocates nothing. */
    void requestJob() noexcept;

    void run() override;

private:
    ConvolverEngine& owner;
    std::atomic<bool> jobRequested{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngineThread)
};

} // namespace zarnik

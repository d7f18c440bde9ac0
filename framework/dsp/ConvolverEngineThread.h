#pragma once

#include "framework/dsp/detail/JobThread.h"

namespace zarnik
{

class ConvolverEngine;

/**
    The thread ("ConvolverEngineParameters") that runs one zarnik::ConvolverEngine's reshaping jobs.

    It sleeps until a job is requested, runs it and sleeps again. The job looks at its cancel and
    exit flags between short steps (a few tens of milliseconds of work at most), and its waits for
    the building flag end on wake(), so the destructor's stop ends well inside its limit.
*/
class ConvolverEngineThread final : public detail::JobThread
{
public:
    /** Time the destructor allows the thread to finish, milliseconds. */
    static constexpr int stopTimeoutMs = 3000;

    explicit ConvolverEngineThread (ConvolverEngine& owner);

    /** Stops the thread (stopTimeoutMs, then on until its step ends; never a forced kill). The owner
        cancels a running job first. */
    ~ConvolverEngineThread() override;

private:
    void runJob() override;

    /** A job requested too late to run is only marked as over. */
    void runLateJob() override;

    ConvolverEngine& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngineThread)
};

} // namespace zarnik

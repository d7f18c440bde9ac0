#pragma once

#include "framework/dsp/detail/JobThread.h"

namespace zarnik
{

class Convolver;

/**
    The thread ("ConvolutionBackground") that runs one zarnik::Convolver's jobs.

    It sleeps until a job is requested, runs the owner's requested jobs and signals the owner. A job
    is a single pass of one stage over one of its blocks, so the thread looks at its exit flag at
    least once per tail block; the destructor stops it well inside its 1000 ms limit.
*/
class ConvolverBackgroundThread final : public detail::JobThread
{
public:
    /** Time the destructor allows the thread to finish its current job. */
    static constexpr int stopTimeoutMs = 1000;

    explicit ConvolverBackgroundThread (Convolver& owner);

    /** Stops the thread (stopTimeoutMs, then on until its job ends; never a forced kill). A job
        that was requested is finished first, so that no one waiting for it is left waiting. */
    ~ConvolverBackgroundThread() override;

private:
    void runJob() override;

    Convolver& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverBackgroundThread)
};

} // namespace zarnik

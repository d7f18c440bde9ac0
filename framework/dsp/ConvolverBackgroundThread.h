#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace zarnik
{

class Convolver;

/**
    The thread ("ConvolutionBackground") that runs one zarnik::Convolver's tail jobs.

    It sleeps until notified, runs the owner's tail job if one was requested and signals the owner.
    A job is a single pass of the tail stage over one tail block, so the thread looks at its exit
    flag at least once per tail block; the destructor stops it well inside its 1000 ms limit.
*/
class ConvolverBackgroundThread final : public juce::Thread
{
public:
    /** Time the destructor allows the thread to finish its current job. */
    static constexpr int stopTimeoutMs = 1000;

    explicit ConvolverBackgroundThread (Convolver& owner);

    /** Asks the thread to exit, wakes it and waits for it (stopTimeoutMs, then on until its step ends;
        never a forced kill). */
    ~ConvolverBackgroundThread() override;

    /** Marks a job as requested and wakes the thread. Real-time safe (signals an event). */
    void requestJob() noexcept;

    void run() override;

private:
    Convolver& owner;
    std::atomic<bool> jobRequested{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverBackgroundThread)
};

} // namespace zarnik

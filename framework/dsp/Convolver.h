#pragma once

#include "framework/dsp/ConvolverBackgroundThread.h"
#include "framework/dsp/DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace zarnik
{

/**
    A zarnik::DoubleConvolver whose tail jobs run on its own "ConvolutionBackground" thread, started
    at construction with the highest priority and stopped by the destructor.

    At every tail-block boundary process() waits, without a time limit, for the job started at the
    previous boundary: the thread has one tail block of audio time for T samples of tail stage work.
    Between boundaries the audio thread and the job touch disjoint buffers; the hand-over happens
    after the wait. A re-init() waits for an outstanding job first; reset() leaves the job alone and
    drops its result at the next boundary.
*/
class Convolver final : public DoubleConvolver
{
public:
    Convolver();

    /** Stops the background thread (after its current job) before anything it uses goes. */
    ~Convolver() override;

protected:
    void startTailJob() noexcept override;
    void waitForTailJob() noexcept override;

private:
    friend class ConvolverBackgroundThread;

    /** Runs one job and signals its end; called by the background thread only. */
    void runBackgroundJob() noexcept;

    detail::WakeEvent backgroundFinished{ true }; // signalled while no job is due
    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Convolver)
};

} // namespace zarnik

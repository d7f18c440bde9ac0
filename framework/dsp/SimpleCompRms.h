#pragma once

#include "framework/dsp/EnvelopeDetector.h"
#include "framework/dsp/SimpleComp.h"

namespace zarnik
{

/**
    The compressor of SimpleComp with an RMS side chain: the mean square of the stereo input is
    averaged by a one-pole of the window length (5 ms by default) before the peak detector sees its
    square root. Nothing in the product constructs it.

    Polymorphic value type: no allocation, no lock.
*/
class SimpleCompRms : public SimpleComp
{
public:
    SimpleCompRms() noexcept;

    /** Averaging window in ms (the averager's time constant). */
    virtual void setWindow (double ms) noexcept { averager.setTimeConstant (ms); }
    virtual double getWindow() const noexcept { return averager.getTimeConstant(); }

    /** Clears the detector state and the mean square. */
    void initRuntime() noexcept override;

    /** Sets the rate of the base compressor and of the averager. */
    void setSampleRate (double hz) noexcept override;

    /** Compresses one stereo sample in place by its averaged RMS level. */
    void processRms (double& left, double& right) noexcept;

private:
    EnvelopeDetector averager;
    double meanSquare = detectorFloor;
};

} // namespace zarnik

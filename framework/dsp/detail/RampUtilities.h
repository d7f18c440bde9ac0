#pragma once

#include "framework/core/LinearRamp.h"

namespace zarnik::detail
{

/** Ends a running ramp at its target without changing its length. */
template <typename Value>
void snapToTarget (LinearRamp<Value>& ramp) noexcept
{
    ramp.current = ramp.target;
    ramp.countdown = -1;
}

/** Sets the ramp's value and target at once, leaving it idle. */
template <typename Value>
void setImmediately (LinearRamp<Value>& ramp, Value value) noexcept
{
    ramp.target = value;
    snapToTarget (ramp);
}

/** Gives the ramp a rate and a length in samples and snaps it to its target. */
template <typename Value>
void prepareSteps (LinearRamp<Value>& ramp, double sampleRate, int steps) noexcept
{
    ramp.sampleRate = sampleRate;
    ramp.steps = steps;
    snapToTarget (ramp);
}

/** True while the ramp still moves towards its target. */
template <typename Value>
bool isRamping (const LinearRamp<Value>& ramp) noexcept
{
    return ramp.countdown > 0;
}

} // namespace zarnik::detail

#pragma once

#include <cmath>

namespace zarnik
{

/**
    Linear smoother over a value type (float or double): a new target is reached in a fixed number of
    equal steps, one per call of getNext().

    Plain value type with public fields; no allocation, no lock. prepare() runs while audio is stopped;
    setTarget() and getNext() run on the thread that owns the ramp.
*/
template <typename Value>
struct LinearRamp
{
    /** Rate the ramp length was computed for, in Hz. */
    double sampleRate = 44100.0;
    /** Smoothed value last produced. */
    Value current = static_cast<Value> (0.01);
    /** Value being ramped towards. */
    Value target = static_cast<Value> (0.01);
    /** Increment per sample of the running ramp. */
    Value step = static_cast<Value> (0);
    /** Samples left in the running ramp; 0 or less means idle (current then equals target). */
    int countdown = -1;
    /** Ramp length in samples. */
    int steps = 441;

    /** Stores the rate, sets the ramp length to floor (seconds * rate) samples and snaps the value to the
        target, abandoning a running ramp. */
    void prepare (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        steps = static_cast<int> (std::floor (seconds * newSampleRate));
        current = target;
        countdown = -1;
    }

    /** Starts a full-length ramp from the present value towards newValue; an unchanged target (exact
        comparison) does nothing. With no steps the value jumps at once. */
    void setTarget (Value newValue) noexcept
    {
        if (newValue == target)
            return;

        target = newValue;
        countdown = steps;

        if (steps > 0)
            step = (newValue - current) / static_cast<Value> (steps);
        else
            current = newValue;
    }

    /** Advances the ramp by one sample and returns the new value; an idle ramp returns its target. The
        last step lands exactly on the target. */
    Value getNext() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;

        if (countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }
};

} // namespace zarnik

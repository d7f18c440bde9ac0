#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zarnik
{

/**
    A linear smoother: moves from its current value to a target in a fixed number of equal steps,
    one step per call of getNext().

    Plain value type with public fields; each copy carries its own sample rate. Until prepare() is
    called it runs 441 steps (10 ms at 44.1 kHz) and starts idle at 0.01; owners may set other start
    values directly.

    Invariant: whenever countdown <= 0 the ramp is idle and current equals target.

    Threading: not synchronised. One thread owns a ramp (for parameters and DSP classes, the audio
    thread) and is the only one that calls its functions or touches its fields. No function allocates,
    locks or throws.

    @tparam ValueType  float for most uses, double where the extra precision matters (filters).
*/
template <typename ValueType = float>
struct LinearRamp
{
    /** Rate the initial length is counted at, in Hz. */
    static constexpr double defaultSampleRate = 44100.0;
    /** Start value of current and target. */
    static constexpr ValueType initialValue = static_cast<ValueType> (0.01);
    /** Ramp length before prepare(): 10 ms at the default rate. */
    static constexpr std::int32_t defaultSteps = 441;

    /** Rate, in Hz, that steps was computed for. */
    double sampleRate = defaultSampleRate;
    /** The smoothed value last produced. */
    ValueType current = initialValue;
    /** The value being ramped towards. */
    ValueType target = initialValue;
    /** Increment per call of the running ramp. */
    ValueType step = static_cast<ValueType> (0);
    /** Calls left in the running ramp; 0 or less means idle. */
    std::int32_t countdown = -1;
    /** Ramp length in calls (samples); 0 or less makes every new target take effect at once. */
    std::int32_t steps = defaultSteps;

    /** Sets the ramp length to floor (seconds * newSampleRate) samples and snaps the ramp to its
        target (current = target, idle); a running ramp is abandoned at its target. A length beyond
        the range of a 32-bit int is clamped into it; a NaN length gives 0 steps. */
    void prepare (double newSampleRate, double seconds) noexcept
    {
        sampleRate = newSampleRate;
        steps = toSteps (std::floor (seconds * newSampleRate));
        current = target;
        countdown = -1;
    }

    /** Starts a full-length ramp from the present current value to newValue. Does nothing when
        newValue equals target exactly (a NaN always counts as new). With steps <= 0 the value jumps
        to newValue at once. A new target during a running ramp restarts the ramp from current. */
    void setTarget (ValueType newValue) noexcept
    {
        if (newValue == target)
            return;

        target = newValue;
        countdown = steps;

        if (steps > 0)
            step = (newValue - current) / static_cast<ValueType> (steps);
        else
            current = newValue;
    }

    /** Advances the ramp by one sample and returns the new current value; the last step of a ramp
        lands exactly on target. When idle, returns target. */
    ValueType getNext() noexcept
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

    /** True while a ramp is running. */
    bool isRunning() const noexcept { return countdown > 0; }

private:
    static std::int32_t toSteps (double samples) noexcept
    {
        if (std::isnan (samples))
            return 0;

        constexpr auto lowest = static_cast<double> (std::numeric_limits<std::int32_t>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<std::int32_t>::max());

        if (samples <= lowest)
            return std::numeric_limits<std::int32_t>::min();
        if (samples >= highest)
            return std::numeric_limits<std::int32_t>::max();

        return static_cast<std::int32_t> (samples);
    }
};

} // namespace zarnik

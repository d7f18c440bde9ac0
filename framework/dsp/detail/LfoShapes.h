#pragma once

#include <cmath>

namespace zarnik::detail
{

/** Constants and the deterministic waveforms shared by the phase-accumulator oscillators. The phase
    theta is in radians, [0, 2 pi); every waveform lies in [-1, 1]. */
struct LfoShapes
{
    static constexpr double pi = 3.141592653589793;
    static constexpr double twoPi = 6.283185307179586;
    static constexpr double halfPi = 1.5707963267948966;
    static constexpr double inversePi = 0.3183098861837907;
    /** pi rounded to single precision, as the rising half-cosine adds it. */
    static constexpr double singlePrecisionPi = 3.1415927410125732;

    static double sine (double theta) noexcept { return std::sin (theta); }

    /** 0 at theta = 0, 1 at pi / 2, -1 at 3 pi / 2. */
    static double triangle (double theta) noexcept
    {
        auto c = theta + halfPi;
        if (c >= twoPi)
            c -= twoPi;
        return c < pi ? c * inversePi * 2.0 - 1.0 : 3.0 - 2.0 * c * inversePi;
    }

    static double rampUp (double theta) noexcept { return theta * inversePi - 1.0; }
    static double rampDown (double theta) noexcept { return 1.0 - theta * inversePi; }

    static double pulse (double theta, float width) noexcept
    {
        return theta < static_cast<double> (width) * twoPi ? 1.0 : -1.0;
    }

    static double risingHalfCosine (double theta) noexcept
    {
        return std::cos (theta * 0.5 + singlePrecisionPi);
    }
    static double fallingHalfCosine (double theta) noexcept { return std::cos (theta * 0.5); }

    static double risingExponential (double theta) noexcept
    {
        return 2.0 * (1.0 - std::pow (1.0 + theta, -theta)) - 1.0;
    }

    static double fallingExponential (double theta) noexcept
    {
        return 2.0 * std::pow (1.0 + theta, -theta) - 1.0;
    }

    /** Sign of the half cycle that theta lies in: 1 before width x 2 pi, -1 after it. */
    static int halfCycleSign (double theta, float width) noexcept
    {
        return theta < static_cast<double> (width) * twoPi ? 1 : -1;
    }

    /** Brings any finite phase into [0, 2 pi). */
    static double wrap (double theta) noexcept
    {
        if (theta >= 0.0 && theta < twoPi)
            return theta;

        theta = std::fmod (theta, twoPi);
        if (theta < 0.0)
            theta += twoPi;
        return theta < twoPi ? theta : 0.0;
    }
};

} // namespace zarnik::detail

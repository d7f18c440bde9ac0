/*
 * RMS key for SimpleComp. processRms runs the mean of the two channels' squares through averager
 * into meanSquare, then hands its square root to applyGain.
 */
#include "framework/dsp/SimpleCompRms.h"

#include <cmath>

namespace zarnik
{

namespace
{
constexpr double defaultWindowMs = 5.0;
constexpr double defaultSampleRate = 44100.0;
} // namespace

SimpleCompRms::SimpleCompRms() noexcept
    : averager (defaultWindowMs, defaultSampleRate)
{
}

void SimpleCompRms::initRuntime() noexcept
{
    SimpleComp::initRuntime();
    meanSquare = detectorFloor;
}

void SimpleCompRms::setSampleRate (double hz) noexcept
{
    SimpleComp::setSampleRate (hz);
    averager.setSampleRate (hz);
}

void SimpleCompRms::processRms (double& left, double& right) noexcept
{
    // Halving the summed squares keeps a signal of level a on both channels at mean square a
    // squared.
    const auto square = 0.5 * (left * left + right * right);
    averager.run (square + detectorFloor, meanSquare);
    applyGain (std::sqrt (meanSquare), left, right);
}

} // namespace zarnik

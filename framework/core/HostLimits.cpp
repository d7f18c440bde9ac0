/*
 * Checks host sample rates against a finite, inclusive range and clamps announced block sizes.
 */
#include "framework/core/HostLimits.h"

#include <cmath>

namespace zarnik
{

bool HostLimits::isAcceptedSampleRate (double rateHz) noexcept
{
    // NaN fails both comparisons.
    return std::isfinite (rateHz) && rateHz >= lowestSampleRateHz && rateHz <= highestSampleRateHz;
}

std::optional<int> HostLimits::getBlockSizeInForce (std::int64_t announcedSamples) noexcept
{
    if (announcedSamples < 1)
        return std::nullopt;

    // Clamping before the cast keeps the value within int: 100000 gives 8192, while 512 stays 512.
    return announcedSamples > largestBlockSamples ? largestBlockSamples : (int)announcedSamples;
}

} // namespace zarnik

#pragma once

#include <cstdint>
#include <optional>

namespace zarnik
{

/**
    The sample rates and block sizes that the plug-in runs with, one rule for every plug-in format.
    Each format's entry layer asks it before a host's rate or block size reaches the processor.

    Rates: the rates of audio interfaces, 8 kHz to 768 kHz. A rate outside that range, or one that
    is not a number at all (NaN, infinity), is refused: the convolver engines size their storage by
    the ratio of the host's rate to the responses' rate, and far above the range that size no
    longer fits an int; far below it the per-sample ramps and filters have no meaning.

    Block sizes: a host's largest block must be at least one sample. A larger announced size than
    largestBlockSamples is taken as largestBlockSamples, and the entry layer cuts longer host blocks
    into pieces of at most that length, so that no buffer is ever sized from a number a host made
    up (INT_MAX, for one).

    Any thread; no allocation.
*/
struct HostLimits
{
    /** The lowest and highest sample rates accepted, in Hz. */
    static constexpr double lowestSampleRateHz = 8000.0;
    static constexpr double highestSampleRateHz = 768000.0;

    /** The longest block the processor is prepared for, in samples. */
    static constexpr int largestBlockSamples = 8192;

    /** Whether the processor may run at this rate: finite and within the range above. */
    static bool isAcceptedSampleRate (double rateHz) noexcept;

    /** The block size the processor is prepared for when a host announces blocks of at most
        announcedSamples: that size, at most largestBlockSamples; nothing when it is below 1. */
    static std::optional<int> getBlockSizeInForce (std::int64_t announcedSamples) noexcept;
};

} // namespace zarnik

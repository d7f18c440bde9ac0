#pragma once

#include <cstdint>

namespace zarnik
{

/**
    Cheap white-noise source from two 32-bit words: each value is the second word read as a signed
    32-bit integer, after which x1 ^= x2 and x2 += x1, both modulo 2^32. The words are unsigned, so the
    wrap-around is defined arithmetic rather than signed overflow.

    The raw values span about +/-2^31; multiply them by getScale() (2^-31) for +/-1. The default words
    give the product's fixed sequence; other words give other repeatable sequences.

    Plain value type: no allocation, no lock; runs on the thread that owns it.
*/
class NoiseGenerator
{
public:
    static constexpr std::uint32_t defaultFirstWord = 0x67452301u;
    static constexpr std::uint32_t defaultSecondWord = 0xefcdab89u;

    /** The product's start words (0x67452301 and 0xEFCDAB89). */
    NoiseGenerator() noexcept = default;

    /** A sequence from the given start words. */
    NoiseGenerator (std::uint32_t firstWord, std::uint32_t secondWord) noexcept;

    /** Next raw value, a whole number in [-2^31, 2^31) rounded to float. */
    float getNextValue() noexcept;

    /** Factor that brings the raw values into [-1, 1): 2^-31. */
    float getScale() const noexcept { return scale; }

private:
    float scale = 4.656612873077393e-10f;
    std::uint32_t x1 = defaultFirstWord;
    std::uint32_t x2 = defaultSecondWord;
};

} // namespace zarnik

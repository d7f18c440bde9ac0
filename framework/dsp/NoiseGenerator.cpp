#include "framework/dsp/NoiseGenerator.h"

namespace zarnik
{

namespace
{
constexpr std::uint32_t signBit = 0x80000000u;
constexpr std::int64_t wordRange = std::int64_t{ 1 } << 32;

/** The two's-complement value of a 32-bit word, without relying on an implementation-defined cast. */
std::int64_t asSigned (std::uint32_t word) noexcept
{
    const auto value = static_cast<std::int64_t> (word);
    return (word & signBit) != 0 ? value - wordRange : value;
}
} // namespace

NoiseGenerator::NoiseGenerator (std::uint32_t firstWord, std::uint32_t secondWord) noexcept
    : x1 (firstWord)
    , x2 (secondWord)
{
}

float NoiseGenerator::getNextValue() noexcept
{
    const auto value = static_cast<float> (asSigned (x2));
    x1 ^= x2;
    x2 += x1;
    return value;
}

} // namespace zarnik

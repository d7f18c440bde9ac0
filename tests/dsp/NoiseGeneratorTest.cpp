/*
 * Tests a two-word noise generator. Each call returns the second word read as a signed 32-bit
 * integer and converted to float, then advances both words: x1 ^= x2, then x2 = (x2 + x1) mod
 * 2^32. The tests check the first values of the default words exactly, compare 100000 steps
 * against a 64-bit reference for several seeds, and check that values times getScale fill [-1, 1]
 * with the mean and mean square of a uniform spread.
 */
#include "framework/dsp/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using zarnik::NoiseGenerator;

TEST (NoiseGenerator, StartsWithTheFixedWords)
{
    NoiseGenerator noise;
    // 0xEFCDAB89 read as signed; then x1 = 0x67452301 ^ 0xEFCDAB89 = 0x88888888 and
    // x2 = 0xEFCDAB89 + 0x88888888 = 0x78563411 after the wrap.
    EXPECT_EQ (noise.getNextValue(), -271733879.0f);
    EXPECT_EQ (noise.getNextValue(), 2018915345.0f);
    EXPECT_EQ (noise.getScale(), 1.0f / 2147483648.0f);
}

TEST (NoiseGenerator, WrapsModuloTwoToTheThirtyTwo)
{
    // Reference in 64-bit arithmetic with an explicit modulo.
    constexpr std::int64_t range = std::int64_t{ 1 } << 32;
    // The seeds include both all-ones and high-bit words, so the addition overflows and the signed
    // reading turns negative.
    const std::pair<std::uint32_t, std::uint32_t> seeds[]{ { NoiseGenerator::defaultFirstWord,
                                                             NoiseGenerator::defaultSecondWord },
                                                           { 0xffffffffu, 0x7fffffffu },
                                                           { 1u, 0x80000000u } };

    for (const auto& [first, second] : seeds)
    {
        SCOPED_TRACE (second);
        NoiseGenerator noise (first, second);
        std::int64_t x1 = first, x2 = second;

        for (int i = 0; i < 100000; ++i)
        {
            // Words at or above 2^31 read as negative, as in a signed 32-bit view: for example,
            // 0xffffffff reads as -1.
            const auto expected = static_cast<float> (x2 >= range / 2 ? x2 - range : x2);
            ASSERT_EQ (noise.getNextValue(), expected) << i;
            x1 ^= x2;
            // The modulo models 32-bit wrap-around; x1 needs none, since an xor of two 32-bit
            // values stays below 2^32.
            x2 = (x2 + x1) % range;
        }
    }
}

TEST (NoiseGenerator, ScaledValuesSpreadOverTheUnitRange)
{
    NoiseGenerator noise;
    double sum = 0.0, sumOfSquares = 0.0;
    constexpr int count = 200000;

    for (int i = 0; i < count; ++i)
    {
        // getScale is 1/2^31, which maps the signed range onto [-1, 1).
        const auto v = static_cast<double> (noise.getNextValue() * noise.getScale());
        ASSERT_GE (v, -1.0);
        ASSERT_LE (v, 1.0);
        sum += v;
        sumOfSquares += v * v;
    }

    EXPECT_NEAR (sum / count, 0.0, 0.02);
    // A uniform spread over [-1, 1] has mean 0 and mean square 1/3.
    EXPECT_NEAR (sumOfSquares / count, 1.0 / 3.0, 0.02); // a uniform spread over [-1, 1]
}

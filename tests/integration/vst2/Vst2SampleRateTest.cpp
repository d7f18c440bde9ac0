// Sample rates that no audio interface runs at, sent through the raw dispatcher of the built
// deliverable (effSetSampleRate) before switching on. VST 2.4 has no way to refuse a rate, so the
// effect stays silent until the host sets one it accepts, and then processes. Before, a rate of
// about 2.5e7 or more overflowed the convolver engines' storage size (UBSan stops the test in the
// AddressSanitizer build), and infinity, NaN or 0 reached the processor.
//
// With "Wet" at 0 a processed block is its input ("Dry" at 0 dB).

#include "tests/integration/vst2/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

namespace orvane::test::vst2
{

namespace
{
constexpr int blockSamples = 512;
constexpr float acceptedRate = 48000.0f;
constexpr double sameSampleTolerance = 1.0e-5;
constexpr std::uint32_t noiseSeed = 99;

struct RateCase
{
    const char* name;
    float rate;
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

const RateCase refusedRates[] = {
    { "TwentyFiveMegahertz", 2.5e7f },
    { "PlusInfinity", std::numeric_limits<float>::infinity() },
    { "NotANumber", std::numeric_limits<float>::quiet_NaN() },
    { "OneMegahertz", 1.0e6f },
    { "FourKilohertz", 4000.0f },
    { "Zero", 0.0f },
};

std::unique_ptr<RawStereoBlock<float>> runBlock (AEffect* effect)
{
    auto block = std::make_unique<RawStereoBlock<float>> (blockSamples, noiseSeed);
    effect->processReplacing (effect, block->inputPointers.data(), block->outputPointers.data(),
                              blockSamples);
    return block;
}

class Vst2SampleRateTest : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (Vst2SampleRateTest, TheEffectIsSilentUntilTheHostSetsARateItAccepts)
{
    RawVst2Effect effect;
    ASSERT_NE (effect.get(), nullptr) << effect.getError();
    ASSERT_TRUE (effect.setParameter ("Wet", 0.0f));

    effect.switchOn (GetParam().rate, blockSamples);
    const auto refused = runBlock (effect.get());
    for (const auto& output : refused->outputs)
        for (const auto sample : output)
            ASSERT_EQ (sample, 0.0f);

    effect.dispatch (effMainsChanged, 0, 0);
    effect.switchOn (acceptedRate, blockSamples);
    const auto block = runBlock (effect.get());
    for (std::size_t channel = 0; channel < 2; ++channel)
        for (std::size_t i = 0; i < (std::size_t)blockSamples; ++i)
            ASSERT_NEAR (block->outputs[channel][i], block->inputs[channel][i], sameSampleTolerance);
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst2SampleRateTest, ::testing::ValuesIn (refusedRates),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace orvane::test::vst2

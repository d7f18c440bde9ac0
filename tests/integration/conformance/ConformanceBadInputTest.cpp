// Hostile input: a burst of NaN, infinity and subnormal samples in the middle of ordinary audio. The
// output stays finite, free of subnormals and bounded during and after the burst, and once the burst
// has passed the plug-in sounds exactly as if the burst had been silence.

#include "tests/integration/conformance/ConformanceHost.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::test::conformance
{
namespace
{

enum class Burst
{
    nan,
    positiveInfinity,
    negativeInfinity,
    subnormal,
    mixed
};

std::string nameOf (Burst burst)
{
    switch (burst)
    {
    case Burst::nan:
        return "NaN";
    case Burst::positiveInfinity:
        return "PlusInfinity";
    case Burst::negativeInfinity:
        return "MinusInfinity";
    case Burst::subnormal:
        return "Subnormal";
    case Burst::mixed:
        return "Mixed";
    }
    return "Unknown";
}

struct BadInputCase
{
    Deliverable deliverable;
    Burst burst;
    double rate;
    int block;
};

constexpr double leadSeconds = 0.25;
constexpr double burstSeconds = 0.05;
constexpr double afterSeconds = 1.0;
/** Same code, same input: the two runs may differ only by rounding of the vector loops. */
constexpr float sameOutputTolerance = 1.0e-5f;

/** The bad value for sample i of the burst; mixed bursts scatter every kind among the audio. */
float badSample (Burst burst, int i, float audio) noexcept
{
    constexpr auto nanValue = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto subnormalValue = std::numeric_limits<float>::denorm_min() * 4096.0f;
    switch (burst)
    {
    case Burst::nan:
        return nanValue;
    case Burst::positiveInfinity:
        return infinity;
    case Burst::negativeInfinity:
        return -infinity;
    case Burst::subnormal:
        return (i & 1) != 0 ? subnormalValue : -subnormalValue;
    case Burst::mixed:
    {
        constexpr float kinds[] = { nanValue, infinity, -infinity, subnormalValue };
        return i % 3 == 0 ? kinds[(i / 3) % 4] : audio;
    }
    }
    return audio;
}

/** Runs noise, a burst (bad values, or silence where they would be) and noise again; returns the
    output of the first two channels. */
juce::AudioBuffer<float> run (const BadInputCase& c, bool withBadValues)
{
    auto instance = createInstance (c.deliverable, c.rate, c.block);
    if (instance == nullptr || !prepare (*instance, 2, 2, c.rate, c.block))
    {
        ADD_FAILURE() << "could not prepare";
        return {};
    }

    const auto burstStart = static_cast<juce::int64> (leadSeconds * c.rate);
    const auto burstEnd = burstStart + static_cast<juce::int64> (burstSeconds * c.rate);
    const auto total = burstEnd + static_cast<juce::int64> (afterSeconds * c.rate);

    juce::AudioBuffer<float> output (2, static_cast<int> (total));
    juce::AudioBuffer<float> block (2, c.block);
    juce::MidiBuffer midi;

    for (juce::int64 done = 0; done < total; done += c.block)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (c.block, total - done));
        juce::AudioBuffer<float> slice (block.getArrayOfWritePointers(), 2, n);
        fillSignal (slice, n, Signal::noise, done, c.rate);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto position = done + i;
                if (position < burstStart || position >= burstEnd)
                    continue;
                const auto index = static_cast<int> (position - burstStart) + ch;
                const auto bad = badSample (c.burst, index, slice.getSample (ch, i));
                const auto replaced =
                    std::isfinite (bad) && std::fpclassify (bad) != FP_SUBNORMAL ? bad : 0.0f;
                slice.setSample (ch, i, withBadValues ? bad : replaced);
            }

        instance->processBlock (slice, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, static_cast<int> (done), slice, ch, 0, n);
    }

    instance->releaseResources();
    return output;
}

class ConformanceBadInputTest : public ::testing::TestWithParam<BadInputCase>
{
};

TEST_P (ConformanceBadInputTest, OutputStaysFiniteAndRecovers)
{
    const auto c = GetParam();
    const auto hostile = run (c, true);
    const auto clean = run (c, false);
    ASSERT_EQ (hostile.getNumSamples(), clean.getNumSamples());
    ASSERT_GT (hostile.getNumSamples(), 0);

    OutputStats stats;
    stats.add (hostile, 2, hostile.getNumSamples());
    EXPECT_EQ (stats.nonFinite, 0);
    EXPECT_EQ (stats.subnormal, 0);
    EXPECT_LE (stats.peak, outputBound);

    // The bad samples count as silence: the rest of the output is the clean run's.
    const auto burstEnd = static_cast<int> ((leadSeconds + burstSeconds) * c.rate);
    float largestDifference = 0.0f;
    int firstDifferent = -1;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = burstEnd; i < hostile.getNumSamples(); ++i)
        {
            const auto d = std::abs (hostile.getSample (ch, i) - clean.getSample (ch, i));
            if (!(d <= sameOutputTolerance) && firstDifferent < 0)
                firstDifferent = i;
            if (!(d <= largestDifference))
                largestDifference = d;
        }
    EXPECT_LE (largestDifference, sameOutputTolerance) << "first differing sample " << firstDifferent;
}

std::vector<BadInputCase> makeCases()
{
    std::vector<BadInputCase> cases;
    for (const auto d : { Deliverable::vst2, Deliverable::clap })
        for (const auto burst :
             { Burst::nan, Burst::positiveInfinity, Burst::negativeInfinity, Burst::subnormal, Burst::mixed })
        {
            cases.push_back ({ d, burst, 48000.0, 256 });
            if (soakRun)
            {
                cases.push_back ({ d, burst, 44100.0, 1 });
                cases.push_back ({ d, burst, 96000.0, 4096 });
            }
        }
    if (!soakRun)
        for (const auto d : { Deliverable::vst2, Deliverable::clap })
            cases.push_back ({ d, Burst::mixed, 44100.0, 16 });
    return cases;
}

/** The case's name, for test names and for gtest's printing of parameters. */
std::string nameOf (const BadInputCase& c)
{
    return nameOf (c.deliverable) + "_" + nameOf (c.burst) + "_" +
           std::to_string (static_cast<int> (c.rate)) + "Hz_Block" + std::to_string (c.block);
}

void PrintTo (const BadInputCase& c, std::ostream* os)
{
    *os << nameOf (c);
}

INSTANTIATE_TEST_SUITE_P (Bursts, ConformanceBadInputTest, ::testing::ValuesIn (makeCases()),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

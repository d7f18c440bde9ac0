// Both deliverables at the rates, block sizes (fixed and changing every block), layouts and input
// signals hosts use: the output is always finite, never subnormal and bounded.

#include "tests/integration/conformance/ConformanceHost.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace orvane::test::conformance
{
namespace
{

/** Block size 0 means a random size every block, from 1 to randomMaximumBlock. */
constexpr int randomBlock = 0;
constexpr int randomMaximumBlock = 2048;
/** Length of a default run in samples (0.5 s at 48 kHz), whatever the rate: enough to pass the
    first partitions of every engine, short enough for the suite's time budget. */
constexpr juce::int64 defaultSamples = 24000;
constexpr double soakSeconds = 3.0;

constexpr double allRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int allBlocks[] = { 1, 16, 64, 256, 512, 1024, 4096, randomBlock };
constexpr Signal allSignals[] = { Signal::silence, Signal::noise, Signal::sweep, Signal::dc };

struct Layout
{
    int inputs;
    int outputs;
};
constexpr Layout allLayouts[] = { { 2, 2 }, { 1, 2 }, { 1, 1 } };

struct ProcessCase
{
    Deliverable deliverable;
    double rate;
    int block;
    Layout layout;
    Signal signal;
};

class ConformanceProcessingTest : public ::testing::TestWithParam<ProcessCase>
{
};

TEST_P (ConformanceProcessingTest, OutputIsFiniteNotSubnormalAndBounded)
{
    const auto c = GetParam();
    const auto maximumBlock = c.block == randomBlock ? randomMaximumBlock : c.block;

    auto instance = createInstance (c.deliverable, c.rate, maximumBlock);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (prepare (*instance, c.layout.inputs, c.layout.outputs, c.rate, maximumBlock));

    const auto total = soakRun ? static_cast<juce::int64> (soakSeconds * c.rate) : defaultSamples;
    juce::AudioBuffer<float> buffer (2, maximumBlock);
    juce::MidiBuffer midi;
    juce::Random sizes (static_cast<juce::int64> (c.rate) + maximumBlock);
    OutputStats stats;

    for (juce::int64 done = 0; done < total;)
    {
        const auto wanted = c.block == randomBlock ? 1 + sizes.nextInt (randomMaximumBlock) : c.block;
        const auto n = static_cast<int> (std::min<juce::int64> (wanted, total - done));

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        fillSignal (block, n, c.signal, done, c.rate);
        instance->processBlock (block, midi);
        stats.add (block, c.layout.outputs, n);
        done += n;
    }

    EXPECT_EQ (stats.nonFinite, 0);
    EXPECT_EQ (stats.subnormal, 0);
    EXPECT_LE (stats.peak, outputBound);
    instance->releaseResources();
}

std::vector<ProcessCase> makeCases()
{
    std::vector<ProcessCase> cases;
    std::set<std::tuple<int, double, int, int, int, int>> seen;
    const auto add = [&] (Deliverable d, double rate, int block, Layout layout, Signal signal)
    {
        if (seen.insert ({ static_cast<int> (d), rate, block, layout.inputs, layout.outputs,
                           static_cast<int> (signal) })
                .second)
            cases.push_back ({ d, rate, block, layout, signal });
    };

    for (const auto d : { Deliverable::vst2, Deliverable::clap })
    {
        if (soakRun)
        {
            for (const auto rate : allRates)
                for (const auto block : allBlocks)
                    for (const auto layout : allLayouts)
                        for (const auto signal : allSignals)
                            add (d, rate, block, layout, signal);
            continue;
        }

        // Every rate with a small fixed size and a changing size; every size at 48 kHz; every
        // layout and every signal at 48 kHz with a usual size.
        for (const auto rate : allRates)
        {
            add (d, rate, 64, allLayouts[0], Signal::noise);
            add (d, rate, randomBlock, allLayouts[0], Signal::sweep);
        }
        for (const auto block : allBlocks)
            add (d, 48000.0, block, allLayouts[0], Signal::noise);
        for (const auto layout : allLayouts)
            add (d, 48000.0, 512, layout, Signal::noise);
        for (const auto signal : allSignals)
            add (d, 48000.0, 512, allLayouts[0], signal);
        add (d, 44100.0, 1, allLayouts[1], Signal::sweep);
        add (d, 96000.0, randomBlock, allLayouts[2], Signal::dc);
    }
    return cases;
}

/** The case's name, for test names and for gtest's printing of parameters. */
std::string nameOf (const ProcessCase& c)
{
    return nameOf (c.deliverable) + "_" + std::to_string (static_cast<int> (c.rate)) + "Hz_" +
           (c.block == randomBlock ? std::string ("RandomBlocks") : "Block" + std::to_string (c.block)) +
           "_" + std::to_string (c.layout.inputs) + "to" + std::to_string (c.layout.outputs) + "_" +
           nameOf (c.signal);
}

void PrintTo (const ProcessCase& c, std::ostream* os)
{
    *os << nameOf (c);
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksLayoutsSignals, ConformanceProcessingTest,
                          ::testing::ValuesIn (makeCases()),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

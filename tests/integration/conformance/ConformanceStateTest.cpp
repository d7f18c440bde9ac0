// Deterministic state: saving twice gives the same bytes, and a fresh instance that loads them saves
// the same bytes again; for the defaults, for random values, and for random values after processing.

#include "tests/integration/conformance/ConformanceHost.h"

#include <gtest/gtest.h>

namespace orvane::test::conformance
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int processedBlocks = 32;

struct StateCase
{
    Deliverable deliverable;
    /** 0: the defaults; otherwise the seed of the random values. */
    int seed;
    bool processBeforeSaving;
};

/** A block of noise, which also delivers queued parameter values to the plug-in. */
void processBlocks (juce::AudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        fillSignal (block, blockSize, Signal::noise, b * blockSize, sampleRate);
        processor.processBlock (block, midi);
    }
}

class ConformanceStateTest : public ::testing::TestWithParam<StateCase>
{
};

TEST_P (ConformanceStateTest, SavingIsDeterministicAndSurvivesAReload)
{
    const auto c = GetParam();
    auto first = createInstance (c.deliverable, sampleRate, blockSize);
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (prepare (*first, 2, 2, sampleRate, blockSize));

    if (c.seed != 0)
    {
        juce::Random random (c.seed);
        setRandomValues (*first, random);
    }
    processBlocks (*first, c.processBeforeSaving ? processedBlocks : 1);

    juce::MemoryBlock saved, savedAgain;
    first->getStateInformation (saved);
    first->getStateInformation (savedAgain);
    ASSERT_GT (saved.getSize(), 0u);
    EXPECT_EQ (saved, savedAgain);

    auto second = createInstance (c.deliverable, sampleRate, blockSize);
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (prepare (*second, 2, 2, sampleRate, blockSize));
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processBlocks (*second, 1);

    juce::MemoryBlock reloaded;
    second->getStateInformation (reloaded);
    EXPECT_EQ (reloaded, saved) << "saved:\n"
                                << saved.toString() << "\nafter reload:\n"
                                << reloaded.toString();

    // Every parameter shows the same value (as text: a host's copy of a stepped parameter may keep
    // the unrounded value it sent, where the reloaded one holds the step the plug-in chose).
    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(),
                   first->getParameters()[i]->getCurrentValueAsText())
            << first->getParameters()[i]->getName (64);

    first->releaseResources();
    second->releaseResources();
}

/** The case's name, for test names and for gtest's printing of parameters. */
std::string nameOf (const StateCase& c)
{
    return nameOf (c.deliverable) + (c.seed == 0 ? "_Defaults" : "_Random" + std::to_string (c.seed)) +
           (c.processBeforeSaving ? "_AfterProcessing" : "");
}

void PrintTo (const StateCase& c, std::ostream* os)
{
    *os << nameOf (c);
}

INSTANTIATE_TEST_SUITE_P (
    States, ConformanceStateTest,
    ::testing::Values (StateCase{ Deliverable::vst2, 0, false }, StateCase{ Deliverable::vst2, 11, false },
                       StateCase{ Deliverable::vst2, 12, true }, StateCase{ Deliverable::clap, 0, false },
                       StateCase{ Deliverable::clap, 11, false }, StateCase{ Deliverable::clap, 12, true }),
    [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

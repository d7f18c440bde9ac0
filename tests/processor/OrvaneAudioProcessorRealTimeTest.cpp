// Real-time safety of the processor itself: once loads, reshapes and fades have ended, processBlock
// neither allocates nor takes a lock, whatever stages are switched on.

#include "plugin/processor/OrvaneAudioProcessor.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

/** Long enough for any worker job; only reached when something hangs. */
constexpr int workerWaitMs = 20000;

struct RealTimeCase
{
    const char* name;
    std::function<void (OrvaneAudioProcessor&)> configure;
    int inputs = 2, outputs = 2;
    double rate = 48000.0;
    int block = 256;
};

void PrintTo (const RealTimeCase& c, std::ostream* os)
{
    *os << c.name;
}

void switchOn (juce::AudioProcessorParameter* parameter)
{
    parameter->setValueNotifyingHost (1.0f);
}

class OrvaneAudioProcessorRealTimeTest : public ::testing::TestWithParam<RealTimeCase>
{
protected:
    /** Processes `seconds` of noise from sample `position` on. */
    void process (double seconds)
    {
        const auto& c = GetParam();
        juce::MidiBuffer midi;
        const auto end = position + static_cast<juce::int64> (seconds * c.rate);
        for (; position < end; position += c.block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < c.block; ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (buffer, midi);
        }
    }

    OrvaneAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::Random random{ 3 };
    juce::int64 position = 0;
};

TEST_P (OrvaneAudioProcessorRealTimeTest, SteadyStateProcessingNeitherAllocatesNorLocks)
{
    const auto& c = GetParam();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));
    ASSERT_TRUE (processor.setBusesLayout (layout));
    if (c.configure)
        c.configure (processor);
    processor.prepareToPlay (c.rate, c.block);
    buffer.setSize (c.outputs, c.block);

    // Every block hands over what is pending; the workers' jobs end between these blocks.
    for (int i = 0; i < 4; ++i)
    {
        process (0.1);
        ASSERT_TRUE (processor.thread1.waitForThreadToExit (workerWaitMs));
        ASSERT_TRUE (processor.thread2.waitForThreadToExit (workerWaitMs));
    }
    process (1.5); // fades and ramps end

    std::size_t allocations = 0, locks = 0;
    {
        orvane::test::AllocationCounter allocationCounter;
        orvane::test::LockCounter lockCounter;
        process (1.0);
        allocations = allocationCounter.getCount();
        locks = lockCounter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
    if (orvane::test::LockCounter::isAvailable())
    {
        EXPECT_EQ (locks, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, OrvaneAudioProcessorRealTimeTest,
    ::testing::Values (RealTimeCase{ "Defaults", {} },
                       RealTimeCase{ "Dynamic", [] (auto& p) { switchOn (p.dynamic); } },
                       RealTimeCase{ "PitchLow", [] (auto& p) { p.pitch->setValueNotifyingHost (0.0f); } },
                       RealTimeCase{ "PillowHowlSoftClip",
                                     [] (auto& p)
                                     {
                                         switchOn (p.pillow);
                                         switchOn (p.howl);
                                         switchOn (p.softClip);
                                     } },
                       RealTimeCase{ "TripAndChains",
                                     [] (auto& p)
                                     {
                                         switchOn (p.tripEnable);
                                         switchOn (p.chain1);
                                         switchOn (p.chain2);
                                     } },
                       RealTimeCase{ "Mono", {}, 1, 1 },
                       RealTimeCase{ "MonoToStereoSmallBlocks", {}, 1, 2, 44100.0, 16 },
                       RealTimeCase{ "Bypassed", [] (auto& p) { switchOn (p.bypass); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace

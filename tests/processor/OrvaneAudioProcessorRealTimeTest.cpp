// Real-time safety of the processor itself: once loads, reshapes and fades have ended, processBlock
// neither allocates nor takes a lock, whatever stages are switched on; nor do the blocks that carry a
// parameter change and hand it to the workers and the engines.

#include "plugin/processor/OrvaneAudioProcessor.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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
        ASSERT_TRUE (processor.thread1.waitUntilIdle (workerWaitMs));
        ASSERT_TRUE (processor.thread2.waitUntilIdle (workerWaitMs));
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

/** Processes blocks of noise until the workers and the engines have nothing left to do. */
void settle (OrvaneAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    juce::MidiBuffer midi;
    const auto processFor = [&] (double seconds)
    {
        for (int b = 0; b < static_cast<int> (seconds * 48000.0) / buffer.getNumSamples(); ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (buffer, midi);
        }
    };

    for (int i = 0; i < 4; ++i)
    {
        processFor (0.1);
        ASSERT_TRUE (processor.thread1.waitUntilIdle (workerWaitMs));
        ASSERT_TRUE (processor.thread2.waitUntilIdle (workerWaitMs));
    }
    processFor (1.5);
}

/** Waits while an engine builds or reshapes (sleeping takes no lock and allocates nothing). */
void waitForEngines (OrvaneAudioProcessor& processor)
{
    const auto busy = [&processor]
    {
        for (const auto& path : processor.engines)
            for (const auto& engine : path)
                if (engine.isBuilding() || engine.isReshapeJobRunning())
                    return true;
        return false;
    };
    for (int waitedMs = 0; busy() && waitedMs < workerWaitMs; ++waitedMs)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

struct ChangeCase
{
    const char* name;
    /** The parameter's name and the normalised value the host sends. */
    const char* parameter;
    float value;
};

void PrintTo (const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OrvaneAudioProcessorChangeTest : public ::testing::TestWithParam<ChangeCase>
{
};

/** A host moves one parameter between two blocks: the block that applies the change, and every block
    after it while the workers and the engines act on it (a settings push, a reshape and its fades, a
    response-set switch and its load), take no lock and allocate nothing. */
TEST_P (OrvaneAudioProcessorChangeTest, BlocksCarryingAChangeNeitherAllocateNorLock)
{
    const auto& c = GetParam();
    constexpr int block = 256;
    constexpr double rate = 48000.0;
    constexpr double followingSeconds = 1.0;

    OrvaneAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::Random random (7);
    settle (processor, buffer, random);

    juce::AudioProcessorParameter* parameter = nullptr;
    for (auto* p : processor.getParameters())
        if (p->getName (64) == c.parameter)
            parameter = p;
    ASSERT_NE (parameter, nullptr);

    juce::MidiBuffer midi;
    std::size_t changeBlockAllocations = 0, changeBlockLocks = 0, allocations = 0, locks = 0;
    parameter->setValue (c.value);
    {
        orvane::test::AllocationCounter allocationCounter;
        orvane::test::LockCounter lockCounter;
        processor.processBlock (buffer, midi);
        changeBlockAllocations = allocationCounter.getCount();
        changeBlockLocks = lockCounter.getCount();

        for (int b = 0; b < static_cast<int> (followingSeconds * rate) / block; ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (buffer, midi);

            // Real time leaves the workers a block's time; here they get as long as they need.
            if (b % 8 == 0)
            {
                processor.thread1.waitUntilIdle (workerWaitMs);
                processor.thread2.waitUntilIdle (workerWaitMs);
                waitForEngines (processor);
            }
        }
        allocations = allocationCounter.getCount();
        locks = lockCounter.getCount();
    }

    EXPECT_EQ (changeBlockAllocations, 0u);
    EXPECT_EQ (allocations, 0u);
    if (orvane::test::LockCounter::isAvailable())
    {
        EXPECT_EQ (changeBlockLocks, 0u);
        EXPECT_EQ (locks, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Changes, OrvaneAudioProcessorChangeTest,
    ::testing::Values (ChangeCase{ "Drive", "Drive", 0.7f }, ChangeCase{ "PitchLow", "Pitch", 0.0f },
                       ChangeCase{ "PitchHigh", "Pitch", 1.0f }, ChangeCase{ "PillowOn", "Pillow", 1.0f },
                       ChangeCase{ "MonoOff", "Mono Enable", 0.0f },
                       ChangeCase{ "DynamicHi", "Dynamic", 1.0f }, ChangeCase{ "BypassOff", "Bypass", 0.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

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

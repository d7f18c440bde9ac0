// Automation and state traffic while audio runs, as busy hosts produce it: every parameter set to a
// random value every block on the audio thread while another thread sets them too; states saved and
// loaded (and garbage offered) on the message thread during processing; "Dynamic", "Pitch" and
// "Pillow" flipped rapidly from two threads. No crash, no hang, and the output stays finite and free
// of subnormals throughout.

#include "tests/integration/conformance/ConformanceHost.h"

#include "targets/clap/host/ClapPluginInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvane::test::conformance
{
namespace
{

enum class Traffic
{
    automationFromTwoThreads,
    stateSaveAndLoad,
    switchFlipping,
    everythingAtOnce
};

std::string nameOf (Traffic traffic)
{
    switch (traffic)
    {
    case Traffic::automationFromTwoThreads:
        return "AutomationFromTwoThreads";
    case Traffic::stateSaveAndLoad:
        return "StateSaveAndLoad";
    case Traffic::switchFlipping:
        return "SwitchFlipping";
    case Traffic::everythingAtOnce:
        return "EverythingAtOnce";
    }
    return "Unknown";
}

struct TrafficCase
{
    Deliverable deliverable;
    Traffic traffic;
    int block;
};

constexpr double sampleRate = 48000.0;
constexpr double defaultSeconds = 1.5;
constexpr double soakSeconds = 60.0;
/** Far longer than any run may take; past it the run counts as hung. */
constexpr double hangSeconds = 300.0;
constexpr int otherThreadPauseMs = 1;
constexpr int messageLoopSliceMs = 2;
constexpr int garbageStateBytes = 97;

bool uses (Traffic wanted, Traffic traffic)
{
    return traffic == wanted || traffic == Traffic::everythingAtOnce;
}

/** Flips the three switches that rebuild the responses to random settings. */
void flipSwitches (juce::AudioProcessorParameter* const* switches, juce::Random& random)
{
    for (int i = 0; i < 3; ++i)
        if (switches[i] != nullptr)
            switches[i]->setValue (random.nextFloat());
}

class ConformanceAutomationTest : public ::testing::TestWithParam<TrafficCase>
{
};

TEST_P (ConformanceAutomationTest, SurvivesTrafficWhileProcessing)
{
    const auto c = GetParam();
    auto instance = createInstance (c.deliverable, sampleRate, c.block);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (prepare (*instance, 2, 2, sampleRate, c.block));

    juce::AudioProcessorParameter* switches[] = { findParameter (*instance, "Dynamic"),
                                                  findParameter (*instance, "Pitch"),
                                                  findParameter (*instance, "Pillow") };
    for (auto* s : switches)
        ASSERT_NE (s, nullptr);

    const auto total = static_cast<juce::int64> ((soakRun ? soakSeconds : defaultSeconds) * sampleRate);
    std::atomic<bool> audioDone{ false };
    OutputStats stats;

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, c.block);
            juce::MidiBuffer midi;
            juce::Random random (1);
            for (juce::int64 done = 0; done < total; done += c.block)
            {
                if (uses (Traffic::automationFromTwoThreads, c.traffic))
                    setRandomValues (*instance, random);
                if (uses (Traffic::switchFlipping, c.traffic))
                    flipSwitches (switches, random);

                fillSignal (block, c.block, Signal::noise, done, sampleRate);
                instance->processBlock (block, midi);
                stats.add (block, 2, c.block);
            }
            audioDone = true;
        });

    std::thread other (
        [&]
        {
            juce::Random random (2);
            while (!audioDone)
            {
                if (uses (Traffic::automationFromTwoThreads, c.traffic))
                    setRandomValues (*instance, random);
                if (uses (Traffic::switchFlipping, c.traffic))
                    flipSwitches (switches, random);
                std::this_thread::sleep_for (std::chrono::milliseconds (otherThreadPauseMs));
            }
        });

    // The message thread: state traffic, and the message loop the plug-ins' main-thread requests need.
    juce::Random random (3);
    std::vector<juce::MemoryBlock> states;
    int stateOperations = 0;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + hangSeconds * 1000.0;
    while (!audioDone)
    {
        if (uses (Traffic::stateSaveAndLoad, c.traffic))
        {
            const auto action = random.nextInt (4);
            if (action == 0 || states.empty())
            {
                states.emplace_back();
                instance->getStateInformation (states.back());
            }
            else if (action == 3)
            {
                juce::MemoryBlock garbage (garbageStateBytes);
                for (size_t i = 0; i < garbage.getSize(); ++i)
                    garbage[i] = static_cast<char> (random.nextInt (256));
                instance->setStateInformation (garbage.getData(), static_cast<int> (garbage.getSize()));
            }
            else
            {
                const auto& state =
                    states[static_cast<size_t> (random.nextInt (static_cast<int> (states.size())))];
                instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            }
            ++stateOperations;
        }

        // The plug-in's main-thread requests, served as a host's message loop serves them.
        if (auto* clapInstance = dynamic_cast<orvane::host::ClapPluginInstance*> (instance.get()))
            clapInstance->runMainThreadTasks();
        std::this_thread::sleep_for (std::chrono::milliseconds (messageLoopSliceMs));

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            ADD_FAILURE() << "processing hung";
            std::abort();
        }
    }

    audio.join();
    other.join();

    EXPECT_EQ (stats.nonFinite, 0);
    EXPECT_EQ (stats.subnormal, 0);
    if (uses (Traffic::stateSaveAndLoad, c.traffic))
    {
        EXPECT_GT (stateOperations, 0);
    }

    // Still alive and well after the traffic: a quiet stretch with default values.
    for (auto* parameter : instance->getParameters())
        parameter->setValue (parameter->getDefaultValue());
    juce::AudioBuffer<float> block (2, c.block);
    juce::MidiBuffer midi;
    OutputStats after;
    for (juce::int64 done = 0; done < static_cast<juce::int64> (sampleRate); done += c.block)
    {
        fillSignal (block, c.block, Signal::sweep, done, sampleRate);
        instance->processBlock (block, midi);
        after.add (block, 2, c.block);
    }
    EXPECT_EQ (after.nonFinite, 0);
    EXPECT_EQ (after.subnormal, 0);
    EXPECT_LE (after.peak, outputBound);
    instance->releaseResources();
}

std::vector<TrafficCase> makeCases()
{
    std::vector<TrafficCase> cases;
    for (const auto d : { Deliverable::vst2, Deliverable::clap })
        for (const auto traffic : { Traffic::automationFromTwoThreads, Traffic::stateSaveAndLoad,
                                    Traffic::switchFlipping, Traffic::everythingAtOnce })
            cases.push_back ({ d, traffic, traffic == Traffic::everythingAtOnce ? 32 : 256 });
    return cases;
}

/** The case's name, for test names and for gtest's printing of parameters. */
std::string nameOf (const TrafficCase& c)
{
    return nameOf (c.deliverable) + "_" + nameOf (c.traffic) + "_Block" + std::to_string (c.block);
}

void PrintTo (const TrafficCase& c, std::ostream* os)
{
    *os << nameOf (c);
}

INSTANTIATE_TEST_SUITE_P (Traffic, ConformanceAutomationTest, ::testing::ValuesIn (makeCases()),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

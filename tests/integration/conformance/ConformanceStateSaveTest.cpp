// A host that saves the plug-in's state over and over while audio plays (autosave, undo snapshots,
// a session manager polling): no block comes out silent, and the audio thread never waits for a lock
// that a save holds.

#include "tests/integration/conformance/ConformanceHost.h"

#include "targets/clap/host/ClapPluginInstance.h"
#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace orvane::test::conformance
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double sineHz = 440.0;
constexpr float sineLevel = 0.5f;
/** Saves made while audio runs, one every few hundred microseconds: a host saving every few
    milliseconds, sped up. */
constexpr int savesWanted = 2000;
constexpr int minimumBlocks = 2000;
constexpr int savePauseUs = 200;
/** Far longer than the run may take; past it the run counts as hung. */
constexpr double hangSeconds = 300.0;

class ConformanceStateSaveTest : public ::testing::TestWithParam<Deliverable>
{
};

TEST_P (ConformanceStateSaveTest, SavingWhileASinePlaysNeitherSilencesNorHoldsUpAudio)
{
    auto instance = createInstance (GetParam(), sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (prepare (*instance, 2, 2, sampleRate, blockSize));

    std::atomic<int> saves{ 0 };
    std::atomic<bool> audioDone{ false };
    int blocks = 0, silentBlocks = 0;
    std::size_t waits = 0;

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            const auto increment = juce::MathConstants<double>::twoPi * sineHz / sampleRate;
            double phase = 0.0;

            LockCounter locks;
            while (blocks < minimumBlocks || saves.load() < savesWanted)
            {
                for (int i = 0; i < blockSize; ++i, phase += increment)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, sineLevel * static_cast<float> (std::sin (phase)));

                instance->processBlock (block, midi);

                ++blocks;
                if (block.getMagnitude (0, blockSize) == 0.0f)
                    ++silentBlocks;
            }
            waits = locks.getWaitCount();
            audioDone = true;
        });

    // The message thread saves, as hosts do, and serves the plug-in's main-thread requests.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + hangSeconds * 1000.0;
    while (!audioDone)
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        ++saves;

        if (auto* clapInstance = dynamic_cast<orvane::host::ClapPluginInstance*> (instance.get()))
            clapInstance->runMainThreadTasks();
        std::this_thread::sleep_for (std::chrono::microseconds (savePauseUs));

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            ADD_FAILURE() << "processing hung";
            std::abort();
        }
    }
    audio.join();

    EXPECT_EQ (silentBlocks, 0) << "of " << blocks << " blocks, during " << saves.load() << " saves";
    if (LockCounter::isAvailable())
    {
        EXPECT_EQ (waits, 0u) << "times the audio thread waited for a lock, in " << blocks
                              << " blocks during " << saves.load() << " saves";
    }
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Deliverables, ConformanceStateSaveTest,
                          ::testing::Values (Deliverable::vst2, Deliverable::clap),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

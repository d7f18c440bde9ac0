// A careless VST 2.4 host closes the effect (effClose, with or without effMainsChanged 0 first) from
// one thread while its audio thread keeps calling processReplacing, also after the close, with the
// effect's pointer and process function kept from before. JUCE's wrapper deletes the effect in
// effClose, so a block that reads the effect after that reads freed memory: run this under
// AddressSanitizer. Every block comes out processed (its input, with "Wet" at 0) or silent.

#include "tests/integration/vst2/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

namespace orvane::test::vst2
{

namespace
{
constexpr int blockSamples = 64;
constexpr float sampleRate = 48000.0f;
constexpr std::uint32_t noiseSeed = 11;
constexpr int rounds = 8;
/** Blocks processed before the close, and blocks the audio thread still sends after it. */
constexpr int blocksBeforeClose = 8;
constexpr int blocksAfterClose = 8;

struct CloseCase
{
    const char* name;
    bool switchOffFirst;
};

void PrintTo (const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

const CloseCase closeCases[] = {
    { "CloseWhileOn", false },
    { "SwitchOffThenClose", true },
};

class Vst2CloseDuringProcessTest : public ::testing::TestWithParam<CloseCase>
{
};

/** Waits until @p counter has grown by @p count. */
void waitForMore (const std::atomic<int>& counter, int count)
{
    const auto before = counter.load();
    while (counter.load() < before + count)
        std::this_thread::yield();
}
} // namespace

TEST_P (Vst2CloseDuringProcessTest, BlocksRacingTheCloseAreProcessedOrSilent)
{
    const auto& c = GetParam();

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        RawVst2Effect effect;
        ASSERT_NE (effect.get(), nullptr) << effect.getError();
        ASSERT_TRUE (effect.setParameter ("Wet", 0.0f));
        effect.switchOn (sampleRate, blockSamples);

        // Kept from before the close, as a host that keeps calling does: the AEffect is gone after it.
        auto* const raw = effect.get();
        const auto process = raw->processReplacing;

        std::atomic<bool> closed{ false };
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::atomic<int> neither{ 0 };
        std::atomic<int> notSilentAfterClose{ 0 };

        std::thread audio (
            [&]
            {
                RawStereoBlock<float> block (blockSamples, noiseSeed);
                while (!stop.load())
                {
                    for (auto& output : block.outputs)
                        std::fill (output.begin(), output.end(), RawStereoBlock<float>::sentinel);

                    const bool afterClose = closed.load();
                    process (raw, block.inputPointers.data(), block.outputPointers.data(), blockSamples);

                    const auto outcome = outcomeOf (block);
                    if (outcome == BlockOutcome::neither)
                        neither.fetch_add (1);
                    if (afterClose && outcome != BlockOutcome::silent)
                        notSilentAfterClose.fetch_add (1);
                    blocks.fetch_add (1);
                }
            });

        waitForMore (blocks, blocksBeforeClose);
        if (c.switchOffFirst)
            effect.dispatch (effMainsChanged, 0, 0);
        effect.close();
        closed.store (true);
        waitForMore (blocks, blocksAfterClose);

        stop.store (true);
        audio.join();

        EXPECT_EQ (neither.load(), 0) << "blocks that were neither processed nor silent";
        EXPECT_EQ (notSilentAfterClose.load(), 0) << "blocks after the close that were not silent";
    }
}

INSTANTIATE_TEST_SUITE_P (Close, Vst2CloseDuringProcessTest, ::testing::ValuesIn (closeCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace orvane::test::vst2

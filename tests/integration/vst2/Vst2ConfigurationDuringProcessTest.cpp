// A careless VST 2.4 host switches the effect off and on and changes its block size and rate from
// one thread while its audio thread is inside processReplacing. Switching on and off frees and
// resizes the buffers a running block uses (JUCE's channel lists, the processor's work buffers), so
// the entry layer keeps the two apart: each block comes out either processed or, when it meets a
// configuration call in progress or a switched-off effect, silent; never half of one and half of
// the other, and never through freed memory (run this under AddressSanitizer and ThreadSanitizer).
//
// With "Wet" at 0 a processed block is its input ("Dry" at 0 dB), so each block shows which it was.

#include "tests/integration/vst2/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <thread>

namespace orvane::test::vst2
{

namespace
{
constexpr int blockSamples = 384;
constexpr std::uint32_t noiseSeed = 7;
/** Processed blocks between two configuration calls while the effect is on. */
constexpr int blocksBetweenCalls = 3;

/** Rounds that change the block size and rate (each one reloads the responses when switched on),
    and rounds that only switch off and on again with the size and rate unchanged (no reload). */
constexpr int changingRounds = 4;
constexpr int plainRounds = 24;
constexpr std::intptr_t blockSizes[] = { 128, 512, 256, 1024 };
constexpr float sampleRates[] = { 44100.0f, 48000.0f };
} // namespace

TEST (Vst2ConfigurationDuringProcess, EachBlockIsProcessedOrSilentWhileAnotherThreadReconfigures)
{
    RawVst2Effect effect;
    ASSERT_NE (effect.get(), nullptr) << effect.getError();
    ASSERT_TRUE (effect.setParameter ("Wet", 0.0f));
    effect.switchOn (sampleRates[0], blockSizes[0]);

    std::atomic<bool> stop{ false };
    std::atomic<int> processed{ 0 };
    std::atomic<int> neither{ 0 };
    auto* const raw = effect.get();

    // The next configuration call comes once a few blocks have run since the last one, so that it
    // meets the audio thread inside a block.
    const auto letBlocksRun = [&processed]
    {
        const auto before = processed.load();
        while (processed.load() < before + blocksBetweenCalls)
            std::this_thread::yield();
    };

    std::thread audio (
        [&]
        {
            RawStereoBlock<float> block (blockSamples, noiseSeed);
            while (!stop.load())
            {
                for (auto& output : block.outputs)
                    std::fill (output.begin(), output.end(), RawStereoBlock<float>::sentinel);

                raw->processReplacing (raw, block.inputPointers.data(), block.outputPointers.data(),
                                       blockSamples);
                const auto outcome = outcomeOf (block);
                if (outcome == BlockOutcome::processed)
                    processed.fetch_add (1);
                if (outcome == BlockOutcome::neither)
                    neither.fetch_add (1);
            }
        });

    for (int round = 0; round < changingRounds + plainRounds; ++round)
    {
        const bool changing = round < changingRounds;
        const auto index = changing ? (std::size_t)round : 0;
        const auto size = blockSizes[index % std::size (blockSizes)];
        const auto rate = sampleRates[index % std::size (sampleRates)];

        letBlocksRun();
        effect.dispatch (effMainsChanged, 0, 0);
        effect.dispatch (effSetBlockSize, 0, size);
        effect.dispatch (effSetSampleRate, 0, 0, nullptr, rate);
        effect.dispatch (effMainsChanged, 0, 1);
        letBlocksRun();
        // Some hosts announce a size while the effect is on, without switching it off first.
        effect.dispatch (effSetBlockSize, 0, blockSizes[(std::size_t) (round + 1) % std::size (blockSizes)]);
    }
    letBlocksRun();

    stop.store (true);
    audio.join();
    EXPECT_EQ (neither.load(), 0) << "blocks that were neither processed nor silent";

    // The effect still works once the host has finished.
    effect.dispatch (effMainsChanged, 0, 0);
    effect.dispatch (effSetBlockSize, 0, blockSamples);
    effect.dispatch (effMainsChanged, 0, 1);
    RawStereoBlock<float> last (blockSamples, noiseSeed);
    raw->processReplacing (raw, last.inputPointers.data(), last.outputPointers.data(), blockSamples);
    EXPECT_EQ (outcomeOf (last), BlockOutcome::processed);
}

} // namespace orvane::test::vst2

// A VST 2.4 host block longer than the size it announced is handed to JUCE's wrapper in pieces, and
// the wrapper asks the host for its time in each. The host answers with its block's start every
// time; the tempo-synced Trip oscillators follow the host's time, so the pieces after the first
// must see it advanced. One effect gets a long block, the other the same audio in blocks of the
// announced size with the host's time moving on; both come out the same.

#include "tests/integration/vst2/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace orvane::test::vst2
{

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int announcedBlockSamples = 512;
constexpr int blocksInLongBlock = 8;
constexpr int longBlockSamples = announcedBlockSamples * blocksInLongBlock;
/** Half a second: the gong's wet sound has built up. */
constexpr int longBlocks = 6;
constexpr int totalSamples = longBlockSamples * longBlocks;
/** Where the host's transport stands at the first block: not at a bar line. */
constexpr double startSample = 100003.0;
constexpr double secondsPerMinute = 60.0;
constexpr double quartersPerWholeNote = 4.0;
constexpr std::intptr_t hostVstVersion = 2400;
constexpr std::uint32_t noiseSeed = 31;
constexpr double sameOutputTolerance = 1.0e-4;

struct TimeCase
{
    const char* name;
    bool playing;
    double tempo;
    int numerator;
    int denominator;
};

void PrintTo (const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

const TimeCase timeCases[] = {
    { "PlayingAt120In4_4", true, 120.0, 4, 4 },
    { "PlayingAt100In3_4", true, 100.0, 3, 4 },
    { "Stopped", false, 120.0, 4, 4 },
};

/** The time the host answers; the test sets it before each process call. */
VstTimeInfo hostTime{};

std::intptr_t timedHostCallback (AEffect*, int opcode, int, std::intptr_t, void*, float)
{
    if (opcode == audioMasterVersion)
        return hostVstVersion;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<std::intptr_t> (&hostTime);
    return 0;
}

/** The host's time @p samples after the start, as a host at the case's tempo and metre answers. */
VstTimeInfo timeAt (const TimeCase& c, double samples)
{
    VstTimeInfo time{};
    time.samplePos = samples;
    time.sampleRate = sampleRate;
    time.tempo = c.tempo;
    time.timeSigNumerator = c.numerator;
    time.timeSigDenominator = c.denominator;
    time.ppqPos = samples / sampleRate * c.tempo / secondsPerMinute;
    const auto barQuarters = quartersPerWholeNote * c.numerator / c.denominator;
    time.barStartPos = std::floor (time.ppqPos / barQuarters) * barQuarters;
    time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (c.playing)
        time.flags |= kVstTransportPlaying;
    return time;
}

/** An effect with the tempo-synced Trip oscillators at their fastest, switched on. */
void setUp (const RawVst2Effect& effect)
{
    ASSERT_NE (effect.get(), nullptr) << effect.getError();
    ASSERT_TRUE (effect.setParameter ("Trip Enable", 1.0f));
    ASSERT_TRUE (effect.setParameter ("Trip Sync", 1.0f));
    ASSERT_TRUE (effect.setParameter ("Trip Speed", 1.0f));
    effect.switchOn (sampleRate, announcedBlockSamples);
}

class Vst2LongBlockTimeTest : public ::testing::TestWithParam<TimeCase>
{
};
} // namespace

TEST_P (Vst2LongBlockTimeTest, ALongBlockSoundsAsTheAnnouncedBlocksWithTheHostsTimeMovingOn)
{
    const auto& c = GetParam();

    RawVst2Effect inBlocks (timedHostCallback);
    RawVst2Effect inOneBlock (timedHostCallback);
    setUp (inBlocks);
    setUp (inOneBlock);
    if (HasFatalFailure())
        return;

    RawStereoBlock<float> blocked (totalSamples, noiseSeed);
    RawStereoBlock<float> whole (totalSamples, noiseSeed);

    const auto process =
        [&c] (const RawVst2Effect& effect, RawStereoBlock<float>& audio, int start, int numSamples)
    {
        hostTime = timeAt (c, startSample + (c.playing ? start : 0));
        float* inputs[] = { audio.inputPointers[0] + start, audio.inputPointers[1] + start };
        float* outputs[] = { audio.outputPointers[0] + start, audio.outputPointers[1] + start };
        effect.get()->processReplacing (effect.get(), inputs, outputs, numSamples);
    };

    for (int start = 0; start < totalSamples; start += announcedBlockSamples)
        process (inBlocks, blocked, start, announcedBlockSamples);
    for (int start = 0; start < totalSamples; start += longBlockSamples)
        process (inOneBlock, whole, start, longBlockSamples);

    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        double largest = 0.0;
        int firstDifferent = -1;
        for (std::size_t i = 0; i < (std::size_t)totalSamples; ++i)
        {
            const auto difference =
                std::abs ((double)blocked.outputs[channel][i] - (double)whole.outputs[channel][i]);
            if (difference > sameOutputTolerance && firstDifferent < 0)
                firstDifferent = (int)i;
            largest = std::max (largest, difference);
        }
        EXPECT_LE (largest, sameOutputTolerance)
            << "channel " << channel << ", first different sample " << firstDifferent;
    }
}

INSTANTIATE_TEST_SUITE_P (Time, Vst2LongBlockTimeTest, ::testing::ValuesIn (timeCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace orvane::test::vst2

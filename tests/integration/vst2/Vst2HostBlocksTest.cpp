// Blocks as careless VST 2.4 hosts send them, through the raw process functions of the built
// deliverable: longer than the block size in force (none announced, 0, raised while switched on,
// INT_MAX), with both outputs in one buffer, with a null output or input channel or list, with a
// negative sample count, and after the effect was switched off. JUCE's wrapper copies a block into
// temporary channels sized from the block size in force, and the processor's buffers are sized at
// switch-on; in the AddressSanitizer build a write past either stops the test.
//
// With "Wet" at 0 the output is the input ("Dry" stays at 0 dB), so each output sample shows whether
// its input sample was processed and put back in its place.

#include "tests/integration/vst2/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

namespace orvane::test::vst2
{

namespace
{
constexpr float sampleRate = 48000.0f;
/** The processor's dry path and its output gain: the same sample within float rounding. */
constexpr double sameSampleTolerance = 1.0e-5;
constexpr std::uint32_t noiseSeed = 24;

enum class Outputs
{
    separate,
    shared,
    firstNull,
    noList
};

enum class Inputs
{
    separate,
    firstNull,
    noList
};

enum class Precision
{
    single,
    doubled
};

struct BlockCase
{
    const char* name;
    /** effSetBlockSize before switching on, and while on; none when empty. */
    std::optional<std::intptr_t> sizeBeforeOn;
    std::optional<std::intptr_t> sizeWhileOn;
    int numSamples;
    Outputs outputs;
    Inputs inputs;
    Precision precision;
};

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

const BlockCase blockCases[] = {
    { "NoSizeAnnouncedSharedOutputs", {}, {}, 4096, Outputs::shared, Inputs::separate, Precision::single },
    { "NoSizeAnnouncedFirstOutputNull",
      {},
      {},
      4096,
      Outputs::firstNull,
      Inputs::separate,
      Precision::single },
    { "NoSizeAnnouncedNoOutputList", {}, {}, 4096, Outputs::noList, Inputs::separate, Precision::single },
    { "SizeZeroSharedOutputs", 0, {}, 4096, Outputs::shared, Inputs::separate, Precision::single },
    { "SizeRaisedWhileOnSharedOutputs", 256, 4096, 4096, Outputs::shared, Inputs::separate,
      Precision::single },
    { "SizeLargestIntSeparateOutputs",
      INT_MAX,
      {},
      10000,
      Outputs::separate,
      Inputs::separate,
      Precision::single },
    { "FirstInputNull", 512, {}, 512, Outputs::separate, Inputs::firstNull, Precision::single },
    { "NoInputList", 512, {}, 512, Outputs::separate, Inputs::noList, Precision::single },
    { "DoublePrecisionSharedOutputs", {}, {}, 4096, Outputs::shared, Inputs::separate, Precision::doubled },
};

template <typename Sample>
void process (AEffect* effect, Sample** inputs, Sample** outputs, int numSamples)
{
    if constexpr (std::is_same_v<Sample, float>)
        effect->processReplacing (effect, inputs, outputs, numSamples);
    else
        effect->processDoubleReplacing (effect, inputs, outputs, numSamples);
}

/** One host block as the case describes it; checks that each output holds its channel's input. */
template <typename Sample>
void runBlock (AEffect* effect, const BlockCase& c)
{
    RawStereoBlock<Sample> block (c.numSamples, noiseSeed);
    if (c.outputs == Outputs::shared)
    {
        // Whichever channel the host keeps in its one buffer, it is this signal.
        block.makeInputsEqual();
        block.outputPointers[1] = block.outputPointers[0];
    }
    if (c.outputs == Outputs::firstNull)
        block.outputPointers[0] = nullptr;
    if (c.inputs == Inputs::firstNull)
        block.inputPointers[0] = nullptr;

    process<Sample> (effect, c.inputs == Inputs::noList ? nullptr : block.inputPointers.data(),
                     c.outputs == Outputs::noList ? nullptr : block.outputPointers.data(), c.numSamples);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* output = block.outputPointers[(std::size_t)channel];
        if (c.outputs == Outputs::noList || output == nullptr)
            continue;

        const bool silentInput =
            c.inputs == Inputs::noList || (c.inputs == Inputs::firstNull && channel == 0);
        const auto& input = block.inputs[(std::size_t)channel];

        int wrong = 0;
        int firstWrong = -1;
        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto expected = silentInput ? 0.0 : (double)input[(std::size_t)i];
            if (!(std::abs ((double)output[i] - expected) <= sameSampleTolerance) && wrong++ == 0)
                firstWrong = i;
        }
        EXPECT_EQ (wrong, 0) << "channel " << channel << ", first wrong sample " << firstWrong;
    }
}

class Vst2HostBlocksTest : public ::testing::TestWithParam<BlockCase>
{
};
} // namespace

TEST_P (Vst2HostBlocksTest, EverySampleIsProcessedInItsPlace)
{
    const auto& c = GetParam();

    RawVst2Effect effect;
    ASSERT_NE (effect.get(), nullptr) << effect.getError();
    ASSERT_TRUE (effect.setParameter ("Wet", 0.0f));

    effect.dispatch (effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (c.sizeBeforeOn.has_value())
        effect.dispatch (effSetBlockSize, 0, *c.sizeBeforeOn);
    effect.dispatch (effMainsChanged, 0, 1);

    // A short first block into one output buffer, so that JUCE's wrapper has made its temporary
    // channel already when the host announces another size without switching off.
    {
        RawStereoBlock<float> first (64, noiseSeed);
        first.outputPointers[1] = first.outputPointers[0];
        process<float> (effect.get(), first.inputPointers.data(), first.outputPointers.data(), 64);
    }
    if (c.sizeWhileOn.has_value())
        effect.dispatch (effSetBlockSize, 0, *c.sizeWhileOn);

    if (c.precision == Precision::single)
        runBlock<float> (effect.get(), c);
    else
        runBlock<double> (effect.get(), c);
}

INSTANTIATE_TEST_SUITE_P (Blocks, Vst2HostBlocksTest, ::testing::ValuesIn (blockCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Vst2HostBlocks, ANegativeSampleCountWritesNothing)
{
    RawVst2Effect effect;
    ASSERT_NE (effect.get(), nullptr) << effect.getError();
    effect.switchOn (sampleRate, 512);

    RawStereoBlock<float> block (512, noiseSeed);
    effect.get()->processReplacing (effect.get(), block.inputPointers.data(), block.outputPointers.data(),
                                    -512);

    for (const auto& output : block.outputs)
        for (const auto sample : output)
            ASSERT_EQ (sample, RawStereoBlock<float>::sentinel);
}

TEST (Vst2HostBlocks, BlocksAfterSwitchingOffAreSilentAndSwitchingOnAgainProcesses)
{
    RawVst2Effect effect;
    ASSERT_NE (effect.get(), nullptr) << effect.getError();
    ASSERT_TRUE (effect.setParameter ("Wet", 0.0f));
    effect.switchOn (sampleRate, 512);

    const auto run = [&effect]
    {
        auto block = std::make_unique<RawStereoBlock<float>> (512, noiseSeed);
        effect.get()->processReplacing (effect.get(), block->inputPointers.data(),
                                        block->outputPointers.data(), 512);
        return block;
    };

    run();
    effect.dispatch (effMainsChanged, 0, 0);

    const auto switchedOff = run();
    for (const auto& output : switchedOff->outputs)
        for (const auto sample : output)
            ASSERT_EQ (sample, 0.0f);

    effect.dispatch (effMainsChanged, 0, 1);
    const auto after = run();
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (after->outputs[(std::size_t)channel][(std::size_t)i],
                         after->inputs[(std::size_t)channel][(std::size_t)i], sameSampleTolerance);
}

} // namespace orvane::test::vst2

/*
 * Tests ZarnikProcessor through a minimal derived processor: its initial field values, fixed host
 * answers, the bus layouts it accepts, and the bypass crossfade. The crossfade tests call
 * setBypassed, then pass blocks to applyBypassCrossfade with constant wet samples in the processed
 * buffer and constant dry samples in the processor's dryBuffer. Each output sample then shows the
 * wet and dry gains that were applied. expectCrossfade compares the outputs against a linear fade,
 * and prepareToPlay is used to check the fade length at each sample rate and that preparing
 * finishes a running fade.
 */
#include "framework/core/ZarnikProcessor.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace
{

/** The smallest product: constructs juce::AudioProcessor with a stereo input and output bus, then
    the base, and prepares the bypass crossfade as a product's prepareToPlay does. */
class TestProcessor final : public ZarnikProcessor
{
public:
    // Naming juce::AudioProcessor in this initialiser list compiles only if it is a direct or
    // virtual base; here it is reached through ZarnikProcessor, so the most-derived class must
    // build it.
    TestProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        , ZarnikProcessor()
    {
    }

    void prepareToPlay (double rate, int maximumBlockSize) override
    {
        sampleRate = rate;
        blockSize = maximumBlockSize;
        // Only the crossfade is set up here; prepareToPlay does not touch the dry buffer, which
        // each test sizes itself.
        prepareBypassCrossfade (rate);
    }

    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

static_assert (std::is_base_of_v<juce::AudioProcessor, ZarnikProcessor>);
// Fixes the flag's type as std::atomic<bool>, so it can be set on one thread and read on another
// without a data race.
static_assert (std::is_same_v<decltype (ZarnikProcessor::parametersChanged), std::atomic<bool>>);

// Wet and dry constants differ on both channels, so any mix of the two gains shows in each output
// sample.
constexpr float wetLeft = 1.0f;
constexpr float wetRight = -0.5f;
constexpr float dryLeft = 0.25f;
constexpr float dryRight = 0.75f;
// The ramps accumulate their step in float; over 1920 steps that drifts by about 1e-5, while one
// sample of offset would move the output by more than 3e-4.
constexpr float tolerance = 1.0e-4f;

/** Output of the crossfade, one entry per sample, left and right. */
struct Output
{
    std::vector<float> left, right;
};

/** Runs the crossfade over blocks of the given sizes, refilling the processed block with wet
    constants and the dry copy with dry constants each time, as the chain does. */
Output runBlocks (ZarnikProcessor& processor, const std::vector<int>& blockSizes)
{
    // Block sizes must not exceed the dry buffer's length, which SetUp sets to maxBlock samples.
    Output output;
    for (const auto n : blockSizes)
    {
        juce::AudioBuffer<float> wet (2, n);
        // Cleared before filling, because the buffer's fresh contents are not otherwise defined.
        wet.clear();
        for (int i = 0; i < n; ++i)
        {
            wet.setSample (0, i, wetLeft);
            wet.setSample (1, i, wetRight);
            processor.dryBuffer.setSample (0, i, dryLeft);
            processor.dryBuffer.setSample (1, i, dryRight);
        }

        // The crossfade writes its result into wet, mixing in dryBuffer, so the output is read
        // back from wet.
        processor.applyBypassCrossfade (wet, n);

        for (int i = 0; i < n; ++i)
        {
            output.left.push_back (wet.getSample (0, i));
            output.right.push_back (wet.getSample (1, i));
        }
    }
    return output;
}

/** The ideal crossfade: after j samples of a fade of fadeSamples samples, the fading-in side has gain
    j / fadeSamples and the fading-out side the rest, both limited to 0..1. */
void expectCrossfade (const Output& output, size_t first, size_t count, float fadeSamples, bool intoBypass)
{
    ASSERT_LE (first + count, output.left.size());
    for (size_t j = 0; j < count; ++j)
    {
        // Example: j = 220 of 441 entering bypass gives rising 0.499 and wet gain 0.501, so left
        // is 1 * 0.501 + 0.25 * 0.499, about 0.626; past the fade's end the gains stay at 0 and 1.
        const auto rising = juce::jlimit (0.0f, 1.0f, (float)j / fadeSamples);
        const auto wetGain = intoBypass ? 1.0f - rising : rising;
        const auto dryGain = 1.0f - wetGain;
        EXPECT_NEAR (output.left[first + j], wetLeft * wetGain + dryLeft * dryGain, tolerance)
            << "sample " << j;
        EXPECT_NEAR (output.right[first + j], wetRight * wetGain + dryRight * dryGain, tolerance)
            << "sample " << j;
    }
}

class ZarnikProcessorTest : public ::testing::Test
{
protected:
    // Every crossfade test writes up to maxBlock dry samples per block, so the dry buffer is sized
    // once here.
    void SetUp() override { processor.dryBuffer.setSize (2, maxBlock); }

    static constexpr int maxBlock = 4096;
    TestProcessor processor;
};

//==============================================================================
TEST_F (ZarnikProcessorTest, StartsWithTheDocumentedState)
{
    EXPECT_FALSE (processor.bypassed);
    EXPECT_FALSE (processor.targetBypassed);
    EXPECT_FALSE (processor.fullyBypassed);

    struct RampCase
    {
        const char* name;
        const zarnik::FadeRamp& ramp;
        float gain;
        int fadingOut;
    };
    const RampCase ramps[] = {
        { "wetFadeIn", processor.wetFadeIn, 1.0f, 0 },
        { "dryFadeIn", processor.dryFadeIn, 1.0f, 0 },
        { "wetFadeOut", processor.wetFadeOut, 0.0f, 1 },
        { "dryFadeOut", processor.dryFadeOut, 0.0f, 1 },
    };
    for (const auto& r : ramps)
    {
        SCOPED_TRACE (r.name);
        // Before any prepare, the fade takes 441 samples.
        EXPECT_FLOAT_EQ (r.ramp.step, 1.0f / 441.0f);
        EXPECT_EQ (r.ramp.gain, r.gain);
        EXPECT_EQ (r.ramp.limit, 0.0f);
        EXPECT_EQ (r.ramp.fadingOut, r.fadingOut);
        // Every ramp begins finished, so the first block passes through unchanged until bypass
        // changes.
        EXPECT_TRUE (r.ramp.isFinished());
    }

    EXPECT_TRUE (processor.currentPresetPath.isEmpty());
    EXPECT_EQ (processor.windowScale, 1.0);
    EXPECT_EQ (processor.brightness, 0.0f);
    EXPECT_EQ (processor.contrast, 0.0f);
    EXPECT_TRUE (processor.lockedParameterNames.isEmpty());
    EXPECT_TRUE (processor.parameterLockText.isEmpty());
    EXPECT_EQ (processor.sampleRate, 44100.0);
    EXPECT_EQ (processor.blockSize, 256);
    // The test at the end of this file checks that no common rate and block size pair matches
    // these stored values.
    EXPECT_EQ (processor.lastPreparedSampleRate, 22050.123);
    EXPECT_EQ (processor.lastPreparedBlockSize, 542);
    EXPECT_EQ (processor.monoBuffer.getNumChannels(), 0);
    EXPECT_EQ (processor.monoBuffer.getNumSamples(), 0);
    EXPECT_FALSE (processor.parametersChanged.load());
    EXPECT_EQ (processor.animationIntervalMs, 55);
    EXPECT_FALSE (processor.leftHandedMouse);
    EXPECT_FALSE (processor.useOpenGL);
    EXPECT_EQ (processor.settings.getProductName(), "Orvane");
    EXPECT_EQ (processor.settings.getMakerName(), "Zentrova");
    EXPECT_EQ (processor.playHead, nullptr);
    EXPECT_EQ (processor.positionInfo.bpm, 120.0);
    EXPECT_EQ (processor.positionInfo.timeSigNumerator, 4);
    EXPECT_EQ (processor.positionInfo.timeSigDenominator, 4);
    EXPECT_FALSE (processor.positionInfo.isPlaying);
}

TEST_F (ZarnikProcessorTest, TheDerivedProcessorBuildsTheBuses)
{
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
}

TEST_F (ZarnikProcessorTest, GivesTheFixedAnswers)
{
    juce::AudioProcessor& host = processor;

    // The name matches the settings' product name checked in the previous test.
    EXPECT_EQ (host.getName(), "Orvane");
    EXPECT_FALSE (host.acceptsMidi());
    EXPECT_FALSE (host.producesMidi());
    EXPECT_FALSE (host.isMidiEffect());
    EXPECT_EQ (host.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (host.hasEditor());
    EXPECT_EQ (host.getNumPrograms(), 1);
    EXPECT_EQ (host.getCurrentProgram(), 0);
    EXPECT_EQ (host.getProgramName (0), juce::String());

    // The single program cannot be switched or renamed; both calls leave the answers above as they
    // were.
    host.setCurrentProgram (3);
    host.changeProgramName (0, "Renamed");
    EXPECT_EQ (host.getCurrentProgram(), 0);
    EXPECT_EQ (host.getProgramName (0), juce::String());
}

//==============================================================================
/** A bus of a layout; kept as plain values so the case table holds no JUCE object at static scope. */
enum class Bus
{
    disabled,
    mono,
    stereo,
    discretePair,
    threeChannels
};

// Turns the table's plain values into channel sets at test time.
juce::AudioChannelSet channelSetOf (Bus bus)
{
    switch (bus)
    {
    case Bus::disabled:
        return juce::AudioChannelSet::disabled();
    case Bus::mono:
        return juce::AudioChannelSet::mono();
    case Bus::stereo:
        return juce::AudioChannelSet::stereo();
    case Bus::discretePair:
        return juce::AudioChannelSet::discreteChannels (2);
    case Bus::threeChannels:
        return juce::AudioChannelSet::createLCR();
    }
    // Fallback for a value outside the enum.
    return {};
}

struct LayoutCase
{
    const char* description;
    std::vector<Bus> inputs;
    std::vector<Bus> outputs;
    bool accepted;
};

class ZarnikProcessorLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (ZarnikProcessorLayoutTest, AcceptsOnlyTheThreeLayouts)
{
    const auto& c = GetParam();
    // The bus lists stay as given, so the empty-list rows test layouts with no input or no output
    // bus at all.
    juce::AudioProcessor::BusesLayout layout;
    for (const auto bus : c.inputs)
        layout.inputBuses.add (channelSetOf (bus));
    for (const auto bus : c.outputs)
        layout.outputBuses.add (channelSetOf (bus));

    TestProcessor processor;
    EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
    // Both the processor's own check and the juce::AudioProcessor wrapper must agree with the
    // table.
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
}

// Accepted: a mono input with a mono or stereo output, or any two-channel input with a stereo
// output; every row with three channels, stereo into mono, or a missing or disabled bus is
// rejected.
INSTANTIATE_TEST_SUITE_P (
    Layouts, ZarnikProcessorLayoutTest,
    ::testing::Values (LayoutCase{ "mono to mono", { Bus::mono }, { Bus::mono }, true },
                       LayoutCase{ "mono to stereo", { Bus::mono }, { Bus::stereo }, true },
                       LayoutCase{ "stereo to stereo", { Bus::stereo }, { Bus::stereo }, true },
                       LayoutCase{ "discrete pair to stereo", { Bus::discretePair }, { Bus::stereo }, true },
                       LayoutCase{ "stereo to mono", { Bus::stereo }, { Bus::mono }, false },
                       LayoutCase{ "three in", { Bus::threeChannels }, { Bus::stereo }, false },
                       LayoutCase{ "three out", { Bus::stereo }, { Bus::threeChannels }, false },
                       LayoutCase{ "three to three", { Bus::threeChannels }, { Bus::threeChannels }, false },
                       LayoutCase{ "no input bus", {}, { Bus::stereo }, false },
                       LayoutCase{ "no output bus", { Bus::stereo }, {}, false },
                       LayoutCase{ "disabled input", { Bus::disabled }, { Bus::stereo }, false },
                       LayoutCase{ "disabled output", { Bus::mono }, { Bus::disabled }, false },
                       LayoutCase{ "no buses", {}, {}, false }),
    [] (const auto& testInfo)
    { return juce::String (testInfo.param.description).replaceCharacter (' ', '_').toStdString(); });

//==============================================================================
TEST_F (ZarnikProcessorTest, EnteringBypassCrossfadesOver441SamplesBeforePrepare)
{
    // bypassed and targetBypassed change at once, while fullyBypassed waits for the fade to end.
    processor.setBypassed (true);
    EXPECT_TRUE (processor.bypassed);
    EXPECT_TRUE (processor.targetBypassed);
    EXPECT_FALSE (processor.fullyBypassed);

    // 100 + 1 + 257 + 100 = 458 samples, past the 441-sample fade, with odd block sizes so the
    // fade has to carry its state across block borders.
    const auto output = runBlocks (processor, { 100, 1, 257, 100 });
    expectCrossfade (output, 0, output.left.size(), 441.0f, true);
    EXPECT_EQ (output.left[0], wetLeft); // the wet signal starts at full level
    EXPECT_EQ (output.right[0], wetRight);
    EXPECT_FALSE (processor.fullyBypassed); // set by the first block after the fade has ended

    // The first block after the fade has ended sets fullyBypassed and passes the dry signal
    // unchanged.
    const auto after = runBlocks (processor, { 64 });
    EXPECT_TRUE (processor.fullyBypassed);
    EXPECT_EQ (after.left, std::vector<float> (64, dryLeft));
    EXPECT_EQ (after.right, std::vector<float> (64, dryRight));
}

TEST_F (ZarnikProcessorTest, EffectOnWithoutCrossfadeLeavesTheBlockUnchanged)
{
    // Asking for the state already in force starts no fade, so the wet block passes untouched.
    processor.setBypassed (false); // already the target: nothing starts
    const auto output = runBlocks (processor, { 7, 300 });

    EXPECT_EQ (output.left, std::vector<float> (307, wetLeft));
    EXPECT_EQ (output.right, std::vector<float> (307, wetRight));
    EXPECT_FALSE (processor.fullyBypassed);
}

TEST_F (ZarnikProcessorTest, LeavingMidCrossfadeRestartsFromWetZeroDryOne)
{
    // 100 samples into a 441-sample fade into bypass.
    processor.setBypassed (true);
    runBlocks (processor, { 100 });

    processor.setBypassed (false);
    EXPECT_FALSE (processor.bypassed);
    EXPECT_FALSE (processor.targetBypassed);

    // Leaving does not reverse the fade from where it stopped: the output starts fully dry and
    // fades the wet back in over a full 441 samples.
    const auto output = runBlocks (processor, { 50, 3, 450 });
    EXPECT_EQ (output.left[0], dryLeft); // wet at 0, dry at 1
    EXPECT_EQ (output.right[0], dryRight);
    expectCrossfade (output, 0, output.left.size(), 441.0f, false);

    const auto after = runBlocks (processor, { 32 });
    EXPECT_EQ (after.left, std::vector<float> (32, wetLeft));
    EXPECT_FALSE (processor.fullyBypassed);
}

TEST_F (ZarnikProcessorTest, RepeatedBypassStartsTheCrossfadeOnce)
{
    processor.setBypassed (true);
    auto output = runBlocks (processor, { 100 });

    // Asking again for the state already targeted keeps the running fade; 100 + 200 + 141 = 441
    // samples must form one continuous fade.
    processor.setBypassed (true);
    const auto rest = runBlocks (processor, { 200, 141 });
    output.left.insert (output.left.end(), rest.left.begin(), rest.left.end());
    output.right.insert (output.right.end(), rest.right.begin(), rest.right.end());

    expectCrossfade (output, 0, output.left.size(), 441.0f, true);
}

TEST_F (ZarnikProcessorTest, LeavingFullBypassClearsTheFlagAndFadesTheEffectIn)
{
    processor.setBypassed (true);
    // 501 samples: the fade ends within the first block, and the one-sample block sets
    // fullyBypassed.
    runBlocks (processor, { 500, 1 });
    ASSERT_TRUE (processor.fullyBypassed);

    // Leaving clears fullyBypassed at once, before any block runs.
    processor.setBypassed (false);
    EXPECT_FALSE (processor.fullyBypassed);

    const auto output = runBlocks (processor, { 441 });
    expectCrossfade (output, 0, 441, 441.0f, false);
}

TEST_F (ZarnikProcessorTest, EnteringAgainAfterLeavingStartsFromFullWet)
{
    processor.setBypassed (true);
    // The first fade ends after 300 samples; the return to the effect then runs for 20 samples
    // before bypass is asked for again.
    runBlocks (processor, { 300 });
    processor.setBypassed (false);
    runBlocks (processor, { 20 });
    processor.setBypassed (true);

    // The new fade into bypass starts from full wet, not from where the return to the effect had
    // got to.
    const auto output = runBlocks (processor, { 441 });
    expectCrossfade (output, 0, 441, 441.0f, true);
}

//==============================================================================
struct RateCase
{
    double sampleRate;
    float fadeSamples;
};

TEST_F (ZarnikProcessorTest, PrepareSetsA20MsCrossfadeAndFinishesTheRamps)
{
    // 20 ms of samples at each rate, e.g. 48000 * 0.02 = 960.
    const RateCase cases[] = {
        { 44100.0, 882.0f }, { 48000.0, 960.0f }, { 96000.0, 1920.0f }, { 22050.0, 441.0f }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        // A new processor per rate, so no earlier prepare or fade carries over.
        TestProcessor fresh;
        fresh.dryBuffer.setSize (2, maxBlock);
        fresh.prepareToPlay (c.sampleRate, 512);

        for (const auto* ramp : { &fresh.wetFadeIn, &fresh.dryFadeIn, &fresh.wetFadeOut, &fresh.dryFadeOut })
        {
            EXPECT_FLOAT_EQ (ramp->step, 1.0f / c.fadeSamples);
            EXPECT_TRUE (ramp->isFinished());
        }
        const auto unchanged = runBlocks (fresh, { 64 });
        EXPECT_EQ (unchanged.left, std::vector<float> (64, wetLeft));

        fresh.setBypassed (true);
        // 2048 samples covers the longest fade, 1920 at 96000 Hz.
        const auto output = runBlocks (fresh, { 512, 512, 512, 512 });
        expectCrossfade (output, 0, (size_t)c.fadeSamples, c.fadeSamples, true);
        // One more block sets fullyBypassed after the fade has ended.
        runBlocks (fresh, { 1 });
        EXPECT_TRUE (fresh.fullyBypassed);
    }
}

TEST_F (ZarnikProcessorTest, PrepareDuringACrossfadeLetsTheTargetHold)
{
    processor.setBypassed (true);
    runBlocks (processor, { 100 });

    // Preparing partway through the fade finishes it at its target, so the next block is already
    // fully dry.
    processor.prepareToPlay (48000.0, 256);
    const auto output = runBlocks (processor, { 16 });

    EXPECT_TRUE (processor.fullyBypassed);
    EXPECT_EQ (output.left, std::vector<float> (16, dryLeft));
    EXPECT_EQ (output.right, std::vector<float> (16, dryRight));
}

TEST_F (ZarnikProcessorTest, CrossfadeAllocatesNothing)
{
    juce::AudioBuffer<float> wet (2, 256);
    wet.clear();
    processor.dryBuffer.clear();

    orvane::test::AllocationCounter counter;
    // setBypassed and five blocks of fading, entering and leaving, all run while the counter is
    // alive.
    processor.setBypassed (true);
    for (int block = 0; block < 4; ++block)
        processor.applyBypassCrossfade (wet, 256);
    processor.setBypassed (false);
    processor.applyBypassCrossfade (wet, 256);
    EXPECT_EQ (counter.getCount(), 0u);
}

//==============================================================================
TEST (ZarnikProcessorPrepare, FirstPrepareAlwaysFindsAChangedConfiguration)
{
    TestProcessor processor;
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blocks[] = { 1, 32, 64, 128, 256, 512, 542, 1024, 2048, 4096 };

    // Every pair of a common rate and block size differs from the stored last-prepared pair.
    for (const auto rate : rates)
        for (const auto block : blocks)
            EXPECT_TRUE (rate != processor.lastPreparedSampleRate || block != processor.lastPreparedBlockSize)
                << rate << " Hz, " << block << " samples";
}

} // namespace

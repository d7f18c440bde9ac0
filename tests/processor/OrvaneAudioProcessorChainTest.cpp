#include "plugin/processor/OrvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int block = 256;

/** A host transport whose fields a test sets. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    PositionInfo position;
};

void setLayout (OrvaneAudioProcessor& processor, int inputs, int outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

void set (juce::AudioProcessorParameter* parameter, float normalised)
{
    parameter->setValueNotifyingHost (normalised);
}

juce::AudioBuffer<float> noise (int channels, int samples, int seed, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** Runs a signal through the processor in blocks of `block` samples and returns the output. */
juce::AudioBuffer<float> render (OrvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const auto n = juce::jmin (block, input.getNumSamples() - start);
        juce::AudioBuffer<float> slice (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        processor.processBlock (slice, midi);
    }
    return output;
}

float softClipOf (OrvaneAudioProcessor& processor, float x)
{
    juce::AudioBuffer<float> buffer (2, block);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), x, block);
    return render (processor, buffer).getSample (0, block - 1);
}

double rmsOfSecondHalf (const std::vector<float>& samples)
{
    double sum = 0.0;
    const auto half = samples.size() / 2;
    for (auto i = half; i < samples.size(); ++i)
        sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    return std::sqrt (sum / static_cast<double> (samples.size() - half));
}

} // namespace

TEST (OrvaneAudioProcessorChain, WithWetAtZeroTheDryPathIsBitExactInEveryLayout)
{
    struct Layout
    {
        int inputs, outputs;
    };

    for (auto layout : { Layout{ 2, 2 }, Layout{ 1, 1 }, Layout{ 1, 2 } })
    {
        SCOPED_TRACE (juce::String (layout.inputs) + "->" + juce::String (layout.outputs));
        OrvaneAudioProcessor processor;
        setLayout (processor, layout.inputs, layout.outputs);
        set (processor.wet, 0.0f);
        processor.prepareToPlay (rate, block);

        auto input = noise (layout.outputs, 8 * block, 11);
        if (layout.outputs > layout.inputs)
            input.clear (1, 0, input.getNumSamples()); // a mono host leaves the second output empty
        const auto output = render (processor, input);

        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;
        if (layout.outputs == 2)
        {
            const auto expectedRight = layout.inputs == 2 ? 1 : 0; // mono input feeds both channels
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (1, i), input.getSample (expectedRight, i)) << i;
        }
    }
}

TEST (OrvaneAudioProcessorChain, BypassCrossfadesToTheInputOverTwentyMilliseconds)
{
    // Two identical instances: one stays on and shows what the effect alone would output.
    OrvaneAudioProcessor on, bypassed;
    on.prepareToPlay (rate, block);
    bypassed.prepareToPlay (rate, block);

    const auto warmUp = noise (2, 4 * block, 5);
    render (on, warmUp);
    render (bypassed, warmUp);

    set (bypassed.bypass, 0.0f); // "Bypass" off switches the effect off
    const auto input = noise (2, 8 * block, 6);
    const auto effect = render (on, input);
    const auto output = render (bypassed, input);

    const auto fadeSamples = static_cast<int> (0.02 * rate);
    const auto step = 1.0f / (0.02f * static_cast<float> (rate));
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto dryGain = juce::jmin (1.0f, static_cast<float> (i) * step);
        const auto wetGain = i < fadeSamples ? juce::jmax (0.0f, 1.0f - static_cast<float> (i) * step) : 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            const auto expected = effect.getSample (c, i) * wetGain + input.getSample (c, i) * dryGain;
            ASSERT_NEAR (output.getSample (c, i), expected, 1.0e-5f) << "channel " << c << ", sample " << i;
        }
    }
    EXPECT_TRUE (bypassed.fullyBypassed);

    // Fully bypassed, the host's block passes untouched.
    const auto later = noise (2, block, 7);
    const auto untouched = render (bypassed, later);
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (untouched.getSample (0, i), later.getSample (0, i));
}

TEST (OrvaneAudioProcessorChain, SoftClipFollowsItsCurve)
{
    OrvaneAudioProcessor processor;
    set (processor.wet, 0.0f);
    set (processor.softClip, 1.0f);
    processor.prepareToPlay (rate, block);

    const std::pair<float, float> cases[] = { { 0.0f, 0.0f },       { 0.5f, 0.46173f },  { 1.0f, 0.76184f },
                                              { 2.0f, 0.96372f },   { 10.0f, 1.00033f }, { -1.0f, -0.76184f },
                                              { -10.0f, -1.00033f } };
    for (const auto& [in, out] : cases)
    {
        SCOPED_TRACE (in);
        EXPECT_NEAR (softClipOf (processor, in), out, 1.0e-5f);
    }
}

TEST (OrvaneAudioProcessorChain, ThePeakCutsAttenuateTheirFrequencies)
{
    OrvaneAudioProcessor processor;
    processor.prepareToPlay (rate, block);

    struct Case
    {
        double hz;
        double lowestCutDb, highestCutDb;
    };
    // Each cut reaches at least its own depth at its centre (the neighbouring cuts deepen it), and
    // the rest of the spectrum passes.
    const Case cases[] = { { 440.0, -30.0, -14.0 },
                           { 500.0, -30.0, -17.0 },
                           { 710.0, -30.0, -12.0 },
                           { 100.0, -0.3, 0.1 },
                           { 5000.0, -0.3, 0.1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        auto filters = processor.peakFilters;
        std::vector<float> left (static_cast<size_t> (rate)), right;
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = static_cast<float> (
                std::sin (juce::MathConstants<double>::twoPi * c.hz * static_cast<double> (i) / rate));
        right = left;
        const auto inputRms = rmsOfSecondHalf (left);
        for (auto& filter : filters)
            filter.process (left.data(), right.data(), static_cast<int> (left.size()));

        const auto db = juce::Decibels::gainToDecibels (rmsOfSecondHalf (left) / inputRms);
        EXPECT_GE (db, c.lowestCutDb);
        EXPECT_LE (db, c.highestCutDb);
    }
}

TEST (OrvaneAudioProcessorChain, EachPathAloneGivesADelayedScaledCopy)
{
    constexpr int delaySamples = 10;
    juce::AudioBuffer<float> response (1, 64);
    response.clear();
    response.setSample (0, delaySamples, 1.0f);

    zarnik::ZarnikParameterBool* OrvaneAudioProcessor::*const enables[] = {
        &OrvaneAudioProcessor::monoEnable, &OrvaneAudioProcessor::stereoEnable,
        &OrvaneAudioProcessor::resonateEnable
    };

    for (size_t path = 0; path < 3; ++path)
    {
        SCOPED_TRACE (path);
        OrvaneAudioProcessor processor;
        for (size_t other = 0; other < 3; ++other)
            set (processor.*enables[other], other == path ? 1.0f : 0.0f);
        set (processor.dry, 0.0f);
        processor.prepareToPlay (rate, block);

        auto& engine = processor.engines[path][0];
        ASSERT_TRUE (engine.prepareImpulseResponse (response, rate, 0, false, false, rate, block, 1.0f, 1.0f,
                                                    0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, false, false, 0,
                                                    20000.0f, 0.707f));

        // A DC step: the peak cuts pass DC unchanged, so the path settles at the step times its level.
        juce::AudioBuffer<float> input (2, 40 * block);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c), 0.5f, input.getNumSamples());
        const auto output = render (processor, input);

        // Before the delay only the transform's rounding noise; at the delay the step arrives.
        for (int i = 0; i < delaySamples; ++i)
            ASSERT_NEAR (output.getSample (0, i), 0.0f, 1.0e-6f) << i;
        EXPECT_GT (std::abs (output.getSample (0, delaySamples)), 0.01f);

        const auto settled = 0.98f * 0.25f * 0.5f;
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (output.getSample (c, output.getNumSamples() - 1), settled, 1.0e-3f);
    }
}

TEST (OrvaneAudioProcessorChain, APathSwitchedBackOnStartsFromSilenceAndFadesIn)
{
    // A response that delays by a few samples: whatever the path outputs before the delay has
    // passed can only come from input it heard before it was switched back on.
    constexpr int delaySamples = 10;
    juce::AudioBuffer<float> response (1, 64);
    response.clear();
    response.setSample (0, delaySamples, 1.0f);

    OrvaneAudioProcessor processor;
    set (processor.stereoEnable, 0.0f);
    set (processor.resonateEnable, 0.0f);
    set (processor.dry, 0.0f);
    processor.prepareToPlay (rate, block);
    ASSERT_TRUE (processor.engines[0][0].prepareImpulseResponse (
        response, rate, 0, false, false, rate, block, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f,
        false, false, 0, 20000.0f, 0.707f));

    // DC throughout: the peak cuts pass it unchanged, so the path settles at the step times its level.
    juce::AudioBuffer<float> input (2, 20 * block);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (input.getWritePointer (c), 0.5f, input.getNumSamples());
    const auto settled = 0.98f * 0.25f * 0.5f;

    const auto on = render (processor, input);
    ASSERT_NEAR (on.getSample (0, on.getNumSamples() - 1), settled, 1.0e-3f);

    set (processor.monoEnable, 0.0f); // fades out over 10 ms, then the path stands still
    const auto off = render (processor, input);
    for (int c = 0; c < 2; ++c)
        for (int i = block * 2; i < off.getNumSamples(); ++i)
            ASSERT_EQ (off.getSample (c, i), 0.0f) << "channel " << c << ", sample " << i;

    set (processor.monoEnable, 1.0f);
    const auto back = render (processor, input);

    // Nothing of the input heard before: silence until the response's delay, then the input rising
    // with the switch's 10 ms fade-in, then the settled level.
    const auto fadeSamples = static_cast<int> (0.01 * rate);
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < delaySamples; ++i)
            ASSERT_NEAR (back.getSample (c, i), 0.0f, 1.0e-6f) << "channel " << c << ", sample " << i;
        for (int i = delaySamples; i < back.getNumSamples(); ++i)
        {
            const auto fade =
                juce::jmin (1.0f, static_cast<float> (i + 1) / static_cast<float> (fadeSamples));
            ASSERT_NEAR (back.getSample (c, i), settled * fade, 1.0e-3f)
                << "channel " << c << ", sample " << i;
        }
    }
}

TEST (OrvaneAudioProcessorChain, TripFollowsTheHostTempo)
{
    struct Case
    {
        double bpm;
        int numerator, denominator;
        float speed;
        double hz;
    };

    const Case cases[] = {
        { 90.0, 4, 4, 0.55f, 1.5 },        { 90.0, 3, 4, 0.55f, 2.0 },  { 120.0, 4, 4, 0.25f, 0.5 },
        { 120.0, 6, 8, 0.25f, 2.0 / 3.0 }, { 0.0, 4, 4, 0.25f, 0.5 },   { 120.0, 7, 8, 0.55f, 1.0 / 0.4375 },
        { 120.0, 4, 4, 0.0f, 0.03125 },    { 120.0, 4, 4, 1.0f, 16.0 }, { 120.0, 0, 0, 0.25f, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm " + juce::String (c.numerator) + "/" +
                      juce::String (c.denominator) + " speed " + juce::String (c.speed));
        OrvaneAudioProcessor processor;
        set (processor.tripSync, 1.0f);
        set (processor.tripSpeed, c.speed);
        processor.prepareToPlay (rate, block);

        TestPlayHead head;
        head.position.setBpm (c.bpm);
        head.position.setTimeSignature (juce::AudioPlayHead::TimeSignature{ c.numerator, c.denominator });
        processor.setPlayHead (&head);

        render (processor, noise (2, block, 1));
        for (const auto& lfo : processor.tripLfos)
            EXPECT_NEAR (lfo.getRate(), c.hz, 1.0e-9);
        processor.setPlayHead (nullptr);
    }
}

TEST (OrvaneAudioProcessorChain, TripLocksToTheHostTimeOnlyWhilePlaying)
{
    OrvaneAudioProcessor processor;
    set (processor.tripEnable, 1.0f);
    set (processor.tripSync, 1.0f);
    set (processor.tripSpeed, 0.25f); // one bar: 0.5 Hz at 120 bpm in 4/4
    set (processor.tripSpread, 1.0f);
    processor.prepareToPlay (rate, block);

    TestPlayHead head;
    head.position.setBpm (120.0);
    head.position.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 4, 4 });
    head.position.setIsPlaying (true);
    processor.setPlayHead (&head);

    const auto twoPi = juce::MathConstants<double>::twoPi;
    const auto pi = juce::MathConstants<double>::pi;
    const auto wrapped = [twoPi] (double phase)
    { return std::fmod (std::fmod (phase, twoPi) + twoPi, twoPi); };
    const auto advancedBy = static_cast<double> (block) * twoPi * 0.5 / rate; // one block at 0.5 Hz
    const auto distance = [&] (double a, double b)
    {
        const auto d = wrapped (a - b);
        return juce::jmin (d, twoPi - d);
    };

    // Let the rate glide to 0.5 Hz, following the host's clock block by block.
    double seconds = 10.0;
    for (int b = 0; b < 20; ++b, seconds += block / rate)
    {
        head.position.setTimeInSeconds (seconds);
        render (processor, noise (2, block, b));
    }

    // Each block starts where the host's time says: 0.5 Hz at t seconds is a phase of pi t.
    const auto lastStart = seconds - block / rate;
    const auto first = processor.tripLfos[0].getPhase();
    EXPECT_LT (distance (first - advancedBy, pi * lastStart), 1.0e-3);
    EXPECT_LT (distance (processor.tripLfos[1].getPhase() - first, pi), 1.0e-3);
    EXPECT_LT (distance (processor.tripLfos[2].getPhase() - first, 1.5 * pi), 1.0e-3);

    // A jump of the playhead moves the oscillators at once.
    head.position.setTimeInSeconds (100.25);
    render (processor, noise (2, block, 30));
    EXPECT_LT (distance (processor.tripLfos[0].getPhase() - advancedBy, pi * 100.25), 1.0e-3);

    // Stopped, or playing without a time, the oscillators run on freely.
    for (auto playing : { false, true })
    {
        head.position.setIsPlaying (playing);
        head.position.setTimeInSeconds (std::nullopt);
        const auto before = processor.tripLfos[0].getPhase();
        render (processor, noise (2, block, 31));
        EXPECT_LT (distance (processor.tripLfos[0].getPhase() - before, advancedBy), 1.0e-6);
    }
    processor.setPlayHead (nullptr);
}

TEST (OrvaneAudioProcessorChain, AHostBlockLongerThanPreparedIsProcessedInSlices)
{
    OrvaneAudioProcessor sliced, direct;
    sliced.prepareToPlay (rate, 64);
    direct.prepareToPlay (rate, 64);

    const auto input = noise (2, 640, 9);
    juce::AudioBuffer<float> oneBlock (input);
    juce::MidiBuffer midi;
    sliced.processBlock (oneBlock, midi);

    juce::AudioBuffer<float> inSlices (input);
    for (int start = 0; start < 640; start += 64)
    {
        juce::AudioBuffer<float> slice (inSlices.getArrayOfWritePointers(), 2, start, 64);
        direct.processBlock (slice, midi);
    }

    for (int i = 0; i < 640; ++i)
        ASSERT_NEAR (oneBlock.getSample (0, i), inSlices.getSample (0, i), 1.0e-6f) << i;
}

//==============================================================================
namespace
{

/** A processor playing the "Mono" path alone, wet only, through a short response that delays by a
    few samples, so that its rebuilds are quick and what the path outputs is known exactly. */
struct MonoPathFixture
{
    static constexpr int delaySamples = 10;
    /** The path's settled output for DC at 0.5: the path sum level times the default level. */
    static constexpr float settledAtNormal = 0.98f * 0.25f * 0.5f;

    MonoPathFixture()
    {
        set (processor.stereoEnable, 0.0f);
        set (processor.resonateEnable, 0.0f);
        set (processor.tripEnable, 0.0f);
        set (processor.dry, 0.0f);
        processor.prepareToPlay (rate, block);

        juce::AudioBuffer<float> response (1, 64);
        response.clear();
        response.setSample (0, delaySamples, 1.0f);
        loaded = processor.engines[0][0].prepareImpulseResponse (
            response, rate, 0, false, false, rate, block, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f,
            1.0f, false, false, 0, 20000.0f, 0.707f);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (dc.getWritePointer (c), 0.5f, block);
    }

    /** The "Mono" engine of the set that plays. */
    zarnik::ConvolverEngine& engine()
    {
        return processor.engines[0][static_cast<size_t> (processor.activeSet.load())];
    }

    /** One block of DC, through processBlockBypassed while the host bypasses the effect. */
    juce::AudioBuffer<float> renderBlock()
    {
        juce::AudioBuffer<float> buffer (dc);
        juce::MidiBuffer midi;
        if (hostBypasses)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        return buffer;
    }

    /** Plays blocks in real time until the engine has no change left to apply and no push is on the
        way, or until the time limit; returns whether it got there. */
    bool playUntilTheEngineRests (int limitMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (limitMs);
        while (juce::Time::getMillisecondCounter() < end)
        {
            renderBlock();
            if (!processor.thread2.isBusy() && engine().getSwitchState() == zarnik::ConvolverEngine::steady &&
                engine().getCountdown() == zarnik::ConvolverEngine::noCountdown && !engine().isBuilding() &&
                !engine().isReshapeJobRunning())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return false;
    }

    OrvaneAudioProcessor processor;
    juce::AudioBuffer<float> dc{ 2, block };
    bool loaded = false;
    /** The host's own bypass (VST 2.4 effSetBypass) is on. */
    bool hostBypasses = false;
};

} // namespace

TEST (OrvaneAudioProcessorChain, APitchChangeWhileAPathIsSilentIsReadyWhenItIsHeardAgain)
{
    // A path goes silent by its switch or by its level; while silent, "Pitch" changes, which
    // reshapes its response. When it is heard again, it must play the reshaped response at once:
    // silent for the (stretched) delay, then rising with its 10 ms fade to the level that "Low"
    // gives, never passing through the rebuild's fade-out and silence.
    struct Case
    {
        const char* name;
        bool bySwitch;
    };
    for (const auto& c : { Case{ "switch", true }, Case{ "level", false } })
    {
        SCOPED_TRACE (c.name);
        MonoPathFixture f;
        ASSERT_TRUE (f.loaded);
        auto& p = f.processor;
        ASSERT_TRUE (f.playUntilTheEngineRests());
        ASSERT_NEAR (f.renderBlock().getSample (0, block - 1), MonoPathFixture::settledAtNormal, 1.0e-3f);

        const auto level = p.mono->getValue();
        set (c.bySwitch ? static_cast<juce::AudioProcessorParameter*> (p.monoEnable) : p.mono, 0.0f);
        for (int i = 0; i < 40; ++i)
            f.renderBlock();

        set (p.pitch, 0.0f); // "Low": 4.5 times as long, 1.5 times as loud
        EXPECT_TRUE (f.playUntilTheEngineRests()) << "the silent path's engine never applied the change";
        EXPECT_FLOAT_EQ (f.engine().getSettings().stretch, 0.25f);

        set (c.bySwitch ? static_cast<juce::AudioProcessorParameter*> (p.monoEnable) : p.mono,
             c.bySwitch ? 1.0f : level);

        // The stretched response spreads the delayed impulse over a few samples around 4.5 times
        // the delay; the sum, and so the level for DC, stays.
        std::vector<float> heard;
        for (int b = 0; b < 100; ++b)
        {
            const auto out = f.renderBlock();
            ASSERT_EQ (f.engine().getSwitchState(), zarnik::ConvolverEngine::steady) << "block " << b;
            heard.insert (heard.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
        }

        for (int i = 0; i < MonoPathFixture::delaySamples * 3; ++i)
            ASSERT_NEAR (heard[static_cast<size_t> (i)], 0.0f, 1.0e-6f) << i;
        const auto settled = heard.back();
        EXPECT_NEAR (settled, 1.5f * MonoPathFixture::settledAtNormal, 0.02f * settled);
        const auto settledFrom = MonoPathFixture::delaySamples * 6 + static_cast<int> (0.01 * rate);
        for (auto i = static_cast<size_t> (settledFrom); i < heard.size(); ++i)
            ASSERT_NEAR (heard[i], settled, 1.0e-4f) << i;
    }
}

TEST (OrvaneAudioProcessorChain, APathSwitchedOffAtLevelZeroStaysSilentWhenItsLevelRises)
{
    MonoPathFixture f;
    ASSERT_TRUE (f.loaded);
    auto& p = f.processor;
    ASSERT_TRUE (f.playUntilTheEngineRests());

    const auto level = p.mono->getValue();
    set (p.mono, 0.0f);
    for (int i = 0; i < 10; ++i)
        f.renderBlock();

    // Switched off while its level stands at 0, then turned up: the switch has long reached off.
    set (p.monoEnable, 0.0f);
    for (int i = 0; i < 10; ++i)
        f.renderBlock();
    set (p.mono, level);

    float loudest = 0.0f;
    for (int b = 0; b < 20; ++b)
        loudest = juce::jmax (loudest, f.renderBlock().getMagnitude (0, block));
    EXPECT_EQ (loudest, 0.0f);
}

TEST (OrvaneAudioProcessorChain, AChangeMadeWhileBypassedIsReadyWhenTheEffectComesBack)
{
    // While the effect is off, by "Bypass" or by the host's own bypass, the host's audio passes
    // untouched, but a "Pitch" change (a rebuild) or a "Dynamic" change (a set switch) made
    // meanwhile must be done by the time it comes back: it then plays on, with neither a fade-out
    // nor the silence of a load or rebuild.
    struct Case
    {
        const char* name;
        juce::AudioProcessorParameter* (*parameter) (OrvaneAudioProcessor&);
        float value;
        int activeSet;
        /** The short response plays on: its level for DC is known. */
        bool knownLevel;
    };
    const Case cases[] = {
        { "Pitch", [] (OrvaneAudioProcessor& p) -> juce::AudioProcessorParameter* { return p.pitch; }, 0.0f,
          0, true },
        { "Dynamic", [] (OrvaneAudioProcessor& p) -> juce::AudioProcessorParameter* { return p.dynamic; },
          1.0f, 1, false },
    };
    struct Bypass
    {
        const char* name;
        void (*switchOff) (MonoPathFixture&);
        void (*switchOn) (MonoPathFixture&);
    };
    const Bypass bypasses[] = {
        { "Bypass",
          [] (MonoPathFixture& f)
          {
              set (f.processor.bypass, 0.0f); // "Bypass" off switches the effect off
              for (int i = 0; i < 10; ++i)
                  f.renderBlock();
              ASSERT_TRUE (f.processor.fullyBypassed);
          },
          [] (MonoPathFixture& f) { set (f.processor.bypass, 1.0f); } },
        { "host", [] (MonoPathFixture& f) { f.hostBypasses = true; },
          [] (MonoPathFixture& f)
          {
              f.hostBypasses = false;
              // The host's bypass is not "Bypass": the effect comes back without its crossfade.
              ASSERT_EQ (f.processor.bypass->getValue(), 1.0f);
              ASSERT_FALSE (f.processor.fullyBypassed);
          } },
    };
    for (const auto& bypass : bypasses)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " while bypassed by " + bypass.name);
            MonoPathFixture f;
            ASSERT_TRUE (f.loaded);
            auto& p = f.processor;
            ASSERT_TRUE (f.playUntilTheEngineRests());

            bypass.switchOff (f);
            ASSERT_FALSE (::testing::Test::HasFatalFailure());

            set (c.parameter (p), c.value);
            // A limit for a load or rebuild that never ends, with room for a ThreadSanitizer build on
            // a busy machine, where loading the "Hi" set alone can take more than ten seconds.
            const auto end = juce::Time::getMillisecondCounter() + 60000;
            while (juce::Time::getMillisecondCounter() < end &&
                   (p.setSwitchState.load() != OrvaneAudioProcessor::switchIdle ||
                    p.activeSet.load() != c.activeSet || !f.playUntilTheEngineRests (10)))
            {
                const auto out = f.renderBlock();
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        ASSERT_EQ (out.getSample (ch, i), f.dc.getSample (ch, i)) << "not untouched";
            }
            ASSERT_EQ (p.activeSet.load(), c.activeSet);

            bypass.switchOn (f);
            ASSERT_FALSE (::testing::Test::HasFatalFailure());
            for (int b = 0; b < 100; ++b)
            {
                const auto out = f.renderBlock();
                ASSERT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchIdle) << "block " << b;
                ASSERT_EQ (f.engine().getSwitchState(), zarnik::ConvolverEngine::steady) << "block " << b;
                if (c.knownLevel && b > 4)
                {
                    ASSERT_GT (out.getMagnitude (0, block), 0.1f) << "block " << b;
                }
            }
        }
}

// The processor's core: construction, the lifecycle calls, the application of parameter changes,
// the settings push to the engines, the response-set switch and a lifecycle stress run.

#include "plugin/processor/OrvaneAudioProcessor.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{

constexpr double testRate = 48000.0;
constexpr int testBlock = 256;
/** Long enough for any worker job of these tests; only reached when something hangs. */
constexpr int workerWaitMs = 20000;
/** The rate and block of the longest set load: "Pitch" Low at 192 kHz. */
constexpr double longLoadRate = 192000.0;
constexpr int longLoadBlock = 512;

/** Every processor of these tests starts from default settings with the news check switched off, so
    no request ever leaves the machine; a test that wants the check on says so. */
class OrvaneProcessorCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeFiles();
        setNotifications (false);
    }

    void TearDown() override { removeFiles(); }

    static void removeFiles()
    {
        zarnik::GlobalSettings store ("Orvane", "Zentrova");
        store.getProductSettingsFile().deleteFile();
        store.getGlobalSettingsFile().deleteFile();
        store.getNewsFile().deleteFile();
        store.getPresetsFolder().getChildFile ("Init.zvp").deleteFile();
    }

    static void setNotifications (bool on)
    {
        zarnik::GlobalSettings store ("Orvane", "Zentrova");
        store.loadGlobalSettings (true);
        store.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, on ? 1 : 0, true);
    }

    static void setNormalised (juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (value);
    }

    /** One block of silence. */
    static void processSilence (OrvaneAudioProcessor& p, int numSamples = testBlock)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    /** Has "Dynamic" switch a processor at 192 kHz with "Pitch" Low to the "Hi" set and returns once
        OrvaneThread1 is loading it, with the "Lo" set already given back. */
    static void startLongSetLoad (OrvaneAudioProcessor& p)
    {
        setNormalised (*p.pitch, 0.0f);
        p.prepareToPlay (longLoadRate, longLoadBlock);
        setNormalised (*p.dynamic, 1.0f);
        for (int i = 0; i < 1000 && p.setSwitchState.load() != OrvaneAudioProcessor::switchLoading; ++i)
            processSilence (p, longLoadBlock);
        ASSERT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchLoading);

        const auto isLoading = [&p]
        {
            for (auto& path : p.engines)
                if (path[1].isBuilding())
                    return true;
            return false;
        };
        const auto giveUp = juce::Time::getMillisecondCounterHiRes() + workerWaitMs;
        while (!isLoading() && juce::Time::getMillisecondCounterHiRes() < giveUp)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        ASSERT_TRUE (isLoading()) << "the load of the new set never began";
    }

    /** Threads of this process right now. */
    static int countThreads()
    {
        const std::filesystem::path tasks ("/proc/self/task");
        return static_cast<int> (std::distance (std::filesystem::directory_iterator (tasks),
                                                std::filesystem::directory_iterator()));
    }

    /** Processes blocks until the settings push has reached the engines: each block hands over what
        is pending, and waiting for the worker between blocks makes the hand-over complete. */
    static void settleSettingsPush (OrvaneAudioProcessor& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            processSilence (p);
            ASSERT_TRUE (p.thread2.waitUntilIdle (workerWaitMs));
        }
    }
};

/** A sine long enough for every test, with a known largest step between neighbouring samples. */
struct SineSource
{
    double hz = 110.0, amplitude = 0.3, phase = 0.0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const auto increment = juce::MathConstants<double>::twoPi * hz / testRate;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto v = static_cast<float> (amplitude * std::sin (phase));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
            phase += increment;
        }
    }
};

/** Largest absolute difference between neighbouring samples of a channel, with the previous block's
    last sample as the first neighbour. */
float largestStep (const juce::AudioBuffer<float>& buffer, int channel, float& previous)
{
    float largest = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto v = buffer.getSample (channel, i);
        largest = std::max (largest, std::abs (v - previous));
        previous = v;
    }
    return largest;
}

} // namespace

//==============================================================================
TEST_F (OrvaneProcessorCoreTest, TheNewsCheckStaysOffWhenSwitchedOff)
{
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    OrvaneAudioProcessor processor;

    EXPECT_FALSE (processor.notifications.isThreadRunning());
    EXPECT_FALSE (store.getNewsFile().existsAsFile());
    EXPECT_EQ (processor.notifications.getNumEntries(), 0);
}

TEST_F (OrvaneProcessorCoreTest, TheNewsCheckStartsWhenSwitchedOnAndAsksOnlyTheLoopback)
{
    // Every request of libcurl goes through a "proxy" of ours on the loopback address, which takes
    // the request line and hangs up: nothing leaves the machine and the check fails at once.
    orvane::test::keepLibcurlLoaded();
    juce::StreamingSocket server;
    ASSERT_TRUE (server.createListener (0, "127.0.0.1"));
    const auto proxy = "http://127.0.0.1:" + juce::String (server.getBoundPort());
    for (auto* name : { "https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY" })
        setenv (name, proxy.toRawUTF8(), 1);
    unsetenv ("no_proxy");
    unsetenv ("NO_PROXY");

    setNotifications (true);
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    juce::String requestLine;
    {
        OrvaneAudioProcessor processor;
        EXPECT_TRUE (store.getNewsFile().existsAsFile());

        ASSERT_EQ (server.waitUntilReady (true, workerWaitMs), 1);
        std::unique_ptr<juce::StreamingSocket> connection (server.waitForNextConnection());
        ASSERT_NE (connection, nullptr);
        char text[256] = {};
        if (connection->waitUntilReady (true, workerWaitMs) == 1)
            connection->read (text, static_cast<int> (sizeof (text)) - 1, false);
        requestLine = juce::String (text).upToFirstOccurrenceOf ("\r\n", false, false);
        connection->close();
    }

    for (auto* name : { "https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY" })
        unsetenv (name);

    EXPECT_TRUE (requestLine.contains (".zentrova.com")) << requestLine;
}

TEST_F (OrvaneProcessorCoreTest, ConstructionAppliesTheInitPresetAndTheTailBlockSize)
{
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    store.loadProductSettings (true);
    store.setInt (zarnik::GlobalSettings::tailBlockSizeKey, 100000, true);
    ASSERT_TRUE (store.getPresetsFolder()
                     .getChildFile ("Init.zvp")
                     .replaceWithText (
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<Orvane_SETTINGS Drive=\"0.7\" Pitch=\"High\" Pillow=\"1\" Version=\"1.2.0\"/>\n"));

    OrvaneAudioProcessor p;

    EXPECT_FLOAT_EQ (p.drive->getValue(), 0.7f);
    EXPECT_FLOAT_EQ (p.drive->getDefaultValue(), 0.7f);
    EXPECT_EQ (p.pitch->getIndex(), 2);
    EXPECT_TRUE (p.pillow->isOn());
    EXPECT_EQ (p.tailBlockSize, OrvaneAudioProcessor::maximumTailBlockSize);
    for (auto& path : p.engines)
        for (auto& engine : path)
            EXPECT_EQ (engine.getTailBlockSize(), OrvaneAudioProcessor::maximumTailBlockSize);
}

TEST_F (OrvaneProcessorCoreTest, TwoInstancesShareOneSharedDataButEachHasItsOwnLookAndFeel)
{
    auto first = std::make_unique<OrvaneAudioProcessor>();
    OrvaneAudioProcessor second;
    ASSERT_NE (first->sharedData, nullptr);
    EXPECT_EQ (first->sharedData.get(), second.sharedData.get());
    EXPECT_EQ (first->sharedData.get(), SharedData::getInstance().get());
    EXPECT_NE (&first->getLookAndFeel(), &second.getLookAndFeel());

    first.reset();
    for (const auto& response : second.sharedData->impulseResponses)
    {
        EXPECT_NE (response.data, nullptr);
        EXPECT_GT (response.size, 0);
    }
    second.prepareToPlay (testRate, testBlock);
    for (auto& path : second.engines)
        EXPECT_TRUE (path[0].isPrepared());
}

//==============================================================================
TEST_F (OrvaneProcessorCoreTest, PrepareLoadsTheSetThatDynamicSelects)
{
    for (const bool dynamicOn : { false, true })
    {
        SCOPED_TRACE (dynamicOn ? "Hi" : "Lo");
        OrvaneAudioProcessor p;
        setNormalised (*p.dynamic, dynamicOn ? 1.0f : 0.0f);
        p.prepareToPlay (testRate, 512);

        const auto loaded = dynamicOn ? 1 : 0;
        for (auto& path : p.engines)
        {
            EXPECT_TRUE (path[static_cast<size_t> (loaded)].isPrepared());
            EXPECT_EQ (path[static_cast<size_t> (loaded)].getHostRate(), testRate);
            EXPECT_FALSE (path[static_cast<size_t> (1 - loaded)].isPrepared());
        }

        // The loaded set is the one that plays: no switch with its fade and reload follows.
        EXPECT_EQ (p.activeSet.load(), loaded);
        for (int i = 0; i < 8; ++i)
        {
            processSilence (p, 512);
            EXPECT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchIdle);
        }
    }
}

TEST_F (OrvaneProcessorCoreTest, PrepareReloadsOnlyWhenRateOrBlockChange)
{
    struct Step
    {
        double rate;
        int block;
        double expectedRate;
        int expectedBlock;
        bool reloads;
    };

    const Step steps[] = {
        { 48000.0, 512, 48000.0, 512, true },   { 48000.0, 512, 48000.0, 512, false },
        { 48000.0, 1024, 48000.0, 1024, true }, { 44100.0, 1024, 44100.0, 1024, true },
        { 0.0, 0, 44100.0, 256, false },        { 0.0, 1024, 44100.0, 1024, false },
        { 96000.0, 0, 96000.0, 256, false },    { 44100.0, 256, 44100.0, 256, true },
    };

    // A tail block size handed to one engine before each step takes effect only with a load, so the
    // engine's tail size shows whether the step loaded the responses again.
    OrvaneAudioProcessor p;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.rate) + " Hz, " + juce::String (s.block));
        const auto tailBefore = p.engines[1][0].getTailSize();
        const auto marker = tailBefore == 4096 ? 8192 : 4096;
        p.engines[1][0].setTailBlockSize (marker);
        p.prepareToPlay (s.rate, s.block);

        EXPECT_EQ (p.sampleRate, s.expectedRate);
        EXPECT_EQ (p.blockSize, s.expectedBlock);
        EXPECT_EQ (p.dryBuffer.getNumSamples(), s.expectedBlock);
        EXPECT_EQ (p.monoBuffer.getNumSamples(), s.expectedBlock);
        for (auto& buffer : p.pathBuffers)
            EXPECT_EQ (buffer.getNumSamples(), s.expectedBlock);
        EXPECT_EQ (p.engines[1][0].getTailSize(), s.reloads ? marker : tailBefore);
        if (s.reloads)
        {
            for (auto& path : p.engines)
                EXPECT_EQ (path[0].getHostRate(), s.expectedRate);
            EXPECT_EQ (p.lastPreparedSampleRate, s.expectedRate);
            EXPECT_EQ (p.lastPreparedBlockSize, s.expectedBlock);
        }

        // Whatever was prepared, a block of the prepared size (and a larger one) runs.
        processSilence (p, s.expectedBlock);
        processSilence (p, 3 * s.expectedBlock + 1);
    }
}

TEST_F (OrvaneProcessorCoreTest, ThePitchDetectorRunsOnlyForPowerOfTwoBlocks)
{
    struct Case
    {
        int block;
        bool enabled;
    };
    const Case cases[] = { { 512, true }, { 480, false },  { 1, true },
                           { 64, true },  { 1000, false }, { 0, true } };

    OrvaneAudioProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.block);
        p.prepareToPlay (testRate, c.block); // 0 falls back to 256
        EXPECT_EQ (p.pitchDetector.isEnabled(), c.enabled);
    }
}

TEST_F (OrvaneProcessorCoreTest, ResetDuringASwitchReturnsItToIdle)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    setNormalised (*p.dynamic, 1.0f);
    processSilence (p);
    ASSERT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchFadingOut);

    p.reset();
    EXPECT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchIdle);
    EXPECT_EQ (p.activeSet.load(), 0);
}

TEST_F (OrvaneProcessorCoreTest, PrepareDuringASwitchLeavesALoadedSetPlaying)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    setNormalised (*p.dynamic, 1.0f);
    for (int i = 0; i < 100 && p.setSwitchState.load() != OrvaneAudioProcessor::switchLoading; ++i)
        processSilence (p);
    ASSERT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchLoading);

    // The host stops here. Asked to exit, the loader may end before its load begins; the new set
    // then holds no response, which this models.
    p.thread1.stop (-1);
    for (auto& path : p.engines)
        path[1].deactivate();

    p.prepareToPlay (testRate, testBlock);

    EXPECT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchIdle);
    EXPECT_EQ (p.activeSet.load(), 1);
    for (auto& path : p.engines)
        EXPECT_TRUE (path[1].isPrepared());
}

TEST_F (OrvaneProcessorCoreTest, ALargerBlockAfterAnInterruptedSwitchPlaysBothSets)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, 64);
    setNormalised (*p.dynamic, 1.0f);
    for (int i = 0; i < 400 && p.setSwitchState.load() != OrvaneAudioProcessor::switchLoading; ++i)
        processSilence (p, 64);
    ASSERT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchLoading);

    // The host stops while the new set loads for 64-sample blocks and restarts with 2048.
    constexpr int largeBlock = 2048;
    p.prepareToPlay (testRate, largeBlock);
    for (auto& path : p.engines)
        EXPECT_EQ (path[static_cast<size_t> (p.activeSet.load())].getHostRate(), testRate);

    // Back to the first set and forth again, with blocks of the new size (and larger ones).
    SineSource source;
    juce::MidiBuffer midi;
    for (const float dynamicValue : { 0.0f, 1.0f })
    {
        setNormalised (*p.dynamic, dynamicValue);
        for (int i = 0; i < 40; ++i)
        {
            juce::AudioBuffer<float> buffer (2, i % 3 == 0 ? largeBlock + 7 : largeBlock);
            source.fill (buffer);
            p.processBlock (buffer, midi);
            ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, buffer.getNumSamples())));
            ASSERT_TRUE (p.thread1.waitUntilIdle (workerWaitMs));
        }
        EXPECT_EQ (p.activeSet.load(), dynamicValue > 0.5f ? 1 : 0);
        EXPECT_EQ (p.setSwitchState.load(), OrvaneAudioProcessor::switchIdle);
    }
}

TEST_F (OrvaneProcessorCoreTest, TheLoaderAskedToExitStopsItsLoadAndLeavesNothingHalfLoaded)
{
    OrvaneAudioProcessor p;
    ASSERT_NO_FATAL_FAILURE (startLongSetLoad (p));

    // As the destructor begins. The load ends at its next step, not after the whole set.
    p.thread1.stop (-1);

    int loaded = 0;
    for (auto& path : p.engines)
        for (auto& engine : path)
        {
            EXPECT_FALSE (engine.isBuilding());
            if (engine.isPrepared())
                ++loaded;
            else
                EXPECT_EQ (engine.getLoadedResponse().getNumSamples(), 0) << "an engine was left half-loaded";
        }
    EXPECT_LT (loaded, OrvaneAudioProcessor::numPaths) << "the load went on to the end of the set";
}

TEST_F (OrvaneProcessorCoreTest, DestroyingDuringASetLoadEndsAndLeavesNoThreadRunning)
{
    // An instance made and gone first: what the process keeps for good (JUCE's own threads) is
    // there from here on.
    std::make_unique<OrvaneAudioProcessor>().reset();
    const auto before = countThreads();

    auto p = std::make_unique<OrvaneAudioProcessor>();
    ASSERT_NO_FATAL_FAILURE (startLongSetLoad (*p));
    ASSERT_GT (countThreads(), before);
    p.reset();

    // A thread leaves the process's list a moment after it has ended.
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + workerWaitMs;
    while (countThreads() > before && juce::Time::getMillisecondCounterHiRes() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_EQ (countThreads(), before);
}

//==============================================================================
TEST_F (OrvaneProcessorCoreTest, ModulationSetsVibratoAmountAndWobbleDepth)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);

    for (const float m : { 1.0f, 0.5f, 0.0f, 0.25f })
    {
        SCOPED_TRACE (m);
        setNormalised (*p.modulation, m);
        processSilence (p);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ (p.vibratos[i].amount.target, 15.0f * m);
            EXPECT_FLOAT_EQ (p.wobbles[i].depth.target, 3.0f * m);
        }
    }
}

TEST_F (OrvaneProcessorCoreTest, TheChainFollowerReleaseFollowsDynamicAndPillow)
{
    struct Case
    {
        bool dynamicOn, pillowOn;
        double releaseMs;
    };
    const Case cases[] = {
        { false, false, 1600.0 }, { true, false, 2100.0 }, { false, true, 700.0 }, { true, true, 1200.0 }
    };

    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.dynamicOn) + juce::String ((int)c.pillowOn));
        setNormalised (*p.dynamic, c.dynamicOn ? 1.0f : 0.0f);
        setNormalised (*p.pillow, c.pillowOn ? 1.0f : 0.0f);
        processSilence (p);
        EXPECT_DOUBLE_EQ (p.chainFollowers[0].getReleaseMs(), c.releaseMs);
    }
}

TEST_F (OrvaneProcessorCoreTest, TheChainFollowerKeepsItsEnvelopeWhileEitherChainRuns)
{
    struct Case
    {
        bool chain1On, chain2On;
    };
    const Case cases[] = { { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.chain1On) + juce::String ((int)c.chain2On));
        OrvaneAudioProcessor p;
        setNormalised (*p.chain1, c.chain1On ? 1.0f : 0.0f);
        setNormalised (*p.chain2, c.chain2On ? 1.0f : 0.0f);
        p.prepareToPlay (testRate, testBlock);

        SineSource source;
        juce::AudioBuffer<float> buffer (2, testBlock);
        juce::MidiBuffer midi;
        for (int i = 0; i < 40; ++i)
        {
            source.fill (buffer);
            p.processBlock (buffer, midi);
        }
        const auto charged = p.chainFollowers[0].getEnvelope (0);
        ASSERT_GT (charged, 0.01);

        // Automation of an unrelated parameter leaves the gate open.
        setNormalised (*p.drive, 0.3f);
        processSilence (p, 0);
        EXPECT_EQ (p.chainFollowers[0].getEnvelope (0), charged);

        // With both chains off it starts from nothing.
        setNormalised (*p.chain1, 0.0f);
        setNormalised (*p.chain2, 0.0f);
        processSilence (p, 0);
        EXPECT_EQ (p.chainFollowers[0].getEnvelope (0), 0.0);
    }
}

TEST_F (OrvaneProcessorCoreTest, PlaybackStartsAtTheParameterValues)
{
    OrvaneAudioProcessor p;
    setNormalised (*p.modulation, 1.0f);
    setNormalised (*p.mono, 1.0f);
    p.prepareToPlay (testRate, testBlock);

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ (p.wobbles[i].depth.current, 3.0f);
        EXPECT_FALSE (p.wobbles[i].depth.isRunning());
        EXPECT_FLOAT_EQ (p.vibratos[i].amount.target, 15.0f);
    }
    EXPECT_FLOAT_EQ (p.pathGains[0].current, p.mono->value.load());
    EXPECT_FLOAT_EQ (p.pathGains[1].current, 0.25f);
    for (auto& gain : p.pathGains)
        EXPECT_FALSE (gain.isRunning());
    EXPECT_FALSE (p.parametersChanged.load());
}

TEST_F (OrvaneProcessorCoreTest, FreeTripRatesAndPhaseRealignment)
{
    struct Case
    {
        float speed;
        double hz; // e^(ln 2000 x speed + ln 0.01)
        float spread;
    };
    const Case cases[] = {
        { 0.0f, 0.01, 1.0f }, { 1.0f, 20.0, 0.5f }, { 0.5f, 0.44721, 0.0f }, { 0.8f, 4.3733, 0.3f }
    };

    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    setNormalised (*p.tripEnable, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.speed);
        setNormalised (*p.tripSpeed, c.speed);
        setNormalised (*p.tripSpread, c.spread);
        processSilence (p);
        for (auto& lfo : p.tripLfos)
            EXPECT_NEAR (lfo.getRate(), c.hz, c.hz * 0.002);

        // Let the oscillators run apart from their offsets' start, then change another parameter.
        for (int i = 0; i < 20; ++i)
            processSilence (p);
        setNormalised (*p.drive, p.drive->getValue() > 0.5f ? 0.0f : 1.0f);
        processSilence (p, 0); // applies the change without moving the oscillators

        const auto phase = p.tripLfos[0].getPhase();
        const auto twoPi = juce::MathConstants<double>::twoPi;
        const auto offset = static_cast<double> (c.spread) * juce::MathConstants<double>::pi;
        EXPECT_NEAR (p.tripLfos[1].getPhase(), std::fmod (phase + offset, twoPi), 1.0e-9);
        EXPECT_NEAR (p.tripLfos[2].getPhase(), std::fmod (phase + 1.5 * offset, twoPi), 1.0e-9);
    }
}

TEST_F (OrvaneProcessorCoreTest, PictureIndexForEveryChainAndPillowCombination)
{
    // (Chain 1, Chain 2, Pillow) -> picture: singles first, then pairs, then all three.
    const int expected[2][2][2] = { { { 0, 3 }, { 2, 6 } }, { { 1, 5 }, { 4, 7 } } };

    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
            {
                SCOPED_TRACE (juce::String (a) + juce::String (b) + juce::String (c));
                setNormalised (*p.chain1, static_cast<float> (a));
                setNormalised (*p.chain2, static_cast<float> (b));
                setNormalised (*p.pillow, static_cast<float> (c));
                processSilence (p);
                EXPECT_EQ (p.pictureIndex.load(), expected[a][b][c]);
            }
}

TEST_F (OrvaneProcessorCoreTest, BypassOffHeadsForBypassAndBackOn)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    EXPECT_FALSE (p.targetBypassed);

    setNormalised (*p.bypass, 0.0f);
    processSilence (p);
    EXPECT_TRUE (p.targetBypassed);

    setNormalised (*p.bypass, 1.0f);
    processSilence (p);
    EXPECT_FALSE (p.targetBypassed);
}

//==============================================================================
TEST_F (OrvaneProcessorCoreTest, PitchAndPillowReachTheLoadedEngines)
{
    struct Case
    {
        int pitchIndex;
        bool pillowOn;
        float stretch, gain;
    };
    const Case cases[] = { { 0, false, 0.25f, 1.5f }, { 1, false, 0.5f, 1.0f }, { 2, false, 1.0f, 1.0f },
                           { 0, true, 0.25f, 1.5f },  { 2, true, 1.0f, 1.0f },  { 1, true, 0.5f, 1.0f } };

    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitchIndex) + (c.pillowOn ? " pillow" : ""));
        setNormalised (*p.pitch, static_cast<float> (c.pitchIndex) / 2.0f);
        setNormalised (*p.pillow, c.pillowOn ? 1.0f : 0.0f);
        settleSettingsPush (p);

        EXPECT_FLOAT_EQ (p.pitchGain.load(), c.gain);
        for (auto& path : p.engines)
        {
            const auto s = path[0].getSettings();
            EXPECT_FLOAT_EQ (s.stretch, c.stretch);
            EXPECT_FLOAT_EQ (s.trimEnd, c.pillowOn ? 0.3f : 1.0f);
            EXPECT_FLOAT_EQ (s.fadeOutStart, c.pillowOn ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ (s.fadeOutCurve, c.pillowOn ? 0.05f : 1.0f);
            EXPECT_FLOAT_EQ (s.trimStart, 0.0f);
            EXPECT_FLOAT_EQ (s.gain, 1.0f);
        }
    }
}

TEST_F (OrvaneProcessorCoreTest, APitchChangeDuringARunningPushStillArrives)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);

    // Changes one block apart land while the previous push may still run; after the last change
    // no other parameter moves, yet the engines must end with the last value.
    juce::Random random (11);
    for (int round = 0; round < 12; ++round)
    {
        int last = 1;
        for (int i = 0; i < 6; ++i)
        {
            last = random.nextInt (3);
            setNormalised (*p.pitch, static_cast<float> (last) / 2.0f);
            processSilence (p, 32);
        }
        SCOPED_TRACE (round);
        settleSettingsPush (p);

        const float stretchFor[] = { 0.25f, 0.5f, 1.0f };
        for (auto& path : p.engines)
            EXPECT_FLOAT_EQ (path[0].getSettings().stretch, stretchFor[last]);
        EXPECT_FLOAT_EQ (p.pitchGain.load(), last == 0 ? 1.5f : 1.0f);
    }
}

TEST_F (OrvaneProcessorCoreTest, APushThatReadAValueNoBlockSawIsCorrectedByTheNextBlock)
{
    // "Pitch" goes Low, High and Low again between two blocks, and a load (the tail block size
    // option, on the message thread) reads High in between and hands it to the engines. The block
    // after sees Low, as the one before did; the engines must still end on Low.
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);
    settleSettingsPush (p);

    setNormalised (*p.pitch, 0.0f);
    settleSettingsPush (p);
    ASSERT_FLOAT_EQ (p.engines[0][0].getSettings().stretch, 0.25f);

    setNormalised (*p.pitch, 1.0f);
    p.loadImpulseResponses (0);
    ASSERT_FLOAT_EQ (p.engines[0][0].getSettings().stretch, 1.0f);
    setNormalised (*p.pitch, 0.0f);
    settleSettingsPush (p);

    for (auto& path : p.engines)
        EXPECT_FLOAT_EQ (path[0].getSettings().stretch, 0.25f);
    EXPECT_FLOAT_EQ (p.pitchGain.load(), 1.5f);
}

TEST_F (OrvaneProcessorCoreTest, PitchChangedAndChangedBackWhileThePushRunsEndsOnTheParameter)
{
    // A host thread sets High as soon as the push for Low is under way, and Low again before the
    // next block: whether the push read Low or High, the engines must end on Low.
    constexpr int trials = 200;
    constexpr int smallBlock = 32; // far shorter than a rebuild's countdown, so no rebuild starts
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, smallBlock);

    const auto settle = [&p]
    {
        for (int i = 0; i < 3; ++i)
        {
            processSilence (p, smallBlock);
            if (!p.thread2.waitUntilIdle (workerWaitMs))
                return false;
        }
        return true;
    };

    std::atomic<int> trialStarted{ -1 }, highSet{ -1 };
    std::atomic<bool> stop{ false };
    std::thread host (
        [&]
        {
            for (int done = -1; !stop.load();)
            {
                const auto trial = trialStarted.load();
                if (trial == done)
                    continue;

                // A push that ended before this thread looked is let go after a moment.
                const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 1.0;
                while (!p.thread2.isBusy() && juce::Time::getMillisecondCounterHiRes() < giveUp)
                {
                }
                setNormalised (*p.pitch, 1.0f);
                highSet.store (trial);
                done = trial;
            }
        });

    int mismatches = 0;
    juce::Random random (7);
    for (int trial = 0; trial < trials; ++trial)
    {
        setNormalised (*p.pitch, 0.5f);
        ASSERT_TRUE (settle());

        setNormalised (*p.pitch, 0.0f);
        trialStarted.store (trial);
        processSilence (p, smallBlock);
        while (highSet.load() != trial)
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (50)));
        setNormalised (*p.pitch, 0.0f);
        ASSERT_TRUE (settle());

        for (auto& path : p.engines)
            if (path[0].getSettings().stretch != 0.25f)
            {
                ++mismatches;
                break;
            }
    }
    stop.store (true);
    host.join();
    EXPECT_EQ (mismatches, 0) << "of " << trials << " trials";
}

TEST_F (OrvaneProcessorCoreTest, AReloadAtANewRateAppliesAWaitingPitchChangeWithoutARebuild)
{
    // A host stops after a "Pitch" change has reached the engines but before their rebuild was
    // due, then starts again at another rate. The reload shapes the responses for the new value,
    // so the wet paths must play on without the rebuild's silence.
    OrvaneAudioProcessor p;
    p.prepareToPlay (44100.0, testBlock);
    settleSettingsPush (p);

    setNormalised (*p.pitch, 0.0f);
    processSilence (p, 1);
    ASSERT_TRUE (p.thread2.waitUntilIdle (workerWaitMs));
    ASSERT_NE (p.engines[0][0].getCountdown(), zarnik::ConvolverEngine::noCountdown)
        << "the change should be waiting for its rebuild";

    p.prepareToPlay (testRate, testBlock);
    for (int block = 0; block < static_cast<int> (testRate) / testBlock; ++block)
    {
        processSilence (p);
        for (const auto& path : p.engines)
        {
            ASSERT_EQ (path[0].getSwitchState(), zarnik::ConvolverEngine::steady) << "block " << block;
            ASSERT_FALSE (path[0].isReshapeJobRunning()) << "block " << block;
        }
    }
    for (const auto& path : p.engines)
        EXPECT_FLOAT_EQ (path[0].getSettings().stretch, 0.25f);
}

//==============================================================================
TEST_F (OrvaneProcessorCoreTest, DynamicFlipRunsTheSwitchTimelineWithoutAClick)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);

    SineSource source;
    juce::AudioBuffer<float> buffer (2, testBlock), input (2, testBlock);
    juce::MidiBuffer midi;
    float previousOut = 0.0f, previousIn = 0.0f;

    const auto runBlock = [&]
    {
        source.fill (input);
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
    };

    // Settle; the largest step of the effect's own output and of the input before the switch.
    float steadyStep = 0.0f, inputStep = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        runBlock();
        const auto outStep = largestStep (buffer, 0, previousOut);
        const auto inStep = largestStep (input, 0, previousIn);
        if (i >= 100)
        {
            steadyStep = std::max (steadyStep, outStep);
            inputStep = std::max (inputStep, inStep);
        }
    }
    ASSERT_GT (steadyStep, 0.0f);

    setNormalised (*p.dynamic, 1.0f);

    struct Phase
    {
        int state, samples;
    };
    std::vector<Phase> timeline;
    std::vector<int> activeSetSeen;
    float switchStep = 0.0f;
    bool dryOnlyWhileLoading = true;

    for (int block = 0; block < 400; ++block)
    {
        runBlock();
        const auto state = p.setSwitchState.load();
        switchStep = std::max (switchStep, largestStep (buffer, 0, previousOut));

        if (timeline.empty() || timeline.back().state != state)
            timeline.push_back ({ state, 0 });
        timeline.back().samples += testBlock;
        activeSetSeen.push_back (p.activeSet.load());

        // While the new set loads, the wet part is silent and the dry part passes on unchanged.
        if (state == OrvaneAudioProcessor::switchLoading)
        {
            for (int i = 0; i < testBlock; ++i)
                if (std::abs (buffer.getSample (0, i) - input.getSample (0, i)) > 1.0e-6f)
                    dryOnlyWhileLoading = false;
            ASSERT_TRUE (p.thread1.waitUntilIdle (workerWaitMs));
        }

        if (state == OrvaneAudioProcessor::switchIdle && timeline.size() > 1)
            break;
    }

    ASSERT_EQ (timeline.size(), 4u);
    EXPECT_EQ (timeline[0].state, OrvaneAudioProcessor::switchFadingOut);
    EXPECT_EQ (timeline[1].state, OrvaneAudioProcessor::switchLoading);
    EXPECT_EQ (timeline[2].state, OrvaneAudioProcessor::switchFadingIn);
    EXPECT_EQ (timeline[3].state, OrvaneAudioProcessor::switchIdle);

    // 100 ms fades, each ending at the first block boundary after it.
    const auto fadeSamples = static_cast<int> (0.1 * testRate);
    EXPECT_GE (timeline[0].samples, fadeSamples);
    EXPECT_LE (timeline[0].samples, fadeSamples + testBlock);
    EXPECT_GE (timeline[2].samples, fadeSamples);
    EXPECT_LE (timeline[2].samples, fadeSamples + testBlock);

    // The set changes once, when loading begins.
    const auto fadeOutBlocks = static_cast<size_t> (timeline[0].samples / testBlock);
    for (size_t i = 0; i < activeSetSeen.size(); ++i)
        EXPECT_EQ (activeSetSeen[i], i < fadeOutBlocks ? 0 : 1) << "block " << i;
    for (auto& path : p.engines)
        EXPECT_TRUE (path[1].isPrepared());

    EXPECT_TRUE (dryOnlyWhileLoading);

    // The new set at its own steady level, for the comparison of the steps.
    float afterStep = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        runBlock();
        const auto step = largestStep (buffer, 0, previousOut);
        if (i >= 100)
            afterStep = std::max (afterStep, step);
    }
    EXPECT_LE (switchStep, std::max ({ steadyStep, afterStep, inputStep }));
}

TEST_F (OrvaneProcessorCoreTest, TheSetThatLeavesTheAudioPathGivesBackItsResponses)
{
    OrvaneAudioProcessor p;
    p.prepareToPlay (testRate, testBlock);

    const auto expectOnlyLoaded = [&p] (size_t set)
    {
        for (auto& path : p.engines)
        {
            EXPECT_TRUE (path[set].isPrepared());
            EXPECT_GT (path[set].getLoadedResponse().getNumSamples(), 0);
            EXPECT_FALSE (path[1 - set].isPrepared());
            EXPECT_EQ (path[1 - set].getLoadedResponse().getNumSamples(), 0);
        }
    };

    const auto switchTo = [&p] (int set)
    {
        setNormalised (*p.dynamic, static_cast<float> (set));
        for (int i = 0; i < 400; ++i)
        {
            processSilence (p);
            ASSERT_TRUE (p.thread1.waitUntilIdle (workerWaitMs));
            if (p.activeSet.load() == set && p.setSwitchState.load() == OrvaneAudioProcessor::switchIdle)
                return;
        }
        FAIL() << "the switch to set " << set << " did not end";
    };

    for (const int set : { 1, 0, 1 })
    {
        SCOPED_TRACE (set);
        switchTo (set);
        expectOnlyLoaded (static_cast<size_t> (set));
    }

    // A host that starts again at another rate with "Dynamic" changed meanwhile loads the other set.
    SCOPED_TRACE ("prepare");
    setNormalised (*p.dynamic, 0.0f);
    p.prepareToPlay (44100.0, testBlock);
    expectOnlyLoaded (0);
}

//==============================================================================
TEST_F (OrvaneProcessorCoreTest, LifecycleStressWhileAnotherThreadFlipsSwitches)
{
    constexpr int rounds = 20;
    constexpr int blocksPerRound = 120;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        const int blockSizes[] = { 64, 256, 512, 1000 };
        const auto block = blockSizes[round % 4];
        auto p = std::make_unique<OrvaneAudioProcessor>();
        p->prepareToPlay (testRate, block);

        std::atomic<bool> stop{ false };
        std::thread flipper (
            [&stop, &p, round]
            {
                juce::Random random (round);
                while (!stop.load())
                {
                    switch (random.nextInt (3))
                    {
                    case 0:
                        p->dynamic->setValueNotifyingHost (p->dynamic->isOn() ? 0.0f : 1.0f);
                        break;
                    case 1:
                        p->pitch->setValueNotifyingHost (static_cast<float> (random.nextInt (3)) / 2.0f);
                        break;
                    default:
                        p->pillow->setValueNotifyingHost (p->pillow->isOn() ? 0.0f : 1.0f);
                        break;
                    }
                    std::this_thread::sleep_for (std::chrono::milliseconds (1 + random.nextInt (4)));
                }
            });

        SineSource source;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocksPerRound * testBlock / block; ++i)
        {
            source.fill (buffer);
            p->processBlock (buffer, midi);
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, block - 1)));
        }

        stop.store (true);
        flipper.join();
        p.reset();
    }
}

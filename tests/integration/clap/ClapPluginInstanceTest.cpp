// The host side of the CLAP layer (ClapPluginFormat, ClapPluginInstance) loading the fixture
// library, whose behaviour is known, and checked against the fixture processor run directly.

#include "targets/clap/host/ClapPluginFormat.h"

#include "tests/integration/clap/fixture/ClapFixtureProcessor.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace orvane::clap;
using orvane::host::ClapHostedParameter;
using orvane::host::ClapPluginFormat;
using orvane::host::ClapPluginInstance;
using orvane::test::ClapFixtureProcessor;

// Integration tests that load the fixture CLAP library through ClapPluginFormat and check the
// hosted instance against a ClapFixtureProcessor built directly. They cover scanning and
// descriptions, descriptor fields, parameters, buses, latency and tail, parameter values in both
// directions, main-thread messages, state, transport and bus layouts. Most tests load a fresh
// instance at 48 kHz with 256-frame blocks, process one buffer of ones and read output samples, so
// each sample shows the value the plug-in applied. Tests that set values and then save state call
// releaseResources first, so the values reach the plug-in at once through flush instead of waiting
// for the next block.
constexpr const char* kFixtureId = "com.Zentrova.OrvaneClapFixture";
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

juce::File getFixtureFile()
{
    // ORVANE_CLAP_FIXTURE_LIBRARY is a compile-time definition naming the built fixture library,
    // so the tests load the library that was built with them.
    return juce::File (ORVANE_CLAP_FIXTURE_LIBRARY);
}

// This helper uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from
// void functions. Callers must still ASSERT that the result is not null before using it.
std::unique_ptr<ClapPluginInstance> loadFixture (double rate = kRate, int block = kBlock)
{
    juce::String error;
    auto instance = ClapPluginFormat::createInstanceFromFile (getFixtureFile(), {}, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// The lookup compares display names truncated to 100 characters. If no name matches, it records a
// test failure and returns the first parameter anyway, so the caller gets a reference and the test
// can go on to report its own mismatches.
ClapHostedParameter& parameterNamed (ClapPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return *dynamic_cast<ClapHostedParameter*> (parameter);
    ADD_FAILURE() << "no parameter " << name;
    return *dynamic_cast<ClapHostedParameter*> (instance.getParameters()[0]);
}

// With every input sample at 1.0, an output sample equals the factor the plug-in multiplied by,
// which makes gain checks direct.
juce::AudioBuffer<float> makeOnes (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, frames);
    return buffer;
}

/** Records what a hosted parameter tells its listeners, in order. */
struct ParameterLog final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        // Values are formatted to three decimals so the log can be compared to exact strings such
        // as "value 0.250".
        entries.push_back ("value " + juce::String (newValue, 3));
    }
    void parameterGestureChanged (int, bool starting) override
    {
        entries.push_back (starting ? "begin" : "end");
    }
    std::vector<juce::String> entries;
};

/** A play head with a fixed position. */
struct FixedPlayHead final : juce::AudioPlayHead
{
    // Each call returns a copy of the stored position, so a test sets the fields once before
    // processing.
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

//==============================================================================
TEST (ClapPluginInstanceTest, TheFormatListsTheLibraryAndCreatesItsPluginFromTheDescription)
{
    ClapPluginFormat format;
    const auto path = getFixtureFile().getFullPathName();
    // Only a path that exists counts as a possible plug-in here; the same path with an added
    // suffix is rejected.
    EXPECT_TRUE (format.fileMightContainThisPluginType (path));
    EXPECT_FALSE (format.fileMightContainThisPluginType (path + ".missing"));
    EXPECT_TRUE (
        format
            .searchPathsForPlugins (
                juce::FileSearchPath (getFixtureFile().getParentDirectory().getFullPathName()), false, false)
            .contains (path));

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    // The fixture library exposes exactly one plug-in, so exactly one description is expected.
    ASSERT_EQ (found.size(), 1);
    const auto& description = *found[0];
    EXPECT_EQ (description.name, "Orvane CLAP Fixture");
    EXPECT_EQ (description.pluginFormatName, "CLAP");
    EXPECT_EQ (description.manufacturerName, "Zentrova");
    EXPECT_EQ (description.version, "0.0.1");
    EXPECT_EQ (description.fileOrIdentifier, path);
    // The unique id is derived from the CLAP id string by makeUniqueId, so host and test compute
    // the same number.
    EXPECT_EQ (description.uniqueId, ClapPluginFormat::makeUniqueId (kFixtureId));
    EXPECT_FALSE (description.isInstrument);

    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 44100.0, 128, error);
    ASSERT_NE (instance, nullptr) << error;
    auto* clapInstance = dynamic_cast<ClapPluginInstance*> (instance.get());
    ASSERT_NE (clapInstance, nullptr);
    EXPECT_EQ (clapInstance->getDescriptorInfo().id, kFixtureId);
    EXPECT_EQ (instance->getPluginDescription().uniqueId, description.uniqueId);

    // A description that names this file but a different CLAP id must fail, returning null along
    // with a non-empty error, rather than falling back to the plug-in the file does contain.
    auto unknown = description;
    unknown.uniqueId = ClapPluginFormat::makeUniqueId ("com.Zentrova.Other");
    error.clear();
    EXPECT_EQ (format.createInstanceFromDescription (unknown, 44100.0, 128, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

TEST (ClapPluginInstanceTest, TheFolderScanListsOnlyFilesWhoseNamesAreUtf8)
{
    // A plug-in folder holds whatever was installed there: here a name with an overlong zero (which
    // JUCE's own scan cannot read without writing past a string's storage), a Latin-1 name, a folder
    // whose name is not UTF-8 and a link back up, beside plug-ins in a folder and a subfolder.
    const std::string root = orvane::test::makeTemporaryFolder ("orvane-clap-folder");
    ASSERT_FALSE (root.empty());
    const auto write = [&root] (const std::string& relativePath)
    { std::ofstream (root + "/" + relativePath) << "not a library"; };

    ASSERT_EQ (::mkdir ((root + "/Sub").c_str(), 0755), 0);
    ASSERT_EQ (::mkdir ((root + "/Bad\xC0\x80"
                                "Folder")
                            .c_str(),
                        0755),
               0);
    write ("Good.clap");
    write ("Notes.txt");
    write ("a\xC0\x80" + std::string (200, 'b') + ".clap");
    write ("caf\xE9.clap");
    write ("Sub/Deep.CLAP");
    write ("Sub/a\xC0\x80" + std::string (200, 'b') + ".clap");
    write ("Bad\xC0\x80"
           "Folder/Hidden.clap");
    // The link points back at the root, so a recursive scan that followed it would loop or list
    // files twice; the expected results show it is not followed.
    ASSERT_EQ (::symlink (root.c_str(), (root + "/Sub/Up").c_str()), 0);

    const juce::File folder (root);
    struct Case
    {
        const char* name;
        bool recursive;
        juce::StringArray expected;
    };
    // A flat scan finds only Good.clap. A recursive scan also finds Sub/Deep.CLAP, which shows
    // that the extension check ignores case. Notes.txt, the overlong-zero names, the Latin-1 name
    // and Hidden.clap inside the non-UTF-8 folder appear in neither result.
    const Case cases[] = {
        { "flat", false, { folder.getChildFile ("Good.clap").getFullPathName() } },
        { "recursive",
          true,
          { folder.getChildFile ("Good.clap").getFullPathName(),
            folder.getChildFile ("Sub/Deep.CLAP").getFullPathName() } },
    };

    ClapPluginFormat format;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto found = format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()),
                                                   c.recursive, false);
        // The scan order is not relied on, so results are sorted before they are compared with the
        // sorted expected list.
        found.sort (false);
        EXPECT_EQ (found, c.expected);
    }

    std::error_code error;
    // Passing an error_code keeps a failed cleanup from throwing at the end of the test.
    std::filesystem::remove_all (root, error);
}

TEST (ClapPluginInstanceTest, DescriptorFieldsAreAvailable)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    const auto& info = instance->getDescriptorInfo();
    EXPECT_EQ (info.id, kFixtureId);
    EXPECT_EQ (info.name, "Orvane CLAP Fixture");
    EXPECT_EQ (info.vendor, "Zentrova");
    EXPECT_EQ (info.url, "https://example.invalid/fixture");
    EXPECT_EQ (info.version, "0.0.1");
    EXPECT_EQ (info.description, "Test fixture for the CLAP layer");
    EXPECT_EQ (info.features, juce::StringArray ({ "audio-effect", "stereo" }));
    EXPECT_EQ (info.clapVersion, "1.2.0");
    EXPECT_EQ (instance->getName(), "Orvane CLAP Fixture");
}

TEST (ClapPluginInstanceTest, ParametersShowWhatTheProcessorReports)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    ClapFixtureProcessor reference;

    const auto& hosted = instance->getParameters();
    const auto& expected = reference.getParameters();
    ASSERT_EQ (hosted.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
    {
        auto& original = *expected[i];
        auto& parameter = *hosted[i];
        SCOPED_TRACE (original.getName (100));

        EXPECT_EQ (parameter.getName (100), original.getName (100));
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(), original.getDefaultValue());
        EXPECT_FLOAT_EQ (parameter.getValue(), original.getValue());
        // The host reports boolean parameters as discrete as well, so the check allows either flag
        // on the original.
        EXPECT_EQ (parameter.isDiscrete(), original.isDiscrete() || original.isBoolean());
        if (original.isDiscrete())
        {
            EXPECT_EQ (parameter.getNumSteps(), original.getNumSteps());
        }

        // The hosted text is the processor's value text followed by a space and its label when the
        // label is not empty. Parsing that combined text must return the default value, which
        // checks the text conversion in both directions.
        auto expectedText = original.getText (original.getDefaultValue(), 1024);
        if (original.getLabel().isNotEmpty())
            expectedText << " " << original.getLabel();
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 1024), expectedText);
        EXPECT_FLOAT_EQ (parameter.getValueForText (expectedText), original.getDefaultValue());
    }
}

TEST (ClapPluginInstanceTest, BusesLatencyAndTailComeFromThePlugin)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    // Latency and tail are read from the plug-in and compared with the fixture processor's
    // constants, not with values the host chose.
    EXPECT_EQ (instance->getLatencySamples(), ClapFixtureProcessor::kLatencySamples);
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), ClapFixtureProcessor::kTailSeconds);
}

//==============================================================================
TEST (ClapPluginInstanceTest, ParameterValuesSetByTheHostReachThePlugin)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    const auto* params =
        static_cast<const clap_plugin_params_t*> (instance->getPluginExtension (kClapExtParams));
    ASSERT_NE (params, nullptr);
    auto& gain = parameterNamed (*instance, "Gain");

    const auto pluginValue = [&]
    {
        // Starting at -1 makes a failed get_value visible, because -1 is not a value the checks
        // expect.
        double value = -1.0;
        params->get_value (instance->getClapPlugin(), gain.getClapId(), &value);
        return value;
    };

    // While active: delivered as an event of the next block, whose audio it changes.
    gain.setValueNotifyingHost (0.25f);
    auto buffer = makeOnes (2, kBlock);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    // A normalized gain of 0.25 turns input 1.0 into 0.5, at the first frame of the left channel
    // and the last frame of the right. A gain of 0.75 later turns it into 1.5, so in these checks
    // the output is twice the normalized gain.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, kBlock - 1), 0.5f);
    EXPECT_DOUBLE_EQ (pluginValue(), 0.25);

    // While inactive: delivered at once through the plug-in's flush.
    instance->releaseResources();
    gain.setValueNotifyingHost (0.75f);
    EXPECT_DOUBLE_EQ (pluginValue(), 0.75);

    // The value sent while the instance was inactive must survive reactivation, so the next block
    // already applies the 0.75 gain.
    instance->prepareToPlay (kRate, kBlock);
    buffer = makeOnes (2, kBlock);
    instance->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 1.5f);
}

TEST (ClapPluginInstanceTest, ChangesThePluginMakesReachTheHostedParametersAndTheirListeners)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    auto& echo = parameterNamed (*instance, "Echo");
    ParameterLog log;
    echo.addListener (&log);

    // With Follow on, the plug-in copies Gain into Echo during the block. The host has to turn
    // that output event into a begin gesture, a value change and an end gesture, in that order,
    // for Echo's listeners.
    parameterNamed (*instance, "Follow").setValueNotifyingHost (1.0f);
    parameterNamed (*instance, "Gain").setValueNotifyingHost (0.25f);
    auto buffer = makeOnes (2, kBlock);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (echo.getValue(), 0.25f);
    EXPECT_EQ (log.entries, (std::vector<juce::String>{ "begin", "value 0.250", "end" }));
    echo.removeListener (&log);
}

TEST (ClapPluginInstanceTest, MessagesThePluginPostsAreHandledThroughTheHostsMainLoop)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    auto& echo = parameterNamed (*instance, "Echo");

    parameterNamed (*instance, "Ping").setValueNotifyingHost (1.0f);
    auto buffer = makeOnes (2, kBlock);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    // The plug-in's message waits on a descriptor that only the host's loop watches.
    constexpr int kAttempts = 50;
    constexpr int kPollMs = 20;
    // The expected normalized value takes the fixture's plain echo value, subtracts 0 and divides
    // by 2.
    const auto expected = (ClapFixtureProcessor::kPingEchoValue - 0.0f) / 2.0f;
    // The loop polls at most 50 times for 20 ms each, about one second in total. Each pass runs
    // the host's main-thread tasks and then processes a block, so the plug-in's posted change can
    // travel to the host as a parameter event.
    for (int attempt = 0; attempt < kAttempts && echo.getValue() != expected; ++attempt)
    {
        instance->runMainThreadTasks (kPollMs);
        instance->processBlock (buffer, midi);
    }

    EXPECT_FLOAT_EQ (echo.getValue(), expected);
}

//==============================================================================
TEST (ClapPluginInstanceTest, StateRoundTripsThroughShortReadsAndWrites)
{
    const auto first = loadFixture();
    ASSERT_NE (first, nullptr);
    first->releaseResources();
    parameterNamed (*first, "Gain").setValueNotifyingHost (0.3f);
    parameterNamed (*first, "Mode").setValueNotifyingHost (1.0f);

    juce::MemoryBlock saved;
    ASSERT_TRUE (first->saveState (saved));

    // A fresh instance loads the same bytes under each stream chunk limit, including zero. Saving
    // again must reproduce the original bytes exactly, which shows that short reads and writes
    // lose nothing.
    for (const size_t chunk : { size_t{ 0 }, size_t{ 1 }, size_t{ 5 } })
    {
        SCOPED_TRACE (chunk);
        const auto second = loadFixture();
        ASSERT_NE (second, nullptr);
        second->setStreamChunkLimit (chunk);
        ASSERT_TRUE (second->loadState (saved.getData(), saved.getSize()));

        // The host values come from the rescan the plug-in requests after loading, so a stale Gain
        // here means that rescan did not update the hosted parameters.
        EXPECT_FLOAT_EQ (parameterNamed (*second, "Gain").getValue(), 0.3f)
            << "the plug-in asked for a rescan";
        EXPECT_FLOAT_EQ (parameterNamed (*second, "Mode").getValue(), 1.0f);

        juce::MemoryBlock again;
        ASSERT_TRUE (second->saveState (again));
        EXPECT_EQ (again, saved);
    }
}

TEST (ClapPluginInstanceTest, ListenersMaySetParametersWhileThePluginCallsBack)
{
    const auto source = loadFixture();
    ASSERT_NE (source, nullptr);
    source->releaseResources();
    parameterNamed (*source, "Mode").setValueNotifyingHost (1.0f);
    juce::MemoryBlock saved;
    ASSERT_TRUE (source->saveState (saved));

    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    // When the loaded state's rescan reports the new Mode, a listener answers by setting Gain.
    struct SetGainOnModeChange final : juce::AudioProcessorParameter::Listener
    {
        // Setting another parameter from inside a value callback makes the host accept a new value
        // while it is still handling the plug-in's rescan during loadState.
        void parameterValueChanged (int, float) override { gain->setValueNotifyingHost (0.45f); }
        void parameterGestureChanged (int, bool) override {}
        juce::AudioProcessorParameter* gain = nullptr;
    } listener;
    listener.gain = &parameterNamed (*instance, "Gain");
    auto& mode = parameterNamed (*instance, "Mode");
    mode.addListener (&listener);

    ASSERT_TRUE (instance->loadState (saved.getData(), saved.getSize()));
    mode.removeListener (&listener);

    const auto* params =
        static_cast<const clap_plugin_params_t*> (instance->getPluginExtension (kClapExtParams));
    double value = -1.0;
    ASSERT_TRUE (params->get_value (instance->getClapPlugin(), parameterNamed (*instance, "Gain").getClapId(),
                                    &value));
    // The plug-in must end up holding the listener's 0.45, converted to its own range by
    // toClapValue, rather than the Gain value that was loaded.
    EXPECT_DOUBLE_EQ (value, parameterNamed (*instance, "Gain").toClapValue (0.45f));
}

TEST (ClapPluginInstanceTest, UnreadableStateIsRefusedAndTheInstanceKeepsWorking)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);

    const char garbage[] = "not a state";
    // Bytes that do not parse as state are refused, and an empty null input is refused too. Each
    // refusal leaves at least one entry in the instance's log.
    EXPECT_FALSE (instance->loadState (garbage, sizeof (garbage)));
    EXPECT_FALSE (instance->loadState (nullptr, 0));
    EXPECT_FALSE (instance->getLogMessages().isEmpty());

    auto buffer = makeOnes (2, kBlock);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    // After the refused loads, the audio still passes through unchanged at the default gain, so
    // output 1.0 shows the instance is still active and its parameters are untouched.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 100), 1.0f);
}

//==============================================================================
TEST (ClapPluginInstanceTest, ThePlayHeadReachesThePluginAsTheTransport)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);

    FixedPlayHead playHead;
    playHead.position.setBpm (132.0);
    playHead.position.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 7, 8 });
    playHead.position.setIsPlaying (true);
    playHead.position.setTimeInSeconds (4.25);
    playHead.position.setPpqPosition (9.5);
    playHead.position.setPpqPositionOfLastBarStart (7.0);
    playHead.position.setBarCount (2);
    instance->setPlayHead (&playHead);

    // With Report Transport on, the fixture writes each transport field into left-channel frame
    // number TransportSlot, so the output buffer can be read as a record of what the plug-in
    // received.
    parameterNamed (*instance, "Report Transport").setValueNotifyingHost (1.0f);
    auto buffer = makeOnes (2, kBlock);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    using Slot = ClapFixtureProcessor::TransportSlot;
    const std::pair<Slot, float> expected[] = { { Slot::bpm, 132.0f },           { Slot::numerator, 7.0f },
                                                { Slot::denominator, 8.0f },     { Slot::playing, 1.0f },
                                                { Slot::seconds, 4.25f },        { Slot::ppq, 9.5f },
                                                { Slot::lastBarStartPpq, 7.0f }, { Slot::barCount, 2.0f } };
    for (const auto& [slot, value] : expected)
    {
        SCOPED_TRACE (static_cast<int> (slot));
        EXPECT_FLOAT_EQ (buffer.getSample (0, slot), value);
    }

    instance->setPlayHead (nullptr);
    instance->processBlock (buffer, midi);
    // Once the play head is removed, the plug-in receives no transport, and the fixture marks the
    // bpm slot with -1.
    EXPECT_FLOAT_EQ (buffer.getSample (0, Slot::bpm), -1.0f) << "no play head, no transport";
}

TEST (ClapPluginInstanceTest, MonoLayoutsSelectTheMatchingPortConfiguration)
{
    const auto instance = loadFixture();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (stereo);
    layout.outputBuses.add (mono);
    // The plug-in offers no port configuration that goes from stereo in to mono out, so this
    // layout is rejected.
    EXPECT_FALSE (instance->setBusesLayout (layout)) << "stereo to mono is not accepted";

    layout.inputBuses.getReference (0) = mono;
    // Layouts can only change while the instance is inactive, so it is released first and prepared
    // again after each accepted layout.
    ASSERT_TRUE (instance->setBusesLayout (layout));
    instance->prepareToPlay (kRate, kBlock);

    parameterNamed (*instance, "Gain").setValueNotifyingHost (0.75f);
    auto buffer = makeOnes (1, kBlock);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    // In the mono-to-mono configuration the gain applies to the single channel: 0.75 gives 1.5,
    // the same as in stereo.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 1.5f);

    instance->releaseResources();
    layout.outputBuses.getReference (0) = stereo;
    ASSERT_TRUE (instance->setBusesLayout (layout));
    instance->prepareToPlay (kRate, kBlock);
    buffer = makeOnes (2, kBlock);
    instance->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 1.5f);
    // With mono in and stereo out, the left output carries the processed signal and the right
    // output stays silent.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 0.0f);
}

} // namespace

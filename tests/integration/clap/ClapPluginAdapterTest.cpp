// The adapter driven directly through its CLAP tables, in this process, around the test fixture
// processor, so that every effect on the processor can be checked on the processor itself.

#include "targets/clap/ClapPluginAdapter.h"

#include "tests/integration/clap/fixture/ClapFixtureProcessor.h"
#include "tests/integration/clap/support/ClapAudioBlock.h"
#include "tests/integration/clap/support/ClapInputEventList.h"
#include "tests/integration/clap/support/ClapOutputEventRecorder.h"
#include "tests/integration/clap/support/ClapTestHost.h"
#include "tests/integration/clap/support/ClapTestInputStream.h"
#include "tests/integration/clap/support/ClapTestOutputStream.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace
{

using namespace orvane::clap;
using orvane::test::ClapAudioBlock;
using orvane::test::ClapFixtureProcessor;
using orvane::test::ClapInputEventList;
using orvane::test::ClapOutputEventRecorder;
using orvane::test::ClapTestHost;
using orvane::test::ClapTestInputStream;
using orvane::test::ClapTestOutputStream;
using Recorded = ClapOutputEventRecorder::Event;

// The features list ends with a null pointer, as a CLAP descriptor requires.
constexpr const char* kFeatures[] = { kClapFeatureAudioEffect, nullptr };
// The fields follow clap_plugin_descriptor in order: CLAP version, id, name, vendor, URL, manual
// URL, support URL, version, description and features.
constexpr clap_plugin_descriptor_t kDescriptor{
    kClapVersion, "com.Zentrova.AdapterTest", "Adapter Test", "Zentrova", "", "", "", "1.0.0", "", kFeatures
};
// kRate and kMaxFrames are the default activation arguments. The steady-state test processes
// blocks of exactly kMaxFrames.
constexpr double kRate = 48000.0;
constexpr uint32_t kMaxFrames = 512;

// This is the factory handed to create. Each call builds a new fixture processor, so every adapter
// instance has a processor of its own.
std::unique_ptr<juce::AudioProcessor> createFixture()
{
    return std::make_unique<ClapFixtureProcessor>();
}

/** A parameter's normalised value (JUCE hides getValue on the concrete parameter classes). */
float normalised (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue();
}

/** FNV-1a of a parameter ID: the id the adapter must report, computed independently. */
clap_id_t expectedId (const char* parameterId)
{
    // This is 32-bit FNV-1a: start from the offset basis, then xor in each byte and multiply by
    // the prime, letting uint32_t wrap. The cast to uint8_t keeps bytes above 127 from being
    // sign-extended. The tests compare these values with the ids the adapter reports.
    uint32_t hash = 2166136261u;
    for (const auto* p = parameterId; *p != 0; ++p)
        hash = (hash ^ static_cast<uint8_t> (*p)) * 16777619u;
    return hash;
}

/** One adapter instance with its own test host. */
class AdapterInstance
{
public:
    // If create or init fails, adapter and processor stay null and SetUp stops the test. The
    // extension lookups still run, because extension returns null when there is no plugin.
    AdapterInstance()
    {
        plugin = ClapPluginAdapter::create (host.get(), &kDescriptor, createFixture);
        if (plugin != nullptr && plugin->init (plugin))
        {
            adapter = ClapPluginAdapter::fromPlugin (plugin);
            processor = dynamic_cast<ClapFixtureProcessor*> (adapter->getProcessor());
        }
        params = extension<clap_plugin_params_t> (kClapExtParams);
        state = extension<clap_plugin_state_t> (kClapExtState);
        ports = extension<clap_plugin_audio_ports_t> (kClapExtAudioPorts);
        portsConfig = extension<clap_plugin_audio_ports_config_t> (kClapExtAudioPortsConfig);
    }

    // Teardown follows the CLAP lifecycle in reverse: stop processing (on the audio thread), then
    // deactivate, then destroy. The two flags record how far a test got, so an instance left
    // active or started by a failed assertion is still shut down in order.
    ~AdapterInstance()
    {
        if (plugin != nullptr)
        {
            if (started)
            {
                const ClapTestHost::AudioScope audio;
                plugin->stop_processing (plugin);
            }
            if (activated)
                plugin->deactivate (plugin);
            plugin->destroy (plugin);
        }
    }

    // Copying is deleted because the destructor destroys the plugin, so two copies would destroy
    // it twice.
    AdapterInstance (const AdapterInstance&) = delete;
    AdapterInstance& operator= (const AdapterInstance&) = delete;

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Extension*> (plugin->get_extension (plugin, id))
                                 : nullptr;
    }

    // The minimum frame count is fixed at 1. The result is kept so that deactivate and the
    // destructor know whether deactivation is due.
    bool activate (double rate = kRate, uint32_t maxFrames = kMaxFrames)
    {
        activated = plugin->activate (plugin, rate, 1, maxFrames);
        return activated;
    }

    // start_processing is made inside an AudioScope, like every call in this file that CLAP makes
    // on the audio thread.
    bool start()
    {
        const ClapTestHost::AudioScope audio;
        started = plugin->start_processing (plugin);
        return started;
    }

    void stop()
    {
        const ClapTestHost::AudioScope audio;
        plugin->stop_processing (plugin);
        started = false;
    }

    // Processing is stopped first when it is running, because CLAP allows deactivation only after
    // stop_processing.
    void deactivate()
    {
        if (started)
            stop();
        plugin->deactivate (plugin);
        activated = false;
    }

    // Builds a process call over one input port and one output port taken from the block. The
    // frame count comes from the block and may exceed the activated maximum, as the slicing test
    // relies on. Fields that are not set, such as the steady time, stay zero from the value
    // initialisation.
    clap_process_status_t process (ClapAudioBlock& audio, const ClapInputEventList& events,
                                   ClapOutputEventRecorder& out,
                                   const clap_event_transport_t* transport = nullptr)
    {
        clap_process_t block{};
        block.frames_count = static_cast<uint32_t> (audio.frames);
        block.transport = transport;
        block.audio_inputs = &audio.inputBuffer;
        block.audio_outputs = &audio.outputBuffer;
        block.audio_inputs_count = 1;
        block.audio_outputs_count = 1;
        block.in_events = events.get();
        block.out_events = out.get();

        const ClapTestHost::AudioScope audioThread;
        return plugin->process (plugin, &block);
    }

    void flush (const ClapInputEventList& events, ClapOutputEventRecorder& out)
    {
        // This is the params flush path, which delivers host events and collects the plug-in's own
        // changes while no process call is running.
        params->flush (plugin, events.get(), out.get());
    }

    /** The CLAP id of the processor's parameter @p parameter. */
    clap_id_t idOf (const juce::AudioProcessorParameter& parameter) const
    {
        // The adapter's parameter map is indexed by the JUCE parameter index, and each entry holds
        // the CLAP id the host uses.
        return adapter->getParameterMap().getEntry (parameter.getParameterIndex())->id;
    }

    double clapValue (const juce::AudioProcessorParameter& parameter) const
    {
        // -1 stays in place if get_value refuses, and no parameter's range includes -1, so a
        // failed call shows up in the comparison.
        double value = -1.0;
        params->get_value (plugin, idOf (parameter), &value);
        return value;
    }

    // chunkLimit is passed to the output stream so that the save meets short writes. The bytes it
    // returns are compared with an unlimited save in the round-trip test.
    std::vector<uint8_t> save (size_t chunkLimit = 0)
    {
        ClapTestOutputStream stream (chunkLimit);
        EXPECT_TRUE (state->save (plugin, stream.get()));
        return stream.bytes;
    }

    ClapTestHost host;
    const clap_plugin_t* plugin = nullptr;
    ClapPluginAdapter* adapter = nullptr;
    ClapFixtureProcessor* processor = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_audio_ports_t* ports = nullptr;
    const clap_plugin_audio_ports_config_t* portsConfig = nullptr;
    bool activated = false;
    bool started = false;
};

class ClapPluginAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test uses these four tables. The audio-port tables are checked only in the tests
        // that use them.
        ASSERT_NE (instance.plugin, nullptr);
        ASSERT_NE (instance.processor, nullptr);
        ASSERT_NE (instance.params, nullptr);
        ASSERT_NE (instance.state, nullptr);
    }

    AdapterInstance instance;
    ClapInputEventList events;
    ClapOutputEventRecorder out;
};

//==============================================================================
TEST_F (ClapPluginAdapterTest, CreateRefusesMissingArgumentsAndRecognisesItsOwnTables)
{
    ClapTestHost host;
    // A missing host, descriptor or factory each makes create return null.
    EXPECT_EQ (ClapPluginAdapter::create (nullptr, &kDescriptor, createFixture), nullptr);
    EXPECT_EQ (ClapPluginAdapter::create (host.get(), nullptr, createFixture), nullptr);
    EXPECT_EQ (ClapPluginAdapter::create (host.get(), &kDescriptor, nullptr), nullptr);

    // A zeroed table the adapter did not make is not taken for one of its own. The adapter's own
    // table maps back to the same adapter and keeps the descriptor it was given.
    clap_plugin_t foreign{};
    EXPECT_EQ (ClapPluginAdapter::fromPlugin (&foreign), nullptr);
    EXPECT_EQ (ClapPluginAdapter::fromPlugin (instance.plugin), instance.adapter);
    EXPECT_EQ (instance.plugin->desc, &kDescriptor);
}

TEST_F (ClapPluginAdapterTest, OffersItsExtensionsAndNoOthers)
{
    for (const auto* id : { kClapExtAudioPorts, kClapExtAudioPortsConfig, kClapExtParams, kClapExtState,
                            kClapExtLatency, kClapExtTail, kClapExtPosixFdSupport })
    {
        SCOPED_TRACE (id);
        EXPECT_NE (instance.plugin->get_extension (instance.plugin, id), nullptr);
    }
    EXPECT_EQ (instance.plugin->get_extension (instance.plugin, "clap.gui"), nullptr);
    EXPECT_EQ (instance.plugin->get_extension (instance.plugin, "clap.note-ports"), nullptr);
#if JUCE_DEBUG
    EXPECT_GT (instance.host.threadChecks, 0); // the adapter asks the host's thread check in debug builds
#endif
}

TEST_F (ClapPluginAdapterTest, ActivationNeedsARateAndABlockSizeAndHappensOnce)
{
    // A rate of 0 or a maximum of 0 frames is refused, and so is a second activation while active.
    // After deactivation, the instance activates again with another rate and block size.
    EXPECT_FALSE (instance.plugin->activate (instance.plugin, 0.0, 1, 512));
    EXPECT_FALSE (instance.plugin->activate (instance.plugin, kRate, 1, 0));
    EXPECT_TRUE (instance.activate());
    EXPECT_FALSE (instance.plugin->activate (instance.plugin, kRate, 1, 512));
    EXPECT_TRUE (instance.start());
    instance.deactivate();
    EXPECT_TRUE (instance.activate (96000.0, 64));
}

//==============================================================================
TEST_F (ClapPluginAdapterTest, DescribesEveryParameterWithStableIdsRangesAndFlags)
{
    // One row per parameter, in index order. Stepped parameters report their step range as the
    // maximum: mode has three choices, so 0 to 2, and the switches 0 to 1. Continuous parameters
    // use the normalised range 0 to 1. The default is given in the same units.
    struct Expected
    {
        const char* id;
        const char* name;
        uint32_t flags;
        double max;
        double defaultValue;
        const char* module;
    };
    const Expected expected[] = {
        { "gain", "Gain", kClapParamIsAutomatable, 1.0, 0.5, "" },
        { "mode", "Mode", kClapParamIsAutomatable | kClapParamIsStepped | kClapParamIsEnum, 2.0, 0.0,
          "Switches" },
        { "enabled", "Enabled", kClapParamIsAutomatable | kClapParamIsStepped, 1.0, 1.0, "Switches" },
        { "report", "Report Transport", kClapParamIsAutomatable | kClapParamIsStepped, 1.0, 0.0, "" },
        { "follow", "Follow", kClapParamIsAutomatable | kClapParamIsStepped, 1.0, 0.0, "" },
        { "echo", "Echo", kClapParamIsAutomatable, 1.0, 0.5, "" },
        { "ping", "Ping", kClapParamIsAutomatable | kClapParamIsStepped, 1.0, 0.0, "" },
    };

    // Both the CLAP count and the processor's count must equal the table, so no parameter is
    // hidden from the host or added to it.
    ASSERT_EQ (instance.params->count (instance.plugin), std::size (expected));
    ASSERT_EQ (static_cast<size_t> (instance.processor->getParameters().size()), std::size (expected));

    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        clap_param_info_t info{};
        ASSERT_TRUE (instance.params->get_info (instance.plugin, i, &info));
        EXPECT_EQ (info.id, expectedId (e.id));
        EXPECT_STREQ (info.name, e.name);
        EXPECT_STREQ (info.module, e.module);
        EXPECT_EQ (info.flags, e.flags);
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, e.max);
        EXPECT_DOUBLE_EQ (info.default_value, e.defaultValue);

        double value = -1.0;
        ASSERT_TRUE (instance.params->get_value (instance.plugin, info.id, &value));
        EXPECT_DOUBLE_EQ (value, e.defaultValue);
    }

    // An index one past the end and an id that no parameter hashes to are both refused.
    clap_param_info_t info{};
    EXPECT_FALSE (
        instance.params->get_info (instance.plugin, static_cast<uint32_t> (std::size (expected)), &info));
    double value = 0.0;
    EXPECT_FALSE (instance.params->get_value (instance.plugin, expectedId ("nonexistent"), &value));
}

// Conversion goes through each JUCE parameter's text. Gain's text is twice its normalised value
// (0.25 shows as 0.50 x), and mode's CLAP value is its choice index. Each text converts back to
// the value it came from.
TEST_F (ClapPluginAdapterTest, TextsGoThroughTheJuceParameters)
{
    auto& p = *instance.processor;
    struct Case
    {
        juce::AudioProcessorParameter* parameter;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { &p.getGain(), 0.5, "1.00 x" }, { &p.getGain(), 0.25, "0.50 x" }, { &p.getGain(), 1.0, "2.00 x" },
        { &p.getMode(), 0.0, "Pass" },   { &p.getMode(), 1.0, "Invert" },  { &p.getMode(), 2.0, "Silence" },
        { &p.getEnabled(), 0.0, "Off" }, { &p.getEnabled(), 1.0, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto id = instance.idOf (*c.parameter);

        char text[64] = {};
        ASSERT_TRUE (instance.params->value_to_text (instance.plugin, id, c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text);

        double value = -1.0;
        ASSERT_TRUE (instance.params->text_to_value (instance.plugin, id, c.text, &value));
        EXPECT_DOUBLE_EQ (value, c.value);
    }

    // A 4-byte buffer is too small for mode's third choice. The call still succeeds, and the text
    // is cut so that it ends inside the buffer.
    char tiny[4] = {};
    ASSERT_TRUE (instance.params->value_to_text (instance.plugin, instance.idOf (p.getMode()), 2.0, tiny,
                                                 sizeof (tiny)));
    EXPECT_LT (std::strlen (tiny), sizeof (tiny));
    EXPECT_FALSE (instance.params->value_to_text (instance.plugin, expectedId ("nonexistent"), 0.0, tiny,
                                                  sizeof (tiny)));
}

TEST_F (ClapPluginAdapterTest, TextsThatAreNotWellFormedUtf8AreRefused)
{
    // Each would read as a value once decoded loosely ("2.00 x", "Invert"); the host learns that
    // the text is refused, and the value it passed is left alone.
    auto& p = *instance.processor;
    // The text is "1" followed by 64 copies of the same two bytes, so the refusal must hold over a
    // long run and not only at a single position.
    std::string manyOverlongForms = "1";
    for (int i = 0; i < 64; ++i)
        manyOverlongForms += "\xc1\x8c";

    struct Case
    {
        const char* name;
        juce::AudioProcessorParameter* parameter;
        std::string text;
    };
    const Case cases[] = {
        { "overlong full stop", &p.getGain(), std::string ("2\xc0\xae") + "00 x" },
        { "many overlong forms", &p.getGain(), manyOverlongForms },
        { "surrogate", &p.getMode(), "Invert\xed\xa0\x80" },
        { "above U+10FFFF", &p.getMode(), "Invert\xf4\x90\x80\x80" },
        { "Latin-1 byte", &p.getEnabled(), "O\xf1" },
        { "cut sequence", &p.getEnabled(), "On\xe2\x82" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A refused text must leave the output value at -1 and the parameter at the value it had
        // before.
        const auto before = normalised (*c.parameter);
        double value = -1.0;
        EXPECT_FALSE (instance.params->text_to_value (instance.plugin, instance.idOf (*c.parameter),
                                                      c.text.c_str(), &value));
        EXPECT_EQ (value, -1.0);
        EXPECT_EQ (normalised (*c.parameter), before);
    }
}

//==============================================================================
struct AutomationCase
{
    const char* name;
    bool inPlace;
    int channelsIn;
    int channelsOut;
};

// gtest uses PrintTo to show each case by its name.
void PrintTo (const AutomationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClapPluginAdapterAutomationTest : public ClapPluginAdapterTest,
                                        public ::testing::WithParamInterface<AutomationCase>
{
};

TEST_P (ClapPluginAdapterAutomationTest, ParameterEventsTakeEffectAtTheirSample)
{
    const auto c = GetParam();
    ASSERT_NE (instance.portsConfig, nullptr);
    // The default layout is stereo to stereo. Mono layouts select configuration 1 and mono to
    // stereo selects 2, before activation, since selecting a layout is refused while active.
    if (c.channelsIn != 2 || c.channelsOut != 2)
    {
        const clap_id_t config = c.channelsOut == 1 ? 1 : 2;
        ASSERT_TRUE (instance.portsConfig->select (instance.plugin, config));
    }
    ASSERT_TRUE (instance.activate());
    ASSERT_TRUE (instance.start());

    auto& p = *instance.processor;
    ClapAudioBlock audio (c.channelsIn, c.channelsOut, 512, c.inPlace);
    audio.fillInput ([] (int, int) { return 1.0f; });

    events.addParameterValue (instance.idOf (p.getGain()), 0.25, 100);   // gain 0.5 from sample 100
    events.addParameterValue (instance.idOf (p.getMode()), 1.0, 300);    // invert from sample 300
    events.addParameterValue (instance.idOf (p.getEnabled()), 0.0, 400); // gain 1 (inverted) from 400
    // Enabled goes off and back on at the same sample, so the two events cancel and no frame is
    // affected.
    events.addParameterValue (instance.idOf (p.getEnabled()), 1.0, 400); // ... and back at the same sample
    events.addParameterValue (instance.idOf (p.getGain()), 1.0, 511);    // gain 2 for the last sample

    ASSERT_EQ (instance.process (audio, events, out), kClapProcessContinue);

    for (int frame = 0; frame < audio.frames; ++frame)
    {
        // Traced with an input of 1: frames 0 to 99 pass at gain 1, frames 100 to 299 have gain
        // 0.5, from 300 the inverted signal is -0.5, and from frame 511 gain 2 gives -2.
        const float expected = frame < 100 ? 1.0f : frame < 300 ? 0.5f : frame < 511 ? -0.5f : -2.0f;
        ASSERT_EQ (audio.out (0, frame), expected) << "frame " << frame;
        if (c.channelsOut == 2)
        {
            // With a mono input and a stereo output, the second output channel is expected to be
            // silent.
            ASSERT_EQ (audio.out (1, frame), c.channelsIn == 2 ? expected : 0.0f) << "frame " << frame;
        }
    }

    EXPECT_FLOAT_EQ (normalised (p.getGain()), 1.0f);
    EXPECT_EQ (p.getMode().getIndex(), 1);
    EXPECT_TRUE (p.getEnabled().get());
    EXPECT_DOUBLE_EQ (instance.clapValue (p.getGain()), 1.0);
    // A constant mask of 0 means no output channel is marked as constant.
    EXPECT_EQ (audio.outputBuffer.constant_mask, 0u);
    EXPECT_TRUE (out.events.empty()) << "changes from the host must not come back";
}

INSTANTIATE_TEST_SUITE_P (Layouts, ClapPluginAdapterAutomationTest,
                          ::testing::Values (AutomationCase{ "StereoSeparate", false, 2, 2 },
                                             AutomationCase{ "StereoInPlace", true, 2, 2 },
                                             AutomationCase{ "MonoInPlace", true, 1, 1 },
                                             AutomationCase{ "MonoToStereoSeparate", false, 1, 2 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The host sends a 200-frame block to an instance activated for 64. The adapter must split the
// block, yet mode 2 (silence) must still start exactly at frame 150 on the second channel. The
// fixture's last block size shows that no slice exceeded 64.
TEST_F (ClapPluginAdapterTest, HostBlocksLongerThanTheActivatedMaximumAreProcessedInSlices)
{
    ASSERT_TRUE (instance.activate (kRate, 64));
    ASSERT_TRUE (instance.start());

    ClapAudioBlock audio (2, 2, 200);
    events.addParameterValue (instance.idOf (instance.processor->getMode()), 2.0, 150);
    instance.process (audio, events, out);

    for (int frame = 0; frame < audio.frames; ++frame)
        ASSERT_EQ (audio.out (1, frame), frame < 150 ? audio.in (1, frame) : 0.0f) << "frame " << frame;
    EXPECT_LE (instance.processor->getLastBlockSize(), 64);
}

TEST_F (ClapPluginAdapterTest, FlushAppliesValuesWhileInactiveWithoutEchoingThem)
{
    auto& p = *instance.processor;
    // Nothing is activated here. Gain 0.75 normalised gives the plain value 1.5 and mode takes
    // index 2, while the event for an unknown id is skipped without harm.
    events.addParameterValue (instance.idOf (p.getGain()), 0.75);
    events.addParameterValue (instance.idOf (p.getMode()), 2.0);
    events.addParameterValue (expectedId ("nonexistent"), 1.0);
    instance.flush (events, out);

    EXPECT_FLOAT_EQ (p.getGain().get(), 1.5f);
    EXPECT_EQ (p.getMode().getIndex(), 2);
    EXPECT_TRUE (out.events.empty());
}

TEST_F (ClapPluginAdapterTest, ValuesOutOfRangeAreClampedAndSteppedValuesRounded)
{
    auto& p = *instance.processor;
    const std::tuple<juce::AudioProcessorParameter*, double, float> cases[] = {
        { &p.getGain(), -3.0, 0.0f },          { &p.getGain(), 7.0, 1.0f }, { &p.getMode(), 1.4, 0.5f },
        { &p.getMode(), 1.6, 1.0f },           { &p.getMode(), 9.0, 1.0f }, { &p.getEnabled(), 0.4, 0.0f },
        { &p.getGain(), std::nan (""), 0.0f },
    };

    // The binding named normalised hides the helper function of the same name inside this loop.
    for (const auto& [parameter, value, normalised] : cases)
    {
        SCOPED_TRACE (value);
        events.clear();
        events.addParameterValue (instance.idOf (*parameter), value);
        instance.flush (events, out);
        EXPECT_FLOAT_EQ (parameter->getValue(), normalised);
    }
}

//==============================================================================
TEST_F (ClapPluginAdapterTest, ChangesThePluginMakesWhileProcessingAreSentAsEvents)
{
    ASSERT_TRUE (instance.activate());
    ASSERT_TRUE (instance.start());

    auto& p = *instance.processor;
    ClapAudioBlock audio (2, 2, 256);
    events.addParameterValue (instance.idOf (p.getFollow()), 1.0);
    events.addParameterValue (instance.idOf (p.getGain()), 0.25);
    instance.process (audio, events, out);

    const auto echo = instance.idOf (p.getEcho());
    ASSERT_EQ (out.events.size(), 3u);
    EXPECT_EQ (out.events[0].type, kClapEventParamGestureBegin);
    EXPECT_EQ (out.events[0].paramId, echo);
    EXPECT_EQ (out.events[1].type, kClapEventParamValue);
    EXPECT_EQ (out.events[1].paramId, echo);
    EXPECT_DOUBLE_EQ (out.events[1].value, 0.25);
    EXPECT_EQ (out.events[2].type, kClapEventParamGestureEnd);
    EXPECT_EQ (out.events[2].paramId, echo);
    EXPECT_EQ (instance.host.flushRequests, 0) << "no flush is needed while processing";
}

// A change made outside processing cannot be sent at once, so the adapter asks the host for a
// flush. The next flush delivers the gesture and the value in order, and a second flush finds
// nothing left.
TEST_F (ClapPluginAdapterTest, ChangesThePluginMakesWhileIdleAskForAFlush)
{
    auto& echo = instance.processor->getEcho();
    echo.beginChangeGesture();
    echo.setValueNotifyingHost (0.75f);
    echo.endChangeGesture();

    EXPECT_GE (instance.host.flushRequests, 1);

    instance.flush (events, out);
    const auto id = instance.idOf (echo);
    const std::vector<std::pair<uint16_t, double>> expected = { { kClapEventParamGestureBegin, 0.0 },
                                                                { kClapEventParamValue, 0.75 },
                                                                { kClapEventParamGestureEnd, 0.0 } };
    ASSERT_EQ (out.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (out.events[i].type, expected[i].first);
        EXPECT_EQ (out.events[i].paramId, id);
        EXPECT_DOUBLE_EQ (out.events[i].value, expected[i].second);
    }

    out.events.clear();
    instance.flush (events, out);
    EXPECT_TRUE (out.events.empty()) << "each change is sent once";
}

TEST_F (ClapPluginAdapterTest, EventsTheHostCannotTakeYetAreSentLaterInOrder)
{
    auto& echo = instance.processor->getEcho();
    echo.beginChangeGesture();
    echo.setValueNotifyingHost (0.125f);
    echo.endChangeGesture();

    // small stands for a host that takes fewer events per flush than are waiting. Over five
    // flushes the three events must arrive exactly once each, in their original order.
    ClapOutputEventRecorder small (1);
    std::vector<Recorded> all;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        small.events.clear();
        instance.flush (events, small);
        all.insert (all.end(), small.events.begin(), small.events.end());
    }

    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[0].type, kClapEventParamGestureBegin);
    EXPECT_EQ (all[1].type, kClapEventParamValue);
    EXPECT_DOUBLE_EQ (all[1].value, 0.125);
    EXPECT_EQ (all[2].type, kClapEventParamGestureEnd);
}

// 5000 changes to echo, plus one to gain, are more than the adapter is expected to queue. The
// flush must still end with exactly one value event per parameter. Each event carries the
// parameter's current value rather than a stale one, and no gesture is sent.
TEST_F (ClapPluginAdapterTest, AnOverflowingQueueEndsWithEveryCurrentValue)
{
    auto& p = *instance.processor;
    for (int i = 0; i < 5000; ++i)
        p.getEcho().setValueNotifyingHost (static_cast<float> (i % 100) / 100.0f);
    p.getGain().setValueNotifyingHost (0.3f);

    instance.flush (events, out);

    const auto count = static_cast<size_t> (p.getParameters().size());
    ASSERT_EQ (out.events.size(), count);
    for (auto* parameter : p.getParameters())
    {
        const auto id = instance.idOf (*parameter);
        const auto found = std::find_if (out.events.begin(), out.events.end(),
                                         [id] (const Recorded& e) { return e.paramId == id; });
        ASSERT_NE (found, out.events.end());
        EXPECT_EQ (found->type, kClapEventParamValue);
        EXPECT_DOUBLE_EQ (found->value, instance.clapValue (*parameter));
    }
}

//==============================================================================
TEST_F (ClapPluginAdapterTest, StateRoundTripsThroughShortReadsAndWritesIntoASecondInstance)
{
    auto& p = *instance.processor;
    events.addParameterValue (instance.idOf (p.getGain()), 0.3);
    events.addParameterValue (instance.idOf (p.getMode()), 2.0);
    events.addParameterValue (instance.idOf (p.getEnabled()), 0.0);
    instance.flush (events, out);

    const auto saved = instance.save();
    ASSERT_FALSE (saved.empty());

    for (const size_t chunk : { size_t{ 0 }, size_t{ 1 }, size_t{ 7 } })
    {
        SCOPED_TRACE (chunk);
        AdapterInstance second;
        ClapTestInputStream stream (saved, chunk);
        ASSERT_TRUE (second.state->load (second.plugin, stream.get()));

        EXPECT_FLOAT_EQ (normalised (second.processor->getGain()), 0.3f);
        EXPECT_EQ (second.processor->getMode().getIndex(), 2);
        EXPECT_FALSE (second.processor->getEnabled().get());
        // The load is announced by one rescan with the values flag. Saving again, with the same
        // chunk size, gives identical bytes.
        EXPECT_EQ (second.host.rescans, 1);
        EXPECT_NE (second.host.lastRescanFlags & kClapParamRescanValues, 0u);

        EXPECT_EQ (second.save (chunk), saved);

        ClapInputEventList none;
        ClapOutputEventRecorder secondOut;
        second.flush (none, secondOut);
        EXPECT_TRUE (secondOut.events.empty())
            << "a loaded state is announced by a rescan, not echoed as events";
    }
}

// Each case loads into a new instance whose gain was first set to 0.2. The load must fail, log a
// message and leave the gain alone. Gain 0.2 normalised means a plain factor of 0.4, which the
// processed sample at frame 10 confirms. A valid state loaded afterwards must still succeed.
TEST_F (ClapPluginAdapterTest, UnreadableStateIsRefusedAndTheInstanceKeepsWorking)
{
    auto valid = instance.save();
    ASSERT_GT (valid.size(), 12u);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t failAfter;
    };
    // All but the last byte (valid holds more than 12 bytes, as asserted above).
    const std::vector<uint8_t> truncated (valid.begin(), std::prev (valid.end()));
    // Flipping one bit of the middle byte corrupts the state without changing its length.
    auto corrupted = valid;
    corrupted[valid.size() / 2] ^= 0x40;
    // The read error case hands valid bytes to a stream set to fail partway through, so the stream
    // fails and not the data.
    const Case cases[] = {
        { "empty", {}, -1 },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, -1 },
        { "truncated", truncated, -1 },
        { "corrupted", corrupted, -1 },
        { "read error", valid, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AdapterInstance target;
        target.processor->getGain().setValueNotifyingHost (0.2f);
        target.host.logMessages.clear();

        ClapTestInputStream stream (c.bytes, 3, c.failAfter);
        EXPECT_FALSE (target.state->load (target.plugin, stream.get()));
        EXPECT_FALSE (target.host.logMessages.empty());
        EXPECT_FLOAT_EQ (normalised (target.processor->getGain()), 0.2f)
            << "nothing of the bad state was applied";

        ASSERT_TRUE (target.activate());
        ASSERT_TRUE (target.start());
        ClapAudioBlock audio (2, 2, 64);
        ClapInputEventList none;
        ClapOutputEventRecorder targetOut;
        EXPECT_EQ (target.process (audio, none, targetOut), kClapProcessContinue);
        EXPECT_FLOAT_EQ (audio.out (0, 10), audio.in (0, 10) * 0.4f);

        ClapTestInputStream good (valid);
        EXPECT_TRUE (target.state->load (target.plugin, good.get()));
    }
}

TEST_F (ClapPluginAdapterTest, SaveReportsAStreamError)
{
    // The stream is set to fail while the state is written, and save must report this as false.
    ClapTestOutputStream failing (4, 8);
    EXPECT_FALSE (instance.state->save (instance.plugin, failing.get()));
}

//==============================================================================
clap_event_transport_t makeTransport (double tempo, double seconds, double beats, uint32_t time = 0)
{
    clap_event_transport_t t{};
    t.header = { sizeof (t), time, kClapCoreEventSpaceId, kClapEventTransport, 0 };
    t.flags = kClapTransportHasTempo | kClapTransportHasBeatsTimeline | kClapTransportHasSecondsTimeline |
              kClapTransportHasTimeSignature | kClapTransportIsPlaying | kClapTransportIsLoopActive;
    t.tempo = tempo;
    t.song_pos_seconds = static_cast<clap_sectime_t> (seconds * kClapSecTimeFactor);
    t.song_pos_beats = static_cast<clap_beattime_t> (beats * kClapBeatTimeFactor);
    t.bar_start = static_cast<clap_beattime_t> (3.0 * kClapBeatTimeFactor);
    t.bar_number = 1;
    t.loop_start_beats = static_cast<clap_beattime_t> (1.0 * kClapBeatTimeFactor);
    t.loop_end_beats = static_cast<clap_beattime_t> (5.0 * kClapBeatTimeFactor);
    t.tsig_num = 3;
    t.tsig_denom = 4;
    return t;
}

TEST_F (ClapPluginAdapterTest, TheTransportBecomesTheProcessorsPlayHeadPosition)
{
    ASSERT_TRUE (instance.activate());
    ASSERT_TRUE (instance.start());

    const auto transport = makeTransport (90.0, 2.5, 3.75);
    ClapAudioBlock audio (2, 2, 128);
    instance.process (audio, events, out, &transport);

    const auto position = instance.processor->getLastPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_DOUBLE_EQ (*position->getBpm(), 90.0);
    EXPECT_EQ (position->getTimeSignature()->numerator, 3);
    EXPECT_EQ (position->getTimeSignature()->denominator, 4);
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_FALSE (position->getIsRecording());
    EXPECT_TRUE (position->getIsLooping());
    EXPECT_DOUBLE_EQ (*position->getTimeInSeconds(), 2.5);
    // 2.5 s at 48000 Hz is 120000 samples.
    EXPECT_EQ (*position->getTimeInSamples(), 120000);
    EXPECT_DOUBLE_EQ (*position->getPpqPosition(), 3.75);
    EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), 3.0);
    EXPECT_EQ (*position->getBarCount(), 1);
    EXPECT_DOUBLE_EQ (position->getLoopPoints()->ppqStart, 1.0);
    EXPECT_DOUBLE_EQ (position->getLoopPoints()->ppqEnd, 5.0);
}

// The transport at the block start is replaced by the one at sample 64, and the gain event starts
// a slice at sample 100. The last slice therefore reports the later transport moved on by 36
// samples: 36 / 48000 = 0.00075 s, and 0.00075 x 140 / 60 = 0.00175 beats.
TEST_F (ClapPluginAdapterTest, TransportEventsInsideABlockMoveThePositionOnFromTheirSample)
{
    ASSERT_TRUE (instance.activate());
    ASSERT_TRUE (instance.start());

    const auto atStart = makeTransport (90.0, 2.5, 3.75);
    const auto later = makeTransport (140.0, 10.0, 20.0, 64);
    events.add (later);
    events.addParameterValue (instance.idOf (instance.processor->getGain()), 0.5,
                              100); // starts a slice at 100

    ClapAudioBlock audio (2, 2, 128);
    instance.process (audio, events, out, &atStart);

    const auto position = instance.processor->getLastPosition();
    ASSERT_TRUE (position.hasValue());
    constexpr double elapsed = 36.0 / kRate;
    EXPECT_DOUBLE_EQ (*position->getBpm(), 140.0);
    EXPECT_NEAR (*position->getTimeInSeconds(), 10.0 + elapsed, 1e-9);
    EXPECT_NEAR (*position->getPpqPosition(), 20.0 + elapsed * 140.0 / 60.0, 1e-9);
}

// A block without a transport clears the position instead of keeping the one from the previous
// block.
TEST_F (ClapPluginAdapterTest, WithoutATransportThePlayHeadHasNoPosition)
{
    ASSERT_TRUE (instance.activate());
    ASSERT_TRUE (instance.start());

    const auto transport = makeTransport (90.0, 2.5, 3.75);
    ClapAudioBlock audio (2, 2, 64);
    instance.process (audio, events, out, &transport);
    instance.process (audio, events, out, nullptr);
    EXPECT_FALSE (instance.processor->getLastPosition().hasValue());
}

//==============================================================================
TEST_F (ClapPluginAdapterTest, AudioPortsFollowTheSelectedConfiguration)
{
    ASSERT_NE (instance.ports, nullptr);
    ASSERT_NE (instance.portsConfig, nullptr);

    // Three configurations are expected: stereo, mono, and mono to stereo. After each one is
    // selected there is one main input port and one main output port with matching channel counts
    // and port types. The ports are paired in place only when the channel counts are equal.
    struct Config
    {
        clap_id_t id;
        const char* name;
        uint32_t in;
        uint32_t out;
    };
    const Config expected[] = { { 0, "Stereo", 2, 2 }, { 1, "Mono", 1, 1 }, { 2, "Mono to Stereo", 1, 2 } };

    ASSERT_EQ (instance.portsConfig->count (instance.plugin), std::size (expected));
    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);

        clap_audio_ports_config_t config{};
        ASSERT_TRUE (instance.portsConfig->get (instance.plugin, i, &config));
        EXPECT_EQ (config.id, e.id);
        EXPECT_STREQ (config.name, e.name);
        EXPECT_EQ (config.main_input_channel_count, e.in);
        EXPECT_EQ (config.main_output_channel_count, e.out);

        ASSERT_TRUE (instance.portsConfig->select (instance.plugin, e.id));
        ASSERT_EQ (instance.ports->count (instance.plugin, true), 1u);
        ASSERT_EQ (instance.ports->count (instance.plugin, false), 1u);

        clap_audio_port_info_t input{};
        clap_audio_port_info_t output{};
        ASSERT_TRUE (instance.ports->get (instance.plugin, 0, true, &input));
        ASSERT_TRUE (instance.ports->get (instance.plugin, 0, false, &output));
        EXPECT_EQ (input.channel_count, e.in);
        EXPECT_EQ (output.channel_count, e.out);
        EXPECT_NE (input.flags & kClapAudioPortIsMain, 0u);
        EXPECT_STREQ (input.port_type, e.in == 1 ? kClapPortMono : kClapPortStereo);
        EXPECT_STREQ (output.port_type, e.out == 1 ? kClapPortMono : kClapPortStereo);
        EXPECT_EQ (input.in_place_pair, e.in == e.out ? 0u : kClapInvalidId);
    }

    // Id 3 is refused, and once active no layout can be selected, not even the current one.
    EXPECT_FALSE (instance.portsConfig->select (instance.plugin, 3)) << "stereo to mono is not accepted";
    ASSERT_TRUE (instance.activate());
    EXPECT_FALSE (instance.portsConfig->select (instance.plugin, 0)) << "no layout change while active";
}

TEST_F (ClapPluginAdapterTest, LatencyTailAndResetComeFromTheProcessor)
{
    const auto* latency = instance.extension<clap_plugin_latency_t> (kClapExtLatency);
    const auto* tail = instance.extension<clap_plugin_tail_t> (kClapExtTail);
    ASSERT_TRUE (instance.activate (kRate, 256));

    // Latency comes straight from the processor. The tail is the processor's tail in seconds times
    // the activated rate.
    EXPECT_EQ (latency->get (instance.plugin), static_cast<uint32_t> (ClapFixtureProcessor::kLatencySamples));
    EXPECT_EQ (tail->get (instance.plugin),
               static_cast<uint32_t> (ClapFixtureProcessor::kTailSeconds * kRate));

    ASSERT_TRUE (instance.start());
    const auto before = instance.processor->getResetCalls();
    {
        // reset is an audio-thread call, so it runs inside an AudioScope. It must reach the
        // processor exactly once.
        const ClapTestHost::AudioScope audio;
        instance.plugin->reset (instance.plugin);
    }
    EXPECT_EQ (instance.processor->getResetCalls(), before + 1);
}

TEST_F (ClapPluginAdapterTest, ProcessingInSteadyStateDoesNotAllocate)
{
    ASSERT_TRUE (instance.activate());
    ASSERT_TRUE (instance.start());

    auto& p = *instance.processor;
    ClapAudioBlock audio (2, 2, static_cast<int> (kMaxFrames));
    const auto transport = makeTransport (120.0, 1.0, 2.0);
    const auto later = makeTransport (121.0, 1.5, 3.0, 300);
    events.addParameterValue (instance.idOf (p.getFollow()), 1.0, 0);
    events.addParameterValue (instance.idOf (p.getGain()), 0.3, 10);
    events.add (later);
    events.addParameterValue (instance.idOf (p.getGain()), 0.6, 400);

    // The event list is never cleared, so every block gets the same events and transports. The
    // three warm-up blocks let any one-time allocation happen before counting starts.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        instance.process (audio, events, out, &transport);
    // The recorder is emptied after the warm-up, so the last check counts only events produced
    // during the ten measured blocks.
    out.events.clear();

    size_t allocations = 0;
    {
        orvane::test::AllocationCounter counter;
        for (int block = 0; block < 10; ++block)
            instance.process (audio, events, out, &transport);
        allocations = counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_FALSE (out.events.empty()) << "the plug-in's own changes went out during the measured blocks";
}

} // namespace

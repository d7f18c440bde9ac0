// The built Orvane.clap, loaded the way a host loads it: identity, parameters as the processor
// reports them, processing at the rates and block sizes hosts use (against the processor run
// directly), state, automation, and repeated loading and unloading.

#include "plugin/processor/OrvaneAudioProcessor.h"
#include "targets/clap/host/ClapPluginFormat.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <dlfcn.h>

namespace
{
/** The plug-in and the processor run the same code; the convolution's vector loops may round a
    little differently in the two binaries (fused or separate multiply-adds), never more than -100 dB. */
constexpr float sameSampleTolerance = 1.0e-5f;
} // namespace

namespace
{

using namespace orvane::clap;
using orvane::host::ClapHostedParameter;
using orvane::host::ClapModule;
using orvane::host::ClapPluginFormat;
using orvane::host::ClapPluginInstance;

// create_plugin must match this exactly; the factory test below tries ids that differ only in case
// or suffix.
constexpr const char* kOrvaneId = "com.Zentrova.Orvane";

juce::File getOrvaneFile()
{
    return juce::File (ORVANE_CLAP_LIBRARY);
}

// Returns nullptr on failure after recording a non-fatal failure with the loader's error text;
// callers assert on the result.
std::unique_ptr<ClapPluginInstance> loadOrvane (double rate, int block)
{
    juce::String error;
    auto instance = ClapPluginFormat::createInstanceFromFile (getOrvaneFile(), kOrvaneId, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Opens the library without creating an instance, for tests that look at its entry and factory.
std::shared_ptr<ClapModule> openOrvane()
{
    juce::String error;
    auto module = ClapModule::open (getOrvaneFile(), error);
    EXPECT_NE (module, nullptr) << error;
    return module;
}

/** A deterministic, broadband test signal that differs per channel and per block. */
void fillSignal (juce::AudioBuffer<float>& buffer, int blockIndex)
{
    // The seed depends only on blockIndex, so two buffers filled with the same index hold
    // identical samples. nextFloat is in [0, 1), so samples lie in [-0.8, 0.8).
    juce::Random random (0x5eed + blockIndex);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
}

/** The normalised value's text as the processor shows it, with its label, as a host shows it. */
juce::String expectedText (const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // Asks for the text of the value with up to 1024 characters, then adds a space and the label
    // when there is one: text "x" with label "L" gives "x L", and an empty label leaves "x".
    auto text = parameter.getText (normalisedValue, 1024);
    if (parameter.getLabel().isNotEmpty())
        text << " " << parameter.getLabel();
    return text;
}

/** A host table that offers no extensions, for talking to the library directly. */
const clap_host_t* probeHost()
{
    // Built once; the static keeps the table alive for every plug-in created with it.
    static const clap_host_t host = []
    {
        clap_host_t h{};
        h.clap_version = kClapVersion;
        h.name = "probe";
        h.vendor = "";
        h.url = "";
        h.version = "";
        h.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        h.request_restart = [] (const clap_host_t*) {};
        h.request_process = [] (const clap_host_t*) {};
        h.request_callback = [] (const clap_host_t*) {};
        return h;
    }();
    return &host;
}

//==============================================================================
TEST (OrvaneClapTest, TheLibraryHasTheProductsIdentity)
{
    const auto module = openOrvane();
    ASSERT_NE (module, nullptr);

    EXPECT_TRUE (isClapVersionCompatible (module->getEntry().clap_version));
    // The entry's CLAP version must be compatible and of major version 1.
    EXPECT_EQ (module->getEntry().clap_version.major, 1u);

    const auto descriptors = module->getDescriptors();
    ASSERT_EQ (descriptors.size(), 1u);
    const auto& info = descriptors[0];
    EXPECT_EQ (info.id, kOrvaneId);
    EXPECT_EQ (info.name, "Orvane");
    EXPECT_EQ (info.vendor, "Zentrova");
    EXPECT_EQ (info.version, "1.2.0");
    EXPECT_TRUE (info.features.contains ("audio-effect"));
    EXPECT_FALSE (info.features.contains ("instrument"));
    EXPECT_TRUE (info.clapVersion.startsWith ("1."));
}

TEST (OrvaneClapTest, TheFactoryCreatesOnlyOrvane)
{
    const auto module = openOrvane();
    ASSERT_NE (module, nullptr);
    const auto& factory = module->getFactory();

    // Unknown factory ids must give nullptr, and with a count of 1, index 1 is past the end.
    EXPECT_EQ (module->getEntry().get_factory ("clap.some-other-factory"), nullptr);
    EXPECT_EQ (factory.get_plugin_count (&factory), 1u);
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    const auto* host = probeHost();

    // Ids that differ from the real one by case, by a suffix, or are empty; each must give
    // nullptr.
    for (const auto* other : { "com.Zentrova.Other", "com.zentrova.orvane", "com.Zentrova.Orvane2", "" })
    {
        SCOPED_TRACE (other);
        EXPECT_EQ (factory.create_plugin (&factory, host, other), nullptr);
    }
    EXPECT_EQ (factory.create_plugin (&factory, host, nullptr), nullptr);

    const auto* plugin = factory.create_plugin (&factory, host, kOrvaneId);
    ASSERT_NE (plugin, nullptr);
    EXPECT_STREQ (plugin->desc->id, kOrvaneId);
    // The plug-in is initialised before it is destroyed, following the create, init, destroy
    // order.
    ASSERT_TRUE (plugin->init (plugin));
    plugin->destroy (plugin);
}

TEST (OrvaneClapTest, ParametersAreTheProcessorsWithTheirNamesAndDefaults)
{
    const auto instance = loadOrvane (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    OrvaneAudioProcessor reference;

    const auto& hosted = instance->getParameters();
    const auto& expected = reference.getParameters();
    ASSERT_EQ (hosted.size(), expected.size());

    // Parameters are matched by index, so the hosted list must be in the processor's order.
    for (int i = 0; i < expected.size(); ++i)
    {
        const auto& original = *expected[i];
        auto* parameter = dynamic_cast<ClapHostedParameter*> (hosted[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (original.getName (100));

        EXPECT_EQ (parameter->getName (1024), original.getName (1024));
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), original.getDefaultValue());
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024),
                   expectedText (original, original.getDefaultValue()));
        EXPECT_EQ (parameter->isAutomatable(), original.isAutomatable());
        // The hosted parameter counts as discrete when the processor's parameter is discrete or
        // boolean.
        EXPECT_EQ (parameter->isDiscrete(), original.isDiscrete() || original.isBoolean());
    }
}

TEST (OrvaneClapTest, LatencyIsZeroAndTheTailInfinite)
{
    const auto instance = loadOrvane (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    const auto* latency =
        static_cast<const clap_plugin_latency_t*> (instance->getPluginExtension (kClapExtLatency));
    const auto* tail = static_cast<const clap_plugin_tail_t*> (instance->getPluginExtension (kClapExtTail));
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    // The tail comes back as UINT32_MAX, which the hosted instance reports as an infinite tail in
    // seconds, checked just below.
    EXPECT_EQ (latency->get (instance->getClapPlugin()), 0u);
    EXPECT_EQ (tail->get (instance->getClapPlugin()), UINT32_MAX);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_TRUE (std::isinf (instance->getTailLengthSeconds()));
}

//==============================================================================
struct ProcessCase
{
    // One processing setup: sample rate, block size in samples, and input and output channel
    // counts.
    double rate;
    int block;
    int inputs;
    int outputs;
};

// Prints a case as, for example, "48000 Hz, 512 samples, 1 in 2 out" in failure messages.
void PrintTo (const ProcessCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.block << " samples, " << c.inputs << " in " << c.outputs << " out";
}

class OrvaneClapProcessTest : public ::testing::TestWithParam<ProcessCase>
{
};

// Runs the same input through the loaded plug-in and through a processor built in this test, and
// requires every output sample to agree within sameSampleTolerance.
TEST_P (OrvaneClapProcessTest, ProcessesLikeTheProcessorRunDirectly)
{
    const auto c = GetParam();
    auto instance = loadOrvane (c.rate, c.block);
    ASSERT_NE (instance, nullptr);

    OrvaneAudioProcessor reference;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));
    ASSERT_TRUE (reference.setBusesLayout (layout));
    reference.setRateAndBufferSizeDetails (c.rate, c.block);
    reference.prepareToPlay (c.rate, c.block);

    // The instance was prepared when it was loaded, so it is released before its layout changes
    // and then prepared again, the order JUCE expects.
    instance->releaseResources();
    ASSERT_TRUE (instance->setBusesLayout (layout));
    instance->prepareToPlay (c.rate, c.block);

    // Enough blocks to cover a few thousand samples whatever the block size.
    const auto blocks = juce::jlimit (4, 64, 8192 / c.block);
    // For 1 in and 2 out the buffers have 2 channels; only the output channels are compared below.
    const auto channels = juce::jmax (c.inputs, c.outputs);
    juce::AudioBuffer<float> viaClap (channels, c.block);
    juce::AudioBuffer<float> direct (channels, c.block);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        // Both buffers get the same block index, so both processors see identical input.
        fillSignal (viaClap, b);
        fillSignal (direct, b);
        instance->processBlock (viaClap, midi);
        reference.processBlock (direct, midi);

        for (int ch = 0; ch < c.outputs; ++ch)
            for (int i = 0; i < c.block; ++i)
                ASSERT_NEAR (viaClap.getSample (ch, i), direct.getSample (ch, i), sameSampleTolerance)
                    << "block " << b << ", channel " << ch << ", sample " << i;
    }
}

// 3 rates times 4 block sizes in stereo make 12 cases, plus 3 mono-input layouts: 15 in all.
std::vector<ProcessCase> makeProcessCases()
{
    std::vector<ProcessCase> cases;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 1, 64, 512, 4096 })
            cases.push_back ({ rate, block, 2, 2 });

    cases.push_back ({ 48000.0, 512, 1, 1 });
    cases.push_back ({ 48000.0, 512, 1, 2 });
    cases.push_back ({ 44100.0, 1, 1, 2 });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksAndLayouts, OrvaneClapProcessTest,
                          ::testing::ValuesIn (makeProcessCases()),
                          [] (const auto& testInfo)
                          {
                              const auto& c = testInfo.param;
                              // The rate is cut to an integer for the name, so 44100.0 becomes
                              // "44100Hz_" and a case reads "44100Hz_1_1to2".
                              return std::to_string (static_cast<int> (c.rate)) + "Hz_" +
                                     std::to_string (c.block) + "_" + std::to_string (c.inputs) + "to" +
                                     std::to_string (c.outputs);
                          });

//==============================================================================
TEST (OrvaneClapTest, StateSavedLoadedAndSavedAgainIsIdentical)
{
    // Each parameter is moved to the far side of its default: a discrete one to 1 or 0, a
    // continuous one to 0.8 or 0.2, so a default of 0.5 becomes 0.2.
    const auto first = loadOrvane (48000.0, 512);
    ASSERT_NE (first, nullptr);

    // Move every parameter away from its default so that the state carries values.
    for (auto* parameter : first->getParameters())
        parameter->setValueNotifyingHost (parameter->isDiscrete()
                                              ? (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f)
                                              : (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f));

    // An active plug-in receives the host's changes with the next block, as in a running host.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    first->processBlock (buffer, midi);

    juce::MemoryBlock saved;
    ASSERT_TRUE (first->saveState (saved));
    ASSERT_GT (saved.getSize(), 0u);

    // Created at a different rate and block size, so the round trip also shows that the state does
    // not depend on them.
    const auto second = loadOrvane (44100.0, 256);
    ASSERT_NE (second, nullptr);
    // With setStreamChunkLimit (3) on the second instance, loadState must still take in the whole
    // state.
    second->setStreamChunkLimit (3);
    ASSERT_TRUE (second->loadState (saved.getData(), saved.getSize()));

    juce::MemoryBlock again;
    ASSERT_TRUE (second->saveState (again));
    // Saving again must give the same bytes, so loading loses nothing the state holds.
    EXPECT_EQ (again, saved);

    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue());
}

TEST (OrvaneClapTest, UnreadableStateReturnsAnErrorAndTheInstanceKeepsWorking)
{
    const auto instance = loadOrvane (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock valid;
    ASSERT_TRUE (instance->saveState (valid));

    // One byte short of the saved state, so the payload no longer has the length the header
    // states.
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() - 1);
    juce::MemoryBlock random (256);
    // Seed 7 makes the random bytes the same on every run.
    juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());

    const std::pair<const char*, juce::MemoryBlock> cases[] = { { "empty", juce::MemoryBlock() },
                                                                { "truncated", truncated },
                                                                { "random", random } };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        // For each case loadState must answer false, the instance must still process, and its
        // saved state must stay byte-equal to valid.
        EXPECT_FALSE (instance->loadState (bytes.getData(), bytes.getSize()));

        juce::AudioBuffer<float> buffer (2, 512);
        juce::AudioBuffer<float> input (2, 512);
        fillSignal (buffer, 1);
        fillSignal (input, 1);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
        EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.1f); // the dry signal still passes

        juce::MemoryBlock still;
        EXPECT_TRUE (instance->saveState (still));
        EXPECT_EQ (still, valid);
    }

    // After all the refusals the instance still accepts a valid state.
    EXPECT_TRUE (instance->loadState (valid.getData(), valid.getSize()));
}

TEST (OrvaneClapTest, ParametersAutomatedThroughTheHostReachTheProcessor)
{
    const auto instance = loadOrvane (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    if (instance->getParameters().isEmpty())
        GTEST_SKIP() << "the processor has no parameters yet";

    const auto* params =
        static_cast<const clap_plugin_params_t*> (instance->getPluginExtension (kClapExtParams));
    ASSERT_NE (params, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (auto* base : instance->getParameters())
    {
        auto& parameter = *dynamic_cast<ClapHostedParameter*> (base);
        SCOPED_TRACE (parameter.getName (100));

        // The far end from the default, so the change is visible whatever the default is.
        const auto target = parameter.getDefaultValue() < 0.5f ? 1.0f : 0.0f;
        parameter.setValueNotifyingHost (target);
        fillSignal (buffer, 0);
        instance->processBlock (buffer, midi);

        double value = -1.0;
        ASSERT_TRUE (params->get_value (instance->getClapPlugin(), parameter.getClapId(), &value));
        // The value read through the CLAP extension after one block must equal the hosted
        // parameter's conversion of target into CLAP's value.
        EXPECT_DOUBLE_EQ (value, parameter.toClapValue (target));
    }
}

TEST (OrvaneClapTest, ProcessingInSteadyStateDoesNotAllocate)
{
    const auto instance = loadOrvane (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    // The counter sees allocations inside the library (its operator new resolves to the test's):
    // creating a plug-in allocates inside the library only.
    {
        // Counts the allocations made while creating one plug-in; if none are seen, the zero
        // result below would prove nothing, so the test stops there.
        const auto& factory = instance->getModule().getFactory();
        size_t created = 0;
        const clap_plugin_t* probe = nullptr;
        {
            orvane::test::AllocationCounter counter;
            probe = factory.create_plugin (&factory, probeHost(), kOrvaneId);
            created = counter.getCount();
        }
        ASSERT_NE (probe, nullptr);
        probe->destroy (probe);
        ASSERT_GT (created, 0u) << "allocations inside the plug-in are not visible to the counter";
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Four blocks first, so that any first-use work is done before counting.
    for (int warmUp = 0; warmUp < 4; ++warmUp)
    {
        fillSignal (buffer, warmUp);
        instance->processBlock (buffer, midi);
    }

    size_t allocations = 0;
    {
        orvane::test::AllocationCounter counter;
        // 20 blocks on the same buffer while counting; the count must stay zero.
        for (int block = 0; block < 20; ++block)
            instance->processBlock (buffer, midi);
        allocations = counter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
}

//==============================================================================
TEST (OrvaneClapTest, FiftyInstancesCreatedProcessedAndDestroyedInARow)
{
    constexpr int kInstances = 50;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < kInstances; ++i)
    {
        SCOPED_TRACE (i);
        // Even rounds use 44100 Hz and odd ones 48000 Hz; each instance is destroyed when the
        // unique_ptr leaves the loop body.
        auto instance = loadOrvane (i % 2 == 0 ? 44100.0 : 48000.0, 256);
        ASSERT_NE (instance, nullptr);
        fillSignal (buffer, i);
        instance->processBlock (buffer, midi);
        juce::MemoryBlock state;
        EXPECT_TRUE (instance->saveState (state));
    }
}

/** Everything a leaked instance still points at stays reachable, so that a leak checker reports
    only what is really lost. */
std::vector<const clap_plugin_t*>& keptOpenInstances()
{
    static auto* instances = new std::vector<const clap_plugin_t*>(); // never destroyed, on purpose
    return *instances;
}

TEST (OrvaneClapTest, UnloadingWithAnInstanceStillOpenDoesNotCrashTwentyTimesOver)
{
    constexpr int kRounds = 20;
    const auto path = getOrvaneFile().getFullPathName();

    const auto* host = probeHost();

    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE (round);
        // The library is loaded and its entry initialised by hand, without ClapModule, so that
        // deinit and dlclose can happen with an instance still open.
        auto* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();
        const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry->init (path.toRawUTF8()));
        const auto* factory =
            static_cast<const clap_plugin_factory_t*> (entry->get_factory (kClapPluginFactoryId));
        ASSERT_NE (factory, nullptr);

        const clap_plugin_t* instances[2] = {};
        for (auto*& plugin : instances)
        {
            plugin = factory->create_plugin (factory, host, kOrvaneId);
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->init (plugin));
            ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
        }

        instances[0]->deactivate (instances[0]);
        instances[0]->destroy (instances[0]);
        // The second instance is kept active and not destroyed, and its pointer is stored for the
        // checks after the loop.
        keptOpenInstances().push_back (instances[1]);

        entry->deinit();
        // A return of 0 means only that dlclose released the handle; the loop after this one
        // checks that the kept instances still answer.
        EXPECT_EQ (dlclose (handle), 0);
    }

    // The library is still mapped: the instances left open still answer.
    for (const auto* plugin : keptOpenInstances())
        EXPECT_NE (plugin->get_extension (plugin, kClapExtParams), nullptr);
}

TEST (OrvaneClapTest, TwoInstancesOneClosedThenTheOtherAndTheLibraryUnloadedTwentyTimes)
{
    constexpr int kRounds = 20;
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE (round);
        auto first = loadOrvane (48000.0, 128);
        auto second = loadOrvane (48000.0, 128);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        // Both instances must share one module, so resetting the first must leave the library
        // loaded for the second.
        EXPECT_EQ (&first->getModule(), &second->getModule()) << "one library, two instances";

        first->processBlock (buffer, midi);
        first.reset();
        second->processBlock (buffer, midi);
        second.reset(); // the last instance releases the module: deinit and dlclose
    }
}

} // namespace

namespace
{

using namespace orvane::clap;

TEST (OrvaneClapTest, TheEditorEmbedsInTheHostsWindowResizesAndCloses)
{
    const auto instance = loadOrvane (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto* plugin = instance->getClapPlugin();
    const auto* gui = static_cast<const clap_plugin_gui_t*> (instance->getPluginExtension (kClapExtGui));
    ASSERT_NE (gui, nullptr);

    EXPECT_TRUE (gui->is_api_supported (plugin, kClapWindowApiX11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin, kClapWindowApiX11, true)) << "no floating window";
    EXPECT_FALSE (gui->is_api_supported (plugin, "cocoa", false));
    EXPECT_FALSE (gui->create (plugin, "win32", false));

    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));
    EXPECT_FALSE (gui->create (plugin, kClapWindowApiX11, false)) << "one editor at a time";

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    // The editor's initial size is 633 by 680.
    EXPECT_EQ (width, 633u);
    EXPECT_EQ (height, 680u);

    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE (gui->can_resize (plugin));
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_NEAR (static_cast<double> (hints.aspect_ratio_width) / hints.aspect_ratio_height, 633.0 / 680.0,
                 1e-4);

    uint32_t proposedWidth = 3000, proposedHeight = 200;
    // 3000 by 200 is offered; the answer must be at most 1266 wide, twice 633, and keep the
    // 633:680 ratio within 0.01.
    ASSERT_TRUE (gui->adjust_size (plugin, &proposedWidth, &proposedHeight));
    EXPECT_LE (proposedWidth, 1266u);
    EXPECT_NEAR (static_cast<double> (proposedWidth) / proposedHeight, 633.0 / 680.0, 0.01);

    // The host's window: a top-level window of this process on the X server.
    juce::Component hostWindow;
    hostWindow.setSize (1300, 1400);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    clap_window_t window{};
    window.api = kClapWindowApiX11;
    // The X11 window id of the host window, passed through pointer_sized_uint to fit the unsigned
    // long field.
    window.x11 = static_cast<unsigned long> (
        reinterpret_cast<juce::pointer_sized_uint> (hostWindow.getWindowHandle()));
    ASSERT_NE (window.x11, 0u);

    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));
    // 949 by 1019 is about 1.5 times 633 by 680 (949.5 by 1020); get_size must then report exactly
    // what was set.
    ASSERT_TRUE (gui->set_size (plugin, 949, 1019));
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (width, 949u);
    EXPECT_EQ (height, 1019u);
    // Runs the main-thread work for 100 ms so that the shown editor is laid out and painted.
    instance->runMainThreadTasks (100);

    // Audio keeps running with the editor open.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    EXPECT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    // After destroy there is no editor, so get_size must fail.
    EXPECT_FALSE (gui->get_size (plugin, &width, &height));
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false)) << "and it opens again";
    gui->destroy (plugin);
    hostWindow.removeFromDesktop();
}

TEST (OrvaneClapTest, AnInstanceClosedWithItsEditorOpenClosesTheEditorFirst)
{
    auto instance = loadOrvane (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto* gui = static_cast<const clap_plugin_gui_t*> (instance->getPluginExtension (kClapExtGui));
    ASSERT_NE (gui, nullptr);
    ASSERT_TRUE (gui->create (instance->getClapPlugin(), kClapWindowApiX11, false));
    // The instance is reset while its editor still exists; the test passes if teardown completes
    // without a crash.
    instance.reset();
}

} // namespace

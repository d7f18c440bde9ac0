/*
 * Wraps a JUCE AudioProcessor as a CLAP plug-in. create builds an adapter whose pluginTable is
 * what the host holds, and the static functions of ClapPluginAdapterCallbacks recover the adapter
 * from plugin_data and forward each call. init makes the processor, parameter map, event-loop
 * bridge and editor view; activate prepares buffers and port layouts; process cuts each block at
 * input events and at maxFramesPerSlice, applying events between slices. Parameter changes go both
 * ways: host values are applied at once, with listeners told on the main thread when they arrive
 * during processing, while JUCE-side edits travel through the outgoing queue to the host in
 * process or flush. Thread-local flags stop host changes from being echoed back and suppress flush
 * requests from inside audio calls.
 */
#include "targets/clap/ClapPluginAdapter.h"

#include "targets/clap/ClapStateFormat.h"

#include "framework/core/HostLimits.h"
#include "framework/core/StrictUtf8.h"
#include "framework/core/ZarnikProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace orvane::clap
{

namespace
{

/** MIDI storage reserved at activation so that a processor adding events does not allocate. */
constexpr int kMidiBytesReserved = 4096;
/** Per-note fields of outgoing parameter events: -1 addresses every note, port, channel and key. */
constexpr int16_t kAllWildcard = -1;

/** True on a thread that is applying changes from the host, so that they are not echoed back. */
thread_local bool applyingHostChange = false;
/** True on a thread inside process or flush, where asking the host for a flush is pointless. */
thread_local bool insideAudioCall = false;

// Sets a flag for one scope and then restores its earlier value rather than false, so nested
// scopes on the same thread keep the outer setting.
struct ScopedFlag
{
    explicit ScopedFlag (bool& flagIn) noexcept
        : flag (flagIn)
        , previous (flagIn)
    {
        flag = true;
    }

    ~ScopedFlag() { flag = previous; }

    ScopedFlag (const ScopedFlag&) = delete;
    ScopedFlag& operator= (const ScopedFlag&) = delete;

    bool& flag;
    const bool previous;
};

// Ports of any other width get no type string.
const char* getPortType (int channels) noexcept
{
    if (channels == 1)
        return kClapPortMono;
    if (channels == 2)
        return kClapPortStereo;
    return nullptr;
}

} // namespace

//==============================================================================
// The C entry points of the tables the host calls; each forwards to the adapter.

struct ClapPluginAdapterCallbacks
{
    static bool init (const clap_plugin_t* p) { return ClapPluginAdapter::from (p).init(); }
    // destroy deletes the adapter and with it pluginTable, so the host's plugin pointer is invalid
    // afterwards.
    static void destroy (const clap_plugin_t* p) { delete &ClapPluginAdapter::from (p); }
    static bool activate (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    {
        return ClapPluginAdapter::from (p).activate (rate, minFrames, maxFrames);
    }
    static void deactivate (const clap_plugin_t* p) { ClapPluginAdapter::from (p).deactivate(); }
    static bool startProcessing (const clap_plugin_t* p)
    {
        return ClapPluginAdapter::from (p).startProcessing();
    }
    static void stopProcessing (const clap_plugin_t* p) { ClapPluginAdapter::from (p).stopProcessing(); }
    static void reset (const clap_plugin_t* p) { ClapPluginAdapter::from (p).reset(); }
    static clap_process_status_t process (const clap_plugin_t* p, const clap_process_t* block)
    {
        // A null block is refused before the adapter is touched.
        if (block == nullptr)
            return kClapProcessError;
        return ClapPluginAdapter::from (p).process (*block);
    }
    static const void* getExtension (const clap_plugin_t* p, const char* id)
    {
        return ClapPluginAdapter::from (p).getExtension (id);
    }
    static void onMainThread (const clap_plugin_t* p) { ClapPluginAdapter::from (p).onMainThread(); }

    // audio-ports
    static uint32_t portsCount (const clap_plugin_t* p, bool isInput)
    {
        return ClapPluginAdapter::from (p).countPorts (isInput);
    }
    static bool portsGet (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        // Null out-pointers from the host are answered with false before the adapter is reached;
        // the other callbacks below do the same.
        return info != nullptr && ClapPluginAdapter::from (p).getPortInfo (index, isInput, *info);
    }

    // audio-ports-config
    static uint32_t configCount (const clap_plugin_t* p)
    {
        return static_cast<uint32_t> (ClapPluginAdapter::from (p).portConfigs.size());
    }
    static bool configGet (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config)
    {
        return config != nullptr && ClapPluginAdapter::from (p).getPortConfig (index, *config);
    }
    static bool configSelect (const clap_plugin_t* p, clap_id_t id)
    {
        return ClapPluginAdapter::from (p).selectPortConfig (id);
    }

    // params
    static uint32_t paramsCount (const clap_plugin_t* p)
    {
        return static_cast<uint32_t> (ClapPluginAdapter::from (p).parameterMap.size());
    }
    static bool paramsGetInfo (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        return info != nullptr &&
               ClapPluginAdapter::from (p).parameterMap.getInfo (static_cast<int> (index), *info);
    }
    static bool paramsGetValue (const clap_plugin_t* p, clap_id_t id, double* value)
    {
        return value != nullptr && ClapPluginAdapter::from (p).getParameterValue (id, *value);
    }
    static bool paramsValueToText (const clap_plugin_t* p, clap_id_t id, double value, char* buffer,
                                   uint32_t capacity)
    {
        return ClapPluginAdapter::from (p).parameterValueToText (id, value, buffer, capacity);
    }
    static bool paramsTextToValue (const clap_plugin_t* p, clap_id_t id, const char* text, double* value)
    {
        return value != nullptr && ClapPluginAdapter::from (p).parameterTextToValue (id, text, *value);
    }
    static void paramsFlush (const clap_plugin_t* p, const clap_input_events_t* in,
                             const clap_output_events_t* out)
    {
        ClapPluginAdapter::from (p).flush (in, out);
    }

    // state
    static bool stateSave (const clap_plugin_t* p, const clap_ostream_t* stream)
    {
        return stream != nullptr && ClapPluginAdapter::from (p).saveState (*stream);
    }
    static bool stateLoad (const clap_plugin_t* p, const clap_istream_t* stream)
    {
        return stream != nullptr && ClapPluginAdapter::from (p).loadState (*stream);
    }

    // latency, tail, posix-fd-support, timer-support
    static uint32_t latencyGet (const clap_plugin_t* p)
    {
        return ClapPluginAdapter::from (p).getLatencySamples();
    }
    static uint32_t tailGet (const clap_plugin_t* p) { return ClapPluginAdapter::from (p).getTailSamples(); }
    static void onFd (const clap_plugin_t* p, int fd, uint32_t)
    {
        // The bridge exists only after init, so a descriptor or timer call before then does
        // nothing.
        if (auto& bridge = ClapPluginAdapter::from (p).eventLoopBridge)
            bridge->onFd (fd);
    }
    static void onTimer (const clap_plugin_t* p, clap_id_t id)
    {
        if (auto& bridge = ClapPluginAdapter::from (p).eventLoopBridge)
            bridge->onTimer (id);
    }

    // gui
    static ClapEditorView* viewOf (const clap_plugin_t* p)
    {
        return ClapPluginAdapter::from (p).editorView.get();
    }
    static bool guiIsApiSupported (const clap_plugin_t*, const char* api, bool isFloating)
    {
        return ClapEditorView::isApiSupported (api, isFloating);
    }
    static bool guiGetPreferredApi (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = kClapWindowApiX11;
        *isFloating = false;
        return true;
    }
    static bool guiCreate (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        auto& adapter = ClapPluginAdapter::from (p);
        // The API is checked again here, and creation needs both the view and a processor, so a
        // call before a successful init fails.
        return ClapEditorView::isApiSupported (api, isFloating) && adapter.editorView != nullptr &&
               adapter.processor != nullptr && adapter.editorView->create (*adapter.processor);
    }
    static void guiDestroy (const clap_plugin_t* p)
    {
        if (auto* view = viewOf (p))
            view->destroy();
    }
    static bool guiSetScale (const clap_plugin_t* p, double scale)
    {
        auto* view = viewOf (p);
        return view != nullptr && view->setScale (scale);
    }
    static bool guiGetSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* view = viewOf (p);
        return view != nullptr && width != nullptr && height != nullptr && view->getSize (*width, *height);
    }
    static bool guiCanResize (const clap_plugin_t* p)
    {
        auto* view = viewOf (p);
        return view != nullptr && view->canResize();
    }
    static bool guiGetResizeHints (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        auto* view = viewOf (p);
        return view != nullptr && hints != nullptr && view->getResizeHints (*hints);
    }
    static bool guiAdjustSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* view = viewOf (p);
        return view != nullptr && width != nullptr && height != nullptr && view->adjustSize (*width, *height);
    }
    static bool guiSetSize (const clap_plugin_t* p, uint32_t width, uint32_t height)
    {
        auto* view = viewOf (p);
        return view != nullptr && view->setSize (width, height);
    }
    static bool guiSetParent (const clap_plugin_t* p, const clap_window_t* window)
    {
        auto* view = viewOf (p);
        return view != nullptr && window != nullptr && view->setParent (*window);
    }
    // Transient parents are refused and suggested titles are ignored.
    static bool guiSetTransient (const clap_plugin_t*, const clap_window_t*) { return false; }
    static void guiSuggestTitle (const clap_plugin_t*, const char*) {}
    static bool guiShow (const clap_plugin_t* p)
    {
        auto* view = viewOf (p);
        return view != nullptr && view->show();
    }
    static bool guiHide (const clap_plugin_t* p)
    {
        auto* view = viewOf (p);
        return view != nullptr && view->hide();
    }

    // The extension tables are constexpr statics shared by every adapter; getExtension hands out
    // their addresses, and each entry finds its adapter through the plugin pointer.
    static constexpr clap_plugin_audio_ports_t audioPorts{ portsCount, portsGet };
    static constexpr clap_plugin_audio_ports_config_t audioPortsConfig{ configCount, configGet,
                                                                        configSelect };
    static constexpr clap_plugin_params_t params{ paramsCount,       paramsGetInfo,     paramsGetValue,
                                                  paramsValueToText, paramsTextToValue, paramsFlush };
    static constexpr clap_plugin_state_t state{ stateSave, stateLoad };
    static constexpr clap_plugin_latency_t latency{ latencyGet };
    static constexpr clap_plugin_tail_t tail{ tailGet };
    static constexpr clap_plugin_posix_fd_support_t posixFdSupport{ onFd };
    static constexpr clap_plugin_timer_support_t timerSupport{ onTimer };
    static constexpr clap_plugin_gui_t gui{
        guiIsApiSupported, guiGetPreferredApi, guiCreate,         guiDestroy,    guiSetScale,
        guiGetSize,        guiCanResize,       guiGetResizeHints, guiAdjustSize, guiSetSize,
        guiSetParent,      guiSetTransient,    guiSuggestTitle,   guiShow,       guiHide
    };
};

//==============================================================================
const clap_plugin_t* ClapPluginAdapter::create (const clap_host_t* host,
                                                const clap_plugin_descriptor_t* descriptor,
                                                ProcessorFactory createProcessor)
{
    if (host == nullptr || descriptor == nullptr || createProcessor == nullptr)
        return nullptr;
    // A host with an incompatible CLAP version gets no plug-in at all.
    if (!isClapVersionCompatible (host->clap_version))
        return nullptr;

    // The adapter is freed only through the destroy callback; the host holds it through
    // pluginTable.
    auto* adapter = new ClapPluginAdapter (host, descriptor, createProcessor);
    return &adapter->pluginTable;
}

ClapPluginAdapter* ClapPluginAdapter::fromPlugin (const clap_plugin_t* plugin) noexcept
{
    // Checking the init pointer tells this adapter's table apart from another plug-in's before
    // plugin_data is cast.
    if (plugin == nullptr || plugin->init != &ClapPluginAdapterCallbacks::init)
        return nullptr;
    return static_cast<ClapPluginAdapter*> (plugin->plugin_data);
}

ClapPluginAdapter& ClapPluginAdapter::from (const clap_plugin_t* plugin) noexcept
{
    // Unlike fromPlugin it checks neither null nor the table's origin; the callbacks reach it only
    // through pluginTable, whose plugin_data is this adapter.
    return *static_cast<ClapPluginAdapter*> (plugin->plugin_data);
}

ClapPluginAdapter::ClapPluginAdapter (const clap_host_t* hostIn, const clap_plugin_descriptor_t* descriptor,
                                      ProcessorFactory factory)
    : host (hostIn)
    , createProcessor (factory)
{
    // Only the core table is filled here; the other tables are reached through get_extension.
    pluginTable.desc = descriptor;
    pluginTable.plugin_data = this;
    pluginTable.init = ClapPluginAdapterCallbacks::init;
    pluginTable.destroy = ClapPluginAdapterCallbacks::destroy;
    pluginTable.activate = ClapPluginAdapterCallbacks::activate;
    pluginTable.deactivate = ClapPluginAdapterCallbacks::deactivate;
    pluginTable.start_processing = ClapPluginAdapterCallbacks::startProcessing;
    pluginTable.stop_processing = ClapPluginAdapterCallbacks::stopProcessing;
    pluginTable.reset = ClapPluginAdapterCallbacks::reset;
    pluginTable.process = ClapPluginAdapterCallbacks::process;
    pluginTable.get_extension = ClapPluginAdapterCallbacks::getExtension;
    pluginTable.on_main_thread = ClapPluginAdapterCallbacks::onMainThread;
}

ClapPluginAdapter::~ClapPluginAdapter()
{
    jassert (isMainThread());

    // Clearing processing first makes any parameter change applied during teardown notify its
    // listeners directly instead of waiting for a main-thread callback.
    processing = false;
    if (active)
        deactivate();

    if (processor != nullptr)
    {
        // The listeners are removed while the processor still exists, so no callback reaches this
        // adapter once teardown goes on.
        processor->removeListener (this);
        for (auto* parameter : processor->getParameters())
            parameter->removeListener (this);
        // The play head is a member of this adapter, so the processor's pointer to it is cleared
        // before the adapter goes.
        processor->setPlayHead (nullptr);
    }

    editorView.reset(); // the editor goes before its processor
    processor.reset();
    eventLoopBridge.reset();
    // JUCE's runtime is torn down last, after the editor, processor and bridge that use it.
    juceInitialiser.reset();
}

//==============================================================================
bool ClapPluginAdapter::init()
{
    jassert (processor == nullptr);
    if (processor != nullptr)
        return false;

    // Each of these may be null; every use below checks before calling.
    hostParams = getHostExtension<clap_host_params_t> (kClapExtParams);
    hostLatency = getHostExtension<clap_host_latency_t> (kClapExtLatency);
    hostThreadCheck = getHostExtension<clap_host_thread_check_t> (kClapExtThreadCheck);
    hostLog = getHostExtension<clap_host_log_t> (kClapExtLog);
    // This check runs after hostThreadCheck is known, so it asks the host rather than passing by
    // default.
    jassert (isMainThread());

    // JUCE's GUI runtime is set up before the bridge, the view and the processor, which all rely
    // on JUCE.
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    eventLoopBridge = std::make_unique<ClapEventLoopBridge> (*host);
    editorView = std::make_unique<ClapEditorView> (*host, getHostExtension<clap_host_gui_t> (kClapExtGui));

    // If the factory fails, init returns false with the bridge and view already made; the
    // destructor releases them.
    processor = createProcessor();
    if (processor == nullptr)
    {
        log (kClapLogError, "the processor could not be created");
        return false;
    }

    // Only float buffers are handed over, matching the data32 pointers read in runSlice.
    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setPlayHead (&playHead);

    // Built once the processor exists and moved into the member.
    parameterMap = ClapParameterMap (*processor);
    for (auto* parameter : processor->getParameters())
        parameter->addListener (this);
    numParameters = processor->getParameters().size();
    // One flag per parameter, indexed by JUCE parameter index, for host changes applied while
    // processing; allocated here so the audio thread never allocates.
    hostChangedParameters = std::make_unique<std::atomic<bool>[]> (static_cast<size_t> (numParameters));
    processor->addListener (this);

    // Each candidate's channel counts go onto bus 0 of both sides, and only layouts the processor
    // accepts are offered, keeping their fixed ids even when others are skipped. Example: a
    // stereo-only processor offers just id 0.
    static constexpr PortConfig candidates[] = { { 0, "Stereo", 2, 2 },
                                                 { 1, "Mono", 1, 1 },
                                                 { 2, "Mono to Stereo", 1, 2 },
                                                 { 3, "Stereo to Mono", 2, 1 } };
    for (const auto& candidate : candidates)
        if (const auto layout = makeLayout (candidate))
            if (processor->checkBusesLayoutSupported (*layout))
                portConfigs.push_back (candidate);

    return true;
}

bool ClapPluginAdapter::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    juce::ignoreUnused (minFrames);
    jassert (isMainThread());

    // The rule every format follows: a rate no audio interface runs at is refused; the longest slice
    // handed to the processor is the host's largest block, at most the processor's largest, and
    // longer host blocks are cut into slices.
    const auto blockSizeInForce = zarnik::HostLimits::getBlockSizeInForce (maxFrames);
    // A second activation, a rate HostLimits does not accept, or a block size it cannot settle on
    // is refused and leaves the processor unprepared.
    if (processor == nullptr || active || !zarnik::HostLimits::isAcceptedSampleRate (sampleRate) ||
        !blockSizeInForce.has_value())
        return false;

    const auto blockSize = *blockSizeInForce;
    // Host blocks longer than this are cut into slices of at most this many frames in process.
    maxFramesPerSlice = static_cast<uint32_t> (blockSize);

    // The rate and size are set before prepareToPlay so the processor's own getters already match
    // while it prepares.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    const auto channels =
        juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // One buffer as wide as the larger side and at least one channel, allocated here so runSlice
    // never allocates.
    workBuffer.setSize (juce::jmax (channels, 1), blockSize, false, true, false);
    midi.ensureSize (kMidiBytesReserved);
    playHead.setSampleRate (sampleRate);

    // Records for each enabled bus, in order, where its channels start in the processor's buffer;
    // port n is the nth enabled bus, as in findEnabledBus.
    const auto describePorts = [this] (bool isInput, std::vector<PortLayout>& ports)
    {
        ports.clear();
        for (int bus = 0; bus < processor->getBusCount (isInput); ++bus)
            if (const auto* b = processor->getBus (isInput, bus); b != nullptr && b->isEnabled())
                ports.push_back ({ processor->getChannelIndexInProcessBlockBuffer (isInput, bus, 0),
                                   b->getNumberOfChannels() });
    };
    describePorts (true, inputPorts);
    describePorts (false, outputPorts);

    active = true;
    return true;
}

void ClapPluginAdapter::deactivate()
{
    jassert (isMainThread());
    if (!active)
        return;

    processor->releaseResources();
    active = false;
}

bool ClapPluginAdapter::startProcessing() noexcept
{
    jassert (isAudioThread());
    // Processing can start only between activate and deactivate.
    if (!active)
        return false;

    // While set, host parameter changes only mark their flag, and requestFlushIfIdle asks nothing
    // of the host.
    processing = true;
    return true;
}

void ClapPluginAdapter::stopProcessing() noexcept
{
    jassert (isAudioThread());
    processing = false;
}

void ClapPluginAdapter::reset() noexcept
{
    jassert (isAudioThread());
    if (processor != nullptr)
        processor->reset();
}

//==============================================================================
clap_process_status_t ClapPluginAdapter::process (const clap_process_t& block) noexcept
{
    jassert (isAudioThread());
    if (!active || processor == nullptr)
        return kClapProcessError;

    // Denormal flushing and the in-audio flag hold for the whole block, event handling included.
    juce::ScopedNoDenormals noDenormals;
    const ScopedFlag inAudioCall (insideAudioCall);

    // The block's transport is the baseline at sample 0; transport events in the queue replace it
    // from their own times.
    playHead.setTransport (block.transport, 0);

    const auto* in = block.in_events;
    // A queue without size or get counts as empty.
    const auto eventCount = (in != nullptr && in->size != nullptr && in->get != nullptr) ? in->size (in) : 0u;
    uint32_t nextEvent = 0;
    uint32_t position = 0;

    while (position < block.frames_count)
    {
        uint32_t end = block.frames_count;

        // Events at or before the current position are applied before the slice that starts there;
        // the first later event ends the slice. Example: 512 frames, events at 0 and 200,
        // maxFramesPerSlice 256: slices 0-200, 200-456 and 456-512, with the event at 200 applied
        // before the second.
        for (; nextEvent < eventCount; ++nextEvent)
        {
            const auto* event = in->get (in, nextEvent);
            if (event == nullptr)
                continue;
            if (event->time > position)
            {
                end = juce::jmin (end, event->time);
                break;
            }
            handleInputEvent (*event);
        }

        end = juce::jmin (end, position + maxFramesPerSlice);
        runSlice (block, position, end);
        position = end;
    }

    // Events timed at or past frames_count are still applied, after the last slice; with zero
    // frames every event lands here.
    for (; nextEvent < eventCount; ++nextEvent)
        if (const auto* event = in->get (in, nextEvent))
            handleInputEvent (*event);

    // Outgoing changes are pushed once per block after all audio, which is why their events carry
    // time 0.
    sendOutputEvents (block.out_events);

    // A zero mask tells the host that no output channel holds a constant value.
    for (uint32_t port = 0; port < block.audio_outputs_count; ++port)
        block.audio_outputs[port].constant_mask = 0;

    return kClapProcessContinue;
}

void ClapPluginAdapter::runSlice (const clap_process_t& block, uint32_t start, uint32_t end) noexcept
{
    const auto frames = static_cast<int> (end - start);
    const auto channels = workBuffer.getNumChannels();

    // Clearing first leaves silent every channel no input fills, output-only channels included.
    workBuffer.clear (0, frames);

    // Only ports both the host and the processor know are copied in.
    const auto inputCount = juce::jmin (static_cast<size_t> (block.audio_inputs_count), inputPorts.size());
    for (size_t port = 0; port < inputCount; ++port)
    {
        const auto& source = block.audio_inputs[port];
        const auto& layout = inputPorts[port];
        if (source.data32 == nullptr)
            continue;

        // Only as many channels as both the host port and the bus have are copied; the rest stay
        // silent.
        const auto count = juce::jmin (static_cast<int> (source.channel_count), layout.channels);
        for (int c = 0; c < count; ++c)
            if (source.data32[c] != nullptr)
                workBuffer.copyFrom (layout.firstChannel + c, 0, source.data32[c] + start, frames);
    }

    // sliceView points into workBuffer without copying, so the processor writes its output in
    // place there.
    sliceView.setDataToReferTo (workBuffer.getArrayOfWritePointers(), channels, 0, frames);
    playHead.setSliceOffset (start);

    {
        // A try-lock keeps the audio thread from waiting on whoever holds the callback lock; if it
        // is held, or the processor is suspended, the slice becomes silence.
        const juce::ScopedTryLock callbackLock (processor->getCallbackLock());
        if (callbackLock.isLocked() && !processor->isSuspended())
            processor->processBlock (sliceView, midi);
        else
            sliceView.clear();
    }
    // The processor gets an empty MIDI buffer, and whatever it adds is cleared after each slice,
    // so every slice starts empty.
    midi.clear();

    const auto outputCount = juce::jmin (static_cast<size_t> (block.audio_outputs_count), outputPorts.size());
    // Every host output channel is written so none keeps old data: channels the processor knows
    // get its output, the rest are zeroed. Example: a 2-channel host port on a 1-channel bus gets
    // channel 0 copied and channel 1 silent.
    for (size_t port = 0; port < block.audio_outputs_count; ++port)
    {
        auto& destination = block.audio_outputs[port];
        if (destination.data32 == nullptr)
            continue;

        for (uint32_t c = 0; c < destination.channel_count; ++c)
        {
            auto* out = destination.data32[c];
            if (out == nullptr)
                continue;

            const bool known = port < outputCount && static_cast<int> (c) < outputPorts[port].channels;
            if (known)
                std::memcpy (
                    out + start,
                    workBuffer.getReadPointer (outputPorts[port].firstChannel + static_cast<int> (c)),
                    sizeof (float) * static_cast<size_t> (frames));
            else
                std::memset (out + start, 0, sizeof (float) * static_cast<size_t> (frames));
        }
    }
}

void ClapPluginAdapter::handleInputEvent (const clap_event_header_t& event) noexcept
{
    // Only core-space events are read; every other space is ignored.
    if (event.space_id != kClapCoreEventSpaceId)
        return;

    // The size is checked before each cast so a short event is never read past its end; other core
    // event types are ignored.
    if (event.type == kClapEventParamValue && event.size >= sizeof (clap_event_param_value_t))
        applyHostParameterValue (reinterpret_cast<const clap_event_param_value_t&> (event));
    else if (event.type == kClapEventTransport && event.size >= sizeof (clap_event_transport_t))
        playHead.setTransport (&reinterpret_cast<const clap_event_transport_t&> (event), event.time);
}

void ClapPluginAdapter::applyHostParameterValue (const clap_event_param_value_t& event) noexcept
{
    const auto* entry = parameterMap.findEntry (event.param_id, event.cookie);
    if (entry == nullptr)
        return;

    const auto normalised = ClapParameterMap::toNormalisedValue (*entry, event.value);
    // setValue changes the value without telling listeners; the notification follows separately
    // below.
    entry->parameter->setValue (normalised);

    // JUCE's listener call takes the parameter's listener lock, and listeners may post messages:
    // on the audio thread the change is only marked, and the listeners hear of it on the main thread.
    const auto index = entry->parameter->getParameterIndex();
    // An index outside the flag array falls through to the immediate notification.
    if (processing && juce::isPositiveAndBelow (index, numParameters))
    {
        hostChangedParameters[static_cast<size_t> (index)].store (true);
        // The exchange makes only the first change since the last main-thread pass ask the host
        // for a callback; later ones just set their flag.
        if (!hostChangesPending.exchange (true) && host->request_callback != nullptr)
            host->request_callback (host);
        return;
    }

    // applyingHostChange makes parameterValueChanged ignore this notification, so the host's own
    // value is not sent back to it.
    const ScopedFlag fromHost (applyingHostChange);
    entry->parameter->sendValueChangedMessageToListeners (normalised);
}

void ClapPluginAdapter::notifyHostChanges()
{
    if (!hostChangesPending.exchange (false))
        return;

    const ScopedFlag fromHost (applyingHostChange);
    const auto& parameters = processor->getParameters();
    // Each flag is cleared as it is read, and listeners get the parameter's current value, which
    // may be newer than the host's change.
    for (int i = 0; i < numParameters; ++i)
        if (hostChangedParameters[static_cast<size_t> (i)].exchange (false))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}

//==============================================================================
void ClapPluginAdapter::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    jassert (active ? isAudioThread() : isMainThread());
    if (processor == nullptr)
        return;

    // Marks the flush as an audio call, so changes it sets off do not ask the host for another
    // flush.
    const ScopedFlag inAudioCall (insideAudioCall);

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const auto count = in->size (in);
        // Only parameter values are handled here; transport and all other events are ignored.
        for (uint32_t i = 0; i < count; ++i)
            if (const auto* event = in->get (in, i))
                if (event->space_id == kClapCoreEventSpaceId && event->type == kClapEventParamValue &&
                    event->size >= sizeof (clap_event_param_value_t))
                    applyHostParameterValue (reinterpret_cast<const clap_event_param_value_t&> (*event));
    }

    sendOutputEvents (out);
}

void ClapPluginAdapter::sendOutputEvents (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    // A change the host refused last time goes first, keeping the order; while it is still refused
    // nothing else is sent.
    if (pendingOutgoing.has_value())
    {
        if (!pushOutputEvent (*out, *pendingOutgoing))
            return;
        pendingOutgoing.reset();
    }

    ParameterChange change;

    // Set when the queue overflowed: the stale queue is drained and every parameter's current
    // value is sent instead.
    if (resendAllValues.exchange (false))
    {
        // The queue overflowed: what it still holds is stale, the parameters' values are current.
        while (outgoing.pop (change))
        {
        }

        for (int i = 0; i < parameterMap.size(); ++i)
        {
            const ParameterChange current{ ParameterChange::Kind::value, i,
                                           static_cast<double> (
                                               parameterMap.getEntry (i)->parameter->getValue()) };
            // If the host refuses partway, the whole resend starts again from the first parameter
            // next time.
            if (!pushOutputEvent (*out, current))
            {
                resendAllValues = true;
                return;
            }
        }
    }

    while (outgoing.pop (change))
    {
        if (!pushOutputEvent (*out, change))
        {
            // The popped change is kept instead of lost, and the next call sends it first.
            pendingOutgoing = change;
            return;
        }
    }
}

bool ClapPluginAdapter::pushOutputEvent (const clap_output_events_t& out,
                                         const ParameterChange& change) noexcept
{
    const auto* entry = parameterMap.getEntry (change.index);
    // An unknown index counts as sent, so it cannot hold up the queue.
    if (entry == nullptr)
        return true;

    if (change.kind == ParameterChange::Kind::value)
    {
        clap_event_param_value_t event{};
        // Time 0 and no flags; the four wildcard fields address the parameter as a whole.
        event.header = { sizeof (event), 0, kClapCoreEventSpaceId, kClapEventParamValue, 0 };
        event.param_id = entry->id;
        event.cookie = const_cast<ClapParameterMap::Entry*> (entry);
        event.note_id = kAllWildcard;
        event.port_index = kAllWildcard;
        event.channel = kAllWildcard;
        event.key = kAllWildcard;
        // The queue carries JUCE's normalised value, converted to the CLAP value here.
        event.value = ClapParameterMap::toClapValue (*entry, static_cast<float> (change.value));
        return out.try_push (&out, &event.header);
    }

    clap_event_param_gesture_t event{};
    const auto type = change.kind == ParameterChange::Kind::gestureBegin ? kClapEventParamGestureBegin
                                                                         : kClapEventParamGestureEnd;
    event.header = { sizeof (event), 0, kClapCoreEventSpaceId, type, 0 };
    event.param_id = entry->id;
    return out.try_push (&out, &event.header);
}

void ClapPluginAdapter::requestFlushIfIdle() noexcept
{
    // Inside process or flush, or while processing, the queued changes leave with the current or
    // next block's output events.
    if (insideAudioCall || processing)
        return;
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void ClapPluginAdapter::parameterValueChanged (int parameterIndex, float newValue)
{
    if (applyingHostChange)
        return;

    // A full queue sets resendAllValues instead of waiting, so the next send replaces the queue
    // with current values.
    if (!outgoing.push ({ ParameterChange::Kind::value, parameterIndex, static_cast<double> (newValue) }))
        resendAllValues = true;

    requestFlushIfIdle();
}

void ClapPluginAdapter::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (applyingHostChange)
        return;

    const auto kind =
        gestureIsStarting ? ParameterChange::Kind::gestureBegin : ParameterChange::Kind::gestureEnd;
    // A lost gesture is not recovered: the resend after an overflow covers values only.
    if (!outgoing.push ({ kind, parameterIndex, 0.0 }))
        resendAllValues = true;

    requestFlushIfIdle();
}

void ClapPluginAdapter::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    bool needsCallback = false;

    if (details.latencyChanged)
    {
        latencyChanged = true;
        needsCallback = true;
    }

    if (details.parameterInfoChanged)
    {
        parameterInfoChanged = true;
        needsCallback = true;
    }

    // The changes reach the host from onMainThread, once the host answers request_callback.
    if (needsCallback && host->request_callback != nullptr)
        host->request_callback (host);
}

void ClapPluginAdapter::onMainThread()
{
    jassert (isMainThread());

    notifyHostChanges();

    if (latencyChanged.exchange (false))
    {
        // The latency may only change while inactive; an active plug-in asks for a restart.
        if (active)
            host->request_restart (host);
        else if (hostLatency != nullptr && hostLatency->changed != nullptr)
            hostLatency->changed (host);
    }

    // After a parameter info change the host is asked to re-read values, text and info.
    if (parameterInfoChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, kClapParamRescanValues | kClapParamRescanText | kClapParamRescanInfo);
}

//==============================================================================
const void* ClapPluginAdapter::getExtension (const char* id) const noexcept
{
    if (id == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (kClapExtAudioPorts))
        return &ClapPluginAdapterCallbacks::audioPorts;
    if (is (kClapExtAudioPortsConfig))
        return &ClapPluginAdapterCallbacks::audioPortsConfig;
    if (is (kClapExtParams))
        return &ClapPluginAdapterCallbacks::params;
    if (is (kClapExtState))
        return &ClapPluginAdapterCallbacks::state;
    if (is (kClapExtLatency))
        return &ClapPluginAdapterCallbacks::latency;
    if (is (kClapExtTail))
        return &ClapPluginAdapterCallbacks::tail;
    if (is (kClapExtPosixFdSupport))
        return &ClapPluginAdapterCallbacks::posixFdSupport;
    if (is (kClapExtTimerSupport))
        return &ClapPluginAdapterCallbacks::timerSupport;
    // A window needs the host's loop to run JUCE's messages; without it, it would never draw.
    if (is (kClapExtGui) && processor != nullptr && processor->hasEditor() && eventLoopBridge != nullptr &&
        eventLoopBridge->isPumping())
        return &ClapPluginAdapterCallbacks::gui;
    return nullptr;
}

const juce::AudioProcessor::Bus* ClapPluginAdapter::findEnabledBus (bool isInput,
                                                                    uint32_t portIndex) const noexcept
{
    if (processor == nullptr)
        return nullptr;

    // Port indices count enabled buses only: with bus 0 enabled, bus 1 disabled and bus 2 enabled,
    // port 1 is bus 2.
    uint32_t seen = 0;
    for (int bus = 0; bus < processor->getBusCount (isInput); ++bus)
        if (const auto* b = processor->getBus (isInput, bus); b != nullptr && b->isEnabled())
            if (seen++ == portIndex)
                return b;
    return nullptr;
}

uint32_t ClapPluginAdapter::countPorts (bool isInput) const noexcept
{
    jassert (isMainThread());
    uint32_t count = 0;
    // Counts by probing successive port indices until findEnabledBus finds none.
    while (findEnabledBus (isInput, count) != nullptr)
        ++count;
    return count;
}

bool ClapPluginAdapter::getPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    jassert (isMainThread());
    const auto* bus = findEnabledBus (isInput, index);
    if (bus == nullptr)
        return false;

    info = {};
    // The port id is the port's index among the enabled buses.
    info.id = index;
    bus->getName().copyToUTF8 (info.name, kClapNameSize);
    info.flags = bus->isMain() ? kClapAudioPortIsMain : 0u;
    info.channel_count = static_cast<uint32_t> (bus->getNumberOfChannels());
    info.port_type = getPortType (bus->getNumberOfChannels());

    // An input and output at the same index with equal widths are reported as an in-place pair.
    const auto* pair = findEnabledBus (!isInput, index);
    info.in_place_pair = (pair != nullptr && pair->getNumberOfChannels() == bus->getNumberOfChannels())
                             ? index
                             : kClapInvalidId;
    return true;
}

std::optional<juce::AudioProcessor::BusesLayout>
ClapPluginAdapter::makeLayout (const PortConfig& config) const
{
    // Only bus 0 on each side changes and the other buses keep the current layout; without an
    // input or an output bus there is no layout, so no config is offered.
    auto layout = processor->getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return std::nullopt;

    layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (config.inputChannels);
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (config.outputChannels);
    return layout;
}

bool ClapPluginAdapter::getPortConfig (uint32_t index, clap_audio_ports_config_t& config) const
{
    jassert (isMainThread());
    if (index >= portConfigs.size())
        return false;

    const auto& entry = portConfigs[index];
    config = {};
    config.id = entry.id;
    juce::String (entry.name).copyToUTF8 (config.name, kClapNameSize);
    // The port counts come from the current layout, not from the config.
    config.input_port_count = countPorts (true);
    config.output_port_count = countPorts (false);
    config.has_main_input = true;
    config.main_input_channel_count = static_cast<uint32_t> (entry.inputChannels);
    config.main_input_port_type = getPortType (entry.inputChannels);
    config.has_main_output = true;
    config.main_output_channel_count = static_cast<uint32_t> (entry.outputChannels);
    config.main_output_port_type = getPortType (entry.outputChannels);
    return true;
}

bool ClapPluginAdapter::selectPortConfig (clap_id_t configId)
{
    jassert (isMainThread());
    // The layout changes only while inactive.
    if (active || processor == nullptr)
        return false;

    // The first config with the id decides, and the processor's own answer is returned.
    for (const auto& config : portConfigs)
        if (config.id == configId)
            if (const auto layout = makeLayout (config))
                return processor->setBusesLayout (*layout);

    return false;
}

//==============================================================================
bool ClapPluginAdapter::getParameterValue (clap_id_t id, double& value) const
{
    jassert (isMainThread());
    const auto* entry = parameterMap.findEntry (id);
    if (entry == nullptr)
        return false;

    value = ClapParameterMap::toClapValue (*entry, entry->parameter->getValue());
    return true;
}

bool ClapPluginAdapter::parameterValueToText (clap_id_t id, double value, char* buffer,
                                              uint32_t capacity) const
{
    jassert (isMainThread());
    const auto* entry = parameterMap.findEntry (id);
    if (entry == nullptr || buffer == nullptr || capacity == 0)
        return false;

    // copyToUTF8 bounds the text, terminator included, to the host's capacity.
    ClapParameterMap::getTextForClapValue (*entry, value).copyToUTF8 (buffer, capacity);
    return true;
}

bool ClapPluginAdapter::parameterTextToValue (clap_id_t id, const char* text, double& value) const
{
    jassert (isMainThread());
    const auto* entry = parameterMap.findEntry (id);
    if (entry == nullptr || text == nullptr)
        return false;

    // The host's text becomes a juce::String only when it is well-formed UTF-8: JUCE would copy an
    // overlong form past the end of the string's storage. Any other text is refused.
    const auto numBytes = std::strlen (text);
    // Texts longer than an int can hold are refused too, since fromUTF8 takes an int length.
    if (numBytes > static_cast<size_t> (std::numeric_limits<int>::max()) ||
        !zarnik::isStrictUtf8 (text, numBytes))
        return false;

    value = ClapParameterMap::getClapValueForText (
        *entry, juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
    return true;
}

//==============================================================================
bool ClapPluginAdapter::saveState (const clap_ostream_t& stream)
{
    jassert (isMainThread());
    if (processor == nullptr)
        return false;

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    // The processor's bytes are wrapped in ClapStateFormat's envelope, which loadState unwraps
    // before handing them back.
    const auto envelope = ClapStateFormat::wrap (block);

    if (ClapStateFormat::writeAll (stream, envelope.getData(), envelope.getSize()))
        return true;

    log (kClapLogError, "the state could not be written to the host's stream");
    return false;
}

bool ClapPluginAdapter::loadState (const clap_istream_t& stream)
{
    jassert (isMainThread());
    if (processor == nullptr)
        return false;

    const auto bytes = ClapStateFormat::readAll (stream);
    if (!bytes.has_value())
    {
        log (kClapLogError, "the state could not be read from the host's stream");
        return false;
    }

    const auto payload = ClapStateFormat::unwrap (*bytes);
    if (!payload.has_value())
    {
        log (kClapLogError, "the state is empty, truncated or not from this plug-in");
        return false;
    }

    auto applied = true;
    {
        // Listener calls during the restore are not echoed to the host; the rescan below reports
        // the new values instead.
        const ScopedFlag fromHost (applyingHostChange);
        const auto* data = payload->getData();
        const auto size = static_cast<int> (payload->getSize());

        // Our processors tell whether they applied the state; any other restores it as JUCE does.
        if (auto* answering = dynamic_cast<::ZarnikProcessor*> (processor.get()))
            applied = answering->applyHostState (data, size);
        else
            processor->setStateInformation (data, size);
    }

    if (!applied)
    {
        log (kClapLogError, "the plug-in refused the state: it is not this plug-in's state, or its text "
                            "is malformed or beyond the plug-in's limits; nothing was changed");
        return false;
    }

    // Only values are rescanned; the parameter list itself is not changed by a restore.
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, kClapParamRescanValues);
    return true;
}

//==============================================================================
uint32_t ClapPluginAdapter::getLatencySamples() const noexcept
{
    // A negative latency is reported as 0.
    return processor != nullptr ? static_cast<uint32_t> (juce::jmax (0, processor->getLatencySamples())) : 0u;
}

uint32_t ClapPluginAdapter::getTailSamples() const noexcept
{
    if (processor == nullptr)
        return 0;

    const auto seconds = processor->getTailLengthSeconds();
    // A NaN, zero or negative tail means no tail.
    if (std::isnan (seconds) || seconds <= 0.0)
        return 0;
    if (std::isinf (seconds))
        return UINT32_MAX;

    // Example: 0.5 s at 48000 Hz gives 24000 samples; a result at or above
    // kClapTailInfiniteThreshold is reported as infinite.
    const auto samples = std::ceil (seconds * processor->getSampleRate());
    if (samples >= static_cast<double> (kClapTailInfiniteThreshold))
        return UINT32_MAX;
    return static_cast<uint32_t> (samples);
}

//==============================================================================
bool ClapPluginAdapter::isMainThread() const noexcept
{
    // Without the host's thread check both checks report true, so the assertions pass on any
    // thread.
    if (hostThreadCheck == nullptr || hostThreadCheck->is_main_thread == nullptr)
        return true;
    return hostThreadCheck->is_main_thread (host);
}

bool ClapPluginAdapter::isAudioThread() const noexcept
{
    if (hostThreadCheck == nullptr || hostThreadCheck->is_audio_thread == nullptr)
        return true;
    return hostThreadCheck->is_audio_thread (host);
}

void ClapPluginAdapter::log (int32_t severity, const char* message) const noexcept
{
    if (hostLog != nullptr && hostLog->log != nullptr)
        hostLog->log (host, severity, message);
}

template <typename Extension>
const Extension* ClapPluginAdapter::getHostExtension (const char* id) const noexcept
{
    if (host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*> (host->get_extension (host, id));
}

} // namespace orvane::clap

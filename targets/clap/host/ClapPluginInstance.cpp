/*
 * Hosts one CLAP plug-in behind juce::AudioPluginInstance. create picks a descriptor from a
 * ClapModule's factory and builds a HostEndpoint, whose clap_host table the plug-in calls back
 * through HostCallbacks. It then inits the plug-in, turns its audio ports into buses and activates
 * it. processBlock cuts the JUCE buffer into chunks of activeBlockSize, hands queued parameter
 * changes (toPlugin) to the plug-in as input events, and turns its output events into parameter
 * updates. Callback, restart and flush requests only set atomic flags; runMainThreadTasks acts on
 * them on the message thread and also drives the plug-in's timers and watched descriptors. State
 * moves through stream adapters that can cap each transfer at streamChunkLimit.
 */
#include "targets/clap/host/ClapPluginInstance.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace orvane::host
{

using namespace orvane::clap;

namespace
{

// Host identity strings; the HostEndpoint constructor copies these pointers into every clap_host
// table, so they must stay string literals with static lifetime.
constexpr const char* kHostName = "Orvane test host";
constexpr const char* kHostVendor = "Zentrova";
constexpr const char* kHostUrl = "";
constexpr const char* kHostVersion = "1.0.0";
// Cap on retained log lines; once addLogMessage goes past it, it removes the oldest lines first.
constexpr size_t kMaximumLogMessages = 64;
// Size of the stack buffer that value_to_text writes into, terminator included.
constexpr int kMaximumTextLength = 1024;
/** How often the message loop looks for a callback the plug-in requested from the audio thread. */
constexpr int audioThreadRequestPollMs = 20;

/** True on the thread that is inside processBlock (or acting as the audio thread to stop it). */
thread_local bool onHostAudioThread = false;

// Sets onHostAudioThread for its lifetime and then puts back the value it found, so a scope opened
// inside another one leaves the flag true rather than clearing it.
struct AudioThreadScope
{
    AudioThreadScope() noexcept
        : previous (onHostAudioThread)
    {
        onHostAudioThread = true;
    }

    ~AudioThreadScope() { onHostAudioThread = previous; }

    AudioThreadScope (const AudioThreadScope&) = delete;
    AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    const bool previous;
};

// False when no MessageManager exists, so every main-thread-only path below refuses to run in that
// case.
bool isMessageThread() noexcept
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

} // namespace

//==============================================================================
/** The clap_host table handed to the plug-in; it exists before the instance and outlives the plug-in. */
struct ClapPluginInstance::HostEndpoint
{
    // Fills the clap_host table so that host_data points back at this endpoint.
    explicit HostEndpoint (const HostOptions& options);

    // dueMs is a juce::Time::getMillisecondCounter value; runDueTimers compares it with a signed
    // difference so the counter may wrap.
    struct Timer
    {
        clap_id_t id;
        uint32_t periodMs;
        juce::uint32 dueMs;
    };

    // The plug-in keeps a pointer to this table. The endpoint is heap-allocated and moved only as
    // a unique_ptr, so its address stays stable for the plug-in's whole life.
    clap_host_t table{};
    const HostOptions options;
    // Null while the plug-in runs init inside create, and null again after the destructor has
    // destroyed the plug-in. Callbacks that need the instance do nothing while it is null.
    std::atomic<ClapPluginInstance*> owner{ nullptr };
    /** Descriptors the plug-in asked the host to watch and its timers; registration may come during
        init, before the instance exists. Main thread. */
    std::vector<int> watchedFds;
    std::vector<Timer> timers;
    // Grows by one for each registration and is never lowered, so a timer id is not handed out
    // twice to one plug-in.
    clap_id_t nextTimerId = 0;
    /** What the plug-in's gui asked of the host's window; any thread. */
    juce::CriticalSection guiLock;
    // Filled by guiRequestResize from any thread and drained by takeResizeRequests, both under
    // guiLock.
    std::vector<ResizeRequest> resizeRequests;
};

struct ClapPluginInstance::HostCallbacks
{
    // Finds the instance through host_data. Returns null for a null host, a missing endpoint, or
    // an instance that does not exist yet.
    static ClapPluginInstance* owner (const clap_host_t* host) noexcept
    {
        if (host == nullptr || host->host_data == nullptr)
            return nullptr;
        return static_cast<HostEndpoint*> (host->host_data)->owner.load();
    }

    static const void* getExtension (const clap_host_t*, const char* id);

    // Only records the request and wakes the message thread; runMainThreadTasks does the
    // deactivate/activate cycle there.
    static void requestRestart (const clap_host_t* host)
    {
        if (auto* self = owner (host))
        {
            self->restartRequested = true;
            self->triggerAsyncUpdate();
        }
    }

    // Nothing to do: processing runs only when the JUCE host calls processBlock.
    static void requestProcess (const clap_host_t*) {}

    // From the audio thread this only sets the flag, and the polling timer picks it up within
    // audioThreadRequestPollMs. Any other thread also triggers an async update.
    static void requestCallback (const clap_host_t* host)
    {
        if (auto* self = owner (host))
        {
            self->callbackRequested = true;
            if (!onHostAudioThread)
                self->triggerAsyncUpdate();
        }
    }

    // thread-check
    static bool isMainThread (const clap_host_t*) { return isMessageThread(); }
    // True only inside an AudioThreadScope, that is during processBlock, reset, or the
    // stop_processing that deactivatePlugin issues on the audio thread's behalf.
    static bool isAudioThread (const clap_host_t*) { return onHostAudioThread; }

    // log
    static void log (const clap_host_t* host, int32_t severity, const char* message)
    {
        // Forwards to addLogMessage, which may be called from any thread; messages sent during
        // init, before the owner is set, are lost.
        if (auto* self = owner (host))
            self->addLogMessage (severity, message);
    }

    // params
    static void paramsRescan (const clap_host_t* host, uint32_t flags)
    {
        // The rescan flags are ignored; every known parameter's value is read back from the
        // plug-in, and no parameters are added or removed.
        if (auto* self = owner (host))
            self->rescanParameters (flags);
    }

    // Automation and modulation are not stored, so there is nothing to clear.
    static void paramsClear (const clap_host_t*, clap_id_t, uint32_t) {}

    // Acted on in runMainThreadTasks only while inactive. While active the flag is still cleared
    // there, and queued values reach the plug-in in the next processBlock instead.
    static void paramsRequestFlush (const clap_host_t* host)
    {
        if (auto* self = owner (host))
        {
            self->flushRequested = true;
            self->triggerAsyncUpdate();
        }
    }

    // state
    static void stateMarkDirty (const clap_host_t* host)
    {
        // Only records that the state changed; nothing here saves the state.
        if (auto* self = owner (host))
            self->stateDirty = true;
    }

    // latency and tail
    static void latencyChanged (const clap_host_t* host)
    {
        // Reads the new latency at once on the calling thread and reports it to JUCE through
        // setLatencySamples.
        if (auto* self = owner (host); self != nullptr && self->latency != nullptr)
            self->setLatencySamples (static_cast<int> (self->latency->get (self->plugin)));
    }

    // getTailLengthSeconds asks the plug-in every time, so there is no cached tail to refresh.
    static void tailChanged (const clap_host_t*) {}

    // audio ports
    static bool portsIsRescanFlagSupported (const clap_host_t*, uint32_t) { return false; }
    static void portsRescan (const clap_host_t*, uint32_t) {}

    // posix-fd-support
    static HostEndpoint* endpointOf (const clap_host_t* host) noexcept
    {
        if (host == nullptr || host->host_data == nullptr)
            return nullptr;
        return static_cast<HostEndpoint*> (host->host_data);
    }

    static std::vector<int>* watched (const clap_host_t* host) noexcept
    {
        auto* endpoint = endpointOf (host);
        return endpoint != nullptr ? &endpoint->watchedFds : nullptr;
    }

    // Refuses negative descriptors. Registering a descriptor twice keeps one entry and still
    // succeeds. The requested flags are dropped, because runMainThreadTasks always polls for
    // POLLIN.
    static bool registerFd (const clap_host_t* host, int fd, uint32_t)
    {
        auto* fds = watched (host);
        if (fds == nullptr || fd < 0)
            return false;
        if (std::find (fds->begin(), fds->end(), fd) == fds->end())
            fds->push_back (fd);
        return true;
    }

    // Succeeds only for a registered descriptor; the new flags are not stored.
    static bool modifyFd (const clap_host_t* host, int fd, uint32_t)
    {
        auto* fds = watched (host);
        return fds != nullptr && std::find (fds->begin(), fds->end(), fd) != fds->end();
    }

    static bool unregisterFd (const clap_host_t* host, int fd)
    {
        auto* fds = watched (host);
        if (fds == nullptr)
            return false;
        const auto found = std::find (fds->begin(), fds->end(), fd);
        if (found == fds->end())
            return false;
        fds->erase (found);
        return true;
    }

    // timer-support
    static bool registerTimer (const clap_host_t* host, uint32_t periodMs, clap_id_t* timerId)
    {
        auto* endpoint = endpointOf (host);
        if (endpoint == nullptr || timerId == nullptr || !isMessageThread())
            return false;
        const auto period = std::max<uint32_t> (periodMs, 1);
        *timerId = endpoint->nextTimerId++;
        endpoint->timers.push_back ({ *timerId, period, juce::Time::getMillisecondCounter() + period });
        return true;
    }

    // No thread check here. Removing an id that was never registered, or that was already removed,
    // returns false.
    static bool unregisterTimer (const clap_host_t* host, clap_id_t timerId)
    {
        auto* endpoint = endpointOf (host);
        if (endpoint == nullptr)
            return false;
        auto& timers = endpoint->timers;
        const auto found =
            std::find_if (timers.begin(), timers.end(),
                          [timerId] (const HostEndpoint::Timer& t) { return t.id == timerId; });
        if (found == timers.end())
            return false;
        timers.erase (found);
        return true;
    }

    // gui
    static void guiResizeHintsChanged (const clap_host_t*) {}

    // Any thread. Every request is accepted and queued without being checked; the host's window
    // code applies it after takeResizeRequests.
    static bool guiRequestResize (const clap_host_t* host, uint32_t width, uint32_t height)
    {
        auto* endpoint = endpointOf (host);
        if (endpoint == nullptr)
            return false;
        const juce::ScopedLock lock (endpoint->guiLock);
        endpoint->resizeRequests.push_back ({ width, height });
        return true;
    }

    // Show and hide requests are refused, so the plug-in cannot control its window's visibility.
    static bool guiRequestShow (const clap_host_t*) { return false; }
    static bool guiRequestHide (const clap_host_t*) { return false; }
    static void guiClosed (const clap_host_t*, bool) {}

    // event lists
    static uint32_t inputSize (const clap_input_events_t* list)
    {
        // ctx is the instance. inputEventCount is nonzero only during a process or flush call, so
        // outside one the list reads as empty.
        return static_cast<ClapPluginInstance*> (list->ctx)->inputEventCount;
    }

    // An index at or past the count gives null instead of reading stale slots of inputEvents.
    static const clap_event_header_t* inputGet (const clap_input_events_t* list, uint32_t index)
    {
        auto* self = static_cast<ClapPluginInstance*> (list->ctx);
        if (index >= self->inputEventCount)
            return nullptr;
        return &self->inputEvents[index].header;
    }

    // Null events are rejected. Any other event goes to handlePluginEvent, which accepts every
    // event it is given, even ones it ignores.
    static bool outputTryPush (const clap_output_events_t* list, const clap_event_header_t* event)
    {
        return event != nullptr && static_cast<ClapPluginInstance*> (list->ctx)->handlePluginEvent (*event);
    }

    // state streams
    struct OutputStream
    {
        // table must stay the first member: streamWrite casts the clap_ostream_t pointer straight
        // back to the whole struct.
        clap_ostream_t table;
        juce::MemoryBlock* destination;
        // Zero means no cap. Otherwise each write stores at most this many bytes, so the plug-in
        // must loop until all of its data is taken.
        size_t chunkLimit;
    };

    struct InputStream
    {
        // Like OutputStream, table must stay first, because streamRead casts the stream pointer
        // back to this struct.
        clap_istream_t table;
        const uint8_t* data;
        size_t size;
        // Bytes already handed out; it never passes size, because streamRead clamps each read to
        // what remains.
        size_t position;
        size_t chunkLimit;
    };

    // Never reports an error. With chunkLimit 4, a 10-byte write appends and returns 4, and the
    // plug-in writes again for the remaining 6.
    static int64_t streamWrite (const clap_ostream_t* stream, const void* buffer, uint64_t size)
    {
        auto* self = reinterpret_cast<const OutputStream*> (stream);
        auto count = static_cast<size_t> (size);
        if (self->chunkLimit > 0)
            count = std::min (count, self->chunkLimit);
        self->destination->append (buffer, count);
        return static_cast<int64_t> (count);
    }

    // Returns 0 at the end of the data. With size 10, position 8 and a request of 5, two bytes are
    // copied and position becomes 10; a chunkLimit can shorten this further.
    static int64_t streamRead (const clap_istream_t* stream, void* buffer, uint64_t size)
    {
        auto* self = const_cast<InputStream*> (reinterpret_cast<const InputStream*> (stream));
        auto count = std::min (static_cast<size_t> (size), self->size - self->position);
        if (self->chunkLimit > 0)
            count = std::min (count, self->chunkLimit);
        if (count > 0)
            std::memcpy (buffer, self->data + self->position, count);
        self->position += count;
        return static_cast<int64_t> (count);
    }

    // These tables are stateless and shared by every instance; each callback finds its own
    // instance or endpoint through the host pointer it is given.
    static constexpr clap_host_thread_check_t threadCheck{ isMainThread, isAudioThread };
    static constexpr clap_host_log_t logTable{ log };
    static constexpr clap_host_params_t paramsTable{ paramsRescan, paramsClear, paramsRequestFlush };
    static constexpr clap_host_state_t stateTable{ stateMarkDirty };
    static constexpr clap_host_latency_t latencyTable{ latencyChanged };
    static constexpr clap_host_tail_t tailTable{ tailChanged };
    static constexpr clap_host_audio_ports_t audioPortsTable{ portsIsRescanFlagSupported, portsRescan };
    static constexpr clap_host_posix_fd_support_t fdTable{ registerFd, modifyFd, unregisterFd };
    static constexpr clap_host_timer_support_t timerTable{ registerTimer, unregisterTimer };
    static constexpr clap_host_gui_t guiTable{ guiResizeHintsChanged, guiRequestResize, guiRequestShow,
                                               guiRequestHide, guiClosed };
};

// A null id gives null. Descriptor and timer support are offered only when the host options enable
// them, so a plug-in can be tested without them.
const void* ClapPluginInstance::HostCallbacks::getExtension (const clap_host_t* host, const char* id)
{
    const auto* endpoint = endpointOf (host);
    if (id == nullptr || endpoint == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (kClapExtThreadCheck))
        return &threadCheck;
    if (is (kClapExtLog))
        return &logTable;
    if (is (kClapExtParams))
        return &paramsTable;
    if (is (kClapExtState))
        return &stateTable;
    if (is (kClapExtLatency))
        return &latencyTable;
    if (is (kClapExtTail))
        return &tailTable;
    if (is (kClapExtAudioPorts))
        return &audioPortsTable;
    if (is (kClapExtPosixFdSupport) && endpoint->options.offerFileDescriptors)
        return &fdTable;
    if (is (kClapExtTimerSupport) && endpoint->options.offerTimers)
        return &timerTable;
    if (is (kClapExtGui))
        return &guiTable;
    return nullptr;
}

ClapPluginInstance::HostEndpoint::HostEndpoint (const HostOptions& optionsIn)
    : options (optionsIn)
{
    table.clap_version = kClapVersion;
    table.host_data = this;
    table.name = kHostName;
    table.vendor = kHostVendor;
    table.url = kHostUrl;
    table.version = kHostVersion;
    table.get_extension = HostCallbacks::getExtension;
    table.request_restart = HostCallbacks::requestRestart;
    table.request_process = HostCallbacks::requestProcess;
    table.request_callback = HostCallbacks::requestCallback;
}

//==============================================================================
std::unique_ptr<ClapPluginInstance> ClapPluginInstance::create (std::shared_ptr<ClapModule> module,
                                                                const juce::String& pluginId,
                                                                double sampleRate, int maximumBlockSize,
                                                                juce::String& error,
                                                                const HostOptions& options)
{
    // Called on the message thread, like the whole creation path.
    jassert (isMessageThread());

    if (module == nullptr)
    {
        error = "no module";
        return nullptr;
    }

    const auto& factory = module->getFactory();
    const clap_plugin_descriptor_t* descriptor = nullptr;
    // An empty id chooses the factory's first descriptor, or null when the factory offers none.
    if (pluginId.isEmpty())
        descriptor =
            factory.get_plugin_count (&factory) > 0 ? factory.get_plugin_descriptor (&factory, 0) : nullptr;
    else
        descriptor = module->findDescriptor (pluginId);

    // A descriptor without an id is refused, since create_plugin needs the id.
    if (descriptor == nullptr || descriptor->id == nullptr)
    {
        error = "the library offers no plug-in " + pluginId.quoted();
        return nullptr;
    }

    // The endpoint must exist before create_plugin, because the plug-in keeps the table pointer
    // and may call back during init; only descriptor and timer registrations take effect then.
    auto endpoint = std::make_unique<HostEndpoint> (options);
    const auto* plugin = factory.create_plugin (&factory, &endpoint->table, descriptor->id);
    if (plugin == nullptr)
    {
        error = "the factory did not create " + juce::String::fromUTF8 (descriptor->id);
        return nullptr;
    }

    // After a failed init the plug-in is destroyed here, since no instance exists yet to destroy
    // it.
    if (!plugin->init (plugin))
    {
        plugin->destroy (plugin);
        error = "the plug-in's init failed";
        return nullptr;
    }

    // Each audio port with a nonzero channel count becomes an enabled bus with a canonical channel
    // set, inputs first and then outputs. For example, ports of 2 and 1 channels become a stereo
    // and a mono bus. Ports whose info cannot be read are skipped.
    BusesProperties buses;
    if (const auto* ports = static_cast<const clap_plugin_audio_ports_t*> (
            plugin->get_extension (plugin, kClapExtAudioPorts)))
    {
        for (const bool isInput : { true, false })
        {
            const auto count = ports->count (plugin, isInput);
            for (uint32_t i = 0; i < count; ++i)
            {
                clap_audio_port_info_t info{};
                if (!ports->get (plugin, i, isInput, &info) || info.channel_count == 0)
                    continue;

                const auto channels =
                    juce::AudioChannelSet::canonicalChannelSet (static_cast<int> (info.channel_count));
                buses.addBus (isInput, juce::String::fromUTF8 (info.name), channels, true);
            }
        }
    }

    // The instance takes the module, keeping the library loaded while the plug-in exists, and also
    // takes the endpoint and the plug-in pointer.
    std::unique_ptr<ClapPluginInstance> instance (
        new ClapPluginInstance (std::move (module), std::move (endpoint), plugin, buses));

    // On failure the unique_ptr destroys the instance on return, and its destructor destroys the
    // plug-in.
    if (!instance->activatePlugin (sampleRate, maximumBlockSize))
    {
        error = "the plug-in could not be activated at " + juce::String (sampleRate) + " Hz";
        return nullptr;
    }

    // The poll timer starts only once creation has succeeded, so a failed instance never runs
    // main-thread tasks.
    instance->startTimer (audioThreadRequestPollMs);
    return instance;
}

ClapPluginInstance::ClapPluginInstance (std::shared_ptr<ClapModule> moduleIn,
                                        std::unique_ptr<HostEndpoint> endpointIn,
                                        const clap_plugin_t* pluginIn, const BusesProperties& buses)
    : juce::AudioPluginInstance (buses)
    , module (std::move (moduleIn))
    , endpoint (std::move (endpointIn))
    , plugin (pluginIn)
    , descriptorInfo (ClapDescriptorInfo::from (*pluginIn->desc))
{
    // Set first, so callbacks made during the extension queries and parameter reads below reach
    // this instance.
    endpoint->owner = this;

    params = static_cast<const clap_plugin_params_t*> (getPluginExtension (kClapExtParams));
    state = static_cast<const clap_plugin_state_t*> (getPluginExtension (kClapExtState));
    latency = static_cast<const clap_plugin_latency_t*> (getPluginExtension (kClapExtLatency));
    tail = static_cast<const clap_plugin_tail_t*> (getPluginExtension (kClapExtTail));
    portsConfig =
        static_cast<const clap_plugin_audio_ports_config_t*> (getPluginExtension (kClapExtAudioPortsConfig));
    fdSupport =
        static_cast<const clap_plugin_posix_fd_support_t*> (getPluginExtension (kClapExtPosixFdSupport));
    timerSupport =
        static_cast<const clap_plugin_timer_support_t*> (getPluginExtension (kClapExtTimerSupport));

    // One event slot per queue entry, so a single fillInputEvents can hold everything toPlugin can
    // contain.
    inputEvents.resize (toPlugin.getCapacity());
    // ctx is this instance; the HostCallbacks list functions cast it back.
    inputList = { this, HostCallbacks::inputSize, HostCallbacks::inputGet };
    outputList = { this, HostCallbacks::outputTryPush };

    collectParameters();
    collectPortConfigs();
}

// The timer and any pending async update are stopped first, so runMainThreadTasks cannot run on a
// destroyed plug-in. releaseResources stops processing and deactivates before destroy, which is
// the order CLAP requires.
ClapPluginInstance::~ClapPluginInstance()
{
    jassert (isMessageThread());
    stopTimer();
    cancelPendingUpdate();

    releaseResources();
    plugin->destroy (plugin);
    endpoint->owner = nullptr;
}

// Copes with a plug-in that leaves get_extension null by treating every extension as absent.
const void* ClapPluginInstance::getPluginExtension (const char* id) const noexcept
{
    return plugin->get_extension != nullptr ? plugin->get_extension (plugin, id) : nullptr;
}

// A parameter's JUCE index is its position in parameters, and entries whose get_info fails are
// skipped. For example, if get_info fails for CLAP index 1 of 3, CLAP index 2 becomes JUCE index
// 1. parametersById is sorted afterwards so that findParameter can search it by binary search.
void ClapPluginInstance::collectParameters()
{
    if (params == nullptr)
        return;

    const auto count = params->count (plugin);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info{};
        if (!params->get_info (plugin, i, &info))
            continue;

        auto* parameter = new ClapHostedParameter (*this, static_cast<int> (parameters.size()), info);
        addHostedParameter (std::unique_ptr<ClapHostedParameter> (parameter));
        parameters.push_back (parameter);
        parametersById.emplace_back (info.id, parameter);

        double current = 0.0;
        if (params->get_value (plugin, info.id, &current))
            parameter->updateFromPlugin (current);
    }

    std::sort (parametersById.begin(), parametersById.end(),
               [] (const auto& a, const auto& b) { return a.first < b.first; });
}

// Only configs with both a main input and a main output are kept, since isBusesLayoutSupported and
// selectPortConfigForCurrentLayout compare just those two channel counts.
void ClapPluginInstance::collectPortConfigs()
{
    if (portsConfig == nullptr)
        return;

    const auto count = portsConfig->count (plugin);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_audio_ports_config_t config{};
        if (portsConfig->get (plugin, i, &config) && config.has_main_input && config.has_main_output)
            portConfigs.push_back ({ config.id, static_cast<int> (config.main_input_channel_count),
                                     static_cast<int> (config.main_output_channel_count) });
    }
}

// Binary search over parametersById, which collectParameters sorted. An unknown id gives null, and
// with duplicate ids the first entry wins.
ClapHostedParameter* ClapPluginInstance::findParameter (clap_id_t clapId) const noexcept
{
    const auto found = std::lower_bound (parametersById.begin(), parametersById.end(), clapId,
                                         [] (const auto& entry, clap_id_t id) { return entry.first < id; });
    return (found != parametersById.end() && found->first == clapId) ? found->second : nullptr;
}

//==============================================================================
bool ClapPluginInstance::activatePlugin (double sampleRate, int maximumBlockSize)
{
    // Refuses while already active or for a non-positive rate or block size; prepareToPlay
    // therefore deactivates first.
    jassert (isMessageThread());
    if (active || sampleRate <= 0.0 || maximumBlockSize <= 0)
        return false;

    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    selectPortConfigForCurrentLayout();

    // Asks for a minimum of 1 frame and the given maximum, since processBlock can pass chunks of
    // any size up to activeBlockSize.
    if (!plugin->activate (plugin, sampleRate, 1, static_cast<uint32_t> (maximumBlockSize)))
    {
        addLogMessage (kClapLogError, "activate failed");
        return false;
    }

    if (latency != nullptr)
        setLatencySamples (static_cast<int> (latency->get (plugin)));

    // Builds one pointer slot per channel, and each clap_audio_buffer_t points into that slot
    // array. Buses of 2 and 1 channels give 3 slots: buffer 0 starts at slot 0 with 2 channels,
    // buffer 1 at slot 2 with 1. processBlock only overwrites slots and never resizes the arrays,
    // which keeps the data32 pointers valid.
    const auto describe =
        [this] (bool isInput, std::vector<float*>& pointers, std::vector<clap_audio_buffer_t>& buffers)
    {
        pointers.assign (
            static_cast<size_t> (isInput ? getTotalNumInputChannels() : getTotalNumOutputChannels()),
            nullptr);
        buffers.clear();

        size_t first = 0;
        for (int bus = 0; bus < getBusCount (isInput); ++bus)
        {
            const auto channels = getChannelCountOfBus (isInput, bus);
            if (channels == 0)
                continue;

            clap_audio_buffer_t buffer{};
            buffer.data32 = pointers.data() + first;
            buffer.channel_count = static_cast<uint32_t> (channels);
            buffers.push_back (buffer);
            first += static_cast<size_t> (channels);
        }
    };
    describe (true, inputChannels, inputBuffers);
    describe (false, outputChannels, outputBuffers);

    // Kept so that a restart can reactivate with the same settings and processBlock knows its
    // chunk size.
    activeSampleRate = sampleRate;
    activeBlockSize = maximumBlockSize;
    // start_processing is sent lazily by the first processBlock, on the audio thread.
    processingStarted = false;
    active = true;
    return true;
}

// stop_processing is sent only if start_processing succeeded, and always before deactivate.
// Calling this more than once does nothing further.
void ClapPluginInstance::deactivatePlugin()
{
    jassert (isMessageThread());

    if (processingStarted)
    {
        // Audio has stopped; this thread stands in for the audio thread for the last call.
        const AudioThreadScope audioThread;
        plugin->stop_processing (plugin);
        processingStarted = false;
    }

    if (active)
    {
        plugin->deactivate (plugin);
        active = false;
    }
}

// Matches the channel counts of main bus 0 against the collected configs and selects the first
// match. With no match, the plug-in's current config is left as it is. It runs before activate,
// while the plug-in is still inactive.
void ClapPluginInstance::selectPortConfigForCurrentLayout()
{
    if (portsConfig == nullptr || getBusCount (true) == 0 || getBusCount (false) == 0)
        return;

    const auto in = getChannelCountOfBus (true, 0);
    const auto out = getChannelCountOfBus (false, 0);
    for (const auto& config : portConfigs)
        if (config.inputChannels == in && config.outputChannels == out)
        {
            portsConfig->select (plugin, config.id);
            return;
        }
}

// Only the main buses may change, and only to a channel pair that some port config offers; bus
// counts must match and both sides need a bus. For example, with current stereo/stereo and a
// 1-in/2-out config offered, mono in with stereo out is accepted.
bool ClapPluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto current = getBusesLayout();
    if (layouts == current)
        return true;

    if (layouts.inputBuses.size() != current.inputBuses.size() ||
        layouts.outputBuses.size() != current.outputBuses.size() || layouts.inputBuses.isEmpty() ||
        layouts.outputBuses.isEmpty())
        return false;

    for (int i = 1; i < layouts.inputBuses.size(); ++i)
        if (layouts.inputBuses[i] != current.inputBuses[i])
            return false;
    for (int i = 1; i < layouts.outputBuses.size(); ++i)
        if (layouts.outputBuses[i] != current.outputBuses[i])
            return false;

    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    return std::any_of (portConfigs.begin(), portConfigs.end(),
                        [in, out] (const PortConfig& config)
                        { return config.inputChannels == in && config.outputChannels == out; });
}

// Reactivation always passes through deactivation, because activatePlugin refuses while active.
void ClapPluginInstance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    deactivatePlugin();
    activatePlugin (sampleRate, maximumExpectedSamplesPerBlock);
}

void ClapPluginInstance::releaseResources()
{
    deactivatePlugin();
}

// Sent only while processing has started, and on the calling thread marked as the audio thread,
// which CLAP requires for reset.
void ClapPluginInstance::reset()
{
    if (active && processingStarted)
    {
        const AudioThreadScope audioThread;
        plugin->reset (plugin);
    }
}

//==============================================================================
void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // Marks this thread as the audio thread, so thread-check answers are right and requestCallback
    // does not post messages from here.
    const AudioThreadScope audioThread;

    const auto frames = buffer.getNumSamples();
    // When inactive or given an empty buffer, the block outputs silence instead of passing input
    // through.
    if (!active || frames <= 0)
    {
        buffer.clear();
        return;
    }

    if (!processingStarted)
    {
        // If start fails the block outputs silence, and the next block tries again.
        if (!plugin->start_processing (plugin))
        {
            buffer.clear();
            return;
        }
        processingStarted = true;
    }

    bool hasTransport = false;
    // The transport is read once per host block, and every chunk below reuses it.
    fillTransport (hasTransport);

    // Chunks never exceed the size the plug-in was activated with. For example, 1000 frames with
    // activeBlockSize 256 give chunks of 256, 256, 256 and 232, and steadyTime advances by each.
    for (int start = 0; start < frames; start += activeBlockSize)
    {
        const auto count = juce::jmin (activeBlockSize, frames - start);

        // Each slot points into the JUCE buffer at the chunk's offset. An input slot and an output
        // slot can name the same buffer channel, so the plug-in processes in place.
        const auto point = [&buffer, start] (int channel) { return buffer.getWritePointer (channel, start); };
        size_t index = 0;
        for (int bus = 0; bus < getBusCount (true); ++bus)
            for (int c = 0; c < getChannelCountOfBus (true, bus); ++c)
                inputChannels[index++] = point (getChannelIndexInProcessBlockBuffer (true, bus, c));
        index = 0;
        for (int bus = 0; bus < getBusCount (false); ++bus)
            for (int c = 0; c < getChannelCountOfBus (false, bus); ++c)
                outputChannels[index++] = point (getChannelIndexInProcessBlockBuffer (false, bus, c));

        // Queued changes go to the first chunk that pops them, all at time 0 of that chunk.
        inputEventCount = fillInputEvents();

        clap_process_t block{};
        block.steady_time = steadyTime;
        block.frames_count = static_cast<uint32_t> (count);
        block.transport = hasTransport ? &transport : nullptr;
        block.audio_inputs = inputBuffers.data();
        block.audio_outputs = outputBuffers.data();
        block.audio_inputs_count = static_cast<uint32_t> (inputBuffers.size());
        block.audio_outputs_count = static_cast<uint32_t> (outputBuffers.size());
        block.in_events = &inputList;
        block.out_events = &outputList;

        // A processing error silences just that chunk in every channel; later chunks still run.
        if (plugin->process (plugin, &block) == kClapProcessError)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, start, count);

        // Reset so that the input list reads as empty outside the process call.
        inputEventCount = 0;
        steadyTime += count;
    }
}

// Stops when the slots are full and leaves the rest in toPlugin. Changes that are not values, or
// whose index lies outside parameters, are popped and dropped. Every event is at time 0, and the
// note, port, channel and key fields use CLAP's -1 wildcard.
uint32_t ClapPluginInstance::fillInputEvents()
{
    uint32_t count = 0;
    ParameterChange change;

    while (count < inputEvents.size() && toPlugin.pop (change))
    {
        if (change.kind != ParameterChange::Kind::value || change.index < 0 ||
            static_cast<size_t> (change.index) >= parameters.size())
            continue;

        const auto* parameter = parameters[static_cast<size_t> (change.index)];
        auto& event = inputEvents[count++];
        event = {};
        event.header = { sizeof (event), 0, kClapCoreEventSpaceId, kClapEventParamValue, 0 };
        event.param_id = parameter->getClapId();
        event.cookie = parameter->getCookie();
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = change.value;
    }

    return count;
}

// With no play head, or no position from it, hasTransport stays false and processBlock passes no
// transport.
void ClapPluginInstance::fillTransport (bool& hasTransport)
{
    hasTransport = false;
    auto* currentPlayHead = getPlayHead();
    if (currentPlayHead == nullptr)
        return;

    const auto position = currentPlayHead->getPosition();
    if (!position.hasValue())
        return;

    transport = {};
    transport.header = { sizeof (transport), 0, kClapCoreEventSpaceId, kClapEventTransport, 0 };

    // Converts to CLAP fixed-point time by scaling with the factor and rounding to the nearest
    // integer.
    const auto toBeats = [] (double beats)
    { return static_cast<clap_beattime_t> (std::llround (beats * kClapBeatTimeFactor)); };
    const auto toSeconds = [] (double seconds)
    { return static_cast<clap_sectime_t> (std::llround (seconds * kClapSecTimeFactor)); };

    if (const auto bpm = position->getBpm())
    {
        transport.flags |= kClapTransportHasTempo;
        transport.tempo = *bpm;
    }

    if (const auto signature = position->getTimeSignature())
    {
        transport.flags |= kClapTransportHasTimeSignature;
        transport.tsig_num = static_cast<uint16_t> (signature->numerator);
        transport.tsig_denom = static_cast<uint16_t> (signature->denominator);
    }

    // Without a time in seconds, a sample position is converted using the current rate: 96000
    // samples at 48000 Hz gives 2.0 s.
    auto seconds = position->getTimeInSeconds();
    if (!seconds.hasValue())
        if (const auto samples = position->getTimeInSamples())
            seconds = static_cast<double> (*samples) / getSampleRate();
    if (seconds.hasValue())
    {
        transport.flags |= kClapTransportHasSecondsTimeline;
        transport.song_pos_seconds = toSeconds (*seconds);
    }

    if (const auto ppq = position->getPpqPosition())
    {
        transport.flags |= kClapTransportHasBeatsTimeline;
        transport.song_pos_beats = toBeats (*ppq);
        // A missing bar start or bar count becomes 0 rather than removing the beats timeline.
        transport.bar_start = toBeats (position->getPpqPositionOfLastBarStart().orFallback (0.0));
        transport.bar_number = static_cast<int32_t> (position->getBarCount().orFallback (0));

        // Loop points are set only in beats, and only when a beats position exists; the seconds
        // loop fields stay zero.
        if (const auto loop = position->getLoopPoints())
        {
            transport.loop_start_beats = toBeats (loop->ppqStart);
            transport.loop_end_beats = toBeats (loop->ppqEnd);
        }
    }

    if (position->getIsPlaying())
        transport.flags |= kClapTransportIsPlaying;
    if (position->getIsRecording())
        transport.flags |= kClapTransportIsRecording;
    if (position->getIsLooping())
        transport.flags |= kClapTransportIsLoopActive;

    hasTransport = true;
}

// Events outside the core space, and unknown parameter ids, are ignored but still accepted. The
// size checks make sure the event is large enough before it is reinterpreted as the larger struct.
bool ClapPluginInstance::handlePluginEvent (const clap_event_header_t& event)
{
    if (event.space_id != kClapCoreEventSpaceId)
        return true;

    if (event.type == kClapEventParamValue && event.size >= sizeof (clap_event_param_value_t))
    {
        const auto& value = reinterpret_cast<const clap_event_param_value_t&> (event);
        if (auto* parameter = findParameter (value.param_id))
            parameter->updateFromPlugin (value.value);
    }
    else if ((event.type == kClapEventParamGestureBegin || event.type == kClapEventParamGestureEnd) &&
             event.size >= sizeof (clap_event_param_gesture_t))
    {
        const auto& gesture = reinterpret_cast<const clap_event_param_gesture_t&> (event);
        if (auto* parameter = findParameter (gesture.param_id))
        {
            if (event.type == kClapEventParamGestureBegin)
                parameter->beginChangeGesture();
            else
                parameter->endChangeGesture();
        }
    }

    return true;
}

//==============================================================================
void ClapPluginInstance::sendParameterValue (int parameterIndex, double clapValue)
{
    if (!toPlugin.push ({ ParameterChange::Kind::value, parameterIndex, clapValue }))
        addLogMessage (kClapLogWarning, "parameter queue full; a value was dropped");

    if (!active && isMessageThread())
        flushToPlugin();
}

// Loops until no reentrant send has asked for another pass, so values queued during the flush are
// not left in the queue.
void ClapPluginInstance::flushToPlugin()
{
    jassert (isMessageThread() && !active);
    if (params == nullptr || params->flush == nullptr)
        return;

    // A listener that sets a parameter while the plug-in is inside one of our calls (a flush, a state
    // load that rescans) must not call into the plug-in again; its value waits in the queue and goes
    // out when that call has returned.
    if (callingPlugin)
    {
        flushAgain = true;
        return;
    }

    const juce::ScopedValueSetter<bool> inCall (callingPlugin, true);
    do
    {
        flushAgain = false;
        inputEventCount = fillInputEvents();
        params->flush (plugin, &inputList, &outputList);
        inputEventCount = 0;
    } while (flushAgain);
}

// Message thread only. Failure gives an empty string, and the zeroed buffer makes sure the text
// ends with a terminator.
juce::String ClapPluginInstance::getClapParameterText (clap_id_t clapId, double clapValue) const
{
    if (params == nullptr || !isMessageThread())
        return {};

    char text[kMaximumTextLength] = {};
    if (!params->value_to_text (plugin, clapId, clapValue, text, sizeof (text)))
        return {};
    return juce::String::fromUTF8 (text);
}

// Message thread only; a refused text gives nullopt rather than a default value.
std::optional<double> ClapPluginInstance::getClapParameterValueForText (clap_id_t clapId,
                                                                        const juce::String& text) const
{
    if (params == nullptr || !isMessageThread())
        return std::nullopt;

    double value = 0.0;
    if (!params->text_to_value (plugin, clapId, text.toRawUTF8(), &value))
        return std::nullopt;
    return value;
}

// The flags are ignored; each known parameter is read back, and one whose get_value fails keeps
// its old value.
void ClapPluginInstance::rescanParameters (uint32_t)
{
    if (params == nullptr)
        return;

    for (auto* parameter : parameters)
    {
        double value = 0.0;
        if (params->get_value (plugin, parameter->getClapId(), &value))
            parameter->updateFromPlugin (value);
    }
}

//==============================================================================
bool ClapPluginInstance::saveState (juce::MemoryBlock& destination)
{
    jassert (isMessageThread());
    destination.reset();
    if (state == nullptr)
        return false;

    HostCallbacks::OutputStream stream{ { nullptr, HostCallbacks::streamWrite },
                                        &destination,
                                        streamChunkLimit };
    // ctx points to the stream struct as well, though streamWrite finds it by casting the table
    // pointer.
    stream.table.ctx = &stream;
    return state->save (plugin, &stream.table);
}

bool ClapPluginInstance::loadState (const void* data, size_t size)
{
    jassert (isMessageThread());
    if (state == nullptr)
        return false;

    // Null data is read as zero bytes, so the plug-in sees an empty stream instead of a null
    // pointer.
    HostCallbacks::InputStream stream{ { nullptr, HostCallbacks::streamRead },
                                       static_cast<const uint8_t*> (data),
                                       data != nullptr ? size : 0,
                                       0,
                                       streamChunkLimit };
    stream.table.ctx = &stream;
    if (!state->load (plugin, &stream.table))
        return false;

    // A loaded state changes the plug-in's values; a host reads them all back afterwards.
    rescanParameters (0);
    return true;
}

// Discards any partial data a failed save left behind.
void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destination)
{
    if (!saveState (destination))
        destination.reset();
}

// A negative size is clamped to 0 and becomes an empty stream.
void ClapPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    if (!loadState (data, static_cast<size_t> (juce::jmax (0, sizeInBytes))))
        addLogMessage (kClapLogError, "the plug-in refused the state");
}

//==============================================================================
void ClapPluginInstance::runMainThreadTasks (int timeoutMs)
{
    jassert (isMessageThread());

    if (callbackRequested.exchange (false) && plugin->on_main_thread != nullptr)
        plugin->on_main_thread (plugin);

    if (restartRequested.exchange (false) && active)
    {
        const juce::ScopedLock lock (getCallbackLock());
        const auto rate = activeSampleRate;
        const auto block = activeBlockSize;
        deactivatePlugin();
        activatePlugin (rate, block);
    }

    if (flushRequested.exchange (false) && !active)
        flushToPlugin();

    const auto hasTimers = timerSupport != nullptr && !endpoint->timers.empty();
    const auto hasFds = fdSupport != nullptr && !endpoint->watchedFds.empty();
    if (!hasTimers && !hasFds)
        return;

    // Wait for a descriptor, but not past the next timer.
    auto waitMs = timeoutMs;
    if (hasTimers)
    {
        const auto now = juce::Time::getMillisecondCounter();
        for (const auto& timer : endpoint->timers)
            waitMs = std::min (waitMs, static_cast<int> (std::max<juce::int64> (
                                           0, static_cast<juce::int64> (timer.dueMs) - now)));
    }

    std::vector<pollfd> fds;
    if (hasFds)
        for (const auto fd : endpoint->watchedFds)
            fds.push_back (pollfd{ fd, POLLIN, 0 });

    // With no descriptors, poll simply sleeps for the wait on the message thread.
    const auto ready = poll (fds.data(), static_cast<nfds_t> (fds.size()), std::max (0, waitMs));

    // Timers run after the wait whether or not any descriptor became ready.
    if (hasTimers)
        runDueTimers();

    // Zero means the wait timed out and a negative value means poll failed; either way no
    // descriptor is reported.
    if (ready <= 0)
        return;

    // Translates each ready descriptor's poll bits into CLAP read, write and error flags before
    // calling on_fd.
    for (const auto& fd : fds)
    {
        if (fd.revents == 0)
            continue;

        uint32_t flags = 0;
        if ((fd.revents & POLLIN) != 0)
            flags |= kClapPosixFdRead;
        if ((fd.revents & POLLOUT) != 0)
            flags |= kClapPosixFdWrite;
        if ((fd.revents & (POLLERR | POLLHUP)) != 0)
            flags |= kClapPosixFdError;
        fdSupport->on_fd (plugin, fd.fd, flags);
    }
}

// The signed difference copes with counter wraparound: with now 5 and dueMs 0xFFFFFFF0 the
// difference is 21, so the timer is due. The next due time is counted from now, so a late timer
// fires once rather than in a burst.
void ClapPluginInstance::runDueTimers()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::vector<clap_id_t> due;
    for (auto& timer : endpoint->timers)
    {
        if (static_cast<juce::int32> (now - timer.dueMs) < 0)
            continue;
        due.push_back (timer.id);
        timer.dueMs = now + timer.periodMs;
    }

    // A timer may be unregistered by the call of an earlier one.
    for (const auto id : due)
        if (std::any_of (endpoint->timers.begin(), endpoint->timers.end(),
                         [id] (const HostEndpoint::Timer& t) { return t.id == id; }))
            timerSupport->on_timer (plugin, id);
}

size_t ClapPluginInstance::getTimerCount() const noexcept
{
    return endpoint->timers.size();
}

// Swaps the queue out under the lock, so each request is returned exactly once.
std::vector<ClapPluginInstance::ResizeRequest> ClapPluginInstance::takeResizeRequests()
{
    const juce::ScopedLock lock (endpoint->guiLock);
    return std::exchange (endpoint->resizeRequests, {});
}

// Runs on the message thread after a restart, flush or off-audio-thread callback request.
void ClapPluginInstance::handleAsyncUpdate()
{
    runMainThreadTasks();
}

// Catches callback requests made from the audio thread, which post no async update; other requests
// are not polled here.
void ClapPluginInstance::timerCallback()
{
    if (callbackRequested.load())
        runMainThreadTasks();
}

// Severities 0 to 6 map by index to names and anything else prints as its number: 3 gives "error:
// …" and 9 gives "9: …". A null message is logged as empty. The lock allows callers on any thread.
void ClapPluginInstance::addLogMessage (int32_t severity, const char* message)
{
    static constexpr const char* severities[] = {
        "debug", "info", "warning", "error", "fatal", "host misbehaving", "plug-in misbehaving"
    };
    const auto name = (severity >= 0 && severity < static_cast<int32_t> (std::size (severities)))
                          ? juce::String (severities[severity])
                          : juce::String (severity);

    const juce::ScopedLock lock (logLock);
    logMessages.add (name + ": " + juce::String::fromUTF8 (message != nullptr ? message : ""));
    while (logMessages.size() > static_cast<int> (kMaximumLogMessages))
        logMessages.remove (0);
}

// Returns a copy taken under the lock, so the caller never reads the list while it changes.
juce::StringArray ClapPluginInstance::getLogMessages() const
{
    const juce::ScopedLock lock (logLock);
    return logMessages;
}

//==============================================================================
const juce::String ClapPluginInstance::getName() const
{
    return descriptorInfo.name;
}

// A value at or above the infinite threshold means endless. Otherwise samples are divided by the
// rate, with 44100 used before any rate is set: 22050 samples at 44100 Hz is 0.5 s.
double ClapPluginInstance::getTailLengthSeconds() const
{
    if (tail == nullptr)
        return 0.0;

    const auto samples = tail->get (plugin);
    if (samples >= kClapTailInfiniteThreshold)
        return std::numeric_limits<double>::infinity();

    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    return static_cast<double> (samples) / rate;
}

// uniqueId uses the same hash of the CLAP id as ClapPluginFormat::makeUniqueId, so the description
// finds this plug-in again. The category is the feature list joined by spaces, and the plug-in
// counts as an instrument when its features contain "instrument".
void ClapPluginInstance::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = descriptorInfo.name;
    description.descriptiveName = descriptorInfo.description;
    description.pluginFormatName = "CLAP";
    description.category = descriptorInfo.features.joinIntoString (" ");
    description.manufacturerName = descriptorInfo.vendor;
    description.version = descriptorInfo.version;
    description.fileOrIdentifier = module->getFile().getFullPathName();
    description.lastFileModTime = module->getFile().getLastModificationTime();
    description.uniqueId = description.deprecatedUid = descriptorInfo.id.hashCode();
    description.isInstrument = descriptorInfo.features.contains ("instrument");
    description.numInputChannels = getTotalNumInputChannels();
    description.numOutputChannels = getTotalNumOutputChannels();
    description.hasSharedContainer = false;
}

} // namespace orvane::host

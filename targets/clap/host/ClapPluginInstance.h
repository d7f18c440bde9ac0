#pragma once

#include "targets/clap/ParameterChangeQueue.h"
#include "targets/clap/abi/ClapAbi.h"
#include "targets/clap/host/ClapDescriptorInfo.h"
#include "targets/clap/host/ClapHostedParameter.h"
#include "targets/clap/host/ClapModule.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::host
{

/** Which main-loop services a ClapPluginInstance offers its plug-in. */
struct ClapHostOptions
{
    /** Offer clap.posix-fd-support (descriptors watched by the host's loop). */
    bool offerFileDescriptors = true;
    /** Offer clap.timer-support (periodic timers run by the host's loop). */
    bool offerTimers = true;
};

/**
    One instance of a CLAP plug-in, hosted as a juce::AudioPluginInstance.

    The instance is the plug-in's CLAP host. It offers the plug-in the thread-check, log, params,
    state, latency, tail, audio-ports, gui, posix-fd-support and timer-support host extensions (the
    last two can be withheld, see HostOptions, to act as hosts that lack them), and follows CLAP's life
    cycle: prepareToPlay activates (after selecting the port configuration that matches the current
    layout), the first processBlock starts processing on the audio thread, releaseResources stops and
    deactivates.

    Threads: the JUCE message thread is the plug-in's main thread; whichever thread runs processBlock
    is its audio thread (both may be the same thread in an offline render). Parameter values set from
    any thread travel to the plug-in through a lock-free queue and arrive as events of the next
    process call, or at once through the plug-in's flush while it is inactive and the caller is on the
    message thread. Events the plug-in sends (values, gestures) update the hosted parameters and their
    listeners from inside the process or flush call.

    The plug-in's main-thread requests (callbacks, flushes, restarts, ready file descriptors, due
    timers) are served by runMainThreadTasks, which an AsyncUpdater calls when the message loop runs;
    a host without a running loop calls it itself. A callback requested from the audio thread posts no
    message there (posting takes a lock and may allocate): a timer of the message loop picks it up.

    The gui host extension records the plug-in's requests (resize, show, hide) for the caller, who
    owns the window the plug-in's gui is embedded in; resize requests are accepted.
*/
class ClapPluginInstance final : public juce::AudioPluginInstance,
                                 private juce::AsyncUpdater,
                                 private juce::Timer
{
public:
    using HostOptions = ClapHostOptions;

    /** A size the plug-in asked the host's window to take (clap_host_gui::request_resize). */
    struct ResizeRequest
    {
        uint32_t width;
        uint32_t height;
    };

    /** Creates and initialises the plug-in @p pluginId of @p module (the first one when empty) and
        activates it for @p sampleRate and @p blockSize. Returns nullptr and sets @p error on failure.
        Message thread. */
    static std::unique_ptr<ClapPluginInstance> create (std::shared_ptr<ClapModule> module,
                                                       const juce::String& pluginId, double sampleRate,
                                                       int blockSize, juce::String& error,
                                                       const HostOptions& options = {});

    ~ClapPluginInstance() override;

    /** The descriptor of the hosted plug-in. */
    const ClapDescriptorInfo& getDescriptorInfo() const noexcept { return descriptorInfo; }

    /** The module the plug-in came from. */
    const ClapModule& getModule() const noexcept { return *module; }

    /** The plug-in's table, for callers that talk CLAP directly. Message thread unless CLAP allows
        otherwise for the call. */
    const orvane::clap::clap_plugin_t* getClapPlugin() const noexcept { return plugin; }

    /** The plug-in's extension @p id, or nullptr. */
    const void* getPluginExtension (const char* id) const noexcept;

    /** The hosted parameter with the plug-in's id @p clapId, or nullptr. */
    ClapHostedParameter* findParameter (orvane::clap::clap_id_t clapId) const noexcept;

    /** Saves the plug-in state into @p destination. False when the plug-in reports a failure or has
        no state extension. Message thread. */
    bool saveState (juce::MemoryBlock& destination);

    /** Loads @p size bytes of state. False when the plug-in refuses them. Message thread. */
    bool loadState (const void* data, size_t size);

    /** Limits every state stream read and write to at most @p bytes (0: no limit), to check that the
        plug-in continues after short reads and writes. */
    void setStreamChunkLimit (size_t bytes) noexcept { streamChunkLimit = bytes; }

    /** True while the plug-in is activated. */
    bool isActive() const noexcept { return active; }

    /** Serves the plug-in's pending main-thread requests: on_main_thread callbacks, flush requests,
        restart requests, file descriptors that are ready and timers that are due (waiting at most
        @p timeoutMs for a descriptor or the next timer). Message thread. */
    void runMainThreadTasks (int timeoutMs = 0);

    /** The number of timers the plug-in has registered. */
    size_t getTimerCount() const noexcept;

    /** The sizes the plug-in asked the host's window to take, oldest first; clears them. */
    std::vector<ResizeRequest> takeResizeRequests();

    /** The messages the plug-in logged, oldest first (the last 64 are kept). */
    juce::StringArray getLogMessages() const;

    /** True when the plug-in marked its state dirty since the last call. */
    bool takeStateDirtyFlag() noexcept { return stateDirty.exchange (false); }

    /** The plug-in's text for @p clapValue of parameter @p clapId; empty off the message thread. */
    juce::String getClapParameterText (orvane::clap::clap_id_t clapId, double clapValue) const;

    /** The plug-in's value for @p text of parameter @p clapId; nothing off the message thread. */
    std::optional<double> getClapParameterValueForText (orvane::clap::clap_id_t clapId,
                                                        const juce::String& text) const;

    /** Queues a parameter value for the plug-in. Any thread, lock-free; see the class comment. */
    void sendParameterValue (int parameterIndex, double clapValue);

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    using juce::AudioPluginInstance::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // juce::AudioPluginInstance
    void fillInPluginDescription (juce::PluginDescription& description) const override;

private:
    struct HostEndpoint;
    struct HostCallbacks;
    friend struct HostCallbacks;

    struct PortConfig
    {
        orvane::clap::clap_id_t id;
        int inputChannels;
        int outputChannels;
    };

    ClapPluginInstance (std::shared_ptr<ClapModule> module, std::unique_ptr<HostEndpoint> endpoint,
                        const orvane::clap::clap_plugin_t* plugin, const BusesProperties& buses);

    void collectParameters();
    void collectPortConfigs();
    bool activatePlugin (double sampleRate, int maximumBlockSize);
    void deactivatePlugin();
    void selectPortConfigForCurrentLayout();
    void flushToPlugin();
    uint32_t fillInputEvents();
    void fillTransport (bool& hasTransport);
    bool handlePluginEvent (const orvane::clap::clap_event_header_t& event);
    void runDueTimers();
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // host extension services
    void rescanParameters (uint32_t flags);
    void addLogMessage (int32_t severity, const char* message);

    std::shared_ptr<ClapModule> module;
    std::unique_ptr<HostEndpoint> endpoint;
    const orvane::clap::clap_plugin_t* plugin = nullptr;
    ClapDescriptorInfo descriptorInfo;

    const orvane::clap::clap_plugin_params_t* params = nullptr;
    const orvane::clap::clap_plugin_state_t* state = nullptr;
    const orvane::clap::clap_plugin_latency_t* latency = nullptr;
    const orvane::clap::clap_plugin_tail_t* tail = nullptr;
    const orvane::clap::clap_plugin_audio_ports_config_t* portsConfig = nullptr;
    const orvane::clap::clap_plugin_posix_fd_support_t* fdSupport = nullptr;
    const orvane::clap::clap_plugin_timer_support_t* timerSupport = nullptr;

    std::vector<ClapHostedParameter*> parameters;
    std::vector<std::pair<orvane::clap::clap_id_t, ClapHostedParameter*>> parametersById;
    std::vector<PortConfig> portConfigs;

    orvane::clap::ParameterChangeQueue toPlugin{ 1024 };
    std::vector<orvane::clap::clap_event_param_value_t> inputEvents;
    uint32_t inputEventCount = 0;
    orvane::clap::clap_input_events_t inputList{};
    orvane::clap::clap_output_events_t outputList{};
    orvane::clap::clap_event_transport_t transport{};

    std::vector<float*> inputChannels;
    std::vector<float*> outputChannels;
    std::vector<orvane::clap::clap_audio_buffer_t> inputBuffers;
    std::vector<orvane::clap::clap_audio_buffer_t> outputBuffers;

    std::atomic<bool> active{ false };
    bool processingStarted = false;
    bool callingPlugin = false;
    bool flushAgain = false;
    double activeSampleRate = 0.0;
    int activeBlockSize = 0;
    int64_t steadyTime = 0;
    size_t streamChunkLimit = 0;

    std::atomic<bool> callbackRequested{ false };
    std::atomic<bool> flushRequested{ false };
    std::atomic<bool> restartRequested{ false };
    std::atomic<bool> stateDirty{ false };

    juce::CriticalSection logLock;
    juce::StringArray logMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginInstance)
};

} // namespace orvane::host

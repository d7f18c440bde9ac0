#pragma once

#include "targets/clap/ClapEditorView.h"
#include "targets/clap/ClapEventLoopBridge.h"
#include "targets/clap/ClapParameterMap.h"
#include "targets/clap/ClapPlayHead.h"
#include "targets/clap/ParameterChangeQueue.h"
#include "targets/clap/abi/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::clap
{

/**
    Presents a juce::AudioProcessor to a CLAP host as one plug-in instance.

    The adapter owns the processor and the clap_plugin table the host holds. It offers the audio-ports,
    audio-ports-config, params, state, latency, tail, posix-fd-support, timer-support and gui extensions
    (the editor embedded in the host's X11 window; only offered when the host's posix-fd-support or
    timer-support lets its loop run JUCE's messages).

    Threads follow CLAP's rules: creation, init, destroy, activate, deactivate, the parameter queries,
    state and port configuration run on the host's main thread, which also becomes JUCE's message
    thread (the adapter holds a reference on JUCE's GUI initialisation for its lifetime); process,
    start/stop_processing and reset run on the audio thread; flush runs on the audio thread while
    active and on the main thread otherwise. Where the host offers thread-check, debug builds assert
    these rules.

    Audio: 32-bit buffers; the host's channels are copied into a buffer prepared at activation, the
    processor runs in place on it and the result is copied out, so in-place and separate host
    buffers both work. A block is cut at every parameter or transport event, so parameter changes
    take effect at their sample; no slice is longer than the maximum block size given to activate
    (or zarnik::HostLimits::largestBlockSamples, whichever is smaller), which is the block size the
    processor is prepared with. activate refuses what zarnik::HostLimits refuses: a rate that is not
    a number or lies outside the rates of audio interfaces, and a maximum block size of 0.

    Parameters changed by the plug-in itself (setValueNotifyingHost, change gestures) reach the host
    as events through a lock-free queue: from the next process call, or from flush after the adapter
    has asked the host for one. Changes the host makes are not echoed back. A parameter text from the
    host (text_to_value) that is not well-formed UTF-8 is refused.

    State: state.load answers false, and tells the host's log why, when the stream cannot be read,
    its envelope is broken, or a ZarnikProcessor refuses the state inside it
    (applyHostState); nothing is changed then and no rescan is asked for. Any other processor's
    state is restored through setStateInformation, which gives no answer.

    Nothing on the audio thread allocates, waits or takes a lock of ours; the processor's callback
    lock is only tried, and a block that cannot get it is output silent.
*/
class ClapPluginAdapter final : private juce::AudioProcessorParameter::Listener,
                                private juce::AudioProcessorListener
{
public:
    /** Creates the processor the adapter wraps. Called on the main thread from init. */
    using ProcessorFactory = std::unique_ptr<juce::AudioProcessor> (*)();

    /** Creates an adapter for @p host and returns its plug-in table; the host frees it with destroy.
        @p descriptor must outlive the instance. Main thread. */
    static const clap_plugin_t* create (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
                                        ProcessorFactory createProcessor);

    /** The adapter behind a table made by create, or nullptr for any other table. */
    static ClapPluginAdapter* fromPlugin (const clap_plugin_t* plugin) noexcept;

    /** The wrapped processor; nullptr before init. */
    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

    /** The CLAP view of the processor's parameters (valid after init). */
    const ClapParameterMap& getParameterMap() const noexcept { return parameterMap; }

    ~ClapPluginAdapter() override;

private:
    friend struct ClapPluginAdapterCallbacks;

    struct PortLayout
    {
        int firstChannel;
        int channels;
    };

    ClapPluginAdapter (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
                       ProcessorFactory createProcessor);

    // clap_plugin
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    void reset() noexcept;
    clap_process_status_t process (const clap_process_t& block) noexcept;
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    // audio ports and their configurations
    struct PortConfig
    {
        clap_id_t id;
        const char* name;
        int inputChannels;
        int outputChannels;
    };
    uint32_t countPorts (bool isInput) const noexcept;
    bool getPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    bool getPortConfig (uint32_t index, clap_audio_ports_config_t& config) const;
    bool selectPortConfig (clap_id_t configId);
    std::optional<juce::AudioProcessor::BusesLayout> makeLayout (const PortConfig& config) const;

    // params
    bool getParameterValue (clap_id_t id, double& value) const;
    bool parameterValueToText (clap_id_t id, double value, char* buffer, uint32_t capacity) const;
    bool parameterTextToValue (clap_id_t id, const char* text, double& value) const;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // state
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // latency and tail
    uint32_t getLatencySamples() const noexcept;
    uint32_t getTailSamples() const noexcept;

    // process helpers
    void handleInputEvent (const clap_event_header_t& event) noexcept;
    void applyHostParameterValue (const clap_event_param_value_t& event) noexcept;
    /** Tells the parameters' listeners of the host's changes marked by the audio thread. Main thread. */
    void notifyHostChanges();
    void runSlice (const clap_process_t& block, uint32_t start, uint32_t end) noexcept;
    void sendOutputEvents (const clap_output_events_t* out) noexcept;
    bool pushOutputEvent (const clap_output_events_t& out, const ParameterChange& change) noexcept;
    void requestFlushIfIdle() noexcept;

    // juce::AudioProcessorParameter::Listener
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    // host services
    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;
    void log (int32_t severity, const char* message) const noexcept;
    template <typename Extension>
    const Extension* getHostExtension (const char* id) const noexcept;

    static ClapPluginAdapter& from (const clap_plugin_t* plugin) noexcept;
    const juce::AudioProcessor::Bus* findEnabledBus (bool isInput, uint32_t portIndex) const noexcept;

    clap_plugin_t pluginTable{};
    const clap_host_t* host = nullptr;
    ProcessorFactory createProcessor = nullptr;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;
    const clap_host_log_t* hostLog = nullptr;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<ClapEventLoopBridge> eventLoopBridge;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapEditorView> editorView;
    ClapParameterMap parameterMap;
    std::vector<PortConfig> portConfigs;
    ClapPlayHead playHead;

    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> sliceView;
    juce::MidiBuffer midi;
    uint32_t maxFramesPerSlice = 0;
    std::vector<PortLayout> inputPorts;
    std::vector<PortLayout> outputPorts;

    ParameterChangeQueue outgoing{ 1024 };
    std::optional<ParameterChange> pendingOutgoing;
    std::atomic<bool> resendAllValues{ false };

    std::atomic<bool> active{ false };
    std::atomic<bool> processing{ false };
    std::atomic<bool> latencyChanged{ false };
    std::atomic<bool> parameterInfoChanged{ false };

    /** Parameters the host changed on the audio thread whose listeners have not heard of it yet,
        by parameter index; hostChangesPending is raised with the first of a batch. */
    std::unique_ptr<std::atomic<bool>[]> hostChangedParameters;
    int numParameters = 0;
    std::atomic<bool> hostChangesPending{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginAdapter)
};

} // namespace orvane::clap

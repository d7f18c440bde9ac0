#pragma once

// Our declarations of the CLAP 1.x extensions we offer or use: audio ports and their
// configurations, parameters, state, latency, tail, thread check, log, file-descriptor and timer
// support, and the gui.
// Each plug-in extension is a table the plug-in returns from clap_plugin::get_extension; each host
// extension is a table the host returns from clap_host::get_extension.

#include "targets/clap/abi/ClapEvents.h"
#include "targets/clap/abi/ClapStreams.h"

namespace orvane::clap
{

//==============================================================================
// Audio ports

inline constexpr const char* kClapExtAudioPorts = "clap.audio-ports";

inline constexpr const char* kClapPortMono = "mono";
inline constexpr const char* kClapPortStereo = "stereo";

inline constexpr uint32_t kClapAudioPortIsMain = 1u << 0;
inline constexpr uint32_t kClapAudioPortSupports64Bits = 1u << 1;
inline constexpr uint32_t kClapAudioPortPrefers64Bits = 1u << 2;
inline constexpr uint32_t kClapAudioPortRequiresCommonSampleSize = 1u << 3;

struct clap_audio_port_info_t
{
    clap_id_t id;
    char name[kClapNameSize];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id_t in_place_pair;
};

/** [main-thread] */
struct clap_plugin_audio_ports_t
{
    uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
};

inline constexpr uint32_t kClapAudioPortsRescanNames = 1u << 0;
inline constexpr uint32_t kClapAudioPortsRescanFlags = 1u << 1;
inline constexpr uint32_t kClapAudioPortsRescanChannelCount = 1u << 2;
inline constexpr uint32_t kClapAudioPortsRescanPortType = 1u << 3;
inline constexpr uint32_t kClapAudioPortsRescanInPlacePair = 1u << 4;
inline constexpr uint32_t kClapAudioPortsRescanList = 1u << 5;

/** [main-thread] */
struct clap_host_audio_ports_t
{
    bool (*is_rescan_flag_supported) (const clap_host_t* host, uint32_t flag);
    void (*rescan) (const clap_host_t* host, uint32_t flags);
};

//==============================================================================
// Audio port configurations

inline constexpr const char* kClapExtAudioPortsConfig = "clap.audio-ports-config";

struct clap_audio_ports_config_t
{
    clap_id_t id;
    char name[kClapNameSize];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

/** [main-thread]; select only while the plug-in is deactivated. */
struct clap_plugin_audio_ports_config_t
{
    uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);
    bool (*select) (const clap_plugin_t* plugin, clap_id_t config_id);
};

/** [main-thread] */
struct clap_host_audio_ports_config_t
{
    void (*rescan) (const clap_host_t* host);
};

//==============================================================================
// Parameters

inline constexpr const char* kClapExtParams = "clap.params";

inline constexpr uint32_t kClapParamIsStepped = 1u << 0;
inline constexpr uint32_t kClapParamIsPeriodic = 1u << 1;
inline constexpr uint32_t kClapParamIsHidden = 1u << 2;
inline constexpr uint32_t kClapParamIsReadonly = 1u << 3;
inline constexpr uint32_t kClapParamIsBypass = 1u << 4;
inline constexpr uint32_t kClapParamIsAutomatable = 1u << 5;
inline constexpr uint32_t kClapParamIsAutomatablePerNoteId = 1u << 6;
inline constexpr uint32_t kClapParamIsAutomatablePerKey = 1u << 7;
inline constexpr uint32_t kClapParamIsAutomatablePerChannel = 1u << 8;
inline constexpr uint32_t kClapParamIsAutomatablePerPort = 1u << 9;
inline constexpr uint32_t kClapParamIsModulatable = 1u << 10;
inline constexpr uint32_t kClapParamRequiresProcess = 1u << 15;
inline constexpr uint32_t kClapParamIsEnum = 1u << 16;

/** One parameter's description. Values are plain values in [min_value, max_value]; a stepped
    parameter takes whole numbers only. */
struct clap_param_info_t
{
    clap_id_t id;
    uint32_t flags;
    void* cookie;
    char name[kClapNameSize];
    char module[kClapPathSize];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params_t
{
    /** [main-thread] */
    uint32_t (*count) (const clap_plugin_t* plugin);
    /** [main-thread] */
    bool (*get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    /** [main-thread] */
    bool (*get_value) (const clap_plugin_t* plugin, clap_id_t param_id, double* out_value);
    /** [main-thread] */
    bool (*value_to_text) (const clap_plugin_t* plugin, clap_id_t param_id, double value, char* out_buffer,
                           uint32_t out_buffer_capacity);
    /** [main-thread] */
    bool (*text_to_value) (const clap_plugin_t* plugin, clap_id_t param_id, const char* param_value_text,
                           double* out_value);
    /** [active ? audio-thread : main-thread] Takes parameter events while process is not called. */
    void (*flush) (const clap_plugin_t* plugin, const clap_input_events_t* in,
                   const clap_output_events_t* out);
};

inline constexpr uint32_t kClapParamRescanValues = 1u << 0;
inline constexpr uint32_t kClapParamRescanText = 1u << 1;
inline constexpr uint32_t kClapParamRescanInfo = 1u << 2;
inline constexpr uint32_t kClapParamRescanAll = 1u << 3;

inline constexpr uint32_t kClapParamClearAll = 1u << 0;
inline constexpr uint32_t kClapParamClearAutomations = 1u << 1;
inline constexpr uint32_t kClapParamClearModulations = 1u << 2;

struct clap_host_params_t
{
    /** [main-thread] */
    void (*rescan) (const clap_host_t* host, uint32_t flags);
    /** [main-thread] */
    void (*clear) (const clap_host_t* host, clap_id_t param_id, uint32_t flags);
    /** [thread-safe, !audio-thread] Asks for a flush or a process call soon. */
    void (*request_flush) (const clap_host_t* host);
};

//==============================================================================
// State

inline constexpr const char* kClapExtState = "clap.state";

/** [main-thread] */
struct clap_plugin_state_t
{
    bool (*save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
};

/** [main-thread] */
struct clap_host_state_t
{
    void (*mark_dirty) (const clap_host_t* host);
};

//==============================================================================
// Latency

inline constexpr const char* kClapExtLatency = "clap.latency";

/** [main-thread & (being-activated | active)] Latency in samples. */
struct clap_plugin_latency_t
{
    uint32_t (*get) (const clap_plugin_t* plugin);
};

/** [main-thread] */
struct clap_host_latency_t
{
    void (*changed) (const clap_host_t* host);
};

//==============================================================================
// Tail

inline constexpr const char* kClapExtTail = "clap.tail";

/** Tail lengths from this value on mean an infinite tail. */
inline constexpr uint32_t kClapTailInfiniteThreshold = INT32_MAX;

/** [main-thread, audio-thread] Tail length in samples. */
struct clap_plugin_tail_t
{
    uint32_t (*get) (const clap_plugin_t* plugin);
};

/** [audio-thread] */
struct clap_host_tail_t
{
    void (*changed) (const clap_host_t* host);
};

//==============================================================================
// Thread check (host)

inline constexpr const char* kClapExtThreadCheck = "clap.thread-check";

/** [thread-safe] */
struct clap_host_thread_check_t
{
    bool (*is_main_thread) (const clap_host_t* host);
    bool (*is_audio_thread) (const clap_host_t* host);
};

//==============================================================================
// Log (host)

inline constexpr const char* kClapExtLog = "clap.log";

inline constexpr int32_t kClapLogDebug = 0;
inline constexpr int32_t kClapLogInfo = 1;
inline constexpr int32_t kClapLogWarning = 2;
inline constexpr int32_t kClapLogError = 3;
inline constexpr int32_t kClapLogFatal = 4;
inline constexpr int32_t kClapLogHostMisbehaving = 5;
inline constexpr int32_t kClapLogPluginMisbehaving = 6;

/** [thread-safe] */
struct clap_host_log_t
{
    void (*log) (const clap_host_t* host, int32_t severity, const char* msg);
};

//==============================================================================
// File descriptors watched by the host's main loop

inline constexpr const char* kClapExtPosixFdSupport = "clap.posix-fd-support";

inline constexpr uint32_t kClapPosixFdRead = 1u << 0;
inline constexpr uint32_t kClapPosixFdWrite = 1u << 1;
inline constexpr uint32_t kClapPosixFdError = 1u << 2;

/** [main-thread] Called by the host when a registered descriptor is ready. */
struct clap_plugin_posix_fd_support_t
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, uint32_t flags);
};

/** [main-thread] */
struct clap_host_posix_fd_support_t
{
    bool (*register_fd) (const clap_host_t* host, int fd, uint32_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, uint32_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
};

//==============================================================================
// Periodic timers run by the host's main loop

inline constexpr const char* kClapExtTimerSupport = "clap.timer-support";

/** [main-thread] Called by the host each time a registered timer is due. */
struct clap_plugin_timer_support_t
{
    void (*on_timer) (const clap_plugin_t* plugin, clap_id_t timer_id);
};

/** [main-thread] The host may lengthen a period it finds too short; 30 Hz is always allowed. */
struct clap_host_timer_support_t
{
    bool (*register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id_t* timer_id);
    bool (*unregister_timer) (const clap_host_t* host, clap_id_t timer_id);
};

//==============================================================================
// Graphical user interface, embedded in a window of the host

inline constexpr const char* kClapExtGui = "clap.gui";
inline constexpr const char* kClapWindowApiX11 = "x11";

/** A window of the host: its windowing API's name and its native handle (an X11 window id here). */
struct clap_window_t
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints_t
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

/** [main-thread] */
struct clap_plugin_gui_t
{
    bool (*is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin_t* plugin);
    bool (*set_scale) (const clap_plugin_t* plugin, double scale);
    bool (*get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin_t* plugin);
    bool (*get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool (*adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (*show) (const clap_plugin_t* plugin);
    bool (*hide) (const clap_plugin_t* plugin);
};

/** [thread-safe unless noted] */
struct clap_host_gui_t
{
    void (*resize_hints_changed) (const clap_host_t* host);
    bool (*request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host_t* host);
    bool (*request_hide) (const clap_host_t* host);
    void (*closed) (const clap_host_t* host, bool was_destroyed);
};

} // namespace orvane::clap

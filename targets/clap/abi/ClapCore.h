#pragma once

// Our declarations of the core of the CLAP 1.x C ABI: versions, ids, string sizes, the plug-in
// descriptor, the host and plug-in tables, the library entry and the plug-in factory.
//
// Every struct here is a C layout that crosses the shared-library boundary: member order, types and
// calling convention must match the published ABI exactly. Names follow the published C names so
// that each declaration can be checked against the public documentation member by member.

#include <cstdint>

namespace orvane::clap
{

//==============================================================================
// Versions

/** A CLAP version triple. Versions with the same major number are compatible from 1.0.0 on. */
struct clap_version_t
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

/** The ABI revision these declarations follow. */
inline constexpr clap_version_t kClapVersion{ 1, 2, 0 };

/** True when a component built for @p version can talk to this ABI (same major, 1.0.0 or later). */
constexpr bool isClapVersionCompatible (const clap_version_t& version) noexcept
{
    return version.major >= 1;
}

//==============================================================================
// Ids and fixed string sizes

using clap_id_t = uint32_t;
inline constexpr clap_id_t kClapInvalidId = UINT32_MAX;

/** Size of the fixed name buffers (port names, parameter names), terminating zero included. */
inline constexpr uint32_t kClapNameSize = 256;
/** Size of the fixed path buffers (parameter module paths), terminating zero included. */
inline constexpr uint32_t kClapPathSize = 1024;

//==============================================================================
// Plug-in descriptor

/** Static description of one plug-in type. All strings are UTF-8; @c features ends with nullptr. */
struct clap_plugin_descriptor_t
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;
};

//==============================================================================
// Host

/** The host's table, handed to the plug-in at creation. Lives as long as the plug-in instance. */
struct clap_host_t
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;

    /** [thread-safe] Returns the host's extension table for @p extension_id, or nullptr. */
    const void* (*get_extension) (const clap_host_t* host, const char* extension_id);
    /** [thread-safe] Asks the host to deactivate and reactivate the plug-in. */
    void (*request_restart) (const clap_host_t* host);
    /** [thread-safe] Asks the host to activate the plug-in and start processing. */
    void (*request_process) (const clap_host_t* host);
    /** [thread-safe] Asks the host to call clap_plugin_t::on_main_thread on the main thread. */
    void (*request_callback) (const clap_host_t* host);
};

//==============================================================================
// Plug-in

struct clap_process_t;

/** Result of clap_plugin_t::process. */
using clap_process_status_t = int32_t;
inline constexpr clap_process_status_t kClapProcessError = 0;
inline constexpr clap_process_status_t kClapProcessContinue = 1;
inline constexpr clap_process_status_t kClapProcessContinueIfNotQuiet = 2;
inline constexpr clap_process_status_t kClapProcessTail = 3;
inline constexpr clap_process_status_t kClapProcessSleep = 4;

/** The plug-in instance's table. Threads per member as the ABI defines them. */
struct clap_plugin_t
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;

    /** [main-thread] Second creation step; the host may query extensions from here on. */
    bool (*init) (const clap_plugin_t* plugin);
    /** [main-thread & !active] Frees the instance. */
    void (*destroy) (const clap_plugin_t* plugin);
    /** [main-thread & !active] Allocates for the given rate and block-size range. */
    bool (*activate) (const clap_plugin_t* plugin, double sample_rate, uint32_t min_frames_count,
                      uint32_t max_frames_count);
    /** [main-thread & active] */
    void (*deactivate) (const clap_plugin_t* plugin);
    /** [audio-thread & active & !processing] */
    bool (*start_processing) (const clap_plugin_t* plugin);
    /** [audio-thread & active & processing] */
    void (*stop_processing) (const clap_plugin_t* plugin);
    /** [audio-thread & active] Clears all buffers and voices. */
    void (*reset) (const clap_plugin_t* plugin);
    /** [audio-thread & active & processing] */
    clap_process_status_t (*process) (const clap_plugin_t* plugin, const clap_process_t* process);
    /** [thread-safe] Returns the plug-in's extension table for @p id, or nullptr. */
    const void* (*get_extension) (const clap_plugin_t* plugin, const char* id);
    /** [main-thread] Called after clap_host_t::request_callback. */
    void (*on_main_thread) (const clap_plugin_t* plugin);
};

//==============================================================================
// Library entry and plug-in factory

/** The one symbol a CLAP library exports, named "clap_entry". */
struct clap_plugin_entry_t
{
    clap_version_t clap_version;

    /** Called once after loading, with the path of the library file. */
    bool (*init) (const char* plugin_path);
    /** Called once before unloading. */
    void (*deinit)();
    /** Returns the factory for @p factory_id, or nullptr. */
    const void* (*get_factory) (const char* factory_id);
};

inline constexpr const char* kClapPluginFactoryId = "clap.plugin-factory";

/** The factory that lists and creates the library's plug-ins. [thread-safe] */
struct clap_plugin_factory_t
{
    uint32_t (*get_plugin_count) (const clap_plugin_factory_t* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor) (const clap_plugin_factory_t* factory,
                                                              uint32_t index);
    /** Creates an instance for @p plugin_id, or returns nullptr for an id it does not know. */
    const clap_plugin_t* (*create_plugin) (const clap_plugin_factory_t* factory, const clap_host_t* host,
                                           const char* plugin_id);
};

//==============================================================================
// Plug-in features used by our descriptors

inline constexpr const char* kClapFeatureAudioEffect = "audio-effect";
inline constexpr const char* kClapFeatureReverb = "reverb";
inline constexpr const char* kClapFeatureStereo = "stereo";
inline constexpr const char* kClapFeatureMono = "mono";

} // namespace orvane::clap

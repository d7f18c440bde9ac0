#pragma once

// All of our CLAP 1.x ABI declarations, with layout checks for the 64-bit Linux ABI we ship on.

#include "targets/clap/abi/ClapCore.h"
#include "targets/clap/abi/ClapEvents.h"
#include "targets/clap/abi/ClapExtensions.h"
#include "targets/clap/abi/ClapProcess.h"
#include "targets/clap/abi/ClapStreams.h"

#include <cstddef>
#include <type_traits>

namespace orvane::clap::layout
{

// The offsets and sizes below follow from the C layout rules on LP64 (8-byte pointers and doubles,
// natural alignment). A failing check means a member was added, dropped or reordered.
static_assert (sizeof (void*) == 8, "the layout checks assume an LP64 target");
static_assert (std::is_standard_layout_v<clap_plugin_t> && std::is_trivial_v<clap_plugin_t>);

static_assert (sizeof (clap_version_t) == 12);
static_assert (offsetof (clap_plugin_descriptor_t, id) == 16);
static_assert (sizeof (clap_plugin_descriptor_t) == 16 + 9 * 8);
static_assert (offsetof (clap_host_t, get_extension) == 56);
static_assert (sizeof (clap_host_t) == 88);
static_assert (sizeof (clap_plugin_t) == 12 * 8);
static_assert (offsetof (clap_plugin_entry_t, init) == 16);
static_assert (sizeof (clap_plugin_entry_t) == 40);

static_assert (sizeof (clap_event_header_t) == 16);
static_assert (offsetof (clap_event_param_value_t, cookie) == 24);
static_assert (offsetof (clap_event_param_value_t, value) == 48);
static_assert (sizeof (clap_event_param_value_t) == 56);
static_assert (sizeof (clap_event_param_gesture_t) == 20);
static_assert (offsetof (clap_event_transport_t, song_pos_beats) == 24);
static_assert (offsetof (clap_event_transport_t, bar_number) == 96);
static_assert (sizeof (clap_event_transport_t) == 104);

static_assert (sizeof (clap_audio_buffer_t) == 32);
static_assert (offsetof (clap_process_t, transport) == 16);
static_assert (offsetof (clap_process_t, in_events) == 48);
static_assert (sizeof (clap_process_t) == 64);

static_assert (offsetof (clap_audio_port_info_t, flags) == 260);
static_assert (sizeof (clap_audio_port_info_t) == 288);
static_assert (offsetof (clap_audio_ports_config_t, main_input_channel_count) == 272);
static_assert (sizeof (clap_audio_ports_config_t) == 304);
static_assert (offsetof (clap_param_info_t, name) == 16);
static_assert (offsetof (clap_param_info_t, min_value) == 16 + 256 + 1024);
static_assert (sizeof (clap_param_info_t) == 16 + 256 + 1024 + 24);

} // namespace orvane::clap::layout

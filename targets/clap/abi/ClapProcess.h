#pragma once

// Our declarations of the CLAP 1.x audio block ABI: audio buffers and the process call's argument.

#include "targets/clap/abi/ClapEvents.h"

namespace orvane::clap
{

/** One audio port's channels for one block. Exactly one of data32 and data64 is used; both point to
    @c channel_count channel pointers. Bit i of @c constant_mask marks channel i as constant. */
struct clap_audio_buffer_t
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
};

/** Everything one process call receives. Input and output channel pointers may be the same memory
    (in-place processing). @c transport is nullptr when the host runs free. */
struct clap_process_t
{
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
};

} // namespace orvane::clap

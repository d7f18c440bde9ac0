#pragma once

// Our declarations of the CLAP 1.x event ABI: the common header, the parameter, gesture and
// transport events, fixed-point time, and the input and output event lists.

#include "targets/clap/abi/ClapCore.h"

namespace orvane::clap
{

//==============================================================================
// Event header

/** Common head of every event. @c size is the whole event's size in bytes; @c time is the sample
    offset inside the current block. Events of one list are ordered by time. */
struct clap_event_header_t
{
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

inline constexpr uint16_t kClapCoreEventSpaceId = 0;

inline constexpr uint32_t kClapEventIsLive = 1u << 0;
inline constexpr uint32_t kClapEventDontRecord = 1u << 1;

// Event types of the core space.
inline constexpr uint16_t kClapEventNoteOn = 0;
inline constexpr uint16_t kClapEventNoteOff = 1;
inline constexpr uint16_t kClapEventNoteChoke = 2;
inline constexpr uint16_t kClapEventNoteEnd = 3;
inline constexpr uint16_t kClapEventNoteExpression = 4;
inline constexpr uint16_t kClapEventParamValue = 5;
inline constexpr uint16_t kClapEventParamMod = 6;
inline constexpr uint16_t kClapEventParamGestureBegin = 7;
inline constexpr uint16_t kClapEventParamGestureEnd = 8;
inline constexpr uint16_t kClapEventTransport = 9;
inline constexpr uint16_t kClapEventMidi = 10;
inline constexpr uint16_t kClapEventMidiSysex = 11;
inline constexpr uint16_t kClapEventMidi2 = 12;

//==============================================================================
// Parameter events

/** Sets a parameter to a plain value (in the range the params extension reports). The note fields
    address per-note automation; -1 means "all". */
struct clap_event_param_value_t
{
    clap_event_header_t header;
    clap_id_t param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

/** Begins or ends a user gesture on a parameter (plug-in to host). */
struct clap_event_param_gesture_t
{
    clap_event_header_t header;
    clap_id_t param_id;
};

//==============================================================================
// Transport

/** Fixed-point musical time: beats (quarter notes) times kClapBeatTimeFactor. */
using clap_beattime_t = int64_t;
/** Fixed-point time in seconds times kClapSecTimeFactor. */
using clap_sectime_t = int64_t;

inline constexpr double kClapBeatTimeFactor = static_cast<double> (int64_t{ 1 } << 31);
inline constexpr double kClapSecTimeFactor = static_cast<double> (int64_t{ 1 } << 31);

inline constexpr uint32_t kClapTransportHasTempo = 1u << 0;
inline constexpr uint32_t kClapTransportHasBeatsTimeline = 1u << 1;
inline constexpr uint32_t kClapTransportHasSecondsTimeline = 1u << 2;
inline constexpr uint32_t kClapTransportHasTimeSignature = 1u << 3;
inline constexpr uint32_t kClapTransportIsPlaying = 1u << 4;
inline constexpr uint32_t kClapTransportIsRecording = 1u << 5;
inline constexpr uint32_t kClapTransportIsLoopActive = 1u << 6;
inline constexpr uint32_t kClapTransportIsWithinPreRoll = 1u << 7;

/** The host's transport at the event's time. Fields are valid as @c flags says. */
struct clap_event_transport_t
{
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime_t song_pos_beats;
    clap_sectime_t song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime_t loop_start_beats;
    clap_beattime_t loop_end_beats;
    clap_sectime_t loop_start_seconds;
    clap_sectime_t loop_end_seconds;
    clap_beattime_t bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

//==============================================================================
// Event lists

/** The host's list of events for the plug-in, ordered by time. */
struct clap_input_events_t
{
    void* ctx;
    uint32_t (*size) (const clap_input_events_t* list);
    /** Returns the event at @p index; the pointer is valid until the call returns to the host. */
    const clap_event_header_t* (*get) (const clap_input_events_t* list, uint32_t index);
};

/** The host's list that takes the plug-in's events; false when the event could not be taken. */
struct clap_output_events_t
{
    void* ctx;
    bool (*try_push) (const clap_output_events_t* list, const clap_event_header_t* event);
};

} // namespace orvane::clap

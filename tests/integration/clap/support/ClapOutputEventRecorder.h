/*
 * Stands in for a CLAP host's output event list. The table's try_push callback recovers the
 * recorder from ctx and forwards the header to push, which copies parameter value and gesture
 * events into events. Other event types are accepted but not stored. Once capacity events are
 * held, further pushes return false.
 */
#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace orvane::test
{

/** A host's output event list for tests that records the parameter events a plug-in sends. A
    capacity makes try_push refuse events once that many are held. */
class ClapOutputEventRecorder
{
public:
    struct Event
    {
        uint16_t type;
        orvane::clap::clap_id_t paramId;
        double value;
        uint32_t time;
    };

    // Reserving capacity up front means push_back never reallocates while the plug-in pushes
    // within the limit.
    explicit ClapOutputEventRecorder (size_t capacityIn = 4096)
        : capacity (capacityIn)
    {
        events.reserve (capacity);
        table.ctx = this;
        table.try_push = [] (const orvane::clap::clap_output_events_t* list,
                             const orvane::clap::clap_event_header_t* header)
        { return static_cast<ClapOutputEventRecorder*> (list->ctx)->push (*header); };
    }

    ClapOutputEventRecorder (const ClapOutputEventRecorder&) = delete;
    ClapOutputEventRecorder& operator= (const ClapOutputEventRecorder&) = delete;

    const orvane::clap::clap_output_events_t* get() const noexcept { return &table; }

    std::vector<Event> events;
    size_t capacity;

private:
    bool push (const orvane::clap::clap_event_header_t& header)
    {
        using namespace orvane::clap;
        // Only stored events count toward the limit, so unrecorded event types never fill it; a
        // capacity of 0 refuses every event.
        if (events.size() >= capacity)
            return false;

        if (header.type == kClapEventParamValue)
        {
            // The header is the first member of the parameter event struct, so the reference to
            // the header reaches the full event.
            const auto& e = reinterpret_cast<const clap_event_param_value_t&> (header);
            events.push_back ({ header.type, e.param_id, e.value, header.time });
        }
        else if (header.type == kClapEventParamGestureBegin || header.type == kClapEventParamGestureEnd)
        {
            const auto& e = reinterpret_cast<const clap_event_param_gesture_t&> (header);
            // Gesture events carry no value, so 0.0 is stored in its place.
            events.push_back ({ header.type, e.param_id, 0.0, header.time });
        }
        return true;
    }

    orvane::clap::clap_output_events_t table{};
};

} // namespace orvane::test

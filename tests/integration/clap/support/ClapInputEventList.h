#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace orvane::test
{

/** A host's input event list for tests: events are copied in order and handed out by index. The
    storage is reserved up front, so a process call that reads the list does not allocate. */
class ClapInputEventList
{
public:
    ClapInputEventList()
    {
        storage.reserve (kReservedBytes);
        offsets.reserve (kReservedEvents);
        table.ctx = this;
        table.size = [] (const orvane::clap::clap_input_events_t* list)
        { return static_cast<uint32_t> (static_cast<ClapInputEventList*> (list->ctx)->offsets.size()); };
        table.get = [] (const orvane::clap::clap_input_events_t* list, uint32_t index)
        {
            auto* self = static_cast<ClapInputEventList*> (list->ctx);
            return reinterpret_cast<const orvane::clap::clap_event_header_t*> (self->storage.data() +
                                                                               self->offsets[index]);
        };
    }

    ClapInputEventList (const ClapInputEventList&) = delete;
    ClapInputEventList& operator= (const ClapInputEventList&) = delete;

    /** Appends a copy of @p event (any event struct starting with a header). */
    template <typename Event>
    void add (const Event& event)
    {
        constexpr size_t kAlignment = alignof (std::max_align_t);
        const auto offset = (storage.size() + kAlignment - 1) / kAlignment * kAlignment;
        storage.resize (offset + sizeof (Event));
        std::memcpy (storage.data() + offset, &event, sizeof (Event));
        offsets.push_back (offset);
    }

    /** Appends a parameter value event at @p time. */
    void addParameterValue (orvane::clap::clap_id_t id, double value, uint32_t time = 0,
                            void* cookie = nullptr)
    {
        orvane::clap::clap_event_param_value_t event{};
        event.header = { sizeof (event), time, orvane::clap::kClapCoreEventSpaceId,
                         orvane::clap::kClapEventParamValue, 0 };
        event.param_id = id;
        event.cookie = cookie;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        add (event);
    }

    void clear() noexcept
    {
        storage.clear();
        offsets.clear();
    }

    const orvane::clap::clap_input_events_t* get() const noexcept { return &table; }

private:
    static constexpr size_t kReservedBytes = 64 * 1024;
    static constexpr size_t kReservedEvents = 1024;

    std::vector<unsigned char> storage;
    std::vector<size_t> offsets;
    orvane::clap::clap_input_events_t table{};
};

} // namespace orvane::test

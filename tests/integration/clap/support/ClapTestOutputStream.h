#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvane::test
{

/** A host's state output stream for tests: collects the bytes, takes at most chunkLimit bytes per
    write (0: no limit) and reports an error once failAfterBytes bytes are held (when set). */
class ClapTestOutputStream
{
public:
    explicit ClapTestOutputStream (size_t chunkLimitIn = 0, int64_t failAfterBytesIn = -1)
        : chunkLimit (chunkLimitIn)
        , failAfterBytes (failAfterBytesIn)
    {
        table.ctx = this;
        table.write = [] (const orvane::clap::clap_ostream_t* stream, const void* buffer,
                          uint64_t size) -> int64_t
        {
            auto* self = static_cast<ClapTestOutputStream*> (stream->ctx);
            ++self->calls;
            if (self->failAfterBytes >= 0 &&
                static_cast<int64_t> (self->bytes.size()) >= self->failAfterBytes)
                return -1;

            auto count = static_cast<size_t> (size);
            if (self->chunkLimit > 0)
                count = std::min (count, self->chunkLimit);
            const auto* data = static_cast<const uint8_t*> (buffer);
            self->bytes.insert (self->bytes.end(), data, data + count);
            return static_cast<int64_t> (count);
        };
    }

    ClapTestOutputStream (const ClapTestOutputStream&) = delete;
    ClapTestOutputStream& operator= (const ClapTestOutputStream&) = delete;

    const orvane::clap::clap_ostream_t* get() const noexcept { return &table; }

    std::vector<uint8_t> bytes;
    int calls = 0;

private:
    size_t chunkLimit;
    int64_t failAfterBytes;
    orvane::clap::clap_ostream_t table{};
};

} // namespace orvane::test

/*
 * Serves a fixed byte vector to code under test through a clap_istream_t table whose ctx points
 * back at this object, so the non-capturing read lambda can reach its state; tests hand get() to
 * the plug-in and afterwards inspect calls.
 */
#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane::test
{

/** A host's state input stream for tests: hands out @p bytes at most chunkLimit bytes per read
    (0: no limit), and reports an error after failAfterBytes bytes (when set). */
class ClapTestInputStream
{
public:
    explicit ClapTestInputStream (std::vector<uint8_t> bytesIn, size_t chunkLimitIn = 0,
                                  int64_t failAfterBytesIn = -1)
        : bytes (std::move (bytesIn))
        , chunkLimit (chunkLimitIn)
        , failAfterBytes (failAfterBytesIn)
    {
        table.ctx = this;
        table.read = [] (const orvane::clap::clap_istream_t* stream, void* buffer, uint64_t size) -> int64_t
        {
            auto* self = static_cast<ClapTestInputStream*> (stream->ctx);
            ++self->calls;
            // The check runs before reading, so a read that crosses the limit still succeeds in
            // full: with 20 bytes and failAfterBytes 10, a read of 16 returns 16 and the next
            // returns -1; a limit of 0 fails the first read.
            if (self->failAfterBytes >= 0 && static_cast<int64_t> (self->position) >= self->failAfterBytes)
                return -1;

            // Once every byte has been handed out, count is 0 and the read returns 0.
            auto count = std::min (static_cast<size_t> (size), self->bytes.size() - self->position);
            if (self->chunkLimit > 0)
                count = std::min (count, self->chunkLimit);
            if (count > 0)
                std::memcpy (buffer, self->bytes.data() + self->position, count);
            self->position += count;
            return static_cast<int64_t> (count);
        };
    }

    // Copying is deleted because table.ctx holds this object's address.
    ClapTestInputStream (const ClapTestInputStream&) = delete;
    ClapTestInputStream& operator= (const ClapTestInputStream&) = delete;

    const orvane::clap::clap_istream_t* get() const noexcept { return &table; }

    int calls = 0;

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t chunkLimit;
    int64_t failAfterBytes;
    orvane::clap::clap_istream_t table{};
};

} // namespace orvane::test

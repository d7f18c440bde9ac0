#pragma once

// Our declarations of the CLAP 1.x byte streams used for the plug-in state.

#include <cstdint>

namespace orvane::clap
{

/** The host's source of state bytes. @c read returns the number of bytes read (possibly fewer than
    asked), 0 at the end of the stream, or -1 on error. */
struct clap_istream_t
{
    void* ctx;
    int64_t (*read) (const clap_istream_t* stream, void* buffer, uint64_t size);
};

/** The host's sink for state bytes. @c write returns the number of bytes written (possibly fewer
    than given), or -1 on error. */
struct clap_ostream_t
{
    void* ctx;
    int64_t (*write) (const clap_ostream_t* stream, const void* buffer, uint64_t size);
};

} // namespace orvane::clap

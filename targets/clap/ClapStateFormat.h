#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvane::clap
{

/**
    The byte format of the plug-in state in a CLAP host, and the loops that move it through the host's
    streams.

    The processor's own state block travels inside a small envelope so that bytes that are not ours
    (empty, truncated, foreign or damaged data) are recognised and refused before the processor sees
    them:

        offset  size  content
        0       4     magic "OCS1"
        4       4     payload size in bytes, unsigned little-endian
        8       4     FNV-1a hash of the payload, unsigned little-endian
        12      n     the processor's state block (getStateInformation)

    All functions are for the main thread; they allocate.
*/
class ClapStateFormat
{
public:
    /** Size of the envelope before the payload. */
    static constexpr size_t kHeaderSize = 12;
    /** Largest state accepted from a host, to bound memory on damaged streams. */
    static constexpr size_t kMaximumStateBytes = size_t{ 256 } << 20;

    /** Wraps the processor's state block into the envelope. */
    static juce::MemoryBlock wrap (const juce::MemoryBlock& payload);

    /** Returns the payload of a complete, undamaged envelope, or nothing. */
    static std::optional<juce::MemoryBlock> unwrap (const juce::MemoryBlock& envelope);

    /** Writes all of @p data to @p stream, continuing after short writes. False when the stream
        reports an error or stops accepting bytes. */
    static bool writeAll (const clap_ostream_t& stream, const void* data, size_t size);

    /** Reads @p stream to its end (a read of 0 bytes), continuing after short reads. Nothing when the
        stream reports an error or holds more than kMaximumStateBytes. */
    static std::optional<juce::MemoryBlock> readAll (const clap_istream_t& stream);

    /** FNV-1a hash (32 bits) of @p size bytes at @p data. */
    static uint32_t hashBytes (const void* data, size_t size) noexcept;
};

} // namespace orvane::clap

/*
 * Packs the processor's state behind a header of magic, length and hash, and unpacks it only when
 * all three check out. It also moves byte buffers through CLAP host streams with loops that carry
 * on after short reads and writes. unwrap accepts exactly the layout wrap writes. readAll bounds
 * the total it gathers at kMaximumStateBytes.
 */
#include "targets/clap/ClapStateFormat.h"

#include <cstring>

namespace orvane::clap
{

namespace
{

constexpr char kMagic[4] = { 'O', 'C', 'S', '1' };
// Byte offsets of the two little-endian header fields; the payload starts at kHeaderSize.
constexpr size_t kSizeOffset = 4;
constexpr size_t kHashOffset = 8;
constexpr size_t kReadChunkBytes = 16 * 1024;

constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

} // namespace

juce::MemoryBlock ClapStateFormat::wrap (const juce::MemoryBlock& payload)
{
    juce::MemoryBlock envelope (kHeaderSize + payload.getSize());
    auto* bytes = static_cast<uint8_t*> (envelope.getData());

    std::memcpy (bytes, kMagic, sizeof (kMagic));
    const auto size = static_cast<uint32_t> (payload.getSize());
    const auto hash = hashBytes (payload.getData(), payload.getSize());
    // The fields are written byte by byte, lowest first, so the layout does not depend on the
    // machine's byte order; a size of 300 (0x12C) becomes 2C 01 00 00.
    for (size_t i = 0; i < 4; ++i)
    {
        bytes[kSizeOffset + i] = static_cast<uint8_t> (size >> (8 * i));
        bytes[kHashOffset + i] = static_cast<uint8_t> (hash >> (8 * i));
    }

    // An empty payload gives a bare header of kHeaderSize bytes with nothing copied.
    if (payload.getSize() > 0)
        std::memcpy (bytes + kHeaderSize, payload.getData(), payload.getSize());
    return envelope;
}

std::optional<juce::MemoryBlock> ClapStateFormat::unwrap (const juce::MemoryBlock& envelope)
{
    // Empty or truncated input, shorter than the header, is refused before any field is read.
    if (envelope.getSize() < kHeaderSize)
        return std::nullopt;

    const auto* bytes = static_cast<const uint8_t*> (envelope.getData());
    if (std::memcmp (bytes, kMagic, sizeof (kMagic)) != 0)
        return std::nullopt;

    uint32_t size = 0;
    uint32_t hash = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        size |= static_cast<uint32_t> (bytes[kSizeOffset + i]) << (8 * i);
        hash |= static_cast<uint32_t> (bytes[kHashOffset + i]) << (8 * i);
    }

    // The length must match exactly, so both trailing and missing bytes are refused, and the hash
    // below never reads past the block.
    if (static_cast<size_t> (size) != envelope.getSize() - kHeaderSize)
        return std::nullopt;
    if (hashBytes (bytes + kHeaderSize, size) != hash)
        return std::nullopt;

    return juce::MemoryBlock (bytes + kHeaderSize, size);
}

bool ClapStateFormat::writeAll (const clap_ostream_t& stream, const void* data, size_t size)
{
    if (stream.write == nullptr)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);
    while (size > 0)
    {
        const auto written = stream.write (&stream, bytes, static_cast<uint64_t> (size));
        // A zero or negative return, or a count above what was offered, ends the write as a
        // failure, so a stream that stops accepting bytes cannot loop forever.
        if (written <= 0 || static_cast<uint64_t> (written) > size)
            return false;

        bytes += written;
        size -= static_cast<size_t> (written);
    }
    return true;
}

std::optional<juce::MemoryBlock> ClapStateFormat::readAll (const clap_istream_t& stream)
{
    if (stream.read == nullptr)
        return std::nullopt;

    juce::MemoryBlock result;
    uint8_t chunk[kReadChunkBytes];

    for (;;)
    {
        const auto got = stream.read (&stream, chunk, sizeof (chunk));
        // A read of 0 marks the end; an empty stream returns an empty block, which unwrap later
        // refuses.
        if (got == 0)
            return result;
        if (got < 0 || static_cast<uint64_t> (got) > sizeof (chunk))
            return std::nullopt;
        // The cap is checked before appending, so memory never grows past it; reaching exactly the
        // maximum is still accepted.
        if (result.getSize() + static_cast<size_t> (got) > kMaximumStateBytes)
            return std::nullopt;

        result.append (chunk, static_cast<size_t> (got));
    }
}

uint32_t ClapStateFormat::hashBytes (const void* data, size_t size) noexcept
{
    // FNV-1a XORs each byte in before multiplying; zero bytes hash to the offset basis.
    auto hash = kFnvOffsetBasis;
    const auto* bytes = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace orvane::clap

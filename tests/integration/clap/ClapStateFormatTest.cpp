/*
 * Tests the state envelope of ClapStateFormat and its two stream helpers. wrap must put a 12-byte
 * header in front of the payload: the tag "OCS1", then the payload size and an FNV-1a hash of the
 * payload, both little-endian. unwrap must give back the payload of an intact envelope and nothing
 * for each damaged one tried here. writeAll and readAll must move a whole block through the test
 * streams for every chunk argument given, and report false when the stream is built to fail.
 * Payloads come from makePayload and are compared as byte vectors through toVector, so gtest can
 * print both sides.
 */
#include "targets/clap/ClapStateFormat.h"

#include "tests/integration/clap/support/ClapTestInputStream.h"
#include "tests/integration/clap/support/ClapTestOutputStream.h"

#include <gtest/gtest.h>

namespace
{

using orvane::clap::ClapStateFormat;
using orvane::test::ClapTestInputStream;
using orvane::test::ClapTestOutputStream;

// Builds a repeatable payload in which byte i is (i * 131 + 7) mod 256, so i = 0, 1, 2 give 7,
// 138, 13. Because 131 is odd, each value 0..255 appears once in every run of 256 bytes, so a
// shifted or reordered copy does not compare equal.
juce::MemoryBlock makePayload (size_t size)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        static_cast<uint8_t*> (block.getData())[i] = static_cast<uint8_t> ((i * 131u + 7u) & 0xffu);
    return block;
}

// Guards the empty case so that a zero-size block, as from makePayload (0), gives an empty vector
// without building a range from its data pointer.
std::vector<uint8_t> toVector (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return {};
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (data, data + block.getSize());
}

TEST (ClapStateFormatTest, EnvelopeHasTheDocumentedHeader)
{
    const auto payload = makePayload (300);
    const auto envelope = ClapStateFormat::wrap (payload);
    const auto* bytes = static_cast<const uint8_t*> (envelope.getData());

    // 12 header bytes plus the 300-byte payload, so the envelope adds nothing after the payload.
    ASSERT_EQ (envelope.getSize(), 12u + 300u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "OCS1");
    // Reassembles bytes 4..7 low byte first; this is the size field and must hold the payload
    // length, 300.
    EXPECT_EQ (bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24), 300);

    // FNV-1a over the payload, computed here independently.
    uint32_t hash = 2166136261u;
    // Starts from the standard FNV-1a offset basis and, for each byte, xors and then multiplies by
    // the FNV prime, with uint32_t wrapping mod 2^32 as the algorithm needs.
    for (size_t i = 0; i < payload.getSize(); ++i)
        hash = (hash ^ static_cast<const uint8_t*> (payload.getData())[i]) * 16777619u;
    const auto stored = static_cast<uint32_t> (bytes[8]) | (static_cast<uint32_t> (bytes[9]) << 8) |
                        (static_cast<uint32_t> (bytes[10]) << 16) | (static_cast<uint32_t> (bytes[11]) << 24);
    EXPECT_EQ (stored, hash);
    // The payload follows the header unchanged from byte 12.
    EXPECT_EQ (std::memcmp (bytes + 12, payload.getData(), 300), 0);
}

TEST (ClapStateFormatTest, UnwrapReturnsThePayloadOfAnIntactEnvelope)
{
    // Covers the empty payload, a single byte and a payload larger than the 256-byte pattern
    // period.
    for (const size_t size : { size_t{ 0 }, size_t{ 1 }, size_t{ 5000 } })
    {
        SCOPED_TRACE (size);
        const auto payload = makePayload (size);
        // wrap and unwrap are chained, so this proves only that they agree with each other; the
        // header test above pins the actual layout.
        const auto unwrapped = ClapStateFormat::unwrap (ClapStateFormat::wrap (payload));
        ASSERT_TRUE (unwrapped.has_value());
        EXPECT_EQ (toVector (*unwrapped), toVector (payload));
    }
}

TEST (ClapStateFormatTest, UnwrapRefusesDamagedData)
{
    // With a 64-byte payload the envelope is 76 bytes: header 0..11, payload 12..75.
    const auto envelope = ClapStateFormat::wrap (makePayload (64));

    struct Case
    {
        const char* name;
        std::function<void (juce::MemoryBlock&)> damage;
    };
    const Case cases[] = {
        { "empty", [] (juce::MemoryBlock& b) { b.reset(); } },
        { "header only, cut", [] (juce::MemoryBlock& b) { b.setSize (7); } },
        { "truncated payload", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); } },
        { "extra byte", [] (juce::MemoryBlock& b) { b.append ("x", 1); } },
        { "wrong magic", [] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[0] = 'X'; } },
        { "flipped payload bit",
          [] (juce::MemoryBlock& b) { static_cast<uint8_t*> (b.getData())[40] ^= 1; } },
        { "flipped hash bit", [] (juce::MemoryBlock& b) { static_cast<uint8_t*> (b.getData())[9] ^= 0x10; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case damages its own copy, so every case starts from the intact envelope and the
        // cases cannot add up.
        auto damaged = envelope;
        c.damage (damaged);
        EXPECT_FALSE (ClapStateFormat::unwrap (damaged).has_value());
    }
}

TEST (ClapStateFormatTest, WriteAllContinuesAfterShortWrites)
{
    const auto payload = makePayload (1000);
    // For each chunk argument, writeAll must return true and the stream must end up holding
    // exactly the 1000 payload bytes in order.
    for (const size_t chunk : { size_t{ 0 }, size_t{ 1 }, size_t{ 7 }, size_t{ 999 } })
    {
        SCOPED_TRACE (chunk);
        ClapTestOutputStream stream (chunk);
        ASSERT_TRUE (ClapStateFormat::writeAll (*stream.get(), payload.getData(), payload.getSize()));
        EXPECT_EQ (stream.bytes, toVector (payload));
    }
}

TEST (ClapStateFormatTest, WriteAllFailsOnAStreamError)
{
    const auto payload = makePayload (100);
    // Built with a second argument, 50, on top of the chunk argument; for this stream writeAll
    // must return false rather than true.
    ClapTestOutputStream stream (10, 50);
    EXPECT_FALSE (ClapStateFormat::writeAll (*stream.get(), payload.getData(), payload.getSize()));
}

TEST (ClapStateFormatTest, ReadAllContinuesAfterShortReadsUntilTheEnd)
{
    // 40000 bytes, so that even the 20000 chunk argument leaves more than one read before the end.
    const auto payload = toVector (makePayload (40000));
    for (const size_t chunk : { size_t{ 0 }, size_t{ 1 }, size_t{ 13 }, size_t{ 20000 } })
    {
        SCOPED_TRACE (chunk);
        ClapTestInputStream stream (payload, chunk);
        const auto read = ClapStateFormat::readAll (*stream.get());
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (toVector (*read), payload);
    }
}

TEST (ClapStateFormatTest, ReadAllFailsOnAStreamError)
{
    // With a second argument, 30, the stream is built to fail, and readAll must then return no
    // value at all rather than the bytes read so far.
    ClapTestInputStream stream (toVector (makePayload (100)), 10, 30);
    EXPECT_FALSE (ClapStateFormat::readAll (*stream.get()).has_value());
}

} // namespace

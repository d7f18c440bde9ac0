#pragma once

// The VST 2.4 declarations the deliverable and JUCE's VST host are built with (the generated copy
// of fst's headers comes first on the include path). fst's header has a stray semicolon, which
// this project's warning level would reject.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <pluginterfaces/vst2.x/aeffectx.h>
#pragma GCC diagnostic pop

#include <cstdint>

namespace orvane::test
{

/** A four-character code as the big-endian 32-bit number VST 2.4 uses ('Vk3r' -> 0x566B3372). */
constexpr std::int32_t fourCharacterCode (char a, char b, char c, char d) noexcept
{
    return (std::int32_t) (((std::uint32_t) (unsigned char)a << 24) |
                           ((std::uint32_t) (unsigned char)b << 16) |
                           ((std::uint32_t) (unsigned char)c << 8) | (std::uint32_t) (unsigned char)d);
}

} // namespace orvane::test

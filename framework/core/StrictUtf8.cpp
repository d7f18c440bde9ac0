#include "framework/core/StrictUtf8.h"

#include <cstdint>

namespace zarnik
{

namespace
{

/** The well-formed UTF-8 byte sequences of the Unicode Standard (chapter 3, table "Well-Formed
    UTF-8 Byte Sequences"), by lead byte. The narrower ranges of the second byte refuse overlong
    forms (after 0xE0 and 0xF0), surrogates (after 0xED) and code points above U+10FFFF (after
    0xF4); every later byte lies in 0x80..0xBF. */
struct LeadRange
{
    std::uint8_t firstLead;
    std::uint8_t lastLead;
    int continuationBytes;
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

constexpr LeadRange leadRanges[] = {
    { 0xc2, 0xdf, 1, 0x80, 0xbf }, // U+0080..U+07FF
    { 0xe0, 0xe0, 2, 0xa0, 0xbf }, // U+0800..U+0FFF
    { 0xe1, 0xec, 2, 0x80, 0xbf }, // U+1000..U+CFFF
    { 0xed, 0xed, 2, 0x80, 0x9f }, // U+D000..U+D7FF
    { 0xee, 0xef, 2, 0x80, 0xbf }, // U+E000..U+FFFF
    { 0xf0, 0xf0, 3, 0x90, 0xbf }, // U+10000..U+3FFFF
    { 0xf1, 0xf3, 3, 0x80, 0xbf }, // U+40000..U+FFFFF
    { 0xf4, 0xf4, 3, 0x80, 0x8f }, // U+100000..U+10FFFF
};

constexpr std::uint8_t firstNonAscii = 0x80;
constexpr std::uint8_t continuationMask = 0xc0;
constexpr std::uint8_t continuationTag = 0x80;

const LeadRange* findLeadRange (std::uint8_t lead) noexcept
{
    for (const auto& range : leadRanges)
        if (lead >= range.firstLead && lead <= range.lastLead)
            return &range;
    return nullptr;
}

} // namespace

bool isStrictUtf8 (const char* bytes, std::size_t numBytes) noexcept
{
    if (bytes == nullptr)
        return numBytes == 0;

    const auto* next = reinterpret_cast<const std::uint8_t*> (bytes);
    const auto* const end = next + numBytes;

    while (next != end)
    {
        const auto lead = *next++;
        if (lead == 0)
            return false;
        if (lead < firstNonAscii)
            continue;

        const auto* range = findLeadRange (lead);
        if (range == nullptr || end - next < range->continuationBytes)
            return false;

        if (next[0] < range->secondLow || next[0] > range->secondHigh)
            return false;
        for (int i = 1; i < range->continuationBytes; ++i)
            if ((next[i] & continuationMask) != continuationTag)
                return false;

        next += range->continuationBytes;
    }

    return true;
}

} // namespace zarnik

#include "framework/core/StrictUtf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct Utf8Case
{
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo (const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

/** Bytes from a list of byte values: literals with "\x.." would run into the digits after them. */
std::string bytesOf (std::initializer_list<unsigned char> values)
{
    return std::string (values.begin(), values.end());
}

const Utf8Case utf8Cases[] = {
    // Valid text, one character of each length and the first and last code point of each length.
    { "empty", "", true },
    { "ascii", "<Orvane_SETTINGS Drive=\"0.5\"/>", true },
    { "two_bytes", bytesOf ({ 'c', 'a', 'f', 0xc3, 0xa9 }), true },
    { "three_bytes", bytesOf ({ 0xe2, 0x82, 0xac }), true },
    { "four_bytes", bytesOf ({ 0xf0, 0x9f, 0x94, 0x94 }), true },
    { "U007F", bytesOf ({ 0x7f }), true },
    { "U0080", bytesOf ({ 0xc2, 0x80 }), true },
    { "U07FF", bytesOf ({ 0xdf, 0xbf }), true },
    { "U0800", bytesOf ({ 0xe0, 0xa0, 0x80 }), true },
    { "UD7FF_below_the_surrogates", bytesOf ({ 0xed, 0x9f, 0xbf }), true },
    { "UE000_above_the_surrogates", bytesOf ({ 0xee, 0x80, 0x80 }), true },
    { "UFFFF", bytesOf ({ 0xef, 0xbf, 0xbf }), true },
    { "U10000", bytesOf ({ 0xf0, 0x90, 0x80, 0x80 }), true },
    { "U10FFFF", bytesOf ({ 0xf4, 0x8f, 0xbf, 0xbf }), true },

    // Overlong forms: a code point in more bytes than it needs.
    { "overlong_L_as_in_the_fuzzer_input", bytesOf ({ 0xc1, 0x8c }), false },
    { "overlong_U007F_in_two_bytes", bytesOf ({ 0xc1, 0xbf }), false },
    { "overlong_nul_in_two_bytes", bytesOf ({ 0xc0, 0x80 }), false },
    { "overlong_U07FF_in_three_bytes", bytesOf ({ 0xe0, 0x9f, 0xbf }), false },
    { "overlong_slash_in_three_bytes", bytesOf ({ 0xe0, 0x80, 0xaf }), false },
    { "overlong_UFFFF_in_four_bytes", bytesOf ({ 0xf0, 0x8f, 0xbf, 0xbf }), false },

    // Surrogates, and code points beyond U+10FFFF.
    { "UD800_first_surrogate", bytesOf ({ 0xed, 0xa0, 0x80 }), false },
    { "UDFFF_last_surrogate", bytesOf ({ 0xed, 0xbf, 0xbf }), false },
    { "U110000", bytesOf ({ 0xf4, 0x90, 0x80, 0x80 }), false },
    { "lead_F5", bytesOf ({ 0xf5, 0x80, 0x80, 0x80 }), false },
    { "five_byte_form", bytesOf ({ 0xf8, 0x88, 0x80, 0x80, 0x80 }), false },

    // Bytes that cannot start a character, and continuations that are not.
    { "lone_continuation_80", bytesOf ({ 'a', 0x80, 'b' }), false },
    { "lone_continuation_BF", bytesOf ({ 0xbf }), false },
    { "lead_FE", bytesOf ({ 0xfe }), false },
    { "lead_FF", bytesOf ({ 0xff }), false },
    { "latin1_e_acute_before_A", bytesOf ({ 'b', 0xe9, 'A' }), false },
    { "ascii_where_a_continuation_belongs", bytesOf ({ 0xc3, 'a' }), false },
    { "lead_where_a_continuation_belongs", bytesOf ({ 0xe2, 0x82, 0xe2, 0x82, 0xac }), false },
    { "third_byte_not_a_continuation", bytesOf ({ 0xf0, 0x9f, 0x94, 0x7f }), false },

    // Sequences cut short at the end of the text.
    { "two_byte_form_cut", bytesOf ({ 'a', 0xc3 }), false },
    { "three_byte_form_cut", bytesOf ({ 0xe2, 0x82 }), false },
    { "four_byte_form_cut", bytesOf ({ 0xf0, 0x9f, 0x94 }), false },

    // A zero byte inside the length given: a juce::String would end there.
    { "nul_inside", bytesOf ({ 'a', 0x00, 'b' }), false },
    { "nul_at_the_end", bytesOf ({ 'a', 0x00 }), false },
};

} // namespace

class StrictUtf8Test : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P (StrictUtf8Test, AcceptsOnlyWellFormedText)
{
    const auto& c = GetParam();
    EXPECT_EQ (zarnik::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid);
}

TEST_P (StrictUtf8Test, ChecksExactlyTheLengthGiven)
{
    // A refusal must come from the bytes inside the length: the same bytes followed by more text,
    // or cut off before the first byte that differs from plain text, give the answer for those.
    const auto& c = GetParam();
    const auto longer = c.bytes + "tail";
    EXPECT_EQ (zarnik::isStrictUtf8 (longer.data(), c.bytes.size()), c.valid);

    const auto withBadByteAfter = c.bytes + std::string (1, '\xff');
    EXPECT_EQ (zarnik::isStrictUtf8 (withBadByteAfter.data(), c.bytes.size()), c.valid);

    std::size_t plainPrefix = 0;
    while (plainPrefix < c.bytes.size() && c.bytes[plainPrefix] > 0)
        ++plainPrefix;
    EXPECT_TRUE (zarnik::isStrictUtf8 (c.bytes.data(), plainPrefix));
}

INSTANTIATE_TEST_SUITE_P (Table, StrictUtf8Test, ::testing::ValuesIn (utf8Cases),
                          [] (const ::testing::TestParamInfo<Utf8Case>& testInfo)
                          { return std::string (testInfo.param.name); });

TEST (StrictUtf8LengthTest, ANullPointerIsOnlyTheEmptyText)
{
    EXPECT_TRUE (zarnik::isStrictUtf8 (nullptr, 0));
    EXPECT_FALSE (zarnik::isStrictUtf8 (nullptr, 1));
}

TEST (StrictUtf8LengthTest, TextUpToItsFirstZeroByteIsCheckedAsCallersPassIt)
{
    // Callers that read text up to its first zero byte pass the length up to that byte.
    const char text[] = "<a b=\"\xc3\xa9\"/>\0\xc1\x8c";
    EXPECT_TRUE (zarnik::isStrictUtf8 (text, std::strlen (text)));
    EXPECT_FALSE (zarnik::isStrictUtf8 (text, sizeof (text) - 1));
}

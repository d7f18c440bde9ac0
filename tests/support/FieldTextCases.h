#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <string>

namespace orvane::test
{

/** Text that may reach a text field from the clipboard, as raw bytes, named for a test. */
struct FieldTextCase
{
    const char* name;
    std::string bytes;
    /** Strict UTF-8: the field takes it unchanged. Otherwise the field refuses it whole. */
    bool valid;
};

inline void PrintTo (const FieldTextCase& c, std::ostream* os)
{
    *os << c.name;
}

/** The text as the clipboard hands it over: JUCE reads the clipboard's bytes with
    juce::String::fromUTF8, which keeps them as they are. */
inline juce::String clipboardText (const FieldTextCase& c)
{
    return juce::String::fromUTF8 (c.bytes.data(), static_cast<int> (c.bytes.size()));
}

/** Byte sequences cut short (a valid clipboard cut at JUCE's read limit ends so), the forms that
    strict UTF-8 refuses, and valid text of one to four bytes a character. */
inline const FieldTextCase fieldTextCases[] = {
    { "CutThreeByteSequence", "ab\xE2", false },
    { "CutFourByteSequence", "ab\xF0\x9F\x98", false },
    { "Surrogate", "a\xED\xA0\x80z", false },
    { "AboveU10FFFF", "a\xF4\x90\x80\x80z", false },
    { "OverlongZeroThenText", "a\xC0\x80zzzz", false },
    { "OverlongSlash", "a\xC0\xAFz", false },
    { "StrayContinuationByte", "a\x80z", false },
    { "Latin1", "caf\xE9", false },
    { "Ascii", "Bell 2", true },
    { "EAcute", "\xC3\xA9t\xC3\xA9", true },
    { "Cjk", "\xE9\x90\x98", true },
    { "Emoji", "\xF0\x9F\x94\x94", true },
};

} // namespace orvane::test

#pragma once

#include <cstddef>

namespace zarnik
{

/** Whether numBytes bytes are well-formed UTF-8 text that a juce::String holds as it is: every
    character in its shortest form, no surrogate (U+D800..U+DFFF), nothing above U+10FFFF, no
    stray continuation byte, no lead byte 0xC0, 0xC1 or 0xF5..0xFF, no sequence cut short, and no
    zero byte (a juce::String would end there, so the text checked would not be the text kept).

    JUCE's own check (juce::CharPointer_UTF8::isValidString) passes overlong forms, which
    juce::String then sizes by their decoded characters but copies byte by byte, past the end of
    its storage. Text from outside (host states, preset files, the clipboard, a host's parameter
    texts) is therefore checked with this before it becomes a juce::String. Callers that read text
    up to its first zero byte pass the length up to that byte.

    No bytes (numBytes 0) are valid; a null pointer is valid only with numBytes 0. Any thread; no
    allocation; looks at each byte once. */
bool isStrictUtf8 (const char* bytes, std::size_t numBytes) noexcept;

} // namespace zarnik

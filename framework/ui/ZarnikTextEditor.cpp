#include "framework/ui/ZarnikTextEditor.h"

#include "framework/core/StrictUtf8.h"

#include <cstring>

namespace zarnik
{

ZarnikTextEditor::ZarnikTextEditor (const juce::String& name)
    : juce::TextEditor (name)
{
}

void ZarnikTextEditor::insertTextAtCaret (const juce::String& text)
{
    if (isAcceptable (text))
        juce::TextEditor::insertTextAtCaret (text);
}

bool ZarnikTextEditor::isAcceptable (const juce::String& text) noexcept
{
    // The stored bytes, all of them: juce::String's own byte count decodes characters and stops at
    // an overlong zero (C0 80), which would let the bytes after it through unchecked.
    const auto* bytes = text.toRawUTF8();
    return isStrictUtf8 (bytes, std::strlen (bytes));
}

} // namespace zarnik

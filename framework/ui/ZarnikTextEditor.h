#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    The framework's text field: a juce::TextEditor that takes no text whose bytes are not strict
    UTF-8 (isStrictUtf8). Every field of ours is one, a label's editor included (ZarnikEditableLabel).

    Typed, pasted and composed text all reach the field through insertTextAtCaret. The clipboard
    belongs to whichever X client owns it, and JUCE reads its bytes into a juce::String unchecked;
    a juce::TextEditor keeps surrogates and forms beyond U+10FFFF in its text, cuts it at an overlong
    zero, and a multi-line one writes past its storage on a sequence cut short. Here such text is
    refused whole, before the field or its input filter sees it; the field's text and selection
    stay as they were. The bytes are checked up to the text's first zero byte, not as far as JUCE
    counts characters (an overlong zero ends JUCE's count early). An input filter set on the field
    (setInputFilter, setInputRestrictions) still applies to the text that is let in.

    Message thread only, like any component. The check reads the inserted bytes once, in place.
*/
class ZarnikTextEditor : public juce::TextEditor
{
public:
    /** An empty single-line field with the given component name. */
    explicit ZarnikTextEditor (const juce::String& name = {});

    /** Replaces the selection with text, as juce::TextEditor does, when isAcceptable (text); does
        nothing otherwise. */
    void insertTextAtCaret (const juce::String& text) override;

    /** Whether text may go into a field: the bytes of text up to its first zero byte are strict
        UTF-8 (empty text is). Any thread; no allocation. */
    static bool isAcceptable (const juce::String& text) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikTextEditor)
};

} // namespace zarnik

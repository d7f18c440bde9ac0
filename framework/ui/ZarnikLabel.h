#pragma once

#include "framework/ui/ZarnikEditableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A caption that can carry a click action: with onClick set, a press calls it and the pointer
    becomes a pointing hand over the label. Without it, it behaves as a plain juce::Label, except that
    an editor, if it is made editable, is the strict field of zarnik::ZarnikEditableLabel. */
class ZarnikLabel : public zarnik::ZarnikEditableLabel
{
public:
    ZarnikLabel (const juce::String& name, const juce::String& labelText);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;

    /** Called on the message thread when the label is pressed. */
    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikLabel)
};

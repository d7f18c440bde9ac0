#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    A juce::Label whose editor (when made editable with setEditable) is a ZarnikTextEditor, so typed
    and pasted text that is not strict UTF-8 never reaches the label. The editor is set up as
    juce::Label sets up its own: the label's font from the look and feel and its colours.

    Message thread only.
*/
class ZarnikEditableLabel : public juce::Label
{
public:
    /** A label with the given component name and text, not editable until setEditable. */
    explicit ZarnikEditableLabel (const juce::String& name = {}, const juce::String& labelText = {});

protected:
    /** A new ZarnikTextEditor with the name, font and colours of juce::Label's own editor; the
        label owns it. */
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikEditableLabel)
};

} // namespace zarnik

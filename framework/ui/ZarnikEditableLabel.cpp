#include "framework/ui/ZarnikEditableLabel.h"

#include "framework/ui/ZarnikTextEditor.h"

#include <memory>

namespace zarnik
{

ZarnikEditableLabel::ZarnikEditableLabel (const juce::String& name, const juce::String& labelText)
    : juce::Label (name, labelText)
{
}

juce::TextEditor* ZarnikEditableLabel::createEditorComponent()
{
    // juce::Label's editor carries the label's font and colours; the strict field takes them over.
    const std::unique_ptr<juce::TextEditor> plain (juce::Label::createEditorComponent());
    auto strict = std::make_unique<ZarnikTextEditor> (plain->getName());
    strict->applyFontToAllText (plain->getFont());
    plain->copyAllExplicitColoursTo (*strict);
    return strict.release();
}

} // namespace zarnik

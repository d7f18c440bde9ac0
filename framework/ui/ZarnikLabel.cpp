/*
 * Lets juce::Label handle the mouse first, then calls onClick on a press and shows a pointing hand
 * while onClick is set.
 */
#include "framework/ui/ZarnikLabel.h"

ZarnikLabel::ZarnikLabel (const juce::String& name, const juce::String& labelText)
    : zarnik::ZarnikEditableLabel (name, labelText)
{
}

void ZarnikLabel::mouseDown (const juce::MouseEvent& event)
{
    juce::Label::mouseDown (event);
    if (onClick)
        onClick();
}

void ZarnikLabel::mouseEnter (const juce::MouseEvent& event)
{
    juce::Label::mouseEnter (event);
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

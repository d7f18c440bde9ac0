/*
 * Fills in the parts that ItemBoxBase leaves to this box: a centred label covering the whole box
 * that shows the selected item's name, and a list layout at least as wide as the box, in one
 * column.
 */
#include "framework/ui/ValueBox.h"

namespace zarnik
{

ValueBox::ValueBox()
    : ItemBoxBase ({ sliderInterval, false, juce::dontSendNotification })
{
    lockable = true;

    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (labelFontHeight));
    // Clicks pass through the label to the box, which handles the presses.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void ValueBox::setItems (const juce::StringArray& names, const juce::Array<int>& ids,
                         const juce::Array<int>& separatorsBefore)
{
    // The old name goes, because the new items leave nothing selected.
    label.setText ({}, juce::dontSendNotification);
    replaceItems (names, ids, separatorsBefore);
}

void ValueBox::showSelectedItem()
{
    const auto& list = getItems();
    label.setText (list.getNumNames() == 0 ? juce::String (noItemsText) : list.getName (list.selectedIndex),
                   juce::dontSendNotification);
}

juce::PopupMenu::Options ValueBox::withListLayout (const juce::PopupMenu::Options& options) const
{
    return options.withMinimumWidth (getWidth()).withMaximumNumColumns (1);
}

void ValueBox::resized()
{
    label.setBounds (getLocalBounds());
}

} // namespace zarnik

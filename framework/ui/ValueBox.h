#pragma once

#include "framework/ui/detail/ItemBoxBase.h"

namespace zarnik
{

/**
    A label that shows the chosen item's name and opens a list of the items when clicked, with a
    lock mark and a "Parameter Lock" menu.

    A left press opens the list; a right press or Ctrl-press opens the lock menu when the box is
    lockable or random-lockable. The wheel moves an internal slider (never shown) and selects the
    item its value falls on, except for 50 ms after a choice from the list. A selection is
    announced with a change message; getValue then gives the new value, 1 for the first item down to
    0 for the last. The lock menu sends the lock messages of ControlMenu to the action listeners.

    Message thread only.
*/
class ValueBox : public detail::ItemBoxBase
{
public:
    static constexpr double sliderInterval = 0.001;
    static constexpr float labelFontHeight = 16.0f;
    /** The name shown when the box has no items. */
    static constexpr const char* noItemsText = "x";

    /** A lockable box. */
    ValueBox();

    /** Replaces the items and rebuilds the list; nothing is selected. ids: {-1} numbers the items
        by position, otherwise ids[position] is the value index of that item (see BoxItemList);
        separatorsBefore: the positions before which a separator stands in the list. */
    void setItems (const juce::StringArray& names, const juce::Array<int>& ids = { -1 },
                   const juce::Array<int>& separatorsBefore = {});

    /** The name the box shows. */
    juce::String getText() const { return label.getText(); }

    /** The component the menus are attached to; null for the box itself. */
    void setMenuTarget (juce::Component* target) noexcept { menuTarget = target; }

    void resized() override;

private:
    void showSelectedItem() override;
    juce::Component& getMenuTarget() override { return menuTarget != nullptr ? *menuTarget : *this; }
    /** As wide as the box at least, in one column. */
    juce::PopupMenu::Options withListLayout (const juce::PopupMenu::Options& options) const override;

    juce::Label label;
    juce::Component* menuTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBox)
};

} // namespace zarnik

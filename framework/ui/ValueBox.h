#pragma once

#include "framework/ui/BoxItemList.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
class ValueBox : public juce::Component,
                 public juce::Timer,
                 public juce::ChangeBroadcaster,
                 public juce::ActionBroadcaster
{
public:
    /** After a choice from the list the wheel is ignored for one period of this rate (50 ms). */
    static constexpr int listHoldHz = 20;
    static constexpr double sliderInterval = 0.001;
    static constexpr int sliderDragSensitivity = 4;
    static constexpr float labelFontHeight = 16.0f;
    /** The name shown when the box has no items. */
    static constexpr const char* noItemsText = "x";

    ValueBox();
    /** Clears the look and feel of the box and its menus. */
    ~ValueBox() override;

    /** Replaces the items and rebuilds the list; nothing is selected. ids: {-1} numbers the items
        by position, otherwise ids[position] is the value index of that item (see BoxItemList);
        separatorsBefore: the positions before which a separator stands in the list. */
    void setItems (const juce::StringArray& names, const juce::Array<int>& ids = { -1 },
                   const juce::Array<int>& separatorsBefore = {});

    /** Selects the item that stands for valueIndex, as a choice from the list would, without
        holding the wheel back; sends a change message only with sendNotification. */
    void setSelectedItem (int valueIndex, juce::NotificationType notification);

    /** Position of the selected item in the list, -1 for none. */
    int getSelectedIndex() const noexcept { return items.selectedIndex; }

    /** The internal slider's value: 1 for the first item down to 0 for the last. */
    double getValue() const { return slider.getValue(); }

    /** The name the box shows. */
    juce::String getText() const { return label.getText(); }

    /** The component the menus are attached to; null for the box itself. */
    void setMenuTarget (juce::Component* target) noexcept { menuTarget = target; }

    /** Style 4 decodes the lock picture again; every style then shows it in the mark. */
    void setLockIconStyle (int style);

    /** The lock mark, a child of the box shown while locked. */
    const juce::ImageComponent& getLockMark() const noexcept { return lockIcon; }

    /** The list as it will be shown. */
    const juce::PopupMenu& getListMenu() const noexcept { return listMenu; }

    /** Handles a result of the list: holds the wheel back for a moment (also when dismissed, 0) and
        selects the item of any other result. */
    void listMenuResult (int result);

    /** Builds the lock menu afresh and returns it. */
    juce::PopupMenu& buildLockMenu();

    /** Applies a lock menu result (ControlMenu box ids); others are ignored. */
    void lockMenuResult (int result);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;
    /** Ends the wheel's hold after a choice from the list. */
    void timerCallback() override;

    //==============================================================================
    bool lockable = true;
    bool locked = false;
    bool randomLockable = false;
    bool randomLocked = false;
    bool leftHandedMouse = false;

private:
    void select (int valueIndex);
    void rebuildListMenu();
    juce::Component* getMenuTarget() noexcept { return menuTarget != nullptr ? menuTarget : this; }
    static void listFinished (int result, ValueBox* box);
    static void lockMenuFinished (int result, ValueBox* box);

    juce::Slider slider;
    BoxItemList items;
    juce::PopupMenu listMenu;
    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    juce::PopupMenu lockMenu;
    juce::Label label;
    juce::Component* menuTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBox)
};

} // namespace zarnik

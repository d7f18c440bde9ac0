#pragma once

#include "framework/ui/BoxItemList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik::detail
{

/**
    What the value box and the image box share: the items and their list, the internal slider that
    the wheel moves, the lock mark and the "Parameter Lock" menu, and the reading of presses. A
    derived box shows the selected item (showSelectedItem) and fills itself in resized.

    A left press opens the list; a right press or Ctrl-press opens the lock menu when the box is
    lockable or random-lockable. The wheel moves the internal slider (never shown) and selects the
    item its value falls on, except for 50 ms after a choice from the list. A selection is
    announced with a change message; getValue then gives the new value, 1 for the first item down to
    0 for the last. The lock menu sends the lock messages of ControlMenu to the action listeners.

    Message thread only.
*/
class ItemBoxBase : public juce::Component,
                    public juce::Timer,
                    public juce::ChangeBroadcaster,
                    public juce::ActionBroadcaster
{
public:
    /** After a choice from the list the wheel is ignored for one period of this rate (50 ms). */
    static constexpr int listHoldHz = 20;
    static constexpr int sliderDragSensitivity = 4;

    /** Clears the look and feel of the box and its menus and releases the lock picture. */
    ~ItemBoxBase() override;

    /** Selects the item that stands for valueIndex, as a choice from the list would, without
        holding the wheel back; sends a change message only with sendNotification. */
    void setSelectedItem (int valueIndex, juce::NotificationType notification);

    /** Position of the selected item in the list, -1 for none. */
    int getSelectedIndex() const noexcept { return items.selectedIndex; }

    /** The internal slider's value: 1 for the first item down to 0 for the last. */
    double getValue() const { return slider.getValue(); }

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

    /** Applies a lock menu result (ControlMenu box ids); others are ignored. Locking sets locked
        (and shows the mark) only when lockable, and randomLocked only when randomLockable. */
    void lockMenuResult (int result);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Ends the wheel's hold after a choice from the list. */
    void timerCallback() override;

    //==============================================================================
    bool lockable = false;
    bool locked = false;
    bool randomLockable = false;
    bool randomLocked = false;
    bool leftHandedMouse = false;

protected:
    /** How a box's internal slider works. */
    struct SliderSettings
    {
        double interval;
        /** The wheel moves the slider by its velocity rather than by steps. */
        bool velocityBased;
        /** How the slider announces a value set by a selection. */
        juce::NotificationType notification;
    };

    explicit ItemBoxBase (const SliderSettings& sliderSettings);

    /** Replaces the items and rebuilds the list; nothing is selected. */
    void replaceItems (const juce::StringArray& names, const juce::Array<int>& ids,
                       const juce::Array<int>& separatorsBefore);

    const BoxItemList& getItems() const noexcept { return items; }

    /** Shows the item at getItems().selectedIndex (-1 for none) after a selection. */
    virtual void showSelectedItem() = 0;

    /** The component both menus are attached to. */
    virtual juce::Component& getMenuTarget() { return *this; }

    /** The options of the list menu, given those it shares with the lock menu. */
    virtual juce::PopupMenu::Options withListLayout (const juce::PopupMenu::Options& options) const
    {
        return options;
    }

private:
    void select (int valueIndex);
    void rebuildListMenu();
    static void listFinished (int result, ItemBoxBase* box);
    static void lockMenuFinished (int result, ItemBoxBase* box);

    juce::Slider slider;
    juce::NotificationType sliderNotification;
    BoxItemList items;
    juce::PopupMenu listMenu;
    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    juce::PopupMenu lockMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemBoxBase)
};

} // namespace zarnik::detail

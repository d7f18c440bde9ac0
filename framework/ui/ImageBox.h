#pragma once

#include "framework/ui/BoxItemList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    A picture of the chosen item that opens a list of the items when clicked, with a lock mark and
    a "Parameter Lock" menu.

    A left press opens the list; a right press or Ctrl-press opens the lock menu when the box is
    lockable or random-lockable (neither is set at first). The wheel moves an internal slider (never
    shown, velocity-based) and selects the item its value falls on, except for 50 ms after a
    choice from the list. A selection is announced with a change message; getValue then gives the
    new value, 1 for the first item down to 0 for the last. The lock menu sends the ControlMenu
    messages to the action listeners.

    Message thread only.
*/
class ImageBox : public juce::Component,
                 public juce::Timer,
                 public juce::ChangeBroadcaster,
                 public juce::ActionBroadcaster
{
public:
    /** After a choice from the list the wheel is ignored for one period of this rate (50 ms). */
    static constexpr int listHoldHz = 20;
    static constexpr double sliderInterval = 0.01;
    static constexpr int sliderDragSensitivity = 4;

    ImageBox();
    /** Clears the look and feel of the box and its menus and releases the pictures. */
    ~ImageBox() override;

    /** Replaces the items and their pictures (one per name, in the same order) and rebuilds the
        list; nothing is selected. ids as in BoxItemList: {-1} numbers the items by position. */
    void setItems (const juce::StringArray& names, const juce::Array<juce::Image>& pictures,
                   const juce::Array<int>& ids = { -1 });

    /** Selects the item that stands for valueIndex, as a choice from the list would, without
        holding the wheel back; sends a change message only with sendNotification. */
    void setSelectedItem (int valueIndex, juce::NotificationType notification);

    /** Position of the selected item in the list, -1 for none. */
    int getSelectedIndex() const noexcept { return items.selectedIndex; }

    /** The internal slider's value: 1 for the first item down to 0 for the last. */
    double getValue() const { return slider.getValue(); }

    /** The picture the box shows. */
    juce::Image getShownImage() const { return imageView.getImage(); }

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
    bool lockable = false;
    bool locked = false;
    bool randomLockable = false;
    bool randomLocked = false;
    bool leftHandedMouse = false;
    /** Keep the picture as it is when the selection changes. */
    bool hideImage = false;

private:
    void select (int valueIndex);
    void rebuildListMenu();
    static void listFinished (int result, ImageBox* box);
    static void lockMenuFinished (int result, ImageBox* box);

    juce::Slider slider;
    BoxItemList items;
    juce::PopupMenu listMenu;
    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    juce::PopupMenu lockMenu;
    juce::Array<juce::Image> itemImages;
    juce::ImageComponent imageView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageBox)
};

} // namespace zarnik

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    What the choice, value and image boxes share about locking: the items of their lock menu, the
    texts of the lock messages, the lock mark and the reading of a press with the left-handed option.

    The menu shows the current state: "Unlock" with a closed lock while locked, otherwise "Lock" with
    an open one; then a separator, "Lock All" and "Unlock All". The boxes send the messages to their
    action listeners; the window reads the controls' lock flags when it gets one.

    Message thread only.
*/
class BoxLockMenu
{
public:
    static constexpr int lockItemId = 5;
    static constexpr int unlockItemId = 6;
    static constexpr int lockAllItemId = 7;
    static constexpr int unlockAllItemId = 8;

    /** Sent after "Lock" or "Unlock". */
    static constexpr const char* lockUpdateMessage = "LockParameterUpdate";
    /** Sent for "Lock All". */
    static constexpr const char* lockAllMessage = "LockParameterAll";
    /** Sent for "Unlock All". */
    static constexpr const char* unlockAllMessage = "unLockParameterAll";

    /** Standard height of the items of the kit's context menus, in pixels. */
    static constexpr int menuItemHeight = 24;
    /** The lock mark's place in its control: (markInset, markInset), markSize square. */
    static constexpr int markInset = 2;
    static constexpr int markSize = 13;

    /** Appends the lock items to menu; their icons are drawn in iconColour. */
    static void addItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

    /** The embedded "lock.png", decoded. */
    static juce::Image loadLockImage();

    /** Makes mark a hidden child of owner at the mark's place, showing image, letting clicks through
        and staying on top of the other children. */
    static void setUpMark (juce::Component& owner, juce::ImageComponent& mark, const juce::Image& image);

    /** The modifiers of a press as a control reads them. With leftHanded, a right-button press
        becomes a left-button press and any other press a right-button (menu) press; keys stay. */
    static juce::ModifierKeys readPress (juce::ModifierKeys modifiers, bool leftHanded) noexcept;

    /** A copy of event with other modifiers. */
    static juce::MouseEvent withModifiers (const juce::MouseEvent& event,
                                           juce::ModifierKeys modifiers) noexcept;

    /** True for a press that asks for a context menu: the right button or Ctrl. */
    static bool isMenuPress (juce::ModifierKeys modifiers) noexcept;
};

} // namespace zarnik

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarnik
{

/** What the lockable controls of the window (knobs, switches, boxes) share: the numbering and texts
    of their context menus, the messages they send about locks, the left-handed mouse and the lock
    mark. Message thread only.
*/
namespace ControlMenu
{

/** Item ids of the controls' context menus. */
enum ItemId
{
    lockItem = 1,
    unlockItem = 2,
    lockAllItem = 3,
    unlockAllItem = 4,
    editValueItem = 8
};

/** Item ids of the lock items in the boxes' menus, whose lower ids are their list's items. */
enum BoxItemId
{
    boxLockItem = 5,
    boxUnlockItem = 6,
    boxLockAllItem = 7,
    boxUnlockAllItem = 8
};

/** Action messages a control sends after a lock item; none names the parameter, the receiver reads
    the controls' flags. */
inline constexpr const char* lockUpdateMessage = "LockParameterUpdate";
inline constexpr const char* lockAllMessage = "LockParameterAll";
inline constexpr const char* unlockAllMessage = "unLockParameterAll";

/** Standard item height of the controls' menus. */
inline constexpr int itemHeight = 24;

/** Adds the lock items: "Unlock" with a closed lock when locked, else "Lock" with an open one (the
    item shows the current state), a separator, "Lock All" and "Unlock All". The icons are drawn in
    iconColour. The four items get the ids firstId ("Lock") to firstId + 3 ("Unlock All"). */
void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour, int firstId = lockItem);

/** Applies a result of the lock items that addLockItems added with firstId: "Lock" and "Unlock" call
    setLocked with true and false, then send lockUpdateMessage; "Lock All" and "Unlock All" send
    lockAllMessage and unlockAllMessage. Messages go out through broadcaster; other results are
    ignored. */
void applyLockResult (int result, juce::ActionBroadcaster& broadcaster,
                      const std::function<void (bool)>& setLocked, int firstId = lockItem);

/** Opens the menu asynchronously at the mouse position with target as its target component. A
    chosen item (a non-zero result) goes to onResult, and only while target still exists. */
void showAsync (juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> onResult);

/** The buttons of a press as a control reads them: with the left-handed option a right-button press
    counts as a left-button press and any other press as a right-button press. */
juce::ModifierKeys forHand (juce::ModifierKeys modifiers, bool leftHandedMouse) noexcept;

/** True for a press that asks for a context menu: the right button or Ctrl. */
bool isMenuPress (juce::ModifierKeys modifiers) noexcept;

/** A copy of event with other modifiers. */
juce::MouseEvent withModifiers (const juce::MouseEvent& event, juce::ModifierKeys modifiers) noexcept;

/** The lock mark's picture, decoded from the embedded files. */
juce::Image loadLockImage();

/** Makes mark a hidden child of owner at (2, 2), 13 × 13, showing image, letting clicks through and
    staying above the other children. */
void setUpLockMark (juce::Component& owner, juce::ImageComponent& mark, const juce::Image& image);

/** Shows the lock mark exactly when its control is visible and locked. */
void updateLockMark (juce::Component& mark, const juce::Component& control, bool locked);

} // namespace ControlMenu

} // namespace zarnik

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

/** Action messages a control sends after a lock item; none names the parameter, the receiver reads
    the controls' flags. */
inline constexpr const char* lockUpdateMessage = "LockParameterUpdate";
inline constexpr const char* lockAllMessage = "LockParameterAll";
inline constexpr const char* unlockAllMessage = "unLockParameterAll";

/** Standard item height of the controls' menus. */
inline constexpr int itemHeight = 24;

/** Adds the lock items: "Unlock" with a closed lock when locked, else "Lock" with an open one (the
    item shows the current state), a separator, "Lock All" and "Unlock All". The icons are drawn in
    iconColour. */
void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

/** Opens the menu asynchronously at the mouse position with target as its target component. A
    chosen item (a non-zero result) goes to onResult, and only while target still exists. */
void showAsync (juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> onResult);

/** The buttons of a press as a control reads them: with the left-handed option a right-button press
    counts as a left-button press and any other press as a right-button press. */
juce::ModifierKeys forHand (juce::ModifierKeys modifiers, bool leftHandedMouse);

/** The lock mark's picture, decoded from the embedded files. */
juce::Image loadLockImage();

/** Shows the lock mark exactly when its control is visible and locked. */
void updateLockMark (juce::Component& mark, const juce::Component& control, bool locked);

} // namespace ControlMenu

} // namespace zarnik

/*
 * Keeps the items in a BoxItemList and derives everything else from the selection: each select
 * updates the derived box's display, rebuilds the list menu and moves the hidden slider, so
 * getValue, the ticked list entry and the wheel stay in step. Presses open the list or the lock
 * menu asynchronously. Their static finish callbacks reach the box through
 * ModalCallbackFunction::forComponent, which passes null once the box is deleted. The wheel and
 * the list share select; a short timer after a list result keeps the wheel from selecting.
 */
#include "framework/ui/detail/ItemBoxBase.h"

#include "framework/ui/ControlMenu.h"

namespace zarnik::detail
{

namespace
{

constexpr const char* lockSubmenuText = "Parameter Lock";
constexpr int lockIconStyleReload = 4;

} // namespace

ItemBoxBase::ItemBoxBase (const SliderSettings& sliderSettings)
    : sliderNotification (sliderSettings.notification)
{
    // Items map onto 0..1 through items.sliderValueFor, so the slider's own range never depends on
    // the item count.
    slider.setRange (0.0, 1.0, sliderSettings.interval);
    slider.setMouseDragSensitivity (sliderDragSensitivity);
    slider.setVelocityBasedMode (sliderSettings.velocityBased);

    // Decoded once and kept, so setLockIconStyle can show it again without decoding except for the
    // reload style.
    lockImage = ControlMenu::loadLockImage();
    ControlMenu::setUpLockMark (*this, lockIcon, lockImage);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ItemBoxBase::~ItemBoxBase()
{
    // Each of these was given a look and feel; clearing it here drops those references before the
    // members are destroyed.
    listMenu.setLookAndFeel (nullptr);
    lockMenu.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    lockIcon.setImage ({});
    lockImage = {};
}

void ItemBoxBase::replaceItems (const juce::StringArray& names, const juce::Array<int>& ids,
                                const juce::Array<int>& separatorsBefore)
{
    items.setItems (names, ids, separatorsBefore);
    rebuildListMenu();
}

void ItemBoxBase::setSelectedItem (int valueIndex, juce::NotificationType notification)
{
    // The selection and slider are updated before the message, so a listener calling getValue
    // reads the new value.
    select (valueIndex);
    if (notification != juce::dontSendNotification)
        sendChangeMessage();
}

void ItemBoxBase::select (int valueIndex)
{
    // The list position is stored before the display and menu are refreshed, because both read
    // items.selectedIndex.
    items.selectedIndex = items.positionOf (valueIndex);
    showSelectedItem();
    rebuildListMenu();
    slider.setValue (items.sliderValueFor (valueIndex), sliderNotification);
}

void ItemBoxBase::rebuildListMenu()
{
    listMenu.clear();
    // Read again on every rebuild, since the box's look and feel can change after construction.
    listMenu.setLookAndFeel (&getLookAndFeel());
    items.fillMenu (listMenu);
}

void ItemBoxBase::listMenuResult (int result)
{
    // Started even for a dismissal (0), so the wheel is held back after any close of the list.
    startTimerHz (listHoldHz);
    if (result == 0)
        return;
    select (items.valueIndexForResult (result));
    sendChangeMessage();
}

void ItemBoxBase::listFinished (int result, ItemBoxBase* box)
{
    // Null when the box was deleted while its list was open.
    if (box != nullptr)
        box->listMenuResult (result);
}

//==============================================================================
void ItemBoxBase::setLockIconStyle (int style)
{
    if (style == lockIconStyleReload)
        lockImage = ControlMenu::loadLockImage();
    lockIcon.setImage (lockImage);
}

juce::PopupMenu& ItemBoxBase::buildLockMenu()
{
    juce::PopupMenu lockItems;
    // The lock entries are drawn in the label text colour of this box.
    ControlMenu::addLockItems (lockItems, locked, findColour (juce::Label::textColourId),
                               ControlMenu::boxLockItem);
    lockMenu.clear();
    lockMenu.setLookAndFeel (&getLookAndFeel());
    lockMenu.addSubMenu (lockSubmenuText, lockItems);
    return lockMenu;
}

void ItemBoxBase::lockMenuResult (int result)
{
    ControlMenu::applyLockResult (
        result, *this,
        [this] (bool lock)
        {
            // One answer sets both flags independently; the mark follows only locked.
            if (lockable)
            {
                locked = lock;
                lockIcon.setVisible (lock);
            }
            if (randomLockable)
                randomLocked = lock;
        },
        ControlMenu::boxLockItem);
}

void ItemBoxBase::lockMenuFinished (int result, ItemBoxBase* box)
{
    // Result 0 is a dismissed menu and changes nothing.
    if (box != nullptr && result != 0)
        box->lockMenuResult (result);
}

//==============================================================================
void ItemBoxBase::mouseDown (const juce::MouseEvent& event)
{
    // The modifiers are adapted to leftHandedMouse before isMenuPress judges them.
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&getMenuTarget())
                             .withMousePosition()
                             .withStandardItemHeight (ControlMenu::itemHeight);

    if (ControlMenu::isMenuPress (modifiers))
    {
        // A menu press on a box that is neither lockable nor random-lockable does nothing; the
        // list is not opened either.
        if (lockable || randomLockable)
            buildLockMenu().showMenuAsync (
                options, juce::ModalCallbackFunction::forComponent (lockMenuFinished, this));
        return;
    }

    listMenu.setLookAndFeel (&getLookAndFeel());
    listMenu.showMenuAsync (withListLayout (options),
                            juce::ModalCallbackFunction::forComponent (listFinished, this));
}

void ItemBoxBase::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The slider moves even with no items or during the hold, so later wheel steps continue from
    // where the wheel left it.
    slider.mouseWheelMove (event, wheel);
    if (items.getCount() == 0)
        return;

    const int valueIndex = items.valueIndexForSlider (slider.getValue());
    // Nothing is sent while the value still falls on the selected item, which keeps small wheel
    // steps from repeating the change message.
    if (items.positionOf (valueIndex) == items.selectedIndex || isTimerRunning())
        return;
    select (valueIndex);
    sendChangeMessage();
}

void ItemBoxBase::timerCallback()
{
    // One-shot: stopping on the first tick makes the hold last exactly one period, 1000 / 20 = 50
    // ms.
    stopTimer();
}

} // namespace zarnik::detail

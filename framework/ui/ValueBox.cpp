#include "framework/ui/ValueBox.h"

#include "framework/ui/ControlMenu.h"

namespace zarnik
{

namespace
{

constexpr const char* lockSubmenuText = "Parameter Lock";
constexpr int lockIconStyleReload = 4;

} // namespace

ValueBox::ValueBox()
{
    slider.setRange (0.0, 1.0, sliderInterval);
    slider.setMouseDragSensitivity (sliderDragSensitivity);

    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (labelFontHeight));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    lockImage = ControlMenu::loadLockImage();
    ControlMenu::setUpLockMark (*this, lockIcon, lockImage);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ValueBox::~ValueBox()
{
    listMenu.setLookAndFeel (nullptr);
    lockMenu.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    lockIcon.setImage ({});
    lockImage = {};
}

void ValueBox::setItems (const juce::StringArray& names, const juce::Array<int>& ids,
                         const juce::Array<int>& separatorsBefore)
{
    items.setItems (names, ids, separatorsBefore);
    label.setText ({}, juce::dontSendNotification);
    rebuildListMenu();
}

void ValueBox::setSelectedItem (int valueIndex, juce::NotificationType notification)
{
    select (valueIndex);
    if (notification != juce::dontSendNotification)
        sendChangeMessage();
}

void ValueBox::select (int valueIndex)
{
    items.selectedIndex = items.positionOf (valueIndex);
    label.setText (items.getNumNames() == 0 ? juce::String (noItemsText)
                                            : items.getName (items.selectedIndex),
                   juce::dontSendNotification);
    rebuildListMenu();
    slider.setValue (items.sliderValueFor (valueIndex), juce::dontSendNotification);
}

void ValueBox::rebuildListMenu()
{
    listMenu.clear();
    listMenu.setLookAndFeel (&getLookAndFeel());
    items.fillMenu (listMenu, true);
}

void ValueBox::listMenuResult (int result)
{
    startTimerHz (listHoldHz);
    if (result == 0)
        return;
    select (items.valueIndexForResult (result));
    sendChangeMessage();
}

void ValueBox::listFinished (int result, ValueBox* box)
{
    if (box != nullptr)
        box->listMenuResult (result);
}

//==============================================================================
void ValueBox::setLockIconStyle (int style)
{
    if (style == lockIconStyleReload)
        lockImage = ControlMenu::loadLockImage();
    lockIcon.setImage (lockImage);
}

juce::PopupMenu& ValueBox::buildLockMenu()
{
    juce::PopupMenu lockItems;
    ControlMenu::addLockItems (lockItems, locked, findColour (juce::Label::textColourId),
                               ControlMenu::boxLockItem);
    lockMenu.clear();
    lockMenu.setLookAndFeel (&getLookAndFeel());
    lockMenu.addSubMenu (lockSubmenuText, lockItems);
    return lockMenu;
}

void ValueBox::lockMenuResult (int result)
{
    switch (result)
    {
    case ControlMenu::boxLockItem:
    case ControlMenu::boxUnlockItem:
    {
        const bool lock = result == ControlMenu::boxLockItem;
        if (lockable)
        {
            locked = lock;
            lockIcon.setVisible (lock);
        }
        if (randomLockable)
            randomLocked = lock;
        sendActionMessage (ControlMenu::lockUpdateMessage);
        break;
    }
    case ControlMenu::boxLockAllItem:
        sendActionMessage (ControlMenu::lockAllMessage);
        break;
    case ControlMenu::boxUnlockAllItem:
        sendActionMessage (ControlMenu::unlockAllMessage);
        break;
    default:
        break;
    }
}

void ValueBox::lockMenuFinished (int result, ValueBox* box)
{
    if (box != nullptr && result != 0)
        box->lockMenuResult (result);
}

//==============================================================================
void ValueBox::mouseDown (const juce::MouseEvent& event)
{
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (getMenuTarget())
                             .withMousePosition()
                             .withStandardItemHeight (ControlMenu::itemHeight);

    if (ControlMenu::isMenuPress (modifiers))
    {
        if (lockable || randomLockable)
            buildLockMenu().showMenuAsync (
                options, juce::ModalCallbackFunction::forComponent (lockMenuFinished, this));
        return;
    }

    listMenu.setLookAndFeel (&getLookAndFeel());
    listMenu.showMenuAsync (options.withMinimumWidth (getWidth()).withMaximumNumColumns (1),
                            juce::ModalCallbackFunction::forComponent (listFinished, this));
}

void ValueBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    slider.mouseWheelMove (event, wheel);
    if (items.getCount() == 0)
        return;

    const int valueIndex = items.valueIndexForSlider (slider.getValue());
    if (items.positionOf (valueIndex) == items.selectedIndex || isTimerRunning())
        return;
    select (valueIndex);
    sendChangeMessage();
}

void ValueBox::resized()
{
    label.setBounds (getLocalBounds());
}

void ValueBox::timerCallback()
{
    stopTimer();
}

} // namespace zarnik

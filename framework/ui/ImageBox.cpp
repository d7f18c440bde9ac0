#include "framework/ui/ImageBox.h"

#include "framework/ui/ControlMenu.h"

namespace zarnik
{

namespace
{

constexpr const char* lockSubmenuText = "Parameter Lock";
constexpr int lockIconStyleReload = 4;

} // namespace

ImageBox::ImageBox()
{
    slider.setRange (0.0, 1.0, sliderInterval);
    slider.setMouseDragSensitivity (sliderDragSensitivity);
    slider.setVelocityBasedMode (true);

    imageView.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (imageView);

    lockImage = ControlMenu::loadLockImage();
    ControlMenu::setUpLockMark (*this, lockIcon, lockImage);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ImageBox::~ImageBox()
{
    listMenu.setLookAndFeel (nullptr);
    lockMenu.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    lockIcon.setImage ({});
    lockImage = {};
    imageView.setImage ({});
    itemImages.clear();
}

void ImageBox::setItems (const juce::StringArray& names, const juce::Array<juce::Image>& pictures,
                         const juce::Array<int>& ids)
{
    items.setItems (names, ids, {});
    itemImages = pictures;
    rebuildListMenu();
}

void ImageBox::setSelectedItem (int valueIndex, juce::NotificationType notification)
{
    select (valueIndex);
    if (notification != juce::dontSendNotification)
        sendChangeMessage();
}

void ImageBox::select (int valueIndex)
{
    items.selectedIndex = items.positionOf (valueIndex);
    if (!hideImage)
        imageView.setImage (itemImages[items.selectedIndex]);
    rebuildListMenu();
    slider.setValue (items.sliderValueFor (valueIndex), juce::sendNotificationAsync);
}

void ImageBox::rebuildListMenu()
{
    listMenu.clear();
    listMenu.setLookAndFeel (&getLookAndFeel());
    items.fillMenu (listMenu, false);
}

void ImageBox::listMenuResult (int result)
{
    startTimerHz (listHoldHz);
    if (result == 0)
        return;
    select (items.valueIndexForResult (result));
    sendChangeMessage();
}

void ImageBox::listFinished (int result, ImageBox* box)
{
    if (box != nullptr)
        box->listMenuResult (result);
}

//==============================================================================
void ImageBox::setLockIconStyle (int style)
{
    if (style == lockIconStyleReload)
        lockImage = ControlMenu::loadLockImage();
    lockIcon.setImage (lockImage);
}

juce::PopupMenu& ImageBox::buildLockMenu()
{
    juce::PopupMenu lockItems;
    ControlMenu::addLockItems (lockItems, locked, findColour (juce::Label::textColourId),
                               ControlMenu::boxLockItem);
    lockMenu.clear();
    lockMenu.setLookAndFeel (&getLookAndFeel());
    lockMenu.addSubMenu (lockSubmenuText, lockItems);
    return lockMenu;
}

void ImageBox::lockMenuResult (int result)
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

void ImageBox::lockMenuFinished (int result, ImageBox* box)
{
    if (box != nullptr && result != 0)
        box->lockMenuResult (result);
}

//==============================================================================
void ImageBox::mouseDown (const juce::MouseEvent& event)
{
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (this).withMousePosition().withStandardItemHeight (
            ControlMenu::itemHeight);

    if (ControlMenu::isMenuPress (modifiers))
    {
        if (lockable || randomLockable)
            buildLockMenu().showMenuAsync (
                options, juce::ModalCallbackFunction::forComponent (lockMenuFinished, this));
        return;
    }

    listMenu.setLookAndFeel (&getLookAndFeel());
    listMenu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (listFinished, this));
}

void ImageBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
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

void ImageBox::resized()
{
    imageView.setBounds (getLocalBounds());
}

void ImageBox::timerCallback()
{
    stopTimer();
}

} // namespace zarnik

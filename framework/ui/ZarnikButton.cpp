/*
 * Paints one of two pictures chosen by the toggle state, set up either as a parameter-backed
 * switch with a lock mark and lock menu, or as a push button that a Timer keeps lit briefly after
 * release. Mouse buttons are mapped through ControlMenu::forHand. Right or Ctrl presses go to the
 * asynchronous lock menu and other clicks go to juce::ImageButton. The menu follows the button's
 * look and feel until destruction clears it.
 */
#include "framework/ui/ZarnikButton.h"

#include "framework/ui/ControlMenu.h"

namespace zarnik
{

namespace
{
constexpr int defaultSize = 50;
constexpr int lockMarkSize = 13;
constexpr int lockMarkOffset = 2;
constexpr int maximumNameLength = 50;
// Wheel deltas within plus or minus 0.01 on both axes change nothing.
constexpr double wheelThreshold = 0.01;
} // namespace

ZarnikButton::ZarnikButton()
{
    lockImage = ControlMenu::loadLockImage();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

ZarnikButton::~ZarnikButton()
{
    contextMenu.setLookAndFeel (nullptr);
}

//==============================================================================
void ZarnikButton::setup (juce::AudioProcessorParameter* newParameter, const juce::Image& offImage,
                          const juce::Image& onImage, int x, int y)
{
    // These are provisional bounds; setImages resizes the button to the off picture, and the
    // bounds are set again from the picture size below.
    setBounds (x, y, defaultSize, defaultSize);
    setImages (offImage, onImage);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);

    parameter = newParameter;
    if (parameter != nullptr)
    {
        lockable = true;
        // Only values above 0.5 count as on, so exactly 0.5 shows off.
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
        setTitle (parameter->getName (maximumNameLength));
    }

    // Out-of-range divisors are written back as 1; with divisor 2, a 100 by 60 picture gives a 50
    // by 30 button.
    if (scaleDivisor < 1 || scaleDivisor > 3)
        scaleDivisor = 1;
    setBounds (x, y, imageWidth / scaleDivisor, imageHeight / scaleDivisor);

    // With a parent, the mark is a sibling placed in parent coordinates two units inside the
    // button's corner; without one, it becomes the button's own child at (2, 2).
    if (auto* parent = getParentComponent())
    {
        parent->addChildComponent (lockIcon);
        lockIcon.setBounds (x + lockMarkOffset, y + lockMarkOffset, lockMarkSize, lockMarkSize);
    }
    else
    {
        addChildComponent (lockIcon);
        lockIcon.setBounds (lockMarkOffset, lockMarkOffset, lockMarkSize, lockMarkSize);
    }
    lockIcon.setVisible (false);
    lockIcon.setImage (lockImage);
    lockIcon.setInterceptsMouseClicks (false, false);

    contextMenu.setLookAndFeel (&getLookAndFeel());
}

void ZarnikButton::setupImages (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                                juce::Button::Listener* buttonListener)
{
    setBounds (x, y, defaultSize, defaultSize);
    setImages (offImage, onImage);
    // As a push button, clicks do not toggle it; mouseDown and the release timer light it instead,
    // and lockable stays false.
    setClickingTogglesState (false);
    if (buttonListener != nullptr)
        addListener (buttonListener);
    imageWidth = offImage.getWidth();
    imageHeight = offImage.getHeight();
    setTriggeredOnMouseDown (true);
}

void ZarnikButton::setImages (const juce::Image& offImage, const juce::Image& onImage)
{
    // Resizes the button to the off picture, rescales pictures with the button while keeping
    // proportions, has no hover picture, and uses alpha threshold 0 so the whole area takes
    // clicks.
    juce::ImageButton::setImages (true, true, true, offImage, 1.0f, {}, {}, 1.0f, {}, onImage, 1.0f, {},
                                  0.0f);
    imageWidth = offImage.getWidth();
    imageHeight = offImage.getHeight();
}

void ZarnikButton::attach (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
        addListener (buttonListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void ZarnikButton::updateFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
}

juce::Image ZarnikButton::getCurrentImage() const
{
    return getToggleState() ? getDownImage() : getNormalImage();
}

void ZarnikButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Only the toggle state picks the picture: hovering and pressing show no picture of their own.
    const auto image = getCurrentImage();
    if (!image.isValid())
        return;

    // Fits the picture centred and in proportion; a 100 by 60 picture in a 50 by 50 button draws
    // at 50 by 30, 10 units down.
    const auto area = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat())
                          .toNearestInt();
    getLookAndFeel().drawImageButton (g, const_cast<juce::Image*> (&image), area.getX(), area.getY(),
                                      area.getWidth(), area.getHeight(), {}, 1.0f, *this);
}

//==============================================================================
void ZarnikButton::mouseDown (const juce::MouseEvent& event)
{
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);

    // Right or Ctrl presses never reach the base class, so they never toggle or click the button.
    if (modifiers.isRightButtonDown() || modifiers.isCtrlDown())
    {
        if (lockable)
            showContextMenu();
        return;
    }

    // A push button shows its on picture while pressed.
    if (!getClickingTogglesState())
        setToggleState (true, juce::dontSendNotification);
    juce::ImageButton::mouseDown (event);
}

void ZarnikButton::mouseUp (const juce::MouseEvent& event)
{
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);
    // Only a plain release of a push button starts the timer; timerCallback turns the picture off
    // after releaseGlowMs and then stops the timer, so it fires once.
    if (!modifiers.isCtrlDown() && !modifiers.isRightButtonDown() && !getClickingTogglesState())
        startTimer (releaseGlowMs);

    juce::ImageButton::mouseUp (event);
}

void ZarnikButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

void ZarnikButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto dy = static_cast<double> (wheel.deltaY);
    const auto dx = static_cast<double> (wheel.deltaX);

    // Up or left turns the button on and down or right turns it off, with a notification; for
    // example, deltaY 0.005 with deltaX 0 does nothing.
    if (dy > wheelThreshold || dx < -wheelThreshold)
        setToggleState (true, juce::sendNotification);
    else if (dy < -wheelThreshold || dx > wheelThreshold)
        setToggleState (false, juce::sendNotification);
}

void ZarnikButton::visibilityChanged()
{
    juce::ImageButton::visibilityChanged();
    ControlMenu::updateLockMark (lockIcon, *this, locked);
}

void ZarnikButton::lookAndFeelChanged()
{
    juce::ImageButton::lookAndFeelChanged();
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

bool ZarnikButton::keyPressed (const juce::KeyPress&)
{
    // Returns false without calling the base class, so no key clicks the button and key presses go
    // on to other components.
    return false;
}

//==============================================================================
void ZarnikButton::buildContextMenu()
{
    // Clearing first means each opening lists the lock items once.
    contextMenu.clear();
    ControlMenu::addLockItems (contextMenu, locked, findColour (juce::Label::textColourId));
}

void ZarnikButton::showContextMenu()
{
    buildContextMenu();
    ControlMenu::showAsync (contextMenu, *this, [this] (int id) { contextMenuResult (id); });
}

void ZarnikButton::contextMenuResult (int id)
{
    ControlMenu::applyLockResult (id, *this,
                                  [this] (bool shouldLock)
                                  {
                                      locked = shouldLock;
                                      lockIcon.setVisible (locked);
                                      // Raises the mark above its siblings without taking keyboard
                                      // focus.
                                      lockIcon.toFront (false);
                                      ControlMenu::updateLockMark (lockIcon, *this, locked);
                                  });
}

} // namespace zarnik

/*
 * A rotary slider that paints the filmstrip frame matching its value and shows that value in one
 * way per displayMode. Mode 0 uses a label under the knob that timers switch between name and
 * value, mode 1 a popup display, and mode 2 a fading bubble. Mode 3 shows no label and offers
 * neither the value editor nor the lock menu. attach() sets parameter, range, filmstrip and
 * bounds, and later calls read the frame sizes it stores. Displays and the value editor are built
 * on first use inside bubbleParent and hidden by timers the mouse handlers start.
 */
#include "framework/ui/ZarnikKnob.h"

#include "framework/ui/ControlMenu.h"

#include <cmath>

namespace zarnik
{

namespace
{
// This is the longest value text asked of the parameter for the label and popup display.
constexpr int maximumValueTextLength = 4;
constexpr int maximumNameLength = 50;
// Without a parameter, the knob runs from 0 to 1 in steps of 0.001, starts at and resets to 0.5,
// and shows "na".
constexpr double parameterlessInterval = 0.001;
constexpr double parameterlessDefault = 0.5;
constexpr const char* noParameterText = "na";

// Timings of the value displays, in milliseconds.
constexpr int labelRefreshAfterEnterMs = 200;
constexpr int labelRefreshAfterExitMs = 450;
constexpr int labelRestoreAfterEditMs = 50;
constexpr int popupHideMs = 500;
constexpr int bubbleHideMs = 500;
constexpr int bubbleHideAfterWheelMs = 600;
constexpr int bubbleHideAfterDoubleClickMs = 600;
constexpr int editorHideOnPressMs = 150;
constexpr int editorHideOnBubblePressMs = 250;
} // namespace

//==============================================================================
ZarnikKnob::ZarnikKnob (const juce::String& name)
    : juce::Slider (name)
{
    lockImage = ControlMenu::loadLockImage();
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

ZarnikKnob::~ZarnikKnob()
{
    // Clears the menu's and label's look and feel, then destroys the displays and editor, which
    // hold a reference to this knob, while every other member still exists.
    contextMenu.setLookAndFeel (nullptr);
    valueLabel.setLookAndFeel (nullptr);
    bubble.reset();
    popupDisplay.reset();
    valueEditor.reset();
}

//==============================================================================
void ZarnikKnob::attach (juce::AudioProcessorParameter* newParameter, const juce::Image& newFilmstrip,
                         int newFrameCount, int x, int y)
{
    // Setting the parameter first makes parameterName ready before setFilmstrip below writes it
    // into the label.
    setParameter (newParameter);

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (parameter != nullptr)
    {
        // The interval is one over the step count, so a parameter reporting 4 steps snaps to
        // multiples of 0.25.
        setKnobRange (0.0, 1.0, 1.0 / parameter->getNumSteps());
        setValue (parameter->getValue(), juce::dontSendNotification);
        if (!showNameWhenIdle)
            valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        // Alt double-click, and Alt-click through mouseDown, return the knob to the parameter's
        // default.
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
        if (displayMode != 3)
            lockable = valueEditable = randomLockable = true;
        setTitle (parameter->getName (maximumNameLength));
    }
    else
    {
        setKnobRange (0.0, 1.0, parameterlessInterval);
        setValue (parameterlessDefault, juce::dontSendNotification);
        if (!showNameWhenIdle)
            valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        setDoubleClickReturnValue (true, parameterlessDefault, juce::ModifierKeys::altModifier);
    }

    setFilmstrip (newFilmstrip, newFrameCount);
    labelGap = displayMode == 0 ? 10.0f : 0.0f;
    setKnobPosition (x, y, 0, 0.0f, labelGap);
}

void ZarnikKnob::setParameter (juce::AudioProcessorParameter* newParameter)
{
    parameter = newParameter;
    parameterName = parameter != nullptr ? parameter->getName (maximumNameLength) : juce::String();

    // The label is left alone while the mouse is over it or it is being edited.
    if (showNameWhenIdle && !mouseIsDown && !isLabelBusy())
        valueLabel.setText (parameterName, juce::dontSendNotification);
}

void ZarnikKnob::setFilmstrip (const juce::Image& newFilmstrip, int newFrameCount)
{
    filmstrip = newFilmstrip;

    // Frames are stacked top to bottom: a 64 by 6400 strip with 100 frames gives 64 by 64 frames
    // and lastFrame 99. An invalid strip, or a count of 0 or less, leaves the counts at 0, and
    // paint then draws nothing.
    if (filmstrip.isValid() && newFrameCount > 0)
    {
        frameCount = newFrameCount;
        lastFrame = frameCount - 1;
        frameWidth = filmstrip.getWidth();
        frameHeight = filmstrip.getHeight() / frameCount;
    }
    else
    {
        frameCount = lastFrame = 0;
    }

    if (displayMode == 0)
    {
        addAndMakeVisible (valueLabel);
        valueLabel.setFont (labelFont);
        valueLabel.setJustificationType (juce::Justification::centred);
        valueLabel.setText (parameterName, juce::dontSendNotification);
        // The label is edited on double-click only and keeps typed text on loss of focus; the knob
        // hears its text and editor changes as a listener, and its mouse events as a mouse
        // listener.
        valueLabel.setEditable (false, true, false);
        valueLabel.addListener (this);
        valueLabel.addMouseListener (this, true);
    }
    else
    {
        valueLabel.setVisible (false);
    }
    repaint();
}

void ZarnikKnob::setKnobPosition (int x, int y, int extraWidth, float newLabelX, float newLabelGap)
{
    const int s = juce::jmax (scaleDivisor, 1);

    // Outside mode 0 the bounds are just the scaled, rounded frame: a 64 by 64 frame with divisor
    // 2 gives 32 by 32.
    if (displayMode != 0)
    {
        setBounds (x, y, static_cast<int> (std::lround (static_cast<double> (frameWidth) / s)),
                   static_cast<int> (std::lround (static_cast<double> (frameHeight) / s)));
        return;
    }

    imageX = static_cast<float> (extraWidth) * 0.5f;
    labelX = newLabelX;
    labelGap = newLabelGap;
    // Mode 0 adds the gap and label height: frameHeight 64, gap 10 and divisor 2 give 37 units
    // plus labelHeight.
    setBounds (x, y, (extraWidth + frameWidth) / s,
               static_cast<int> ((labelGap + static_cast<float> (frameHeight)) / static_cast<float> (s) +
                                 labelHeight));
    placeLabel (labelX);
}

void ZarnikKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
    rangeLength = getMaximum() - getMinimum();
}

juce::String ZarnikKnob::getTextFromValue (double value)
{
    return parameter != nullptr ? parameter->getText (static_cast<float> (value), maximumValueTextLength)
                                : juce::String (noParameterText);
}

double ZarnikKnob::getParameterValueForText (const juce::String& text) const
{
    return parameter != nullptr ? parameter->getValueForText (text) : 0.0;
}

void ZarnikKnob::setMenuLookAndFeel (juce::LookAndFeel* menuLookAndFeel)
{
    contextMenu.setLookAndFeel (menuLookAndFeel);
    valueLabel.setLookAndFeel (menuLookAndFeel);
}

//==============================================================================
int ZarnikKnob::getCurrentFrame() const
{
    // A zero range or a single frame always shows frame 0.
    if (rangeLength <= 0.0 || lastFrame <= 0)
        return 0;

    // The 0-to-1 position times lastFrame is truncated: value 0.5 with lastFrame 99 gives 49.5, so
    // frame 49, and the top value gives 99.
    const auto position = (getValue() - getMinimum()) / rangeLength;
    return juce::jlimit (0, lastFrame, static_cast<int> (position * lastFrame));
}

void ZarnikKnob::paint (juce::Graphics& g)
{
    if (!filmstrip.isValid() || frameCount == 0)
        return;

    const int s = juce::jmax (scaleDivisor, 1);
    // Copies the current frame's row of the strip into a rectangle scaled down by the divisor, at
    // imageX.
    g.drawImage (filmstrip, static_cast<int> (imageX), 0, frameWidth / s, frameHeight / s, 0,
                 getCurrentFrame() * frameHeight, frameWidth, frameHeight, false);
}

//==============================================================================
void ZarnikKnob::mouseDown (const juce::MouseEvent& event)
{
    mouseIsDown = true;
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);

    // Alt-click resets the knob as a double-click would; Alt, Shift and right-button presses
    // return before the base class, so none of them starts a drag.
    if (modifiers.isAltDown())
    {
        juce::Slider::mouseDoubleClick (event);
        return;
    }

    if (valueEditable && modifiers.isShiftDown())
    {
        openValueEditor();
        return;
    }

    if (modifiers.isRightButtonDown())
    {
        if (valueEditable || lockable || randomLockable)
            showContextMenu();
        return;
    }

    // Asks an open editor to hide after 150 ms; bubble mode asks again with 250 ms.
    startEditorHideTimer (editorHideOnPressMs);
    if (displayMode == 1)
    {
        showPopupDisplay();
    }
    else if (displayMode == 2)
    {
        startEditorHideTimer (editorHideOnBubblePressMs);
        auto& shown = updateBubble();
        if (shown.getAlpha() < shown.targetAlpha)
            shown.fadeIn();
    }

    juce::Slider::mouseDown (event);
}

void ZarnikKnob::mouseDrag (const juce::MouseEvent& event)
{
    mouseIsDown = true;
    // The base class moves the value first, so the displays below show the new value.
    juce::Slider::mouseDrag (event);

    if (displayMode == 0)
    {
        showValueInLabel();
    }
    else if (displayMode == 1)
    {
        showPopupDisplay();
    }
    else if (displayMode == 2 && !event.mods.isShiftDown())
    {
        startEditorHideTimer (editorHideOnPressMs);
        auto& shown = updateBubble();
        if (!shown.isVisible())
            shown.fadeIn();
    }

    // Turning the knob closes an open value editor at once.
    if (valueEditable && valueEditor != nullptr)
        valueEditor->hideNow();
}

void ZarnikKnob::mouseUp (const juce::MouseEvent& event)
{
    mouseIsDown = false;
    if (displayMode == 1 && popupDisplay != nullptr)
        popupDisplay->startTimer (popupHideMs);
    else if (displayMode == 2 && bubble != nullptr)
        bubble->startTimer (bubbleHideMs);

    juce::Slider::mouseUp (event);
}

void ZarnikKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The knob also receives the label's mouse events; a double-click on the label opens the
    // label's editor and must not reset the knob.
    if (event.eventComponent != this)
        return;

    juce::Slider::mouseDoubleClick (event);

    if (displayMode == 2 && bubble != nullptr)
    {
        bubble->showValue();
        if (bubble->getAlpha() < bubble->targetAlpha)
            bubble->fadeIn();
        bubble->startTimer (bubbleHideAfterDoubleClickMs);
    }
}

void ZarnikKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (displayMode == 0)
        showValueInLabel();

    if (parameter != nullptr && parameter->isDiscrete() && parameter->getNumSteps() > 1)
    {
        // One choice per wheel step, cycling from the last choice to the first and back.
        const double step = 1.0 / (parameter->getNumSteps() - 1);
        double delta = wheel.deltaY > 0.0f ? step : -step;
        if (wheel.isReversed)
            delta = -delta;

        // With 4 steps, step is 1/3; from 1.0 a step up gives 4/3, which is above the maximum, so
        // the value wraps to 0. An event with deltaY 0 counts as a step down.
        auto next = std::round ((getValue() + delta) / step) * step;
        if (next > getMaximum())
            next = getMinimum();
        else if (next < getMinimum())
            next = getMaximum();

        // The synchronous notification gives listeners the new value before the label is
        // rewritten.
        setValue (next, juce::sendNotificationSync);
        if (!showNameWhenIdle)
            valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    }
    else
    {
        juce::Slider::mouseWheelMove (event, wheel);
    }

    if (displayMode == 1)
    {
        showPopupDisplay();
        // showPopupDisplay has just built the display if it was missing, so the pointer is set
        // here.
        popupDisplay->startTimer (popupHideMs);
    }
    else if (displayMode == 2)
    {
        startEditorHideTimer (editorHideOnPressMs);
        auto& shown = updateBubble();
        if (shown.getAlpha() < shown.targetAlpha)
            shown.fadeIn();
        shown.startTimer (bubbleHideAfterWheelMs);
    }
}

void ZarnikKnob::mouseEnter (const juce::MouseEvent& event)
{
    juce::Slider::mouseEnter (event);
    if (displayMode == 0)
        startTimer (labelTimer, labelRefreshAfterEnterMs);
    // Tells action listeners that the mouse entered this knob.
    sendActionMessage (mouseEnterMessage);
}

void ZarnikKnob::mouseExit (const juce::MouseEvent& event)
{
    juce::Slider::mouseExit (event);
    if (displayMode == 0)
    {
        if (!valueLabel.isBeingEdited())
            startTimer (labelTimer, labelRefreshAfterExitMs);
    }
    else if (displayMode == 1 && popupDisplay != nullptr)
    {
        popupDisplay->startTimer (popupHideMs);
    }
    else if (displayMode == 2 && bubble != nullptr)
    {
        bubble->startTimer (bubbleHideMs);
    }
}

void ZarnikKnob::visibilityChanged()
{
    ControlMenu::updateLockMark (lockIcon, *this, locked);
}

void ZarnikKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
void ZarnikKnob::timerCallback (int timerId)
{
    if (timerId != labelTimer)
        return;

    // Editing stops the refresh; editorHidden starts the timer again 50 ms after the editor
    // closes.
    if (valueLabel.isBeingEdited())
    {
        stopTimer (labelTimer);
        return;
    }

    // Keep refreshing while the value can change under the mouse.
    if (mouseIsDown || valueLabel.isMouseOver (true))
    {
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        return;
    }

    // Once the mouse is up and off the label, the name comes back when showNameWhenIdle is set,
    // and the timer stops.
    if (showNameWhenIdle)
        valueLabel.setText (parameterName, juce::dontSendNotification);
    stopTimer (labelTimer);
}

void ZarnikKnob::labelTextChanged (juce::Label*)
{
    // The parameter parses the text to its normalised value; with no parameter, any text gives 0.
    setValue (getParameterValueForText (valueLabel.getText()), juce::sendNotificationSync);
    if (!showNameWhenIdle)
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void ZarnikKnob::editorShown (juce::Label*, juce::TextEditor&)
{
    // Centres the wider editor under the knob: width 60 and labelEditorWidth 80 move it 10 units
    // left of labelX.
    placeLabel (labelX + static_cast<float> (getWidth() / 2 - labelEditorWidth / 2));
}

void ZarnikKnob::editorHidden (juce::Label*, juce::TextEditor&)
{
    placeLabel (labelX);
    startTimer (labelTimer, labelRestoreAfterEditMs);
}

bool ZarnikKnob::isLabelBusy() const
{
    return valueLabel.isMouseOver (true) || valueLabel.isBeingEdited();
}

void ZarnikKnob::showValueInLabel()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void ZarnikKnob::placeLabel (float x)
{
    const int s = juce::jmax (scaleDivisor, 1);
    // The label sits 6 picture pixels below the frame, scaled, and is as wide as the knob:
    // frameHeight 64 with divisor 2 puts it at y 35.
    valueLabel.setBounds (static_cast<int> (x), (frameHeight + 6) / s, getWidth(), labelHeight);
}

//==============================================================================
void ZarnikKnob::buildContextMenu()
{
    // The menu is rebuilt from scratch each time; the separator appears only when both the edit
    // item and the lock submenu are present.
    contextMenu.clear();

    if (valueEditable)
    {
        contextMenu.addItem (ControlMenu::editValueItem, "Edit Value");
        if (lockable)
            contextMenu.addSeparator();
    }

    if (lockable)
    {
        juce::PopupMenu lockMenu;
        ControlMenu::addLockItems (lockMenu, locked, findColour (juce::Label::textColourId));
        contextMenu.addSubMenu ("Parameter Lock", lockMenu);
    }
}

void ZarnikKnob::showContextMenu()
{
    buildContextMenu();
    ControlMenu::showAsync (contextMenu, *this, [this] (int id) { contextMenuResult (id); });
}

void ZarnikKnob::contextMenuResult (int id)
{
    if (id == ControlMenu::editValueItem)
    {
        openValueEditor();
        return;
    }

    ControlMenu::applyLockResult (id, *this,
                                  [this] (bool shouldLock)
                                  {
                                      // A knob that cannot be locked only hides its mark.
                                      if (!lockable)
                                      {
                                          lockIcon.setVisible (false);
                                          return;
                                      }
                                      // Locking sets locked and randomLocked together.
                                      locked = randomLocked = shouldLock;
                                      ControlMenu::updateLockMark (lockIcon, *this, locked);
                                  });
}

//==============================================================================
void ZarnikKnob::addToBubbleParent (juce::Component& component)
{
    // Without a bubbleParent, the display is built but added to no parent.
    if (bubbleParent != nullptr)
        bubbleParent->addChildComponent (component);
}

void ZarnikKnob::showPopupDisplay()
{
    if (popupDisplay == nullptr)
    {
        // The display is built on first use and kept; each call refreshes its text and position.
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);
        addToBubbleParent (*popupDisplay);
    }

    popupDisplay->setVisible (true);
    popupDisplay->text = getTextFromValue (getValue());
    popupDisplay->setPosition (this, bubbleDistance, bubbleArrowLength);
    popupDisplay->repaint();
}

void ZarnikKnob::deletePopupDisplay()
{
    popupDisplay.reset();
}

ZarnikKnob::ZarnikBubbleKnob& ZarnikKnob::updateBubble()
{
    if (bubble == nullptr)
    {
        // The bubble is built on first use, and every call refreshes the shown value.
        bubble = std::make_unique<ZarnikBubbleKnob> (*this);
        addToBubbleParent (*bubble);
    }
    bubble->showValue();
    return *bubble;
}

void ZarnikKnob::startEditorHideTimer (int milliseconds)
{
    // Does nothing unless the value editor is enabled and has been opened.
    if (valueEditable && valueEditor != nullptr)
        valueEditor->hideAfter (milliseconds);
}

void ZarnikKnob::openValueEditor()
{
    constexpr int maximumEditTextLength = 12;
    const bool existed = valueEditor != nullptr;

    // A fade-out still running has hidden the editor but left it at its old opacity, where it
    // would not fade in again; finished at once, it leaves the editor transparent.
    if (existed)
        valueEditor->animator.cancelAllAnimations (true);

    // An existing editor is faded in again unless it is still more opaque than its target.
    if (existed && !(valueEditor->getAlpha() > valueEditor->targetAlpha))
        valueEditor->fadeIn();

    if (!existed)
    {
        // A new editor fades in only after its bounds and text are set below.
        valueEditor = std::make_unique<ZarnikBubbleEditValueKnob> (*this);
        addToBubbleParent (*valueEditor);
    }

    auto& editor = *valueEditor;
    const auto text = parameter != nullptr ? parameter->getText (parameter->getValue(), maximumEditTextLength)
                                           : juce::String (noParameterText);
    const int width = juce::jmax (getWidth(), ZarnikBubbleEditValueKnob::minimumWidth);
    // The editor is centred under the knob and 5 units below it; for a knob 40 wide at x 100 and
    // an editor 60 wide, x is 90 plus bubbleOffsetX.
    editor.setBounds (static_cast<int> (bubbleOffsetX) + getX() - (width - getWidth()) / 2,
                      static_cast<int> (bubbleOffsetY) + getY() + getHeight() + 5, width,
                      ZarnikBubbleEditValueKnob::height);
    editor.editor.setBounds (0, -2, width, ZarnikBubbleEditValueKnob::height);
    editor.editor.setText (text, false);
    editor.repaint();

    if (!existed)
        editor.fadeIn();

    editor.editor.grabKeyboardFocus();
    // Focus plus a full selection lets typing replace the shown value.
    editor.editor.selectAll();
}

} // namespace zarnik

#pragma once

#include "framework/ui/ZarnikEditableLabel.h"
#include "framework/ui/ZarnikTextEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarnik
{

/** The rotary control of the window: draws one frame of a vertical picture strip for its value, is
    bound to one host parameter, and shows the value in one of four ways (displayMode): 0 a label
    under the picture, 1 a bubble pointing at the knob, 2 a bubble fading in under it, 3 nothing.

    Shift-click (or "Edit Value" in its menu) opens a small editor to type a value; Alt-click returns
    to the parameter's default. The right button opens a menu with "Edit Value" and a "Parameter
    Lock" submenu. It tells its action listeners "ZarnikKnobName" when the mouse enters and sends
    the lock messages of ControlMenu; the slider listeners (the window) get the value changes and
    write the parameter. The knob itself only writes its parameter for a typed value.

    Bubbles and editor live in bubbleParent (if set), so they can draw outside the knob.

    Message thread only.
*/
class ZarnikKnob : public juce::Slider,
                   public juce::ActionBroadcaster,
                   public juce::Label::Listener,
                   public juce::MultiTimer
{
public:
    /** Action message sent whenever the mouse enters the knob. */
    static constexpr const char* mouseEnterMessage = "ZarnikKnobName";

    explicit ZarnikKnob (const juce::String& name = {});
    ~ZarnikKnob() override;

    /** The whole set-up: binds the parameter (or none), makes the knob a rotary drag without a text
        box over [0, 1], takes the picture strip and places the knob at (x, y). Set displayMode,
        showNameWhenIdle and scaleDivisor first. May run again; it leaves the lock state alone. */
    void attach (juce::AudioProcessorParameter* parameter, const juce::Image& filmstrip, int frameCount,
                 int x, int y);

    /** Binds a parameter (not owned; null for none) and takes its name. */
    void setParameter (juce::AudioProcessorParameter* parameter);

    /** Takes a picture strip of frameCount frames stacked vertically (a null image shows nothing). */
    void setFilmstrip (const juce::Image& filmstrip, int frameCount);

    /** Places the knob (window units): in mode 0 with extra width around the picture and the label
        below it at labelX, labelGap extra height reserved under the picture. */
    void setKnobPosition (int x, int y, int extraWidth, float labelX, float labelGap);

    /** Sets the slider range and remembers its length for the frame choice. */
    void setKnobRange (double minimum, double maximum, double interval);

    /** The parameter's text for a value (at most 4 characters), or "na" without a parameter. */
    juce::String getTextFromValue (double value) override;

    /** The parameter's value for a typed text, or 0 without a parameter. */
    double getParameterValueForText (const juce::String& text) const;

    /** Look and feel of the context menu and of the value label. */
    void setMenuLookAndFeel (juce::LookAndFeel* menuLookAndFeel);

    /** Handles a chosen item of the context menu (ControlMenu::ItemId). */
    void contextMenuResult (int id);

    /** Rebuilds the context menu for the current flags; it is shown right after. */
    void buildContextMenu();

    /** Opens the inline value editor under the knob, with the parameter's text selected. */
    void openValueEditor();

    /** The parameter, or null. */
    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    //==============================================================================
    class PopupDisplayComponent;
    class ZarnikBubbleKnob;
    class ZarnikBubbleEditValueKnob;

    PopupDisplayComponent* getPopupDisplay() const noexcept { return popupDisplay.get(); }
    ZarnikBubbleKnob* getBubble() const noexcept { return bubble.get(); }
    ZarnikBubbleEditValueKnob* getValueEditor() const noexcept { return valueEditor.get(); }
    const juce::PopupMenu& getContextMenu() const noexcept { return contextMenu; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    /** The frame that paint() draws for the current value. */
    int getCurrentFrame() const;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void timerCallback (int timerId) override;

    //==============================================================================
    // Set by the window. Scale and display fields are read by attach() and setKnobPosition().

    /** Picture pixels per window unit. */
    int scaleDivisor = 1;
    /** 0 label, 1 pointing bubble, 2 fading bubble, 3 no value display. */
    int displayMode = 1;
    /** Mode 0: the label shows the parameter's name while the mouse is away. */
    bool showNameWhenIdle = false;
    /** Swap the left and right mouse buttons. */
    bool leftHandedMouse = false;
    /** Opacity of the bubbles and the editor when shown. */
    float bubbleAlpha = 0.95f;
    /** Mode 1: distance of the bubble from the knob, and its arrow length. */
    int bubbleDistance = 10;
    int bubbleArrowLength = 15;
    /** Mode 1: allowed placements, as juce::BubbleComponent::BubblePlacement flags. */
    int bubblePlacement = 15;
    /** Mode 2: the bubble is made, shown and faded as usual but paints nothing. */
    bool bubbleHidden = false;
    /** Added to the positions of the mode-2 bubble and the editor. */
    float bubbleOffsetX = 0.0f;
    float bubbleOffsetY = 0.0f;
    /** Hosts the bubbles and the editor (not owned); without it they are never on screen. */
    juce::Component* bubbleParent = nullptr;

    // State shared with the window.

    /** True from a press or drag until the release: the window does not move the knob then. */
    bool mouseIsDown = false;
    /** "Edit Value" and the shift-click editor are offered. */
    bool valueEditable = false;
    /** The "Parameter Lock" submenu is offered. */
    bool lockable = false;
    /** Presets and the randomizer leave the parameter alone. */
    bool locked = false;
    /** Locking also keeps the randomizer away. */
    bool randomLockable = false;
    bool randomLocked = false;
    /** The lock mark; the window places it and it is visible exactly when the knob is visible and
        locked. */
    juce::ImageComponent lockIcon;
    juce::Image lockImage;

    /** Size of one frame of the strip, picture pixels. */
    int frameWidth = 0;
    int frameHeight = 0;
    /** Mode 0: x of the picture and of the label inside the knob, and the height kept under the
        picture. */
    float imageX = 0.0f;
    float labelX = 0.0f;
    float labelGap = 10.0f;

private:
    static constexpr int labelTimer = 0;
    static constexpr int labelHeight = 16;

    bool isLabelBusy() const;
    void showValueInLabel();
    void placeLabel (float x);
    void showContextMenu();
    void showPopupDisplay();
    void deletePopupDisplay();
    ZarnikBubbleKnob& updateBubble();
    void startEditorHideTimer (int milliseconds);
    void addToBubbleParent (juce::Component& component);

    juce::Image filmstrip;
    int frameCount = 0;
    int lastFrame = 0;
    double rangeLength = 1.0;
    int labelEditorWidth = 70;
    juce::PopupMenu contextMenu;
    juce::String parameterName;
    ZarnikEditableLabel valueLabel;
    juce::Font labelFont{ "ZarnikKnob", 14.0f, juce::Font::plain };
    juce::AudioProcessorParameter* parameter = nullptr;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<ZarnikBubbleKnob> bubble;
    std::unique_ptr<ZarnikBubbleEditValueKnob> valueEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikKnob)
};

//==============================================================================
/** The bubble of display mode 1: points at the knob while it is pressed, dragged or wheeled; the
    knob deletes it when its timer ends it. */
class ZarnikKnob::PopupDisplayComponent : public juce::BubbleComponent, public juce::Timer
{
public:
    explicit PopupDisplayComponent (ZarnikKnob& owner);
    ~PopupDisplayComponent() override;

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void timerCallback() override;

    ZarnikKnob& owner;
    juce::Font font;
    juce::String text;
    float targetAlpha;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

/** The bubble of display mode 2: fades in under the knob with its value and fades out when its
    timer ends it. */
class ZarnikKnob::ZarnikBubbleKnob : public juce::Component, public juce::Timer
{
public:
    explicit ZarnikBubbleKnob (ZarnikKnob& owner);
    ~ZarnikBubbleKnob() override;

    /** Takes the knob's value text and places itself under the knob, cutting short a running fade. */
    void showValue();

    /** Fades in from opacity 0 (stops a pending hide first). */
    void fadeIn();

    /** Fades out (when on screen) and hides at once. */
    void hideNow();

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::ComponentAnimator animator;
    ZarnikKnob& owner;
    juce::Font font;
    juce::String text;
    float targetAlpha;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikBubbleKnob)
};

/** The inline editor for typing a value: Return sets the parameter and keeps the editor open,
    Escape or losing the focus closes it after a moment (after a focus loss, only if it has not
    got the focus back by then). */
class ZarnikKnob::ZarnikBubbleEditValueKnob : public juce::Component,
                                              public juce::Timer,
                                              public juce::TextEditor::Listener
{
public:
    static constexpr int height = 28;
    static constexpr int minimumWidth = 50;

    explicit ZarnikBubbleEditValueKnob (ZarnikKnob& owner);
    ~ZarnikBubbleEditValueKnob() override;

    /** Fades in from opacity 0 (stops a pending hide first). */
    void fadeIn();

    /** Fades out (when on screen) and hides at once. */
    void hideNow();

    /** Hides the editor after milliseconds (its hide timer), replacing a hide already pending. */
    void hideAfter (int milliseconds);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    ZarnikKnob& owner;
    ZarnikTextEditor editor;
    float targetAlpha;
    juce::ComponentAnimator animator;

private:
    /** The pending hide is that of a focus loss: it hides nothing once the focus is back. */
    bool hidingForFocusLoss = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikBubbleEditValueKnob)
};

} // namespace zarnik

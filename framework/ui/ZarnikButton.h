#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/** The window's picture button: an off and an on picture, chosen by the toggle state alone.

    Set up with a parameter (setup) it is a switch: a click flips it, the window writes the
    parameter from its button listener, and it carries a lock mark and a lock menu. Set up with
    pictures only (setupImages) it is a top-bar push button that shows its on picture while pressed
    and for 80 ms after the release. The wheel turns a switch on (up) or off (down).

    Message thread only.
*/
class ZarnikButton : public juce::ImageButton, public juce::ActionBroadcaster, private juce::Timer
{
public:
    /** How long a top-bar button stays lit after the release. */
    static constexpr int releaseGlowMs = 80;

    ZarnikButton();
    ~ZarnikButton() override;

    /** A parameter switch at (x, y) (window units): takes the pictures, flips on click, follows the
        parameter, and offers the lock menu when a parameter is given. Places the lock mark. */
    void setup (juce::AudioProcessorParameter* parameter, const juce::Image& offImage,
                const juce::Image& onImage, int x, int y);

    /** A top-bar push button at (x, y) (window units, unscaled); listener may be null. */
    void setupImages (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                      juce::Button::Listener* buttonListener);

    /** Takes the pictures and sizes the button to the off picture. */
    void setImages (const juce::Image& offImage, const juce::Image& onImage);

    /** Adds the listeners that are given (either may be null). */
    void attach (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

    /** Takes the parameter's state, without notifying anybody. */
    void updateFromParameter();

    /** The on picture while the toggle state is on, else the off picture. */
    juce::Image getCurrentImage() const;

    /** Rebuilds the lock menu for the current state; it is shown right after. */
    void buildContextMenu();

    /** Handles a chosen item of the lock menu (ControlMenu::ItemId). */
    void contextMenuResult (int id);

    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }
    const juce::PopupMenu& getContextMenu() const noexcept { return contextMenu; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    /** Picture pixels per window unit, 1 to 3 (anything else counts as 1). */
    int scaleDivisor = 1;
    /** Size of the off picture, picture pixels. */
    int imageWidth = 1;
    int imageHeight = 1;
    /** The lock mark: visible exactly when the button is visible and locked. */
    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    /** The lock menu is offered (switches with a parameter). */
    bool lockable = false;
    /** Presets and the randomizer leave the parameter alone. */
    bool locked = false;
    /** Swap the left and right mouse buttons. */
    bool leftHandedMouse = false;

private:
    void timerCallback() override;
    void showContextMenu();

    juce::PopupMenu contextMenu;
    juce::AudioProcessorParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikButton)
};

} // namespace zarnik

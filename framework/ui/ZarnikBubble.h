#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/** A small text bubble that fades in and out: a rounded box, or with hasArrow a speech bubble whose
    arrow points up (arrowSide 1) or down (arrowSide 2). Colours come from the look and feel's
    bubble and tooltip entries. Starts invisible at opacity 0; a click on it fades it out.

    show() and hide() send an asynchronous change message when they run. Message thread only.
*/
class ZarnikBubble : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int fadeMs = 300;

    ZarnikBubble();

    /** Fades the bubble in and sends a change message. */
    void show();

    /** Fades a visible bubble out and sends a change message; does nothing while the bubble is
        hidden or fully transparent. */
    void hide();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Font font;
    juce::String text;
    bool hasArrow = false;
    int arrowSide = 2;
    juce::Rectangle<float> bodyArea;
    juce::Point<float> arrowTip;
    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikBubble)
};

} // namespace zarnik

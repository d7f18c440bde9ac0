#pragma once

#include "framework/ui/ZarnikBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The About panel: a light rounded panel centred in the window with the maker's logo, the
    product's name, the version line and the credits. It fades in with show() and fades out after
    the given number of clicks anywhere but on the logo. Clicking the logo again and again brings
    up a bubble with a series of texts.

    The window holds it as a hidden, always-on-top child of its own size. Message thread only.
*/
class AboutWindow : public juce::Component
{
public:
    static constexpr int fadeMs = 35;
    static constexpr const char* productName = "Orvane";
    static constexpr const char* firstBubbleText = "You are uncommonly curious!";

    AboutWindow();

    /** Lays the panel out again, fades it in and starts counting clicks: clicksToClose clicks outside
        the logo and the bubble close it. Hides a bubble left from the last showing. */
    void show (int clicksToClose);

    /** Fades the window out when it is not already transparent. */
    void hide();

    /** "Version 1.2.0 (build ...)". */
    static juce::String getVersionLine();

    const zarnik::ZarnikBubble& getBubble() const noexcept { return bubble; }
    juce::Rectangle<int> getPanelBounds() const noexcept
    {
        return { panelX, panelY, panelWidth, panelHeight };
    }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    static constexpr int numCreditLines = 9;

    void layOutLabel (juce::Label& label, int y, int height, const juce::Font& font,
                      const juce::String& text);
    void countLogoClick();

    std::unique_ptr<juce::Drawable> logo;
    juce::Label nameLabel;
    juce::Label versionLabel;
    std::array<juce::Label, numCreditLines> creditLabels;
    zarnik::ZarnikBubble bubble;
    juce::ComponentAnimator animator;
    int panelWidth = 240;
    int panelHeight = 354;
    int panelX = 1;
    int panelY = 1;
    int clickCount = 0;
    int clicksToClose = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};

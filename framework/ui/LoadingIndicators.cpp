/*
 * Paints two loading indicators: a rounded bar that fills in proportion to value, and a
 * translucent overlay with a notice, running dots and a dashed frame, whose timer steps the dots.
 */
#include "framework/ui/LoadingIndicators.h"

//==============================================================================
LoadingProgress::LoadingProgress()
{
    setInterceptsMouseClicks (false, false);
}

void LoadingProgress::paint (juce::Graphics& g)
{
    // A full bar draws nothing, which hides it once loading ends.
    if (value >= 1.0)
        return;

    constexpr float cornerSize = 4.0f;
    const auto innerWidth = static_cast<double> (getWidth() - 2);
    const auto innerHeight = static_cast<float> (getHeight() - 2);

    g.setColour (juce::Colour (0xffdfac67));
    // The fill spans value times the inner width: a bar 102 pixels wide at value 0.5 fills 50.
    g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (innerWidth * value), innerHeight, cornerSize);
    g.setColour (juce::Colour (0xff232526));
    g.drawRoundedRectangle (1.0f, 1.0f, static_cast<float> (innerWidth), innerHeight, cornerSize, 1.0f);
}

namespace zarnik
{

//==============================================================================
LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    constexpr float fontHeight = 50.0f;
    constexpr int textHeight = 50;
    constexpr float inset = 7.0f;
    constexpr float dashes[] = { 12.0f, 12.0f };
    constexpr float frameThickness = 5.0f;

    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f));

    g.setFont (juce::Font (fontHeight));
    g.setColour (juce::Colour (0xff202020).brighter (0.15f));
    // The notice is right-aligned to end at w/2 + 50 and the dots start there, so the notice stays
    // still as dots are added.
    g.drawText (message, 0, h / 2 - textHeight / 2, w / 2 + 50, textHeight, juce::Justification::right, true);
    g.drawText (dots, w / 2 + 50, h / 2 - textHeight / 2, w / 2, textHeight, juce::Justification::left, true);

    const auto right = static_cast<float> (w) - inset, bottom = static_cast<float> (h) - inset;
    const juce::Line<float> frame[] = {
        { inset, inset, right, inset },
        { right, inset, right, bottom },
        { right, bottom, inset, bottom },
        { inset, bottom, inset, inset },
    };
    for (const auto& side : frame)
        g.drawDashedLine (side, dashes, juce::numElementsInArray (dashes), frameThickness, 0);
}

void LoadingOverlay::timerCallback()
{
    constexpr int maximumDots = 3;
    dots << ".";
    // Adding a fourth dot clears the string, so the cycle is ".", "..", "..." and then empty.
    if (dots.length() > maximumDots)
        dots.clear();
    repaint();
}

} // namespace zarnik

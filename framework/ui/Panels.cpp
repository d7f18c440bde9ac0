/*
 * Paints three passive decorations: the caption background, the top bar's framed box and the badge
 * with the count of notices. None of them takes mouse clicks, so presses go to whatever lies
 * beneath. Each draws from its own size and public fields, inset by a pixel.
 */
#include "framework/ui/Panels.h"

namespace
{
juce::Rectangle<float> floatRect (int x, int y, int w, int h)
{
    return juce::Rectangle<int> (x, y, w, h).toFloat();
}
} // namespace

//==============================================================================
LabelBackground::LabelBackground()
{
    // Once buffered, the rounded panel is drawn into an image and reused until the next repaint.
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void LabelBackground::paint (juce::Graphics& g)
{
    constexpr float cornerSize = 5.0f;
    g.setColour (juce::Colour (0xff404040));
    g.fillRoundedRectangle (floatRect (1, 1, getWidth() - 2, getHeight() - 2), cornerSize);
}

void LabelBackground::resized()
{
    // The cached image has the old size; repainting redraws it at the new one.
    repaint();
}

namespace zarnik
{

//==============================================================================
ZarnikTopBox::ZarnikTopBox()
{
    setInterceptsMouseClicks (false, false);
}

void ZarnikTopBox::paint (juce::Graphics& g)
{
    const auto corner = static_cast<float> (cornerRadius);
    // The body stops three pixels short of the bottom, while the lower edge's outline reaches one
    // pixel further. Its bottom line therefore shows under the border, which is drawn last.
    const auto body = floatRect (1, 1, getWidth() - 2, getHeight() - 3);

    g.setColour (fillColour);
    g.fillRoundedRectangle (body, corner);
    g.setColour (lowerEdgeColour);
    g.drawRoundedRectangle (floatRect (1, 1, getWidth() - 2, getHeight() - 2), corner, 1.0f);
    g.setColour (borderColour);
    g.drawRoundedRectangle (body, corner, 1.0f);
}

//==============================================================================
ZarnikTopNotificationAmount::ZarnikTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void ZarnikTopNotificationAmount::paint (juce::Graphics& g)
{
    // A zero or negative count leaves the badge fully blank.
    if (amount <= 0)
        return;

    constexpr float fontHeight = 12.0f;
    g.setColour (fillColour);
    // jmax keeps the sizes from going negative on a badge smaller than its insets.
    g.fillRoundedRectangle (floatRect (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0)),
                            static_cast<float> (cornerRadius));

    g.setFont (juce::Font (fontHeight));
    g.setColour (textColour);
    g.drawFittedText (juce::String (amount), 2, 2, juce::jmax (getWidth() - 4, 0),
                      juce::jmax (getHeight() - 4, 0), juce::Justification::centred, 1);
}

} // namespace zarnik

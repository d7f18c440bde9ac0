/*
 * Paints three fixed decorations: a connector line ending in a dot, and vertical and horizontal
 * grooves made of a dark and a light line side by side. setBufferedToImage caches each one as an
 * image, and the separators repaint on resize so the cache is drawn again at the new size.
 * drawLines strokes its lines in the order given, so later entries overdraw earlier ones.
 */
#include "framework/ui/Lines.h"

namespace
{
const juce::Colour grooveDark (0xff5a5a5a);
const juce::Colour grooveLight (0xffb2aea8);

struct GrooveLine
{
    juce::Colour colour;
    juce::Line<float> line;
};

void drawLines (juce::Graphics& g, std::initializer_list<GrooveLine> lines)
{
    for (const auto& [colour, line] : lines)
    {
        g.setColour (colour);
        g.drawLine (line);
    }
}
} // namespace

//==============================================================================
Link::Link()
{
    setBufferedToImage (true);
}

void Link::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    juce::Path line;
    line.startNewSubPath (2.0f, 2.0f);
    line.lineTo (2.0f, h - 3.0f);
    line.lineTo (w - 5.0f, h - 3.0f);

    g.setColour (juce::Colour (0xff232526));
    g.strokePath (line, juce::PathStrokeType (1.25f));
    // The 4-pixel dot is centred at (w - 3.5, h - 3), on the end of the horizontal line.
    g.fillEllipse (w - 5.5f, h - 5.0f, 4.0f, 4.0f);
}

//==============================================================================
SeparatorVertical::SeparatorVertical()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void SeparatorVertical::paint (juce::Graphics& g)
{
    const auto h = static_cast<float> (getHeight());
    // Faint full-height lines come first, then the span from 1 to h - 1 is overdrawn more opaque,
    // then the last pixel is faint again, which leaves both ends fainter.
    drawLines (g, {
                      { grooveDark.withAlpha (0.7f), { 0.0f, 0.0f, 0.0f, h } },
                      { grooveLight.withAlpha (0.6f), { 1.0f, 0.0f, 1.0f, h } },
                      { grooveDark, { 0.0f, 1.0f, 0.0f, h - 1.0f } },
                      { grooveLight.withAlpha (0.9f), { 1.0f, 1.0f, 1.0f, h - 1.0f } },
                      { grooveDark.withAlpha (0.5f), { 0.0f, h - 1.0f, 0.0f, h } },
                      { grooveLight.withAlpha (0.4f), { 1.0f, h - 1.0f, 1.0f, h } },
                  });
}

void SeparatorVertical::resized()
{
    // Invalidates the cached image so the grooves are drawn at the new length.
    repaint();
}

//==============================================================================
SeparatorHorizontal::SeparatorHorizontal()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void SeparatorHorizontal::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    // The faint full-width lines are overdrawn more strongly from x 1, so only the first pixel
    // stays faint.
    drawLines (g, {
                      { grooveDark.withAlpha (0.4f), { 0.0f, 0.0f, w, 0.0f } },
                      { grooveLight.withAlpha (0.3f), { 0.0f, 1.0f, w, 1.0f } },
                      { grooveDark, { 1.0f, 0.0f, w, 0.0f } },
                      { grooveLight.withAlpha (0.9f), { 1.0f, 1.0f, w, 1.0f } },
                  });
}

void SeparatorHorizontal::resized()
{
    repaint();
}

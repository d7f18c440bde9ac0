/*
 * Draws a text bubble and fades it in and out with its own ComponentAnimator. Without hasArrow it
 * is a rounded box filling the component; with hasArrow it is a speech-bubble path built from
 * bodyArea and arrowTip. show() and hide() each pair a fade with a change message, and a click
 * anywhere on the bubble runs hide().
 */
#include "framework/ui/ZarnikBubble.h"

namespace zarnik
{

namespace
{
constexpr float bodyWidth = 100.0f;
constexpr float bodyHeight = 20.0f;
constexpr float arrowHeight = 10.0f;
constexpr float arrowTipX = 12.5f;
constexpr float cornerSize = 4.0f;
} // namespace

ZarnikBubble::ZarnikBubble()
{
    // Arrow side 1 puts the body below a 10-unit arrow strip with the tip on the top edge;
    // otherwise the body starts at the top and the tip sits at getHeight() minus 10.
    if (arrowSide == 1)
    {
        bodyArea = { 0.5f, arrowHeight + 0.5f, bodyWidth, bodyHeight };
        arrowTip = { arrowTipX, 0.0f };
    }
    else
    {
        bodyArea = { 0.5f, 0.5f, bodyWidth, bodyHeight };
        arrowTip = { arrowTipX, static_cast<float> (getHeight()) - arrowHeight };
    }

    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

void ZarnikBubble::show()
{
    animator.fadeIn (this, fadeMs);
    sendChangeMessage();
}

void ZarnikBubble::hide()
{
    // Returning early means a bubble that is already hidden or transparent neither fades again nor
    // sends another change message.
    if (getAlpha() <= 0.0f || !isVisible())
        return;

    animator.fadeOut (this, fadeMs);
    sendChangeMessage();
}

void ZarnikBubble::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::BubbleComponent::backgroundColourId);
    const auto outline = findColour (juce::BubbleComponent::outlineColourId);
    const auto textColour = findColour (juce::TooltipWindow::textColourId, true);

    if (hasArrow)
    {
        constexpr float arrowBaseWidth = 5.0f;
        juce::Path bubble;
        bubble.addBubble (bodyArea, getLocalBounds().toFloat(), arrowTip, cornerSize, arrowBaseWidth);
        g.setColour (background);
        g.fillPath (bubble);
        g.setColour (outline);
        g.strokePath (bubble, juce::PathStrokeType (1.2f));

        g.setFont (font);
        g.setColour (textColour);
        g.drawFittedText (text, bodyArea.toNearestInt(), juce::Justification::centred, 1);
        return;
    }

    // The half-pixel inset keeps the outline, which is centred on the box edge, from being clipped
    // at the component bounds.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (background);
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    g.setFont (font);
    g.setColour (textColour);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void ZarnikBubble::mouseDown (const juce::MouseEvent&)
{
    hide();
}

} // namespace zarnik

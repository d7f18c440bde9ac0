/*
 * Draws and drives the About panel. resized() centres a fixed-size panel and rebuilds the logo
 * from embedded SVG data. It also lays out the name, version and credit labels from the
 * creditLines table and prepares the hidden bubble. show() runs that layout, fades the panel in
 * and resets the click counters. mouseDown() sends a click on the logo strip to countLogoClick(),
 * which shows the bubble and steps its text. A click on the bubble hides the bubble, and any other
 * click counts towards closing.
 */
#include "framework/ui/AboutWindow.h"

#include "framework/core/EmbeddedResources.h"

namespace
{

// One credit label, with its y offset and height relative to the panel top. resized() reads
// creditLines[i] for every creditLabels index, so the table needs at least numCreditLines entries,
// in display order.
struct CreditLine
{
    int y;
    int height;
    bool bold;
    const char* text;
};

// Role captions in bold, who filled them below, and a closing notice.
constexpr CreditLine creditLines[] = {
    { 125, 22, true, "Gong Recordings" },
    { 141, 22, false, "Zentrova Sound Team" },
    { 170, 22, true, "Signal Processing" },
    { 186, 22, false, "Zentrova Audio Engineering" },
    { 215, 22, true, "Artwork" },
    { 231, 22, false, "Zentrova Design" },
    { 260, 22, true, "Testing" },
    { 276, 22, false, "Zentrova Studio" },
    { 308, 42, false, "Copyright Zentrova.\nThank you for making noise with us!" },
};

// Logo clicks after a show at which the bubble appears or changes its text.
constexpr int bubbleShowClick = 4;
// Texts are matched on an exact click count, so counts between entries leave the text as it is,
// and after 42 it stays on the last one.
struct BubbleStep
{
    int click;
    const char* text;
};
constexpr BubbleStep bubbleSteps[] = {
    { 6, "Look behind you,\na Three-Headed Monkey!" },
    { 8, "Banana Hammock." },
    { 10, "What happens if you\nclick it 42 times?" },
    { 38, "The answer is..." },
    { 42, "42" },
};

// The logo's strip at the top of the panel, relative to the panel.
constexpr int logoStripTop = 10;
// 59 is the logo's top (11) plus its height (48). The strip test in mouseDown excludes the top
// edge and includes the bottom.
constexpr int logoStripBottom = 59;

} // namespace

//==============================================================================
AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);
}

juce::String AboutWindow::getVersionLine()
{
    return juce::String ("Version ") + ORVANE_VERSION_STRING + " (build " + ORVANE_BUILD_ID + ")";
}

void AboutWindow::show (int newClicksToClose)
{
    // Running the layout first also resets the bubble text to firstBubbleText, so each showing
    // starts the bubble sequence anew.
    resized();
    animator.fadeIn (this, fadeMs);
    clicksToClose = newClicksToClose;
    clickCount = 0;
    logoClicks = 0;
    bubble.hide();
}

void AboutWindow::hide()
{
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

//==============================================================================
void AboutWindow::paint (juce::Graphics& g)
{
    constexpr float cornerSize = 7.0f;
    // Inset by one pixel so that the 1-pixel outline stays inside the panel's bounds.
    const auto panel =
        juce::Rectangle<int> (panelX + 1, panelY + 1, panelWidth - 2, panelHeight - 2).toFloat();
    const juce::Colour light (0xffd2d2d2);

    g.setColour (light.withAlpha (0.95f));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (light.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void AboutWindow::resized()
{
    // Example: a 400-pixel-wide window and the 240-pixel panel give panelX 80.
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;

    constexpr int logoY = 11;
    constexpr int logoHeight = 48;
    // The logo is rebuilt on every layout. When the data cannot be turned into a drawable, logo is
    // null and the panel shows no logo.
    logo = juce::Drawable::createFromImageData (
        EmbeddedResources::zentrovalogo_svg, static_cast<size_t> (EmbeddedResources::zentrovalogo_svgSize));
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->setTransformToFit (
            juce::Rectangle<int> (panelX, panelY + logoY, panelWidth, logoHeight).toFloat(),
            juce::RectanglePlacement::centred);
        logo->replaceColour (juce::Colours::black, juce::Colour (0xff202020));
    }

    layOutLabel (nameLabel, 73, 20, juce::Font (16.0f, juce::Font::bold), productName);
    layOutLabel (versionLabel, 93, 20, juce::Font (12.0f), getVersionLine());
    for (size_t i = 0; i < creditLabels.size(); ++i)
    {
        const auto& line = creditLines[i];
        layOutLabel (creditLabels[i], line.y, line.height,
                     juce::Font (14.0f, line.bold ? juce::Font::bold : juce::Font::plain), line.text);
    }

    // Added hidden; countLogoClick() shows it on the fourth logo click.
    addChildComponent (bubble);
    bubble.setBounds (panelX + 15, panelY + 78, panelWidth - 30, 38);
    // Every layout puts the first text back, including one caused by a window resize in
    // mid-sequence.
    bubble.text = firstBubbleText;
    bubble.repaint();
    const juce::Font bubbleFont (14.0f);
    if (bubble.font != bubbleFont)
    {
        bubble.font = bubbleFont;
        bubble.repaint();
    }
    // With the nested flag set, clicks on the bubble and its children reach mouseDown, which tells
    // them apart by eventComponent.
    bubble.addMouseListener (this, true);
}

void AboutWindow::layOutLabel (juce::Label& label, int y, int height, const juce::Font& font,
                               const juce::String& text)
{
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::centred);
    label.setBounds (panelX, panelY + y, panelWidth, height);
    label.setFont (font);
    label.setText (text, juce::dontSendNotification);
    label.setInterceptsMouseClicks (false, false);
}

//==============================================================================
void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // Converted because the event may come from the bubble, whose coordinates differ from this
    // component's.
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (position.x >= panelX && position.x <= panelX + panelWidth && position.y > panelY + logoStripTop &&
        position.y <= panelY + logoStripBottom)
    {
        countLogoClick();
        return;
    }

    if (event.eventComponent == &bubble || bubble.isParentOf (event.eventComponent))
    {
        bubble.hide();
        return;
    }

    // Example: with clicksToClose 3, the third click outside the logo strip and the bubble fades
    // the panel out.
    if (++clickCount >= clicksToClose)
        hide();
}

void AboutWindow::countLogoClick()
{
    ++logoClicks;

    // Example: the fourth click shows the bubble with the first text, and the sixth switches it to
    // the first table entry.
    if (logoClicks == bubbleShowClick)
    {
        bubble.show();
        return;
    }

    for (const auto& step : bubbleSteps)
        if (step.click == logoClicks)
        {
            bubble.text = step.text;
            bubble.repaint();
        }
}

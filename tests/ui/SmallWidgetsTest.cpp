// The small self-drawing widgets of the window: badge, loading bar and overlay, caption label,
// bubble, panels and grooves.

#include "framework/ui/Lines.h"
#include "framework/ui/LoadingIndicators.h"
#include "framework/ui/Panels.h"
#include "framework/ui/ZarnikBubble.h"
#include "framework/ui/ZarnikLabel.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;

// Reports true if the component takes clicks itself or lets its children take them; false for both
// lets a click fall through to what lies below.
bool interceptsClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self || children;
}

// Ignores the red channel, so white text counts while the badge's red fill (green 0x4f, 79) does
// not.
bool isWhitish (juce::Colour pixel)
{
    return pixel.getAlpha() == 255 && pixel.getGreen() > 200 && pixel.getBlue() > 200;
}

//==============================================================================
TEST (NotificationBadge, DrawsNothingUntilThereIsSomethingToCount)
{
    // The badge draws straight from its public amount field; nothing is shown for zero or less.
    zarnik::ZarnikTopNotificationAmount badge;
    badge.setSize (16, 16);

    for (const int amount : { 0, -3 })
    {
        badge.amount = amount;
        // Zero and a negative count both leave the image blank.
        EXPECT_TRUE (isBlank (renderComponent (badge))) << amount;
    }

    badge.amount = 3;
    const auto image = renderComponent (badge);
    // Pixel (3, 3) lies inside the round fill, which must be exactly this opaque red.
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xffe74f47));
    EXPECT_GT (countPixels (image, isWhitish), 0);
    EXPECT_FALSE (interceptsClicks (badge)) << "a click must reach the button below";
}

TEST (NotificationBadge, ATwoDigitNumberInANarrowBadgeStaysInsideItsTextArea)
{
    zarnik::ZarnikTopNotificationAmount badge;
    // Only 11 pixels wide, so a two-digit number must shrink or squeeze to fit the text area
    // checked below.
    badge.setSize (11, 16);
    badge.amount = 12;
    const auto image = renderComponent (badge);

    // Counts whitish pixels inside the rectangle x 2 to 8, y 2 to 13, and outside it; the number
    // must draw some inside and none outside.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isWhitish (image.getPixelAt (x, y)))
                (juce::Rectangle<int> (2, 2, 7, 12).contains (x, y) ? inside : outside)++;
    EXPECT_GT (inside, 0);
    EXPECT_EQ (outside, 0);
}

//==============================================================================
TEST (LoadingBar, FillsItsInnerWidthByValueAndVanishesWhenFull)
{
    // 102 pixels wide, so a value of 0.5 fills up to x 51, half of that width.
    LoadingProgress bar;
    bar.setSize (102, 12);
    const juce::Colour fill (0xffdfac67);

    struct BarCase
    {
        double value;
        bool visible;
        int filledUpTo; // the fill covers x < filledUpTo, measured on the middle row
    };
    // At 1.0 and above, even 1.7, the bar draws nothing; 0.0 still draws its outline with no fill.
    const BarCase cases[] = { { 0.0, true, 0 }, { 0.5, true, 51 }, { 1.0, false, 0 }, { 1.7, false, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        bar.value = c.value;
        const auto image = renderComponent (bar);
        // Visibility is judged by whether any pixel was drawn at all.
        EXPECT_EQ (!isBlank (image), c.visible);
        if (!c.visible)
            continue;

        // Pixel (1, 6) on the middle row is the outline, present whenever the bar shows.
        EXPECT_GT (image.getPixelAt (1, 6).getAlpha(), 0) << "the outline";
        for (const int x : { 10, 30, 45 })
            EXPECT_EQ (isCloseTo (image.getPixelAt (x, 6), fill), x < c.filledUpTo) << x;
        for (const int x : { 56, 80, 95 })
            EXPECT_EQ (image.getPixelAt (x, 6).getAlpha(), 0) << x;
    }
}

TEST (LoadingOverlay, TheDotsCycleThroughThreeAndNone)
{
    zarnik::LoadingOverlay overlay;
    // Always on top, and it starts with no dots before any tick.
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    EXPECT_EQ (overlay.getDots(), "");

    for (const auto* expected : { ".", "..", "...", "", ".", "..", "...", "" })
    {
        // Calls the tick directly rather than waiting on a timer, so the cycle ".", "..", "...",
        // "" is checked twice over eight ticks.
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), expected);
    }
}

TEST (LoadingOverlay, VeilsTheWindowWithANoticeAndADashedFrame)
{
    zarnik::LoadingOverlay overlay;
    overlay.setSize (633, 680);
    const auto image = renderComponent (overlay);

    // The expected veil is light grey darkened by 0.04 at 55% opacity, compared with tolerance.
    const auto veil = juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f);
    EXPECT_TRUE (isCloseTo (image.getPixelAt (3, 3), veil)) << "outside the frame";
    EXPECT_TRUE (isCloseTo (image.getPixelAt (100, 100), veil)) << "an empty spot";
    // The dashed frame runs along row 7: x 10 falls on the first dash and x 25 in the gap after
    // it, where the veil shows through.
    EXPECT_FALSE (isCloseTo (image.getPixelAt (10, 7), veil)) << "the first dash";
    EXPECT_TRUE (isCloseTo (image.getPixelAt (7 + 18, 7), veil)) << "the gap after it";

    // A 50-pixel band around y 340, the middle of the 680-pixel height, where the notice's dark
    // text must cover more than 500 pixels.
    const auto text = countPixels (image.getClippedImage ({ 0, 340 - 25, 633, 50 }),
                                   [] (juce::Colour pixel) { return pixel.getBrightness() < 0.5f; });
    EXPECT_GT (text, 500) << "the notice on the middle line";
}

//==============================================================================
TEST (ZarnikLabel, AClickActionGetsCalledAndAPointingHand)
{
    ZarnikLabel label ("caption", "Drive");
    label.setSize (80, 20);

    // With no onClick set, entering keeps the normal cursor and a press does nothing.
    label.mouseEnter (makeMouseDown (label, { 5, 5 }));
    label.mouseDown (makeMouseDown (label, { 5, 5 }));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    int clicks = 0;
    // Once an action is set, entering shows a pointing hand and each press calls the action, so
    // two presses give 2.
    label.onClick = [&] { ++clicks; };
    label.mouseEnter (makeMouseDown (label, { 5, 5 }));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    label.mouseDown (makeMouseDown (label, { 5, 5 }));
    label.mouseDown (makeMouseDown (label, { 6, 5 }));
    EXPECT_EQ (clicks, 2);
}

//==============================================================================
class BubbleListener : public juce::ChangeListener
{
public:
    // Counts each change message the bubble sends.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    int messages = 0;
};

TEST (ZarnikBubble, StartsInvisibleAndAClickWhileTransparentDoesNothing)
{
    zarnik::ZarnikBubble bubble;
    BubbleListener listener;
    bubble.addChangeListener (&listener);
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    EXPECT_TRUE (bubble.isAlwaysOnTop());

    // At alpha 0 a press is ignored; 50 rounds of dispatching give any message time to arrive, and
    // none may.
    bubble.mouseDown (makeMouseDown (bubble, { 1, 1 }));
    dispatchMessagesFor (50);
    EXPECT_EQ (listener.messages, 0);
    EXPECT_FALSE (bubble.isVisible());
    // The listener is declared after the bubble and so is destroyed first; removing it keeps the
    // bubble from holding a destroyed listener.
    bubble.removeChangeListener (&listener);
}

TEST (ZarnikBubble, ShowFadesInAndAClickFadesItOutWithAMessageEach)
{
    zarnik::ZarnikBubble bubble;
    bubble.setSize (120, 30);
    BubbleListener listener;
    bubble.addChangeListener (&listener);

    // show makes the bubble visible at once, then it fades in; reaching full opacity sends one
    // message.
    bubble.show();
    EXPECT_TRUE (bubble.isVisible());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return bubble.getAlpha() == 1.0f && listener.messages == 1; }));

    // A press on the shown bubble fades it out, sends a second message and leaves it hidden.
    bubble.mouseDown (makeMouseDown (bubble, { 1, 1 }));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return listener.messages == 2; }));
    EXPECT_FALSE (bubble.isVisible());
    bubble.removeChangeListener (&listener);
}

TEST (ZarnikBubble, DrawsALightBoxWithDarkTextOrASpeechBubble)
{
    zarnik::ZarnikLookAndFeel lookAndFeel;
    zarnik::ZarnikBubble bubble;
    // The look and feel supplies the background colour the box is checked against.
    bubble.setLookAndFeel (&lookAndFeel);
    bubble.setSize (120, 40);
    bubble.text = "Hello";

    const auto box = renderComponent (bubble);
    const auto background = lookAndFeel.findColour (juce::BubbleComponent::backgroundColourId);
    // (5, 20) is inside the plain box; more than 10 opaque dark pixels stand for the text.
    EXPECT_TRUE (isCloseTo (box.getPixelAt (5, 20), background));
    EXPECT_GT (
        countPixels (box, [] (juce::Colour p) { return p.getAlpha() > 200 && p.getBrightness() < 0.3f; }),
        10);

    // The speech bubble's body is 100 × 20 below a 10-pixel arrow (arrow above the body).
    bubble.hasArrow = true;
    bubble.arrowSide = 1;
    // The body covers x 0.5 to 100.5 and y 10.5 to 30.5, with the arrow's tip at (12.5, 0): (110,
    // 20) lies right of the body, (50, 5) above it and away from the arrow, and (12, 7) inside the
    // arrow.
    bubble.bodyArea = { 0.5f, 10.5f, 100.0f, 20.0f };
    bubble.arrowTip = { 12.5f, 0.0f };
    const auto speech = renderComponent (bubble);
    EXPECT_EQ (speech.getPixelAt (110, 20).getAlpha(), 0) << "right of the body";
    EXPECT_EQ (speech.getPixelAt (50, 5).getAlpha(), 0) << "beside the arrow";
    EXPECT_GT (speech.getPixelAt (12, 7).getAlpha(), 0) << "in the arrow";
    bubble.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (Decorations, PanelsAndGroovesDrawInsideTheirBoundsAndLetClicksThrough)
{
    LabelBackground background;
    zarnik::ZarnikTopBox box;
    SeparatorVertical vertical;
    SeparatorHorizontal horizontal;
    Link link;
    background.setSize (60, 30);
    box.setSize (60, 30);
    vertical.setSize (2, 40);
    horizontal.setSize (40, 2);
    link.setSize (30, 20);

    // The label background fills its middle with opaque dark grey but leaves its left edge at x 0
    // transparent.
    EXPECT_EQ (renderComponent (background).getPixelAt (30, 15), juce::Colour (0xff404040));
    EXPECT_EQ (renderComponent (background).getPixelAt (0, 15).getAlpha(), 0);

    const auto boxImage = renderComponent (box);
    EXPECT_EQ (boxImage.getPixelAt (30, 15), juce::Colour (0xff1f2020));
    // The top box's fill, and below it near the bottom an edge line.
    EXPECT_GT (boxImage.getPixelAt (30, 28).getAlpha(), 0) << "the lower edge below the fill";

    EXPECT_GT (renderComponent (vertical).getPixelAt (0, 20).getAlpha(), 0);
    EXPECT_GT (renderComponent (horizontal).getPixelAt (20, 1).getAlpha(), 0);
    const auto linkImage = renderComponent (link);
    // The link draws down its left side and along its bottom while its middle at (15, 5) stays
    // empty.
    EXPECT_GT (linkImage.getPixelAt (2, 10).getAlpha(), 0) << "down the left side";
    EXPECT_GT (linkImage.getPixelAt (15, 17).getAlpha(), 0) << "along the bottom";
    EXPECT_EQ (linkImage.getPixelAt (15, 5).getAlpha(), 0);

    // The background, box and both separators must let clicks through to whatever is beneath them.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &background, &box, &vertical, &horizontal })
        EXPECT_FALSE (interceptsClicks (*c));
}

} // namespace

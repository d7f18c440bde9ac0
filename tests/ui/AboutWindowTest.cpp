/*
 * Tests the About window: where its panel sits and what its labels say, how many clicks close it,
 * and the bubble texts that repeated clicks on the logo bring up. The fixture gives the window the
 * plug-in window's size, shows it to close on one click and waits for its fade-in to finish, so
 * each test starts with a fully opaque, visible window. Clicks are delivered by calling mouseDown
 * on the components directly, with events built by makeMouseDown, so no real pointer or window
 * manager takes part.
 */
#include "framework/ui/AboutWindow.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;

/** An About window of the plug-in window's size, shown with one click to close. */
class AboutWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        about.setLookAndFeel (&lookAndFeel);
        about.setSize (633, 680);
        // The window starts hidden, so the visibility that the tests check comes from show alone.
        about.setVisible (false);
        // The argument is the number of clicks that close the window, as the test that shows it
        // for three clicks confirms.
        about.show (1);
        // show fades the window in; the tests click only once the alpha has reached 1, and the
        // ASSERT ends the test if the message loop never gets there.
        ASSERT_TRUE (dispatchMessagesUntil ([this] { return about.getAlpha() == 1.0f; }));
    }

    // The look-and-feel is cleared here, before the fixture's members are destroyed.
    void TearDown() override { about.setLookAndFeel (nullptr); }

    /** A click at a point of the window, relative to the panel's top-left corner. */
    void clickPanel (int x, int y)
    {
        // The panel bounds are in window coordinates, so with the panel at (196, 163) clickPanel
        // (120, 200) lands at (316, 363) in the window.
        const auto panel = about.getPanelBounds();
        about.mouseDown (makeMouseDown (about, { panel.getX() + x, panel.getY() + y }));
    }

    // (120, 30) from the panel's corner lies on the logo; the bubble test shows that clicks there
    // never close the window.
    void clickLogo() { clickPanel (120, 30); }

    /** A click on the bubble, delivered as JUCE does: to the bubble, then to the window listening. */
    void clickBubble()
    {
        // getBubble hands out only a const reference, but the bubble must receive the event itself
        // before the window sees it.
        auto& bubble = const_cast<zarnik::ZarnikBubble&> (about.getBubble());
        const auto event = makeMouseDown (bubble, { 5, 5 });
        bubble.mouseDown (event);
        // The same event, with coordinates relative to the bubble, goes on to the window, which
        // listens to the bubble's mouse clicks.
        about.mouseDown (event);
    }

    bool bubbleShowing() const { return about.getBubble().isVisible(); }
    juce::String bubbleText() const { return about.getBubble().text; }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    AboutWindow about;
};

TEST_F (AboutWindowTest, ThePanelIsCentredAndTellsNameAndVersion)
{
    // Centred in 633 x 680: (633 - 240) / 2 = 196.5, rounded down to 196, and (680 - 354) / 2 =
    // 163.
    EXPECT_EQ (about.getPanelBounds(), juce::Rectangle<int> (196, 163, 240, 354));
    EXPECT_TRUE (about.isVisible());
    EXPECT_TRUE (about.isAlwaysOnTop());
    EXPECT_TRUE (AboutWindow::getVersionLine().startsWith ("Version 1.2.0 (build "));
    EXPECT_TRUE (AboutWindow::getVersionLine().endsWith (")"));

    juce::StringArray texts;
    for (auto* child : about.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
    EXPECT_EQ (texts.size(), 11);
    EXPECT_EQ (texts[0], "Orvane");
    EXPECT_EQ (texts[1], AboutWindow::getVersionLine());

    // Only the panel is drawn: the window stays visible around it.
    const auto image = renderComponent (about);
    // (100, 100) lies left of the panel's x of 196, so it must be fully transparent; (300, 400)
    // lies inside the panel.
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 0);
    EXPECT_TRUE (isCloseTo (image.getPixelAt (300, 400), juce::Colour (0xffd2d2d2).withAlpha (0.95f)));
}

TEST_F (AboutWindowTest, OneClickOutsideTheLogoClosesIt)
{
    clickPanel (120, 200);
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, ClicksOnTheTextLinesCountAsClicksOnTheWindow)
{
    for (auto* child : about.getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
        {
            bool self = true, children = true;
            child->getInterceptsMouseClicks (self, children);
            // A label that took clicks would keep them from the window's mouseDown, so clicks on
            // text would never count towards closing.
            EXPECT_FALSE (self || children) << child->getName();
        }
}

TEST_F (AboutWindowTest, AWindowShownForMoreClicksStaysUntilTheLast)
{
    about.show (3);
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return about.getAlpha() == 1.0f; }));
    // The first two clicks, at two different points of the panel, count but leave the window open;
    // the third closes it.
    clickPanel (5, 340);
    clickPanel (230, 100);
    EXPECT_TRUE (about.isVisible());
    clickPanel (120, 200);
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, LogoClicksBringUpTheBubbleAndItsTexts)
{
    struct Step
    {
        // The total number of logo clicks so far; the loop below only adds clicks, so the steps
        // must stay in rising order.
        int click;
        bool showing;
        const char* text;
    };
    const Step steps[] = {
        { 3, false, AboutWindow::firstBubbleText },
        { 4, true, AboutWindow::firstBubbleText },
        { 5, true, AboutWindow::firstBubbleText },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 41, true, "The answer is..." },
        { 42, true, "42" },
        { 60, true, "42" },
    };

    int clicks = 0;
    for (const auto& step : steps)
    {
        while (clicks < step.click)
        {
            clickLogo();
            ++clicks;
        }
        SCOPED_TRACE (step.click);
        EXPECT_EQ (bubbleShowing(), step.showing);
        EXPECT_EQ (bubbleText(), step.text);
        EXPECT_TRUE (about.isVisible()) << "logo clicks never close the window";
    }
}

TEST_F (AboutWindowTest, AClickOnTheBubbleHidesItAndTheWindowStays)
{
    for (int i = 0; i < 4; ++i)
        clickLogo();
    // Waits for the bubble's fade-in so that the click reaches a fully shown bubble.
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return about.getBubble().getAlpha() == 1.0f; }));

    clickBubble();
    EXPECT_FALSE (bubbleShowing());
    EXPECT_TRUE (about.isVisible());

    // Further logo clicks change the text but do not bring the bubble back.
    for (int i = 0; i < 4; ++i)
        clickLogo();
    // Eight logo clicks in all, which the series above maps to "Banana Hammock.".
    EXPECT_EQ (bubbleText(), "Banana Hammock.");
    EXPECT_FALSE (bubbleShowing());
}

TEST_F (AboutWindowTest, ShowingAgainHidesTheBubbleAndStartsTheSeriesAfresh)
{
    for (int i = 0; i < 6; ++i)
        clickLogo();
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return about.getBubble().getAlpha() == 1.0f; }));

    // Showing again resets the click count, so three clicks still leave the bubble hidden and the
    // fourth shows it, as in the first series.
    about.show (1);
    EXPECT_FALSE (bubbleShowing());
    EXPECT_EQ (bubbleText(), AboutWindow::firstBubbleText);
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return about.getAlpha() == 1.0f; }));

    for (int i = 0; i < 3; ++i)
        clickLogo();
    EXPECT_FALSE (bubbleShowing());
    clickLogo();
    EXPECT_TRUE (bubbleShowing());
}

} // namespace

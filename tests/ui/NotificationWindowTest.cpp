/*
 * Tests a notification window that covers the whole plug-in window, dims it, and shows a panel
 * hanging below an anchor point with a scrolling list of notification rows. The fixture adds the
 * window as a hidden child of a 633-by-680 host, gives it the host's bounds and an anchor, and
 * records the links it opens. `show` fades the window in, so tests wait for full opacity before
 * pressing. `press` sends a press to the component under the point and, for components inside the
 * viewport, also to the window. Clicks outside the rows count toward closing, while clicks on rows
 * and on the scroll bar do not.
 */
#include "framework/ui/NotificationWindow.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;

// The viewport is 6 pixels narrower (294) and the list 12 narrower again (282), leaving room for
// the 12-pixel scroll bar.
constexpr int panelWidth = 300;
// The panel's right edge sits at the anchor's x and its top 24 below the anchor. Here that gives x
// = 620 - 300 = 320 and y = 40 + 24 = 64.
constexpr int anchorX = 620;
constexpr int anchorY = 40;
// The panel's top-left corner for that anchor.
constexpr int panelX = anchorX - panelWidth;
constexpr int panelY = anchorY + 24;

// The panel fill before its 0.95 alpha is applied.
const juce::Colour light (0xffd2d2d2);

/** A stand-in for the plug-in window holding a notification window of its full size, anchored as
    the top bar does. A press goes to the component under the pointer, as JUCE delivers it, and, when
    that lies inside the viewport, also to the window, which listens to everything in there. */
class NotificationWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setLookAndFeel (&lookAndFeel);
        host.setSize (633, 680);
        host.setVisible (true);
        // Added as a hidden child, so nothing shows until `show` is called.
        host.addChildComponent (window);
        window.setBounds (host.getLocalBounds());
        window.setAnchor (anchorX, anchorY);
        window.setLinkOpener ([this] (const juce::URL& url) { opened.add (url.toString (true)); });
    }

    void TearDown() override { host.setLookAndFeel (nullptr); }

    void fill (int rows)
    {
        // Clears first so each case in a loop starts from an empty list.
        window.clearEntries();
        for (int i = 0; i < rows; ++i)
            window.addEntry ("Title " + juce::String (i), "Text", "https://zentrova.com/" + juce::String (i),
                             "");
    }

    void showAndWait (int clicksToClose)
    {
        window.show (clicksToClose);
        // The fade runs through the message loop, so messages are dispatched until the alpha
        // reaches 1.
        ASSERT_TRUE (dispatchMessagesUntil ([this] { return window.getAlpha() == 1.0f; }));
        ASSERT_TRUE (window.isVisible());
    }

    /** A press and release at a point of the plug-in window. */
    void press (juce::Point<int> where, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        // The host's hit test finds the deepest visible component at the point.
        auto* target = componentAt (where);
        ASSERT_NE (target, nullptr);
        // Converts the host point into the target's own coordinates.
        const auto event = makeMouseDown (*target, target->getLocalPoint (&host, where), button);
        target->mouseDown (event);
        // When the target is the window itself, this skips delivering the same press twice.
        if (target != &window && window.getViewport().isParentOf (target))
            window.mouseDown (event);
        target->mouseUp (event);
    }

    juce::Component* componentAt (juce::Point<int> where) { return host.getComponentAt (where); }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component host;
    zarnik::NotificationWindow window{ panelWidth };
    juce::StringArray opened;
};

/** The panel's fill over the dimmed window, drawn independently. */
juce::Colour panelOverDim()
{
    // Composes the 45% black dim and the 95% panel fill separately from the window's own painting,
    // then samples the result.
    return renderImage (1, 1,
                        [] (juce::Graphics& g)
                        {
                            g.fillAll (juce::Colours::black.withAlpha (0.45f));
                            g.fillAll (light.withAlpha (0.95f));
                        })
        .getPixelAt (0, 0);
}

bool isPanelColour (juce::Colour pixel)
{
    // An opaque, light pixel; the dimmed black area fails the red threshold.
    return pixel.getAlpha() > 240 && pixel.getRed() > 190;
}

bool isDimColour (juce::Colour pixel)
{
    return isCloseTo (pixel, juce::Colours::black.withAlpha (0.45f));
}

//==============================================================================
TEST_F (NotificationWindowTest, StartsHiddenOnTopAndFollowsItsAnchor)
{
    // A window built but never shown or anchored.
    zarnik::NotificationWindow fresh (panelWidth);
    EXPECT_FALSE (fresh.isVisible());
    EXPECT_TRUE (fresh.isAlwaysOnTop());
    EXPECT_EQ (fresh.getList().getNumEntries(), 0);

    // Before any rows are shown the panel is 72 high. Anchoring at (400, 10) moves it to x = 100
    // and y = 34.
    EXPECT_EQ (window.getPanelBounds(), juce::Rectangle<int> (panelX, panelY, panelWidth, 72));
    window.setAnchor (400, 10);
    EXPECT_EQ (window.getPanelBounds(), juce::Rectangle<int> (100, 34, panelWidth, 72));
    // The viewport is inset 4 pixels left and top, giving 104 by 38, with a size of 294 by 72 - 8
    // = 64.
    EXPECT_EQ (window.getViewport().getBounds(), juce::Rectangle<int> (104, 38, 294, 64));
}

TEST_F (NotificationWindowTest, ThePanelIsSizedForTheNumberOfRows)
{
    struct Case
    {
        int rows;
        int panelHeight;
        int widthAdjust;
        bool scrollBar;
    };
    // The panel shows at most two rows: 0 or 1 row gives 66, and 2 or more give 130. Only more
    // than two rows bring the scroll bar and change the width adjustment from -10 to 0. The last
    // case goes back to one row to check that the panel shrinks again.
    const Case cases[] = {
        { 0, 66, -10, false }, { 1, 66, -10, false }, { 2, 130, -10, false },
        { 3, 130, 0, true },   { 7, 130, 0, true },   { 1, 66, -10, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rows);
        fill (c.rows);
        showAndWait (1);

        EXPECT_EQ (window.getPanelBounds(), juce::Rectangle<int> (panelX, panelY, panelWidth, c.panelHeight));
        EXPECT_EQ (window.getWidthAdjust(), c.widthAdjust);

        auto& viewport = window.getViewport();
        EXPECT_EQ (viewport.getBounds(),
                   juce::Rectangle<int> (panelX + 4, panelY + 4, panelWidth - 6, c.panelHeight - 8));
        EXPECT_EQ (viewport.getViewedComponent(), &window.getList());
        // The list stays 282 wide whether or not the scroll bar shows.
        EXPECT_EQ (window.getList().getBounds(), juce::Rectangle<int> (0, 0, 282, c.rows * 64));
        EXPECT_EQ (viewport.getVerticalScrollBar().isVisible(), c.scrollBar);
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
        EXPECT_EQ (viewport.getScrollBarThickness(), 12);
        if (c.scrollBar)
        {
            EXPECT_EQ (viewport.getVerticalScrollBar().getWidth(), 12);
        }
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ (window.getList().getEntry (i)->getBounds(), juce::Rectangle<int> (0, i * 64, 282, 64));

        // The painted panel: dimmed around it, 10 pixels narrower without a scroll bar.
        const auto image = renderComponent (window);
        EXPECT_TRUE (isDimColour (image.getPixelAt (10, 10)));
        EXPECT_TRUE (isDimColour (image.getPixelAt (panelX - 3, panelY + 30)));
        EXPECT_TRUE (isPanelColour (image.getPixelAt (panelX + 3, panelY + 30)));
        EXPECT_TRUE (isPanelColour (image.getPixelAt (panelX + 287, panelY + 30)));
        // Without a scroll bar the painted panel is 10 pixels narrower and ends at 290. The point
        // at 293 is then dimmed instead of panel.
        EXPECT_EQ (isPanelColour (image.getPixelAt (panelX + 293, panelY + 30)), c.widthAdjust == 0);
        EXPECT_EQ (isDimColour (image.getPixelAt (panelX + 293, panelY + 30)), c.widthAdjust != 0);
        EXPECT_TRUE (isDimColour (image.getPixelAt (panelX + 302, panelY + 30)));
        EXPECT_TRUE (isPanelColour (image.getPixelAt (panelX + 150, panelY + 62)));
        // y + 100 lies inside only the 130-high panel.
        EXPECT_EQ (isPanelColour (image.getPixelAt (panelX + 150, panelY + 100)), c.panelHeight == 130);
        EXPECT_TRUE (isDimColour (image.getPixelAt (panelX + 150, panelY + c.panelHeight + 3)));
        // An inside pixel must match the separately composed colour.
        EXPECT_TRUE (isCloseTo (image.getPixelAt (panelX + 150, panelY + 30), panelOverDim()));
    }
}

TEST_F (NotificationWindowTest, RowsAddedBeforeTheLayoutStillSpanTheList)
{
    // Rows are added before the window has a size or an anchor, and must still span the 282-pixel
    // list once it is shown.
    zarnik::NotificationWindow early (panelWidth);
    early.addEntry ("Title", "Text", "", "");
    early.addEntry ("Title", "Text", "", "");
    early.setSize (633, 680);
    early.setAnchor (anchorX, anchorY);
    early.show (1);
    EXPECT_EQ (early.getList().getEntry (1)->getBounds(), juce::Rectangle<int> (0, 64, 282, 64));
}

TEST_F (NotificationWindowTest, ItClosesAfterTheGivenNumberOfClicksOutsideTheRows)
{
    struct Case
    {
        int clicksToClose;
        int clicks;
        bool staysOpen;
    };
    // A count of 0 acts like 1, so the first outside click closes.
    const Case cases[] = {
        { 1, 1, false }, { 2, 1, true }, { 2, 2, false }, { 3, 2, true }, { 0, 1, false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.clicksToClose) + " " + juce::String (c.clicks));
        fill (1);
        showAndWait (c.clicksToClose);
        for (int i = 0; i < c.clicks; ++i)
            press ({ 20 + i, 300 });
        EXPECT_EQ (window.isVisible(), c.staysOpen);
    }
}

TEST_F (NotificationWindowTest, ShowingAgainStartsTheCountAfresh)
{
    fill (1);
    showAndWait (2);
    press ({ 20, 300 });
    // Showing again while open resets the count, so the click before it does not count toward
    // closing.
    showAndWait (2);
    press ({ 30, 300 });
    EXPECT_TRUE (window.isVisible());
    press ({ 40, 300 });
    EXPECT_FALSE (window.isVisible());
}

TEST_F (NotificationWindowTest, ClicksOnThePanelOutsideTheRowsCloseIt)
{
    // The panel's margin, the empty viewport of a panel without rows, and the strip right of the
    // list where a scroll bar would be.
    struct Case
    {
        int rows;
        juce::Point<int> where;
    };
    const Case cases[] = {
        { 1, { panelX + 2, panelY + 30 } },
        { 1, { panelX + 150, panelY + 2 } },
        { 0, { panelX + 150, panelY + 30 } },
        { 1, { panelX + 4 + 282 + 4, panelY + 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where.toString());
        fill (c.rows);
        showAndWait (1);
        press (c.where);
        EXPECT_FALSE (window.isVisible());
    }
}

TEST_F (NotificationWindowTest, ARowOpensItsLinkOnAnyButtonAndTheWindowStays)
{
    fill (3);
    showAndWait (1);

    const juce::Point<int> firstRow (panelX + 100, panelY + 30);
    // The panel top, plus the 4-pixel inset, plus one 64-pixel row, plus 30 into the second row.
    const juce::Point<int> secondRow (panelX + 100, panelY + 4 + 64 + 30);
    ASSERT_EQ (componentAt (firstRow), window.getList().getEntry (0));
    ASSERT_EQ (componentAt (secondRow), window.getList().getEntry (1));

    press (firstRow);
    press (secondRow, juce::ModifierKeys::rightButtonModifier);
    press (firstRow, juce::ModifierKeys::middleButtonModifier);
    EXPECT_EQ (opened, juce::StringArray (
                           { "https://zentrova.com/0", "https://zentrova.com/1", "https://zentrova.com/0" }));
    EXPECT_TRUE (window.isVisible());
}

TEST_F (NotificationWindowTest, RowsWithoutALinkIgnoreClicksAndTheWindowStays)
{
    window.clearEntries();
    // "#" is not an openable link, so the row ignores presses.
    window.addEntry ("None", "Nothing here.", "#", zarnik::NotificationList::NotificationEntry::neutralType);
    showAndWait (1);

    const juce::Point<int> row (panelX + 100, panelY + 30);
    ASSERT_EQ (componentAt (row), window.getList().getEntry (0));
    press (row);
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_TRUE (window.isVisible());
}

TEST_F (NotificationWindowTest, TheScrollBarScrollsWithoutClosing)
{
    fill (5);
    showAndWait (1);

    auto& bar = window.getViewport().getVerticalScrollBar();
    const auto barArea = host.getLocalArea (&bar, bar.getLocalBounds());
    ASSERT_EQ (componentAt (barArea.getCentre()), &bar);

    // A press near the bar's lower end, which scrolls the view down without counting as an outside
    // click.
    press ({ barArea.getCentreX(), barArea.getBottom() - 3 });
    EXPECT_TRUE (window.isVisible());
    // Scrolling may arrive through dispatched messages, so the test waits until the view has moved
    // down.
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return window.getViewport().getViewPositionY() > 0; }));
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (NotificationWindowTest, ClearingRemovesTheRows)
{
    fill (3);
    // The SafePointer turns null when clearing deletes the row.
    juce::Component::SafePointer<juce::Component> row (window.getList().getEntry (2));
    window.clearEntries();
    EXPECT_EQ (row.getComponent(), nullptr);
    EXPECT_EQ (window.getList().getNumEntries(), 0);
}

} // namespace

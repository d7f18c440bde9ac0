/*
 * Tests that notification rows show a bold title and plain text in the dark colour beside an icon
 * picked by their type, and that the list stacks rows 64 pixels high at its own width with a
 * separator under every row except the last. They also cover how rows respond to hovering and to
 * clicks. The fixture gives the list the look and feel and replaces the link opener, so a press
 * records the URL text in `opened` and launches nothing. Icons are checked by rendering the row's
 * drawable and a separately fitted copy of the embedded SVG, then comparing their pixels.
 */
#include "framework/ui/NotificationList.h"
#include "framework/core/EmbeddedResources.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;
using Entry = zarnik::NotificationList::NotificationEntry;

// Width of the list inside the notification window. Rows and separators below are expected to span
// all of it.
constexpr int listWidth = 282;
// The colour used for text, icons and separators.
const juce::Colour dark (0xff202020);
// Base colour of the hover highlight, which the hover test brightens and makes slightly
// transparent.
const juce::Colour light (0xffd2d2d2);

/** A list as wide as in the notification window, on the plug-in's look and feel, that records the
    links its rows open instead of starting a browser. */
class NotificationListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setLookAndFeel (&lookAndFeel);
        // Height 0 is only a start: adding rows grows the list by 64 pixels each, as
        // RowsStackUpAndOnlyTheLastHasNoSeparator checks.
        list.setSize (listWidth, 0);
        // Records the full URL text, parameters included, so the link tests can compare it with
        // the exact link given.
        list.setLinkOpener ([this] (const juce::URL& url) { opened.add (url.toString (true)); });
    }

    // Detaches the look and feel from the list before the fixture's members are destroyed.
    void TearDown() override { list.setLookAndFeel (nullptr); }

    // With the default empty link and type, a row is not openable and gets the fallback icon. The
    // list's own row is returned so tests can act on it.
    Entry& add (const juce::String& link = {}, const juce::String& type = {})
    {
        return list.addEntry ("Title", "Some text.", link, type);
    }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    zarnik::NotificationList list;
    juce::StringArray opened;
};

/** A separator pixel: the dark colour, at least half covered (the 1-pixel line straddles two rows). */
bool isSeparatorPixel (juce::Colour pixel)
{
    // An alpha of at least 100 accepts a line split across two pixel rows. The colour is compared
    // with alpha forced opaque, within 3 per channel.
    return pixel.getAlpha() >= 100 && isCloseTo (pixel.withAlpha (juce::uint8 (255)), dark, 3);
}

/** The icon of a type as an independent drawing: the embedded picture fitted and recoloured the way
    a row shows it, drawn into a row-sized image. */
juce::Image expectedIcon (const char* data, int size)
{
    auto drawable = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    // The 15-by-15 square at (5, 5) is where a row places its icon. Centred placement keeps the
    // picture's aspect ratio.
    drawable->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
    // Only pure black in the SVG is replaced, the same recolouring a row is expected to apply.
    drawable->replaceColour (juce::Colours::black, dark);
    // A 30-by-30 frame holds the icon square with margin, matching the frame used by shownIcon so
    // the pixels line up.
    return renderImage (30, 30, [&] (juce::Graphics& g) { drawable->draw (g, 1.0f); });
}

juce::Image shownIcon (const Entry& row)
{
    // Draws the row's own icon drawable with the transform the row gave it.
    return renderImage (30, 30, [&] (juce::Graphics& g) { row.getIcon()->draw (g, 1.0f); });
}

//==============================================================================
TEST_F (NotificationListTest, ARowHoldsBoldTitleAndPlainTextInTheDarkColour)
{
    const auto& row = list.addEntry ("New Version Available: v.1.3.0",
                                     "Log in to your account to download the new version.", "", "");
    const auto& content = row.getContent();

    // Title and text each end with a newline, giving one line per part.
    EXPECT_EQ (content.getText(),
               "New Version Available: v.1.3.0\nLog in to your account to download the new version.\n");
    ASSERT_EQ (content.getNumAttributes(), 2);
    // The title is the first attribute and the text the second, both at 14 points.
    EXPECT_EQ (content.getAttribute (0).font, juce::Font (14.0f, juce::Font::bold));
    EXPECT_EQ (content.getAttribute (1).font, juce::Font (14.0f, juce::Font::plain));
    EXPECT_EQ (content.getAttribute (0).colour, dark);
    EXPECT_EQ (content.getAttribute (1).colour, dark);
    EXPECT_EQ (content.getJustification(), juce::Justification (juce::Justification::left));
    EXPECT_EQ (content.getWordWrap(), juce::AttributedString::byWord);

    // The text lies right of the icon column.
    const auto image = renderComponent (const_cast<Entry&> (row));
    // Counts pixels over half opacity in the whole rendered row.
    const auto inTextColumn = countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 128; });
    // Crops the render to its leftmost 26 columns and 64 rows, an area where the row must draw no
    // text.
    const auto leftOfText = renderImage (26, 64, [&] (juce::Graphics& g) { g.drawImageAt (image, 0, 0); });
    // More than 100 such pixels shows the text was actually drawn.
    EXPECT_GT (inTextColumn, 100);
    EXPECT_TRUE (isBlank (leftOfText));
}

TEST_F (NotificationListTest, RowsStackUpAndOnlyTheLastHasNoSeparator)
{
    // Rows are added one at a time and every row is checked after each addition. This catches the
    // previous last row keeping a missing separator.
    for (int count = 1; count <= 4; ++count)
    {
        SCOPED_TRACE (count);
        add();
        // Each row is 64 high. For example, 3 rows give a list of 282 by 192.
        EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, listWidth, count * 64));
        EXPECT_EQ (list.getNumChildComponents(), count);

        for (int i = 0; i < count; ++i)
        {
            SCOPED_TRACE (i);
            auto& row = *list.getEntry (i);
            const bool last = i == count - 1;
            EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, i * 64, listWidth, 64));
            EXPECT_EQ (row.isLastRow(), last);

            // The separator runs the full width in the middle of the 6-pixel spacing (y = 61).
            const auto image = renderComponent (row);
            // Drawing the row at y -58 into a 6-row strip keeps only rows 58 to 63, the spacing
            // below the content.
            const auto separatorPixels = countPixels (
                renderImage (listWidth, 6, [&] (juce::Graphics& g) { g.drawImageAt (image, 0, -58); }),
                isSeparatorPixel);
            // A full separator gives at least one full width of matching pixels, since the line
            // may cover two rows.
            EXPECT_EQ (separatorPixels >= listWidth, !last);
            for (int y = 58; y < 64; ++y)
            {
                // Only rows 60 and 61 may hold the straddling separator. Every other spacing row
                // must stay transparent at the centre column.
                if (y != 60 && y != 61)
                {
                    EXPECT_EQ (image.getPixelAt (listWidth / 2, y).getAlpha(), 0) << y;
                }
            }
        }
    }
}

TEST_F (NotificationListTest, ClearingDeletesEveryRow)
{
    // A SafePointer turns null once its component is deleted, so this checks that clearing deletes
    // rows rather than only detaching them.
    juce::Component::SafePointer<Entry> first (&add());
    add();
    list.clearEntries();
    EXPECT_EQ (list.getNumEntries(), 0);
    EXPECT_EQ (list.getNumChildComponents(), 0);
    EXPECT_EQ (first.getComponent(), nullptr);

    // A list filled again starts from the top.
    EXPECT_EQ (add().getY(), 0);
}

TEST_F (NotificationListTest, RowsTakeTheListsWidthWhenItChanges)
{
    // Rows added while the list has zero width must be laid out again when the list is resized.
    list.setSize (0, 0);
    add();
    add();
    // Height 128 fits exactly two 64-pixel rows.
    list.setSize (200, 128);
    EXPECT_EQ (list.getEntry (0)->getBounds(), juce::Rectangle<int> (0, 0, 200, 64));
    EXPECT_EQ (list.getEntry (1)->getBounds(), juce::Rectangle<int> (0, 64, 200, 64));
}

TEST_F (NotificationListTest, TheTypeChoosesTheIcon)
{
    struct Case
    {
        const char* type;
        const char* data;
        int size;
    };
    // Only the two named types choose their own icons. Empty, unknown or differently cased types
    // all fall back to the newspaper icon.
    const Case cases[] = {
        { Entry::downloadType, EmbeddedResources::download_svg, EmbeddedResources::download_svgSize },
        { Entry::neutralType, EmbeddedResources::mehblank_svg, EmbeddedResources::mehblank_svgSize },
        { "", EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize },
        { "news", EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize },
        { "update", EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize },
        { "NONE", EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto& row = add ({}, c.type);
        ASSERT_NE (row.getIcon(), nullptr);
        // The icon is a child of the row and visible, not painted onto the row directly.
        EXPECT_EQ (row.getIcon()->getParentComponent(), &row);
        EXPECT_TRUE (row.getIcon()->isVisible());
        EXPECT_TRUE (sameImages (shownIcon (row), expectedIcon (c.data, c.size)));
    }

    // The three icons differ, so the comparison above tells them apart.
    EXPECT_FALSE (
        sameImages (expectedIcon (EmbeddedResources::download_svg, EmbeddedResources::download_svgSize),
                    expectedIcon (EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize)));
    EXPECT_FALSE (
        sameImages (expectedIcon (EmbeddedResources::mehblank_svg, EmbeddedResources::mehblank_svgSize),
                    expectedIcon (EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize)));
}

TEST_F (NotificationListTest, TheIconIsCentredInItsSquareInTheDarkColour)
{
    // "other" stands for any type without its own icon.
    for (const auto* type : { Entry::downloadType, Entry::neutralType, "other" })
    {
        SCOPED_TRACE (type);
        const auto& row = add ({}, type);
        const auto* icon = row.getIcon();
        // Mapping the drawable's bounds through its transform gives where the icon lands inside
        // the row.
        const auto area = icon->getDrawableBounds().transformedBy (icon->getTransform());
        // Allows 0.01 either side of the 15-by-15 square at (5, 5).
        EXPECT_TRUE (juce::Rectangle<float> (4.99f, 4.99f, 15.02f, 15.02f).contains (area))
            << area.toString();
        // The centre is 5 + 15 / 2 = 12.5 on both axes.
        EXPECT_NEAR (area.getCentreX(), 12.5f, 0.01f);
        EXPECT_NEAR (area.getCentreY(), 12.5f, 0.01f);
        // Only the longer side must reach 15, so a non-square picture keeps its proportions.
        EXPECT_NEAR (juce::jmax (area.getWidth(), area.getHeight()), 15.0f, 0.01f);

        const auto image = shownIcon (row);
        // Opaque pixels are counted separately from those that match the dark colour.
        const auto opaque = countPixels (image, [] (juce::Colour c) { return c.getAlpha() == 255; });
        const auto opaqueDark = countPixels (image, [] (juce::Colour c)
                                             { return c.getAlpha() == 255 && isCloseTo (c, dark, 1); });
        EXPECT_GT (opaque, 20);
        // Every fully opaque pixel must be the dark colour within 1, so no black survives the
        // recolouring. The count above 20 proves something was drawn.
        EXPECT_EQ (opaqueDark, opaque);
    }
}

TEST_F (NotificationListTest, RefillingARowReplacesItsIcon)
{
    auto& row = add ({}, Entry::downloadType);
    // The empty type falls back to the newspaper icon. A single child shows that the old icon was
    // removed, not stacked under the new one.
    row.setContent ("Other", "Text", "#", "");
    EXPECT_EQ (row.getNumChildComponents(), 1);
    EXPECT_TRUE (sameImages (shownIcon (row), expectedIcon (EmbeddedResources::newspaper_svg,
                                                            EmbeddedResources::newspaper_svgSize)));
}

TEST_F (NotificationListTest, OnlyARealWebLinkGivesTheHandAndOpensOnAnyButton)
{
    struct Case
    {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        { "", false },
        { "#", false },
        { "https://www.zentrova.com/account/?source=pni", true },
        { "http://zentrova.com/news#latest", true },
        { "HTTPS://ZENTROVA.COM/", true },
        // Not web addresses, or addresses that the system's launcher would not take literally.
        { "https://", false },
        { "file:///usr/bin/xterm", false },
        { "/usr/bin/xterm", false },
        { "javascript:alert(1)", false },
        { "www.zentrova.com", false },
        { "https://zentrova.com/$(touch /tmp/x)", false },
        { "https://zentrova.com/`id`", false },
        { "https://zentrova.com/\" || touch /tmp/x \"", false },
        { "https://zentrova.com/a b", false },
        { "https://zentrova.com/\\x", false },
        { "https://zentrova.com/\n", false },
        { "https://zentrova.com/\xc3\xa9", false },
    };
    const juce::ModifierKeys buttons[] = { juce::ModifierKeys::leftButtonModifier,
                                           juce::ModifierKeys::rightButtonModifier,
                                           juce::ModifierKeys::middleButtonModifier };

    for (const auto& c : cases)
    {
        // Read as UTF-8 so the last case's two bytes become one non-ASCII character.
        const auto link = juce::String::fromUTF8 (c.link);
        SCOPED_TRACE (link);
        // The static check and the row's behaviour below must agree for each link.
        EXPECT_EQ (Entry::isOpenableLink (link), c.opens);

        auto& row = add (link);
        EXPECT_EQ (row.getLink(), link);
        // Only an openable link shows the pointing hand.
        EXPECT_TRUE (row.getMouseCursor() ==
                     (c.opens ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor));

        // Cleared for each case, so the comparison covers only this row's presses.
        opened.clear();
        // Left, right and middle presses each open an openable link once. Any other link opens
        // nothing for all three.
        for (const auto button : buttons)
            row.mouseDown (makeMouseDown (row, { 100, 30 }, button));

        juce::StringArray expected;
        if (c.opens)
            expected = { link, link, link };
        EXPECT_EQ (opened, expected);
    }
}

TEST_F (NotificationListTest, HoveringHighlightsTheContentPartOfTheRow)
{
    auto& row = add();
    add();
    // The expected hover fill: the light colour brightened by 0.08 at 95% opacity.
    const auto highlight = light.brighter (0.08f).withAlpha (0.95f);
    // A press event with no buttons, used only to carry the position for entering and leaving.
    const auto event = makeMouseDown (row, { 10, 10 }, {});

    // Before hovering, painting leaves the top-left 20-by-58 area transparent.
    EXPECT_TRUE (isBlank (renderImage (20, 58, [&] (juce::Graphics& g) { row.paint (g); })));

    row.mouseEnter (event);
    EXPECT_TRUE (row.isHovered());
    auto image = renderComponent (row);
    // Rows 0 to 57 are the content area above the 6-pixel spacing. The highlight must reach near
    // both side edges there.
    for (int y : { 0, 10, 30, 57 })
    {
        SCOPED_TRACE (y);
        EXPECT_TRUE (isCloseTo (image.getPixelAt (10, y), highlight));
        EXPECT_TRUE (isCloseTo (image.getPixelAt (listWidth - 10, y), highlight));
    }
    // The highlight stops before the spacing, skipping rows 60 and 61 where this non-last row's
    // separator lies.
    for (int y : { 58, 59, 62, 63 })
        EXPECT_EQ (image.getPixelAt (10, y).getAlpha(), 0) << y;
    // Rounded corners.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_LT (image.getPixelAt (listWidth - 1, 57).getAlpha(), 128);

    row.mouseExit (event);
    EXPECT_FALSE (row.isHovered());
    image = renderComponent (row);
    // After the pointer leaves, no pixel keeps the highlight colour.
    EXPECT_EQ (countPixels (image, [&] (juce::Colour c) { return isCloseTo (c, highlight); }), 0);
}

} // namespace

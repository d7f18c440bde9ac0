/*
 * Checks what ZarnikLookAndFeel hands back to JUCE widgets: the colours it sets on itself, which
 * of its two shared typefaces a font resolves to, the height and kerning of widget fonts, the
 * pixels its drawing methods leave behind, and the rectangles, menu options and parents it
 * computes. Each drawing test calls one look-and-feel method inside renderImage and inspects the
 * result with the support helpers isBlank, highestAlpha and sameImages, so a failure points at a
 * single method rather than a whole widget. Geometry tests compare returned values against numbers
 * worked out by hand.
 */
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

using zarnik::ZarnikLookAndFeel;

using orvane::test::highestAlpha;
using orvane::test::isBlank;
using orvane::test::renderImage;
using orvane::test::sameImages;

// gtest builds a new fixture for each test, so colours or state that one test sets on lookAndFeel
// never reach another.
class ZarnikLookAndFeelTest : public ::testing::Test
{
protected:
    ZarnikLookAndFeel lookAndFeel;
};

//==============================================================================
TEST_F (ZarnikLookAndFeelTest, SetsThePaletteOfTheStandardWidgets)
{
    struct ColourCase
    {
        int id;
        juce::uint32 argb;
    };

    const juce::Colour dark (0xff202020), light (0xffd2d2d2), blue (0xff35495e);
    // Each entry pairs a colour id with the exact ARGB the look-and-feel must return. Derived
    // entries apply darker, brighter or withAlpha to the three base colours, so an exact match
    // holds only while the look-and-feel derives its colours with the same calls and amounts.
    const ColourCase cases[] = {
        { juce::PopupMenu::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::textColourId, dark.getARGB() },
        { juce::PopupMenu::highlightedBackgroundColourId, light.getARGB() },
        { juce::PopupMenu::highlightedTextColourId, dark.darker (0.5f).getARGB() },
        { juce::PopupMenu::headerTextColourId, dark.getARGB() },
        { juce::Label::textColourId, dark.getARGB() },
        { juce::Label::textWhenEditingColourId, dark.getARGB() },
        { juce::ComboBox::textColourId, light.getARGB() },
        { juce::ComboBox::arrowColourId, light.getARGB() },
        { juce::BubbleComponent::backgroundColourId, light.withAlpha (0.95f).getARGB() },
        { juce::BubbleComponent::outlineColourId, light.darker (0.4f).withAlpha (0.45f).getARGB() },
        { juce::TooltipWindow::backgroundColourId, light.getARGB() },
        { juce::TooltipWindow::textColourId, dark.getARGB() },
        { juce::TextButton::buttonColourId, light.withAlpha (0.5f).getARGB() },
        { juce::TextButton::buttonOnColourId, dark.brighter (0.14f).getARGB() },
        { juce::TextButton::textColourOffId, 0xff000000 },
        { juce::TextButton::textColourOnId, dark.getARGB() },
        { juce::ToggleButton::textColourId, dark.getARGB() },
        { juce::ToggleButton::tickColourId, dark.getARGB() },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::textColourId, dark.getARGB() },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, light.darker (0.3f).getARGB() },
        { juce::TextEditor::highlightedTextColourId, dark.darker (0.3f).getARGB() },
        { juce::CaretComponent::caretColourId, dark.brighter (0.3f).getARGB() },
        { juce::ScrollBar::thumbColourId, light.darker (0.3f).getARGB() },
        { juce::ListBox::backgroundColourId, 0x00000000 },
        { juce::ListBox::textColourId, dark.getARGB() },
        { juce::Slider::thumbColourId, blue.brighter (0.5f).getARGB() },
        { juce::Slider::trackColourId, blue.getARGB() },
        { juce::Slider::backgroundColourId, 0xff18191a },
    };

    for (const auto& c : cases)
    {
        // The id is traced in hex so that a failing entry can be matched to its JUCE colour id.
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        // isColourSpecified is checked as well as the value, so a colour that merely equals the
        // base class default cannot pass as one the look-and-feel sets itself.
        EXPECT_TRUE (lookAndFeel.isColourSpecified (c.id));
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb);
    }

    // A colour it leaves alone comes from the base look and feel.
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::outlineColourId),
               juce::LookAndFeel_V4().findColour (juce::TooltipWindow::outlineColourId));
}

TEST_F (ZarnikLookAndFeelTest, TheEmbeddedFacesAreOpenSansAndSharedByAllInstances)
{
    // The faces come from static getters, so they can be checked without an instance.
    EXPECT_EQ (ZarnikLookAndFeel::getRegularTypeface()->getName(), "Open Sans");
    EXPECT_EQ (ZarnikLookAndFeel::getRegularTypeface()->getStyle(), "Regular");
    EXPECT_EQ (ZarnikLookAndFeel::getBoldTypeface()->getStyle(), "Bold");

    ZarnikLookAndFeel other;
    // A second instance resolving the default font to the very same typeface pointer shows that
    // the faces are held once and shared, not loaded per instance.
    EXPECT_EQ (other.getTypefaceForFont (juce::Font()), lookAndFeel.getTypefaceForFont (juce::Font()));
}

TEST_F (ZarnikLookAndFeelTest, OnlyAPurelyBoldFontGetsTheBoldFace)
{
    struct StyleCase
    {
        int flags;
        bool bold;
    };
    // Only flags equal to bold alone select the bold face; bold combined with italic or underline
    // falls back to the regular face, as do plain and italic.
    const StyleCase cases[] = {
        { juce::Font::plain, false },
        { juce::Font::bold, true },
        { juce::Font::italic, false },
        { juce::Font::bold | juce::Font::italic, false },
        { juce::Font::bold | juce::Font::underlined, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        const auto expected =
            c.bold ? ZarnikLookAndFeel::getBoldTypeface() : ZarnikLookAndFeel::getRegularTypeface();
        // The height stays at 20 in every case, so only the style flags differ.
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (20.0f, c.flags)), expected);
    }
}

TEST_F (ZarnikLookAndFeelTest, LabelsKeepTheirPointHeightOnTheEmbeddedFaces)
{
    struct LabelCase
    {
        const char* name;
        juce::Font font;
        bool bold;
        float pointHeight;
        float kerning;
    };
    // A label named pluginName gets the bold face at the point height of boldFont (27) with 0.01
    // kerning, whatever its own font is (here 12, italic). Labels named value keep the point
    // height a font of their own height would have, take no kerning and get the bold face only
    // when their font is purely bold.
    const LabelCase cases[] = {
        { "pluginName", juce::Font (12.0f, juce::Font::italic), true,
          ZarnikLookAndFeel::boldFont (27.0f).getHeightInPoints(), 0.01f },
        { "value", juce::Font (20.0f, juce::Font::bold), true, juce::Font (20.0f).getHeightInPoints(), 0.0f },
        { "value", juce::Font (20.0f, juce::Font::bold | juce::Font::italic), false,
          juce::Font (20.0f).getHeightInPoints(), 0.0f },
        { "value", juce::Font (13.0f), false, juce::Font (13.0f).getHeightInPoints(), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.font.getHeight()));
        juce::Label label (c.name);
        label.setFont (c.font);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (font.getTypefacePtr(),
                   c.bold ? ZarnikLookAndFeel::getBoldTypeface() : ZarnikLookAndFeel::getRegularTypeface());
        // Point height is compared rather than height, so the check holds whatever height the
        // embedded face needs to reach that point size.
        EXPECT_NEAR (font.getHeightInPoints(), c.pointHeight, 0.01f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
    }
}

TEST_F (ZarnikLookAndFeelTest, MenuAndBoxFontsAreRegularWithSlightKerning)
{
    juce::ComboBox box;
    juce::TextButton button;
    // The popup menu and text button fonts are expected at 16 and the combo box font at 14; the 60
    // passed for the text button is the button height.
    const std::pair<juce::Font, float> cases[] = {
        { lookAndFeel.getPopupMenuFont(), 16.0f },
        { lookAndFeel.getComboBoxFont (box), 14.0f },
        { lookAndFeel.getTextButtonFont (button, 60), 16.0f },
    };

    for (const auto& [font, height] : cases)
    {
        SCOPED_TRACE (height);
        EXPECT_EQ (font.getTypefacePtr(), ZarnikLookAndFeel::getRegularTypeface());
        EXPECT_FLOAT_EQ (font.getHeight(), height);
    }
    // Kerning is checked only for the popup menu and combo box fonts.
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getExtraKerningFactor(), 0.01f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getExtraKerningFactor(), 0.01f);
}

//==============================================================================
/** Records the tick box that a toggle button asks for instead of drawing it. */
class TickBoxRecorder : public ZarnikLookAndFeel
{
public:
    // Overriding drawTickBox stores the rectangle that drawToggleButton computes and draws
    // nothing, so the test reads the geometry directly instead of measuring pixels.
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool, bool, bool,
                      bool) override
    {
        box = juce::Rectangle<float> (x, y, w, h);
    }

    // Stays empty until drawTickBox runs, which tells a box that was never asked for apart from
    // one of zero size.
    std::optional<juce::Rectangle<float>> box;
};

TEST (ZarnikLookAndFeelToggle, TheTickBoxGrowsWithTheButtonUpToAFixedSize)
{
    struct HeightCase
    {
        int height;
        float tickWidth;
    };
    // The expected side is 0.825 × height, capped at 15.4: height 12 gives 9.9 and 18 gives 14.85,
    // while 19 would give 15.675 and 40 would give 33, so both are capped to 15.4.
    const HeightCase cases[] = { { 40, 15.4f }, { 12, 9.9f }, { 18, 14.85f }, { 19, 15.4f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // A new recorder for each case keeps a box stored at an earlier height from satisfying the
        // has_value check.
        TickBoxRecorder recorder;
        juce::ToggleButton button ("Option");
        button.setSize (120, c.height);
        renderImage (120, c.height,
                     [&] (juce::Graphics& g) { recorder.drawToggleButton (g, button, false, false); });

        ASSERT_TRUE (recorder.box.has_value());
        EXPECT_FLOAT_EQ (recorder.box->getWidth(), c.tickWidth);
        EXPECT_FLOAT_EQ (recorder.box->getHeight(), c.tickWidth);
        // The box is 4 pixels from the left and centred vertically: height 12 with side 9.9 puts
        // its top at 1.05.
        EXPECT_FLOAT_EQ (recorder.box->getX(), 4.0f);
        EXPECT_FLOAT_EQ (recorder.box->getY(), (static_cast<float> (c.height) - c.tickWidth) / 2.0f);
    }
}

TEST_F (ZarnikLookAndFeelTest, ATickedBoxShowsADotOnlyWhenThereIsRoomForIt)
{
    juce::ToggleButton button;
    // Every box is drawn at (10, 10) on a 40 × 40 image, enabled and neither highlighted nor
    // pressed, so only the side and the ticked flag change.
    auto drawBox = [&] (float side, bool ticked)
    {
        return renderImage (
            40, 40,
            [&] (juce::Graphics& g)
            { lookAndFeel.drawTickBox (g, button, 10.0f, 10.0f, side, side, ticked, true, false, false); });
    };

    // Side 20 gives a 14-pixel box at (8, 10.5) and a dot of 8 pixels inside it.
    const auto ticked = drawBox (20.0f, true);
    const auto unticked = drawBox (20.0f, false);
    // The same pixel stays transparent in the unticked box, so the opaque pixel belongs to the dot
    // and not to the box's outline.
    EXPECT_EQ (ticked.getPixelAt (15, 17).getAlpha(), 255);
    EXPECT_EQ (unticked.getPixelAt (15, 17).getAlpha(), 0);

    // Side 8 gives a 5.6-pixel box: 0.7 × 8 − 6 is negative, so no dot.
    EXPECT_TRUE (sameImages (drawBox (8.0f, true), drawBox (8.0f, false)));
}

TEST_F (ZarnikLookAndFeelTest, ATextButtonWithNoRoomGetsNoBackground)
{
    struct SizeCase
    {
        int width, height;
        bool drawn;
    };
    // A width or a height of 1 leaves the background undrawn, while 2 × 2 is already enough for
    // something to be painted.
    const SizeCase cases[] = { { 1, 20, false }, { 40, 1, false }, { 2, 2, true }, { 40, 20, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        juce::TextButton button;
        button.setSize (c.width, c.height);
        const auto image =
            renderImage (c.width, c.height,
                         [&] (juce::Graphics& g) {
                             lookAndFeel.drawButtonBackground (g, button, juce::Colours::white, false, false);
                         });
        // Any painted pixel counts as drawn, whatever its colour.
        EXPECT_EQ (!isBlank (image), c.drawn);
    }
}

TEST_F (ZarnikLookAndFeelTest, ButtonTextUsesTheOnColourWhateverTheToggleState)
{
    juce::TextButton button ("WWWW");
    button.setSize (80, 24);
    // Red and blue are far apart, so each pixel can be classed by which of its red and blue
    // channels is larger.
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);

    for (const bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = renderImage (
            80, 24, [&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); });

        // Antialiased edge pixels are counted by their dominant channel; a single blue-leaning
        // pixel in either toggle state fails the test, so the off colour must never be used.
        int red = 0, blue = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                red += pixel.getAlpha() > 0 && pixel.getRed() > pixel.getBlue() ? 1 : 0;
                blue += pixel.getAlpha() > 0 && pixel.getBlue() > pixel.getRed() ? 1 : 0;
            }
        EXPECT_GT (red, 20) << "toggle state " << on;
        EXPECT_EQ (blue, 0) << "toggle state " << on;
    }
}

//==============================================================================
TEST_F (ZarnikLookAndFeelTest, AHighlightedItemIsHighlightedEvenWhenDisabled)
{
    const juce::Rectangle<int> area (0, 0, 200, 24);
    // Only the active and highlighted flags vary; the item is not a separator and has no tick,
    // submenu, shortcut, icon or text colour of its own.
    auto drawItem = [&] (bool active, bool highlighted)
    {
        return renderImage (200, 24,
                            [&] (juce::Graphics& g)
                            {
                                lookAndFeel.drawPopupMenuItem (g, area, false, active, highlighted, false,
                                                               false, "Item", {}, nullptr, nullptr);
                            });
    };

    // The highlight is painted 0.06 darker than the palette's highlighted background, so the
    // expected colour is derived from findColour rather than written out.
    const auto highlight =
        lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).darker (0.06f);
    const juce::Point<int> insideHighlight (190, 12); // right of the text, inside the rounded rectangle

    for (const bool active : { true, false })
    {
        SCOPED_TRACE (active);
        // A disabled item gets the same highlight as an enabled one, and without highlighting the
        // same pixel stays fully transparent.
        EXPECT_EQ (drawItem (active, true).getPixelAt (insideHighlight.x, insideHighlight.y), highlight);
        EXPECT_EQ (drawItem (active, false).getPixelAt (insideHighlight.x, insideHighlight.y).getAlpha(), 0);
    }

    // Disabled text is drawn faintly.
    EXPECT_GT (highestAlpha (drawItem (true, false)), 200);
    // An unhighlighted item draws only its text here, so highestAlpha measures the text: above 200
    // when enabled, below 80 when disabled.
    EXPECT_LT (highestAlpha (drawItem (false, false)), 80);
}

TEST_F (ZarnikLookAndFeelTest, ASeparatorIsAOnePixelLineWhetherEnabledOrNot)
{
    const juce::Rectangle<int> area (0, 0, 100, 9);
    // Only the active flag varies; isSeparator is true and the text is empty.
    auto drawSeparator = [&] (bool active)
    {
        return renderImage (100, 9,
                            [&] (juce::Graphics& g) {
                                lookAndFeel.drawPopupMenuItem (g, area, true, active, false, false, false, {},
                                                               {}, nullptr, nullptr);
                            });
    };

    const auto image = drawSeparator (true);
    // Enabled and disabled separators must match pixel for pixel.
    EXPECT_TRUE (sameImages (image, drawSeparator (false)));

    // Row 4 (the rounded middle of 9), from x = 5 to 94.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha() != 0, y == 4 && x >= 5 && x < 95) << x << ", " << y;
}

TEST_F (ZarnikLookAndFeelTest, MenusOpenInsideTheParentOfTheirTarget)
{
    juce::Component window, target, orphan, explicitParent;
    // Only target has a parent; orphan and explicitParent stand alone.
    window.addChildComponent (target);

    const juce::PopupMenu::Options none;
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (none.withTargetComponent (&target)), &window);
    // The target's own parent wins even over an explicitly given parent component; the explicit
    // parent is used only when the target has none, and with neither the result is null.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (
                   none.withTargetComponent (&target).withParentComponent (&explicitParent)),
               &window);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (
                   none.withTargetComponent (&orphan).withParentComponent (&explicitParent)),
               &explicitParent);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (none.withTargetComponent (&orphan)), nullptr);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (none), nullptr);
}

TEST_F (ZarnikLookAndFeelTest, AComboBoxMenuIsOneColumnAsWideAsTheBox)
{
    juce::ComboBox box;
    box.setSize (150, 30);
    juce::Label label;
    // For a 150 × 30 box the label is moved down and right by one pixel and loses two pixels of
    // height, (1, 1, 150, 28), while keeping the box's full width.
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 150, 28));

    // The menu options target the box itself, are at least as wide as the box, use a single column
    // and give items the label's height of 28.
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 150);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 28);
}

//==============================================================================
TEST_F (ZarnikLookAndFeelTest, TooltipsOpenTowardsTheMiddleAndStayInside)
{
    const juce::String text ("Tip");
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    // This first call supplies only the tooltip's size; the text never changes, so every position
    // case expects the same width and height.
    const auto first = lookAndFeel.getTooltipBounds (text, { 100, 100 }, parent);
    const int w = first.getWidth(), h = first.getHeight();

    struct TipCase
    {
        const char* description;
        juce::Point<int> pointer;
        juce::Point<int> expected;
    };
    // Placement follows the pointer's side of the parent's centre: at or left of it the tip starts
    // 24 to the right of the pointer, otherwise it ends 12 to its left; at or above it the tip
    // starts 6 below, otherwise it ends 6 above. So (100, 100) gives (124, 106) and (700, 500)
    // gives (700 − (w + 12), 500 − (h + 6)).
    const TipCase cases[] = {
        { "upper left: below and right", { 100, 100 }, { 124, 106 } },
        { "lower right: above and left", { 700, 500 }, { 700 - (w + 12), 500 - (h + 6) } },
        { "exactly at the centre counts as left and above", { 400, 300 }, { 424, 306 } },
        { "at the right edge, upper half", { 799, 10 }, { 799 - (w + 12), 16 } },
        { "near the left edge, lower half: pushed back in", { 2, 590 }, { 26, 590 - (h + 6) } },
        { "near the bottom, upper half: pushed up", { 10, 299 }, { 34, 305 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto bounds = lookAndFeel.getTooltipBounds (text, c.pointer, parent);
        EXPECT_EQ (bounds.getWidth(), w);
        EXPECT_EQ (bounds.getHeight(), h);
        EXPECT_EQ (bounds.getPosition(), c.expected);
        // Every placement must also lie wholly inside the parent.
        EXPECT_TRUE (parent.contains (bounds));
    }

    const juce::Rectangle<int> small (50, 40, 30, 20);
    // When the parent is smaller than the tooltip the bounds equal the parent exactly: the 30 × 20
    // area at (50, 40) comes back unchanged.
    const auto squeezed =
        lookAndFeel.getTooltipBounds ("A much longer tip than the parent is wide", { 60, 45 }, small);
    EXPECT_EQ (squeezed, small);
}

TEST_F (ZarnikLookAndFeelTest, LongTooltipsWrapAtFourHundredPixels)
{
    const auto oneLine = lookAndFeel.getTooltipBounds ("Short", { 10, 10 }, { 0, 0, 2000, 2000 });
    const auto wrapped = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("wrapped words ", 40),
                                                       { 10, 10 }, { 0, 0, 2000, 2000 });
    // The width may exceed the 400-pixel wrap width by at most 18 pixels.
    EXPECT_LE (wrapped.getWidth(), 400 + 18);
    // More than one and a half single-line heights shows the 40 repetitions went onto several
    // lines rather than one wide line.
    EXPECT_GT (wrapped.getHeight(), 3 * oneLine.getHeight() / 2);
}

TEST_F (ZarnikLookAndFeelTest, TheResizeCornerLightsUpUnderTheMouse)
{
    // Only the mouse-over and dragging flags vary, on a 20 × 20 corner.
    auto drawCorner = [&] (bool over, bool dragging)
    {
        return renderImage (
            20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 20, 20, over, dragging); });
    };

    const auto idle = drawCorner (false, false);
    const auto hovered = drawCorner (true, false);
    EXPECT_EQ (highestAlpha (hovered), 255);
    // Idle draws at about 30 % alpha: 0.3 × 255 = 76.5, with 2 of slack for rounding.
    EXPECT_NEAR (highestAlpha (idle), 0.3 * 255, 2.0);
    EXPECT_TRUE (sameImages (drawCorner (false, true), idle)); // dragging alone changes nothing

    // Everything drawn is the light grey: the picture's black is replaced as a whole.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const auto pixel = hovered.getPixelAt (x, y);
            // Only fully opaque pixels are checked, because antialiased edges mix the grey with
            // transparency.
            if (pixel.getAlpha() == 255)
            {
                EXPECT_EQ (pixel, juce::Colours::lightgrey) << x << ", " << y;
            }
        }
}

} // namespace

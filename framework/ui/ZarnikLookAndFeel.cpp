/*
 * Gives the program's windows a fixed palette, fonts from two embedded faces, and their own
 * drawing for text buttons, toggle boxes, popup menus, combo boxes, the corner resizer and
 * tooltips. Every font made here goes through regularFont or boldFont, and getTypefaceForFont
 * sends fonts to the embedded faces, so labels, buttons and menus share one look. The two faces
 * are made once per process by a singleton and outlive any single look and feel. Tooltip sizing
 * and drawing share one text layout, so the box measured is the box drawn.
 */
#include "framework/ui/ZarnikLookAndFeel.h"

#include "framework/core/EmbeddedResources.h"

namespace zarnik
{

namespace
{
// Extra kerning factor shared by the menu, combo box, plugin-name and slider popup fonts.
constexpr float menuKerning = 0.01f;
constexpr float buttonFontHeight = 16.0f;
constexpr float menuFontHeight = 16.0f;
constexpr float comboBoxFontHeight = 14.0f;
constexpr float sliderPopupFontHeight = 14.0f;
constexpr float pluginNameFontHeight = 27.0f;
constexpr int menuBarHeight = 24;
constexpr int menuBorderSize = 2;
// Width within which a tooltip's lines are balanced before the box is sized.
constexpr float tooltipMaxWidth = 400.0f;

// The two poles of the palette, built from the class's ARGB constants; most colours below are
// these, lightened, darkened or made translucent.
juce::Colour dark()
{
    return juce::Colour (ZarnikLookAndFeel::darkArgb);
}
juce::Colour light()
{
    return juce::Colour (ZarnikLookAndFeel::lightArgb);
}

/** The two embedded faces, made once and shared by the process. They go when JUCE shuts down (when the
    last window and instance of the library have gone), not with the library's static objects: the
    faces cache glyph outlines, which must be freed before JUCE's leak checks run. Made again if
    needed after that. */
class EmbeddedTypefaces : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces() = default;
    // Clearing the instance pointer here means a getInstance() after the shutdown pass builds new
    // faces instead of returning a deleted object.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    // Both faces are built from the embedded font data when the singleton is first created, that
    // is, on the first font request.
    const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
        EmbeddedResources::OpenSansRegular_ttf,
        static_cast<size_t> (EmbeddedResources::OpenSansRegular_ttfSize));
    const juce::Typeface::Ptr bold = juce::Typeface::createSystemTypefaceFor (
        EmbeddedResources::OpenSansBold_ttf, static_cast<size_t> (EmbeddedResources::OpenSansBold_ttfSize));

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

juce::Rectangle<float> floatRect (float x, float y, float w, float h)
{
    // Brace-builds a float rectangle as x, y, width, height.
    return { x, y, w, h };
}
} // namespace

//==============================================================================
ZarnikLookAndFeel::ZarnikLookAndFeel()
{
    // Alert windows become the system's own dialogs, so this palette and drawing do not reach
    // them.
    setUsingNativeAlertWindows (true);

    const juce::Colour sliderBlue (0xff35495e);
    // Menus, list boxes and text editors get transparent backgrounds and outlines: menus draw
    // their own rounded box, and editors let whatever their parent paints show through.
    const std::pair<int, juce::Colour> palette[] = {
        { juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack },
        { juce::PopupMenu::textColourId, dark() },
        { juce::PopupMenu::highlightedBackgroundColourId, light() },
        { juce::PopupMenu::highlightedTextColourId, dark().darker (0.5f) },
        { juce::PopupMenu::headerTextColourId, dark() },
        { juce::Label::textColourId, dark() },
        { juce::Label::textWhenEditingColourId, dark() },
        { juce::ComboBox::textColourId, light() },
        { juce::ComboBox::arrowColourId, light() },
        { juce::BubbleComponent::backgroundColourId, light().withAlpha (0.95f) },
        { juce::BubbleComponent::outlineColourId, light().darker (0.4f).withAlpha (0.45f) },
        { juce::TooltipWindow::backgroundColourId, light() },
        { juce::TooltipWindow::textColourId, dark() },
        { juce::TextButton::buttonColourId, light().withAlpha (0.5f) },
        { juce::TextButton::buttonOnColourId, dark().brighter (0.14f) },
        { juce::TextButton::textColourOffId, juce::Colour (0xff000000) },
        { juce::TextButton::textColourOnId, dark() },
        { juce::ToggleButton::textColourId, dark() },
        { juce::ToggleButton::tickColourId, dark() },
        { juce::TextEditor::backgroundColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::textColourId, dark() },
        { juce::TextEditor::outlineColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000) },
        { juce::TextEditor::highlightColourId, light().darker (0.3f) },
        { juce::TextEditor::highlightedTextColourId, dark().darker (0.3f) },
        { juce::CaretComponent::caretColourId, dark().brighter (0.3f) },
        { juce::ScrollBar::thumbColourId, light().darker (0.3f) },
        { juce::ListBox::backgroundColourId, juce::Colours::transparentBlack },
        { juce::ListBox::textColourId, dark() },
        { juce::Slider::thumbColourId, sliderBlue.brighter (0.5f) },
        { juce::Slider::trackColourId, sliderBlue },
        { juce::Slider::backgroundColourId, juce::Colour (0xff18191a) },
    };

    // Components find these through findColour unless they set a colour of their own.
    for (const auto& [id, colour] : palette)
        setColour (id, colour);
}

//==============================================================================
juce::Typeface::Ptr ZarnikLookAndFeel::getRegularTypeface()
{
    // The first call builds the faces; every later call hands out the same shared face.
    return EmbeddedTypefaces::getInstance()->regular;
}

juce::Typeface::Ptr ZarnikLookAndFeel::getBoldTypeface()
{
    return EmbeddedTypefaces::getInstance()->bold;
}

juce::Font ZarnikLookAndFeel::regularFont (float height)
{
    return juce::Font (getRegularTypeface()).withHeight (height);
}

juce::Font ZarnikLookAndFeel::boldFont (float height)
{
    return juce::Font (getBoldTypeface()).withHeight (height);
}

//==============================================================================
int ZarnikLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    // The thumb is never shorter than twice the bar's thickness: a vertical bar 10 wide gets a
    // thumb of at least 20.
    return 2 * juce::jmin (scrollBar.getWidth(), scrollBar.getHeight());
}

juce::Typeface::Ptr ZarnikLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only a style of exactly bold picks the bold face; bold plus italic, italic or plain all get
    // the regular face.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void ZarnikLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool isHighlighted,
                                              bool isDown)
{
    // Disabled buttons fill at half alpha, enabled ones at 0.9, and hovering darkens the fill.
    auto baseColour = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    // The outline takes textColourOffId, which the palette sets to opaque black.
    auto outlineColour = findColour (juce::TextButton::textColourOffId);

    if (isHighlighted)
        baseColour = baseColour.darker (0.15f);

    // One pixel less on each axis keeps the 1-pixel stroke at the 0.5 offset inside the button; a
    // button 1 pixel wide or high draws nothing.
    const auto width = static_cast<float> (button.getWidth()) - 1.0f;
    const auto height = static_cast<float> (button.getHeight()) - 1.0f;
    if (width <= 0.0f || height <= 0.0f)
        return;

    constexpr float cornerSize = 3.0f;
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // A corner is rounded only when neither side meeting at it is connected: a button connected on
    // its left gets square top-left and bottom-left corners.
    outline.addRoundedRectangle (0.5f, 0.5f, width, height, cornerSize, cornerSize, !(left || top),
                                 !(right || top), !(left || bottom), !(right || bottom));

    g.setColour (baseColour);
    g.fillPath (outline);

    // A press darkens the outline, not the fill.
    if (isDown)
        outlineColour = outlineColour.darker (0.2f);

    g.setColour (outlineColour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font ZarnikLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return regularFont (buttonFontHeight);
}

void ZarnikLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The height passed is ignored by getTextButtonFont, so every text button uses the same font.
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    // The text takes textColourOnId whether or not the button is toggled on.
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // At most 4 pixels, or half the height on small buttons: a button 30 high gets 4, one 6 high
    // gets 3.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.5f));
    // The side indent is the smaller of the font height and a size-based margin: a 100 by 30
    // button gives min (16, 30 / 8 + 2) = 5.
    const int indent = juce::jmin (juce::roundToInt (font.getHeight()),
                                   juce::jmin (button.getWidth(), button.getHeight()) / 8 + 2);

    g.drawText (button.getButtonText(), indent, yIndent, button.getWidth() - 2 * indent,
                button.getHeight() - 2 * yIndent, juce::Justification::centred, true);
}

void ZarnikLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                                          bool isDown)
{
    // The palette makes this focus colour transparent, so the rectangle shows only where a
    // component sets its own colour.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    constexpr float maxTickSide = 14.0f;
    const auto height = static_cast<float> (button.getHeight());
    // The tick square grows with the button up to a cap: a button 20 high gives 1.1 × min (14, 15)
    // = 15.4; one 12 high gives 9.9.
    const float tickWidth = 1.1f * juce::jmin (maxTickSide, 0.75f * height);

    drawTickBox (g, button, 4.0f, (height - tickWidth) / 2.0f, tickWidth, tickWidth, button.getToggleState(),
                 button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (regularFont (buttonFontHeight));
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 5 pixels past the truncated tick width: 15.4 gives x = 20.
    const int textX = static_cast<int> (tickWidth) + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void ZarnikLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    // The box is 70% of the given width, shifted 2 left and centred in the given height, then
    // moved down half a pixel: w = h = 15.4 gives a side of 10.78 and y + 2.81.
    const float side = 0.7f * w;
    const float boxX = x - 2.0f;
    const float boxY = y - 0.5f + (h - side) / 2.0f + 1.0f;

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawRect (boxX, boxY, side, side, 1.0f);

    if (ticked)
    {
        // A round dot rather than a tick mark.
        const float dot = juce::jmax (side - 6.0f, 0.0f);
        // The dot keeps a 3-pixel inset on every side, so it sits centred: a side of 10.78 gives a
        // 4.78 dot from 3 to 7.78.
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (boxX + 3.0f, boxY + 3.0f, dot, dot);
    }
}

//==============================================================================
void ZarnikLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    constexpr float cornerSize = 2.0f;
    const auto area = floatRect (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));

    g.fillAll (juce::Colours::transparentBlack);
    // The visible box is the highlight colour at popupOpacity, outlined in the same translucent
    // light shade the palette gives bubble outlines.
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (popupOpacity));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (light().darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

void ZarnikLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (isSeparator)
    {
        // A one-pixel line across the middle, inset by 5 on both sides.
        const int height = juce::jmax (area.getHeight(), 0);
        // For a 9-high area the line sits at y 4 and is one pixel high; a zero-high area gets a
        // zero-high fill, so nothing shows.
        const int lineY = juce::jmin (height, juce::roundToInt (static_cast<float> (height) * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (area.getX() + 5, area.getY() + lineY, juce::jmax (area.getWidth() - 10, 0),
                    juce::jmin (1, height - lineY));
        return;
    }

    // Items keep a 1-pixel margin on each side, clamped so tiny areas do not go negative.
    const int width = juce::jmax (area.getWidth() - 2, 0);
    const int height = juce::jmax (area.getHeight() - 2, 0);
    // An explicit item colour is only used when the item is not highlighted.
    const auto itemColour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isHighlighted)
    {
        // The highlight is inset 5 left and 3 top; items too small to give it a positive size skip
        // the fill.
        const auto highlight =
            floatRect (5.0f, 3.0f, static_cast<float> (width - 8), static_cast<float> (height - 4));
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .darker (popupHighlightDarkness)
                         .withAlpha (popupOpacity));
        if (!highlight.isEmpty())
            g.fillRoundedRectangle (highlight, 3.0f);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (itemColour);
    }

    // Inactive items dim the colour chosen just above to 0.3 opacity.
    if (!isActive)
        g.setOpacity (0.3f);

    // The icon square on the left, then the text.
    const int iconSide = juce::jmin (width, height);
    const float textX = static_cast<float> (area.getX() + 1 + iconSide);
    const float textY = static_cast<float> (area.getY() + 1);
    float textWidth = static_cast<float> (width - iconSide);

    if (icon != nullptr)
    {
        // The icon is inset from 9, 5 and shrunk by 8 on each axis, and is only ever reduced to
        // fit, never enlarged.
        const auto iconArea =
            floatRect (static_cast<float> (area.getX() + 9), static_cast<float> (area.getY() + 5),
                       static_cast<float> (juce::jmax (juce::jmax (iconSide - 2, 0) - 6, 0)),
                       static_cast<float> (juce::jmax (juce::jmax (height - 2, 0) - 6, 0)));
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        // Ticked items without an icon get a 6 by 6 dot in the icon column, moved down by
        // tickOffsetY: a 22 by 22 column puts it at x 14.
        g.fillEllipse (static_cast<float> (juce::jmax (iconSide - 2, 0)) / 2.0f + 4.0f,
                       static_cast<float> (juce::jmax (height - 2, 0)) / 2.0f - 2.0f + tickOffsetY, 6.0f,
                       6.0f);
    }

    if (hasSubMenu)
    {
        // The arrow sits 5 pixels in from the end of the text area, and the text is shortened by
        // the arrow size so it does not run under it.
        const float arrowSize = 0.65f * font.getAscent();
        const float cut = juce::jmin (textWidth, static_cast<float> (static_cast<int> (arrowSize)));
        const float arrowX = textX + textWidth - cut - 5.0f;
        textWidth -= cut;
        const float middle = textY + static_cast<float> (height) / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (arrowX, middle - arrowSize / 2.0f, arrowX, middle + arrowSize / 2.0f,
                           arrowX + 0.6f * arrowSize, middle);
        g.fillPath (arrow);
    }

    // The text starts 7 right of textX and loses up to 9 in width: the 200 by 24 item draws from x
    // 30, 167 wide.
    const juce::Rectangle<int> textArea (juce::roundToInt (textX + 7.0f), area.getY(),
                                         juce::roundToInt (textWidth - juce::jmin (textWidth, 9.0f)), height);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text uses three quarters of the menu font's height, squeezed horizontally by
        // popupOpacity, right-aligned in the item's own text area.
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (popupOpacity));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void ZarnikLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    // Headers are bold at menu height, inset 12 and drawn against the bottom of the upper 80% of
    // their area.
    g.setFont (boldFont (menuFontHeight));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      static_cast<int> (static_cast<float> (area.getHeight()) * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

juce::Font ZarnikLookAndFeel::getPopupMenuFont()
{
    return regularFont (menuFontHeight).withExtraKerningFactor (menuKerning);
}

// Scroll arrows of long menus draw nothing.
void ZarnikLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int ZarnikLookAndFeel::getDefaultMenuBarHeight()
{
    return menuBarHeight;
}

juce::Component* ZarnikLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Inside the window of the component the menu belongs to, so that it scales and stays with it.
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    // Without a target, or a target without a parent, the menu uses the parent given in its
    // options.
    return options.getParentComponent();
}

int ZarnikLookAndFeel::getPopupMenuBorderSize()
{
    return menuBorderSize;
}

//==============================================================================
void ZarnikLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font ZarnikLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return regularFont (comboBoxFontHeight).withExtraKerningFactor (menuKerning);
}

void ZarnikLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the box less one pixel top and bottom and takes the combo font on each
    // layout.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options ZarnikLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                            juce::Label& label)
{
    // The popup is at least as wide as the box, one column, with items as high as the label: a
    // 24-high box gives 22-high items.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

//==============================================================================
juce::Font ZarnikLookAndFeel::getLabelFont (juce::Label& label)
{
    // Only a label named "pluginName" gets the large bold font; every other label keeps its own
    // height in points but gets an embedded face.
    if (label.getName() == "pluginName")
        return boldFont (pluginNameFontHeight).withExtraKerningFactor (menuKerning);

    const auto& own = label.getFont();
    return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
}

juce::Font ZarnikLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (sliderPopupFontHeight).withExtraKerningFactor (menuKerning);
}

//==============================================================================
void ZarnikLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    // The picture is parsed anew on each paint; data that does not parse leaves the corner empty.
    auto corner = juce::Drawable::createFromImageData (
        EmbeddedResources::corner_svg, static_cast<size_t> (EmbeddedResources::corner_svgSize));
    if (corner == nullptr)
        return;

    // Stretched to the resizer's area less 2 pixels on every side.
    corner->setTransformToFit (floatRect (2.0f, 2.0f, static_cast<float> (w - 4), static_cast<float> (h - 4)),
                               juce::RectanglePlacement::stretchToFit);
    const auto grey = juce::Colours::lightgrey;
    // Black parts turn light grey, fully when hovered and at 0.3 alpha otherwise.
    corner->replaceColour (juce::Colours::black, isMouseOver ? grey : grey.withAlpha (0.3f));
    corner->draw (g, 1.0f);
}

// Resizable frames draw nothing.
void ZarnikLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

//==============================================================================
juce::TextLayout ZarnikLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    // Tooltips use the menu font, centred, so measured and drawn text agree.
    string.append (text, getPopupMenuFont(), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> ZarnikLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                          juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // The colour does not affect the size, so any colour serves for measuring.
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    // The box is 18 wider and 9 higher than the laid-out text.
    const int w = static_cast<int> (layout.getWidth() + 18.0f);
    const int h = static_cast<int> (layout.getHeight() + 9.0f);

    // Away from the pointer, towards the middle of the parent area.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - (w + 12)
                                                                              : screenPos.x + 24;
    // The box goes to the side of the pointer nearer the middle: in a 1000-wide, 600-high area, a
    // pointer at 700, 100 gives x = 700 − (w + 12) and y = 106.
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - (h + 6)
                                                                               : screenPos.y + 6;

    // A box that would leave the parent area is moved back inside it, and shrunk if larger than
    // the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void ZarnikLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    constexpr float cornerSize = 3.0f;
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // The half-pixel inset keeps the 1-pixel outline inside the box; the outline colour is not in
    // the palette and comes from the look and feel's defaults.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerSize,
                            1.0f);

    // The layout is built again with the real text colour and drawn over the whole box, its
    // centring placing the text in the padding added in getTooltipBounds.
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, { 0.0f, 0.0f, w, h });
}

} // namespace zarnik

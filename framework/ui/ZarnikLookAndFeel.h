#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/** The look and feel of every Zarnik plug-in window: light grey on dark, texts in the embedded Open
    Sans faces, and its own popup menus, tooltips, text and toggle buttons and resize corner.

    The processor owns one; the editor sets it on itself so that every component of the window uses
    it, and menus are given it explicitly. Popup menus open as child components of the window that
    holds their target instead of as separate desktop windows.

    Everything here runs on the message thread (or on the OpenGL rendering thread while it holds the
    message-thread lock). An instance never changes after construction.
*/
class ZarnikLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Dark and light of the palette: menus, labels and buttons are drawn with these. */
    static constexpr juce::uint32 darkArgb = 0xff202020;
    static constexpr juce::uint32 lightArgb = 0xffd2d2d2;

    ZarnikLookAndFeel();
    ~ZarnikLookAndFeel() override = default;

    /** The embedded Open Sans faces, made on first use and shared by the whole process until JUCE shuts
        down. */
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    /** A font of the given height on the regular or bold face. */
    static juce::Font regularFont (float height);
    static juce::Font boldFont (float height);

    //==============================================================================
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    /** Tooltip text laid out in the menu font, centred, in lines of balanced length. */
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour);

    float popupHighlightDarkness = 0.06f; // darkening of a highlighted menu item's background
    float popupOpacity = 1.0f;            // menu background opacity, and the shortcut text's width scale
    float tickOffsetY = 0.0f;             // vertical shift of the tick dot in a menu item

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikLookAndFeel)
};

} // namespace zarnik

#pragma once

#include "framework/ui/NotificationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    The notification panel: a full-window, always-on-top component that dims the plug-in window and
    draws a light rounded panel whose right edge and top follow an anchor point. Inside the panel a
    viewport shows the list of entries, two rows at a time at most; from three rows on it scrolls
    with a vertical scroll bar.

    The owner holds it as a hidden child of the plug-in window's size, refills it before every
    showing (clearEntries, addEntry for each entry, show) and anchors it beside the button that
    opens it. It fades in and out over fadeMs and fades out after the given number of clicks
    anywhere but on the rows and the scroll bar.

    Message thread only.
*/
class NotificationWindow : public juce::Component
{
public:
    static constexpr int fadeMs = 35;

    /** Creates a hidden, always-on-top window whose panel is panelWidth pixels wide. */
    explicit NotificationWindow (int panelWidth);
    ~NotificationWindow() override;

    /** Moves the panel so that its right edge lies at x and its top 24 pixels below y, in the
        window's coordinates. */
    void setAnchor (int x, int y);

    /** Deletes every row. */
    void clearEntries();

    /** Appends one row: title, text, link (opened by a press on the row unless empty or "#") and
        the type text that chooses its icon (see NotificationList::NotificationEntry). */
    void addEntry (const juce::String& title, const juce::String& text, const juce::String& link,
                   const juce::String& type);

    /** Sizes the panel for the rows (66 high for none or one, 130 for two or more, a scroll bar from
        three on), fades the window in and starts counting clicks: the clicksToClose-th click
        outside the rows fades it out. */
    void show (int clicksToClose);

    /** Fades the window out when it is not already transparent. */
    void hide();

    /** Replaces how the rows open their links (the system's web browser by default). */
    void setLinkOpener (NotificationList::LinkOpener opener);

    /** The panel's layout rectangle in the window's coordinates. */
    juce::Rectangle<int> getPanelBounds() const noexcept
    {
        return { panelX, panelY, panelWidth, panelHeight };
    }
    /** Added to the painted panel's width: -10 without a scroll bar, 0 with one. */
    int getWidthAdjust() const noexcept { return widthAdjust; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    const NotificationList& getList() const noexcept { return list; }

    void paint (juce::Graphics&) override;
    /** Counts a click on the window, on the panel's margin or on the viewport's empty part; presses
        on the rows and on the scroll bar are theirs. */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int panelWidth;
    int panelHeight = 72;
    int widthAdjust = 0;
    int panelX = 1;
    int panelY = 1;
    int clickCount = 0;
    int clicksToClose = 1;
    int anchorX = 0;
    int anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};

} // namespace zarnik

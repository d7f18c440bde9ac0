/*
 * Lays out and drives the notification overlay. Entries go straight to the owned NotificationList.
 * show picks the panel height and the scroll bar from the row count, recomputes the layout through
 * resized and fades the window in; resized derives the panel from the anchor and puts the list
 * into the viewport. Clicks reach mouseDown both from the window itself and, through the nested
 * mouse listener, from inside the viewport. The clicks it counts toward clicksToClose fade the
 * window out.
 */
#include "framework/ui/NotificationWindow.h"

#include "framework/ui/ZarnikLookAndFeel.h"

namespace zarnik
{

namespace
{

// The panel's top lies this far below the anchor.
constexpr int anchorDrop = 24;

// Panel heights: one row (or none), and two rows, which is also the view of a longer list.
constexpr int oneRowPanelHeight = 66;
constexpr int twoRowPanelHeight = 130;
constexpr int rowsWithoutScrollBar = 2;
constexpr int widthAdjustWithoutScrollBar = -10;

// The viewport inside the panel, and the list inside the viewport.
constexpr int viewportInset = 4;
constexpr int viewportWidthReduction = 6;
constexpr int viewportHeightReduction = 8;
constexpr int listWidthReduction = 18;
constexpr int scrollBarThickness = 12;

constexpr float dimAlpha = 0.45f;
constexpr float panelAlpha = 0.95f;
constexpr float outlineDarkening = 0.4f;
constexpr float outlineAlpha = 0.45f;
constexpr float cornerSize = 7.0f;

// True for the area itself or for anything nested inside it.
bool isWithin (const juce::Component* component, const juce::Component& area)
{
    return component == &area || area.isParentOf (component);
}

} // namespace

//==============================================================================
NotificationWindow::NotificationWindow (int newPanelWidth)
    : panelWidth (newPanelWidth)
{
    setAlwaysOnTop (true);
    addAndMakeVisible (viewport);
    // Presses inside the viewport that miss the rows and the scroll bar count as presses on the
    // window; mouseDown sorts them out.
    viewport.addMouseListener (this, true);
}

NotificationWindow::~NotificationWindow()
{
    // The list is detached without being deleted, because the window owns it as a member.
    viewport.removeMouseListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void NotificationWindow::setAnchor (int x, int y)
{
    anchorX = x;
    anchorY = y;
    // The panel's position is derived in resized, so moving the anchor lays the panel out again at
    // once.
    resized();
}

void NotificationWindow::clearEntries()
{
    list.clearEntries();
}

void NotificationWindow::addEntry (const juce::String& title, const juce::String& text,
                                   const juce::String& link, const juce::String& type)
{
    list.addEntry (title, text, link, type);
}

void NotificationWindow::setLinkOpener (NotificationList::LinkOpener opener)
{
    list.setLinkOpener (std::move (opener));
}

void NotificationWindow::show (int newClicksToClose)
{
    const int count = list.getNumEntries();
    // Zero or one row gives a 66-high panel. Two rows give 130 with the painted width 10 narrower.
    // Three or more give 130 at full width with a vertical scroll bar.
    const bool scrolls = count > rowsWithoutScrollBar;

    if (scrolls)
    {
        panelHeight = twoRowPanelHeight;
        widthAdjust = 0;
    }
    else
    {
        widthAdjust = widthAdjustWithoutScrollBar;
        panelHeight = count == rowsWithoutScrollBar ? twoRowPanelHeight : oneRowPanelHeight;
    }
    viewport.setScrollBarsShown (scrolls, false, false, false);

    resized();
    repaint();
    animator.fadeIn (this, fadeMs);

    // Counting starts afresh at every showing, so clicks from an earlier one do not carry over.
    clicksToClose = newClicksToClose;
    clickCount = 0;
}

void NotificationWindow::hide()
{
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

//==============================================================================
void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (dimAlpha));

    // The half-pixel offsets and one pixel less in each size keep the one-pixel outline on whole
    // pixels. A 300-wide panel without a scroll bar paints 300 - 10 - 1 = 289 wide.
    const juce::Rectangle<float> panel (
        static_cast<float> (panelX) + 0.5f, static_cast<float> (panelY) + 0.5f,
        static_cast<float> (panelWidth + widthAdjust - 1), static_cast<float> (panelHeight - 1));
    const juce::Colour light (ZarnikLookAndFeel::lightArgb);

    g.setColour (light.withAlpha (panelAlpha));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (light.darker (outlineDarkening).withAlpha (outlineAlpha));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void NotificationWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto* source = event.eventComponent;
    // Presses from the list, its rows or either scroll bar are theirs and are not counted. Presses
    // on the window itself or on the viewport's empty part are counted.
    if (source != this && (isWithin (source, list) || isWithin (source, viewport.getVerticalScrollBar()) ||
                           isWithin (source, viewport.getHorizontalScrollBar())))
        return;

    // With clicksToClose 2, the first counted click only counts and the second fades the window
    // out.
    if (++clickCount >= clicksToClose)
        hide();
}

void NotificationWindow::resized()
{
    // The panel's right edge sits on the anchor's x.
    panelX = anchorX - panelWidth;
    panelY = anchorY + anchorDrop;

    viewport.setBounds (panelX + viewportInset, panelY + viewportInset, panelWidth - viewportWidthReduction,
                        panelHeight - viewportHeightReduction);
    viewport.setScrollBarThickness (scrollBarThickness);

    // The list is 12 narrower than the viewport, the scroll bar's thickness. Its height is rows
    // times 64, so three rows are 192 high and scroll inside the viewport.
    list.setSize (panelWidth - listWidthReduction,
                  list.getNumEntries() * NotificationList::NotificationEntry::rowHeight);
    viewport.setViewedComponent (&list, false);
}

} // namespace zarnik

/*
 * Builds the notification rows and stacks them in a list. addEntry creates a row, places it at the
 * next multiple of rowHeight, fills it with setContent and grows the list to the total height. The
 * row before it is told it is no longer last, so it draws its separator. Each row keeps its own
 * copy of the list's link opener, and a press re-checks the row's link with isOpenableLink before
 * handing it over. A row repaints when the mouse enters or leaves, then paints a highlight, the
 * wrapped text and, unless it is last, a separator.
 */
#include "framework/ui/NotificationList.h"

#include "framework/core/EmbeddedResources.h"
#include "framework/ui/ZarnikLookAndFeel.h"

#include <cstring>

namespace zarnik
{

namespace
{

constexpr float textHeight = 14.0f;
constexpr float highlightBrightening = 0.08f;
constexpr float highlightAlpha = 0.95f;
constexpr float highlightCornerSize = 7.0f;

// Where the row places its icon and its text.
const juce::Rectangle<float> iconArea{ 5.0f, 5.0f, 15.0f, 15.0f };
// The text starts right of the icon, which spans 5 to 20. Its width is the row's width less 26 and
// 4, so a 300-wide row wraps its text at 270.
constexpr float textX = 26.0f;
constexpr float textY = 4.0f;
constexpr float textRightMargin = 4.0f;

// The separator lies in the middle of the row's spacing.
constexpr int separatorOffsetFromBottom = 3;

struct IconData
{
    const char* data;
    int size;
};

// The match is exact and case-sensitive. Any other text, an empty type included, falls through to
// the newspaper icon.
IconData iconForType (const juce::String& type)
{
    if (type == NotificationList::NotificationEntry::downloadType)
        return { EmbeddedResources::download_svg, EmbeddedResources::download_svgSize };
    if (type == NotificationList::NotificationEntry::neutralType)
        return { EmbeddedResources::mehblank_svg, EmbeddedResources::mehblank_svgSize };
    return { EmbeddedResources::newspaper_svg, EmbeddedResources::newspaper_svgSize };
}

} // namespace

//==============================================================================
NotificationList::NotificationEntry::NotificationEntry()
    : openLink (openInBrowser)
{
}

void NotificationList::NotificationEntry::openInBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}

NotificationList::NotificationEntry::~NotificationEntry() = default;

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& text,
                                                      const juce::String& newLink, const juce::String& type)
{
    const juce::Colour dark (ZarnikLookAndFeel::darkArgb);

    // Clearing first lets setContent run again on the same row without the texts piling up. The
    // line end after the title puts the plain text under it.
    content.clear();
    content.append (title + "\n", juce::Font (textHeight, juce::Font::bold));
    content.append (text + "\n", juce::Font (textHeight, juce::Font::plain));
    link = newLink;
    content.setJustification (juce::Justification::left);
    content.setColour (dark);
    content.setWordWrap (juce::AttributedString::byWord);

    setMouseCursor (isOpenableLink (link) ? juce::MouseCursor::PointingHandCursor
                                          : juce::MouseCursor::NormalCursor);

    const auto iconData = iconForType (type);
    // Assigning a new drawable deletes the one from an earlier call, which also takes it out of
    // the row. A null result, from data that could not be read, leaves the row without an icon.
    icon = juce::Drawable::createFromImageData (iconData.data, static_cast<size_t> (iconData.size));
    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        icon->setTransformToFit (iconArea, juce::RectanglePlacement::centred);
        // The SVGs draw in black; recolouring puts them in the same dark colour as the text.
        icon->replaceColour (juce::Colours::black, dark);
    }

    repaint();
}

bool NotificationList::NotificationEntry::isOpenableLink (const juce::String& link)
{
    // The system launcher hands the address to a shell inside double quotes, where these characters
    // still have a meaning; a web address never needs them unescaped.
    static constexpr const char* shellCharacters = "\"$`\\";

    const bool webScheme = link.startsWithIgnoreCase ("http://") || link.startsWithIgnoreCase ("https://");
    if (!webScheme || link.fromFirstOccurrenceOf ("//", false, false).isEmpty())
        return false;

    // The loop walks code points, so spaces, control characters and anything beyond ASCII fail the
    // printable test. Thanks to the short-circuit, strchr only ever sees printable characters and
    // never zero, which it would match against its terminator.
    for (auto character : link)
    {
        const bool printable = character > ' ' && character < 0x7f;
        if (!printable || std::strchr (shellCharacters, static_cast<int> (character)) != nullptr)
            return false;
    }
    return true;
}

void NotificationList::NotificationEntry::setLastRow (bool last)
{
    if (isLast == last)
        return;
    isLast = last;
    repaint();
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    // The link is checked again at press time. With a null opener, set through setLinkOpener, the
    // press does nothing.
    if (isOpenableLink (link) && openLink != nullptr)
        openLink (juce::URL::createWithoutParsing (link));
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    // With rowHeight 64 and spacing 6 the content area is 58 high. The separator at height minus 3
    // lands at y 61, in the middle of the spacing from 58 to 64.
    const auto contentHeight = static_cast<float> (getHeight() - spacing);

    if (hovered)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                         .brighter (highlightBrightening)
                         .withAlpha (highlightAlpha));
        g.fillRoundedRectangle (0.0f, 0.0f, width, contentHeight, highlightCornerSize);
    }

    content.draw (g, { textX, textY, width - textX - textRightMargin, contentHeight });

    if (!isLast)
    {
        const auto y = static_cast<float> (getHeight() - separatorOffsetFromBottom);
        g.setColour (juce::Colour (ZarnikLookAndFeel::darkArgb));
        g.drawLine (0.0f, y, width, y);
    }
}

//==============================================================================
NotificationList::NotificationList()
    : linkOpener (NotificationEntry::openInBrowser)
{
}

NotificationList::~NotificationList()
{
    // The rows are deleted here, before any member; otherwise linkOpener, declared last, would be
    // destroyed first.
    entries.clear();
}

NotificationList::NotificationEntry& NotificationList::addEntry (const juce::String& title,
                                                                 const juce::String& text,
                                                                 const juce::String& link,
                                                                 const juce::String& type)
{
    auto* row = entries.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (*row);
    row->openLink = linkOpener;

    const int count = entries.size();
    const int rowHeight = NotificationEntry::rowHeight;
    // The new row's top is (count - 1) * rowHeight: the third row goes at y 128, and the list
    // becomes 3 * 64 = 192 high. setBounds also moves the list to 0, 0.
    row->setBounds (0, (count - 1) * rowHeight, getWidth(), rowHeight);
    row->setContent (title, text, link, type);
    setBounds (0, 0, getWidth(), count * rowHeight);

    // A new row is last by default, so only the row before it must change.
    if (count > 1)
        entries[count - 2]->setLastRow (false);

    return *row;
}

void NotificationList::clearEntries()
{
    entries.clear();
}

void NotificationList::setLinkOpener (LinkOpener opener)
{
    linkOpener = std::move (opener);
    // Existing rows get a copy of the new opener now; later rows get it in addEntry.
    for (auto* row : entries)
        row->openLink = linkOpener;
}

void NotificationList::paint (juce::Graphics&) {}

void NotificationList::resized()
{
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setBounds (0, i * NotificationEntry::rowHeight, getWidth(), NotificationEntry::rowHeight);
}

} // namespace zarnik

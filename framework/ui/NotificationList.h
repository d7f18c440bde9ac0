#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zarnik
{

/** The rows of the notification window, one under another, each rowHeight pixels high. The list
    owns its rows; it draws nothing itself. Rows span the list's width.

    Message thread only.
*/
class NotificationList : public juce::Component
{
public:
    /** Opens a row's link; the default launches the default web browser. */
    using LinkOpener = std::function<void (const juce::URL&)>;

    /** One entry of the list: an icon chosen by the entry's type, a bold title over a plain text,
        and an optional web link opened by a press on the row. The mouse over the row highlights it.
        A row that is not the last draws a separator line in its bottom spacing.
    */
    class NotificationEntry : public juce::Component
    {
    public:
        /** A row's full height: content and spacing. */
        static constexpr int rowHeight = 64;
        /** The spacing under the content, in which the separator lies. */
        static constexpr int spacing = 6;

        /** The type text of entries that offer a download (a new version): they carry the download
            icon. The news file's notice type for such an entry is this text. */
        static constexpr const char* downloadType = "update notify";
        /** The type text of the window's own entry shown when there is no news: a neutral face. */
        static constexpr const char* neutralType = "none";

        NotificationEntry();
        ~NotificationEntry() override;

        /**
            Fills the row: the title in bold and the text in plain, both 14 high, wrapped by words
            in the dark palette colour; the link; the icon for the type (downloadType: a download
            arrow, neutralType: a neutral face, any other text: a newspaper).

            The link is offered (pointing-hand cursor, opened on a press) only when isOpenableLink
            accepts it; otherwise the row shows the normal cursor and ignores presses.
        */
        void setContent (const juce::String& title, const juce::String& text, const juce::String& link,
                         const juce::String& type);

        /** True when the text is an address that may be handed to the system's web browser: http or
            https, printable ASCII only, and none of the characters that the system's launcher
            would interpret (quotes, backslash, dollar, backquote, blanks). "" and "#" are not. */
        static bool isOpenableLink (const juce::String& link);

        /** Whether the row is the last of its list; only a row that is not draws its separator. */
        void setLastRow (bool last);
        bool isLastRow() const noexcept { return isLast; }

        bool isHovered() const noexcept { return hovered; }
        const juce::AttributedString& getContent() const noexcept { return content; }
        const juce::String& getLink() const noexcept { return link; }
        /** The row's icon (a child of the row), null before setContent. */
        const juce::Drawable* getIcon() const noexcept { return icon.get(); }

        /** Called with the row's link when the row is pressed with an openable link; openInBrowser
            unless the list gives another. */
        LinkOpener openLink;

        /** Hands the address to the system's default web browser; does not wait for it. */
        static void openInBrowser (const juce::URL& url);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool isLast = true;
        bool hovered = false;
        juce::AttributedString content;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList();
    ~NotificationList() override;

    /** Appends a row under the others, as wide as the list, and grows the list to hold it. The row
        before it (if any) stops being the last. */
    NotificationEntry& addEntry (const juce::String& title, const juce::String& text,
                                 const juce::String& link, const juce::String& type);

    /** Deletes every row. */
    void clearEntries();

    int getNumEntries() const noexcept { return entries.size(); }
    /** The row at the index in display order, null when out of range. */
    NotificationEntry* getEntry (int index) const noexcept { return entries[index]; }

    /** Replaces how every row, present and future, opens its link; null opens nothing. */
    void setLinkOpener (LinkOpener opener);

    void paint (juce::Graphics&) override;
    /** Gives every row the list's width. */
    void resized() override;

private:
    juce::OwnedArray<NotificationEntry> entries;
    LinkOpener linkOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};

} // namespace zarnik

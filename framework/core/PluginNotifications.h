#pragma once

#include "framework/core/ExitGuard.h"
#include "framework/core/GlobalSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

namespace zarnik
{

/**
    The news and update check: tells the user when the maker's server names a newer version of the
    product than this build.

    check() parses the news file cached in the data folder when it is at most 36 hours old, then
    starts this thread ("ZentrovaPN"), which fetches a fresh copy with an HTTP POST (empty form body)
    from <news location><product name>.zvn, caches it with CR LF line ends and parses it again. A
    reply that contains "error" in any letter case, is larger than maxReplyBytes, is not well-formed
    UTF-8, arrives incomplete or cannot be fetched at all leaves the cached file and the entries as
    they were. The cached file is only ever parsed as outside XML (zarnik::parseOutsideXmlFile: no
    document type, so no entity is expanded, limited nesting, only well-formed text kept), never
    executed; a file that fails those checks gives no entries, as one that holds no XML.

    The news file's root element carries three attributes: markerAttribute (the file is used only
    when it is present), versionAttribute (the latest version, dot-separated integers such as 1.3.0)
    and noticeAttribute (a notice type text). When the latest version is newer than productVersion,
    parsing yields one entry, and a notice type containing newEntriesMarker raises the new-entries
    flag. For example:

        <ZentrovaNews zvNews="1" latestVersion="1.3.0" noticeType="update notify"/>

    Threading: construct, check() and destroy on the thread that owns the processor; the getters,
    getEntries(), takeEntriesAndClearNewFlag() and clearNewFlag() on the message thread. Nothing here
    may run on the audio thread. The entries are replaced as a whole under a lock, so a copy never
    overlaps a refill; the flag is atomic.

    Waiting: each connection of a request (the first and at most maxRedirects more) may take
    connectionTimeoutMs to connect, and libcurl drops a connected server that sends less than 100
    bytes a second for as long again. The reply is read in small pieces with threadShouldExit()
    checked between them. So a server that accepts and never answers holds up the destructor for
    about connectionTimeoutMs, and no request outlasts (1 + maxRedirects) * 2 * connectionTimeoutMs.
    The thread is never killed.

    Exit: when the library's exit begins with the check still alive (a host that never closed the
    instance, zarnik::ExitGuard), the download is asked to exit and its request is cancelled, so it
    ends within one of libcurl's waits, before the static objects it uses go. check() makes those
    objects (JUCE's libcurl handle and libcurl's global state) exist before the thread starts, and
    keeps libcurl loaded for the rest of the process. No download starts once the exit has begun.
*/
class PluginNotifications : public juce::Thread
{
public:
    /** One notification: what the notification window lists. */
    struct Entry
    {
        juce::String title;
        juce::String text;
        /** The web page that the entry opens. */
        juce::String link;
        /** The notice type text of the news file. */
        juce::String type;
    };

    //==============================================================================
    /** Where the product's news file is requested: the product name and ".zvn" are appended. */
    static constexpr const char* defaultNewsLocation = "https://news.zentrova.com/notifications/";
    /** The maker's account page, the link of a new-version entry. */
    static constexpr const char* accountPageAddress = "https://www.zentrova.com/account/?source=pni";
    /** The version of this build, compared with the one the news file names. */
    static constexpr const char* productVersion = ORVANE_VERSION_STRING;

    /** Root attribute whose presence marks a news file; its value is not read. */
    static constexpr const char* markerAttribute = "zvNews";
    /** Root attribute holding the latest version. */
    static constexpr const char* versionAttribute = "latestVersion";
    /** Root attribute holding the notice type. */
    static constexpr const char* noticeAttribute = "noticeType";
    /** A notice type containing this text raises the new-entries flag. */
    static constexpr const char* newEntriesMarker = "notify";

    /** Title of a new-version entry, followed by the latest version. */
    static constexpr const char* newVersionTitlePrefix = "New Version Available: v.";
    /** Text of a new-version entry. */
    static constexpr const char* newVersionText = "Log in to your account to download the new version.";

    /** A cached file at most this old, in hours, is parsed by check(). */
    static constexpr double maxCacheAgeHours = 36.0;
    /** Time-out of the connection phase, and the time libcurl lets a connected server stay silent. */
    static constexpr int connectionTimeoutMs = 2000;
    /** Redirects followed per request. */
    static constexpr int maxRedirects = 2;
    /** Largest reply that is used, in bytes; a larger one changes nothing. A cached file is read up to
        twice this size, room for every line end of a reply to have become CR LF. */
    static constexpr int maxReplyBytes = 256 * 1024;
    /** Product setting that names another news address (http or https only). */
    static constexpr const char* newsAddressKey = "NewsAddress";

    //==============================================================================
    /**
        Creates an idle check. productName is the product's display name (blanks kept); it names the
        requested file. newsLocation is the address to which the product name and ".zvn" are
        appended (tests point it at a local server); an http or https address stored under
        newsAddressKey in the product settings takes its place. The check's settings store is for the product
        name without blanks and the maker "Zentrova". Touches no file and starts nothing.
    */
    explicit PluginNotifications (const juce::String& productName,
                                  const juce::String& newsLocation = defaultNewsLocation);

    /** Asks the download to stop and waits for it to end (bounded by the request's time-outs, see
        the class comment), then releases the entries. Never kills the thread. */
    ~PluginNotifications() override;

    //==============================================================================
    /**
        Called once by the processor at the end of its construction, on the constructing thread.
        Empties the entries and reloads both settings files. When the maker-wide setting
        GlobalSettings::notificationsEnabledKey (default on) is off, returns with no entries and no
        download. Otherwise parses the cached news file when it is at most maxCacheAgeHours old
        (creating it empty when missing) and starts the download thread unless it is running. Reads
        and may create files; does not wait for the network.
    */
    void check();

    /** The number of entries of the last parse. Any thread but the audio thread. */
    int getNumEntries() const;

    /** A copy of the entries of the last parse, in order. Any thread but the audio thread. */
    juce::Array<Entry> getEntries() const;

    /** A copy of the entries and a cleared new-entries flag, in one step: a refill cannot come
        between the two, so a flag raised by it is never lost. Message thread. */
    juce::Array<Entry> takeEntriesAndClearNewFlag();

    /** True when a parse has raised the new-entries flag and nothing has cleared it since. */
    bool hasNewEntries() const noexcept;

    /** Clears the new-entries flag. */
    void clearNewFlag() noexcept;

    /** The address the download requests: the news location, the product name and ".zvn". */
    juce::URL getRequestUrl() const;

    //==============================================================================
    /**
        True when remote names a later version than own. Both are split at every "."; the shorter
        list is padded with "0" parts; the parts are compared from the left as integers (a part
        without leading digits counts 0), and the first differing part decides. Equal lists are not
        newer. So "1.10" is newer than "1.2.0", "1.2" is not, and "2.0.0b" is.
    */
    static bool isNewerVersion (const juce::String& remote, const juce::String& own);

private:
    /** The download; one per start. */
    void run() override;

    /** Fetches the reply. Nothing when the request fails, the reply is incomplete or too large, or
        the thread is asked to exit. */
    std::optional<juce::String> downloadReply();

    /** Cancels the request in flight, if any. The library's exit calls it; any thread. */
    void cancelDownload();

    /** Replaces the entries with those of the cached file, raising the flag when the file asks.
        The caller holds fileLock. */
    void parseNewsFile();

    juce::String productName;
    std::atomic<int> newEntriesFlag{ 0 };
    GlobalSettings settings;
    juce::Array<Entry> entries;

    /** The address given to the constructor, used unless the product settings name another. */
    const juce::String defaultLocation;
    /** The address of the next request; set by check() before the thread starts. */
    juce::String newsLocation;
    /** The cached news file; set by check() before the thread starts. Guarded by fileLock. */
    juce::File newsFile;
    /** Serialises the cached file's reads and writes between check() and the download. */
    juce::CriticalSection fileLock;
    /** Guards entries. Taken after fileLock, never before it. */
    juce::CriticalSection entriesLock;
    /** Guards activeStream. Held while the stream is cancelled, so it never goes meanwhile. */
    juce::CriticalSection streamLock;
    /** The download's stream while its request may be in flight, else null. */
    juce::WebInputStream* activeStream = nullptr;

    /** Stops the download when the library's exit begins. Last member, so that it goes first. */
    ExitGuard::Registration exitRegistration{ *this, [this] { cancelDownload(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace zarnik

#include "framework/core/PluginNotifications.h"

#include "framework/core/OutsideXml.h"
#include "framework/core/StrictUtf8.h"

#include <dlfcn.h>

namespace zarnik
{

namespace
{

constexpr const char* downloadThreadName = "ZentrovaPN";
constexpr const char* makerName = "Zentrova";
constexpr const char* newsExtension = ".zvn";
constexpr const char* versionSeparator = ".";
constexpr const char* errorReplyText = "error";

/** Bytes asked of the stream per read. A read returns once this many bytes have arrived, so a
    small size keeps the gaps between threadShouldExit() checks short on a slow line. */
constexpr int readChunkBytes = 256;

/** How long the destructor waits for the download before treating the overrun as a bug: every
    connection of a request (the first and each redirect) may take one connection time-out to
    connect and one more before libcurl drops a silent server, plus a margin for the last read. */
constexpr int stopWaitMs =
    (1 + PluginNotifications::maxRedirects) * 2 * PluginNotifications::connectionTimeoutMs +
    2 * PluginNotifications::connectionTimeoutMs;

/** True when libcurl, which JUCE's downloads load at run time, can be loaded with the functions they
    use. Without it JUCE's stream would dereference a null symbol table, so the download is skipped.
    Probed once per process. */
bool isDownloaderAvailable()
{
    static const bool available = []
    {
        static constexpr const char* libraryNames[] = { "libcurl.so", "libcurl.so.4", "libcurl.so.3" };
        static constexpr const char* functionNames[] = {
            "curl_easy_init",     "curl_easy_setopt",         "curl_easy_cleanup",
            "curl_easy_getinfo",  "curl_multi_add_handle",    "curl_multi_cleanup",
            "curl_multi_fdset",   "curl_multi_info_read",     "curl_multi_init",
            "curl_multi_perform", "curl_multi_remove_handle", "curl_multi_timeout",
            "curl_slist_append",  "curl_slist_free_all",      "curl_version_info"
        };

        juce::DynamicLibrary library;
        for (const auto* name : libraryNames)
            if (library.open (name))
                break;

        if (library.getNativeHandle() == nullptr)
            return false;

        for (const auto* function : functionNames)
            if (library.getFunction (function) == nullptr)
                return false;
        return true;
    }();
    return available;
}

/** Makes every static object that a download uses exist now, on the calling thread, and keeps
    libcurl loaded for the rest of the process. False when libcurl cannot be used. Once per process.

    JUCE creates its libcurl lock and library handle, and libcurl its global state (and that of the
    TLS library under it, which registers its own exit handler), at the first stream. A stream made
    here and never connected creates them all without a request. The library's stop handler,
    registered after this, then runs before any of them is destroyed. Keeping libcurl loaded means
    that JUCE's handle, when it is destroyed at exit, cannot unmap code that a download or one of
    libcurl's own resolver threads still runs. */
bool prepareDownloader()
{
    static const bool prepared = []
    {
        if (!isDownloaderAvailable())
            return false;

        juce::WebInputStream neverConnected (juce::URL ("http://127.0.0.1/"), false);

        static constexpr const char* libraryNames[] = { "libcurl.so", "libcurl.so.4", "libcurl.so.3" };
        for (const auto* name : libraryNames)
        {
            // The same order as JUCE's, so this is the library JUCE loaded.
            if (auto* handle = dlopen (name, RTLD_NOW | RTLD_NODELETE))
            {
                dlclose (handle);
                break;
            }
        }
        return true;
    }();
    return prepared;
}

/** The largest cached file that is read: a reply of the largest size whose every line end was a
    single character, cached with CR LF. */
constexpr juce::int64 maxCachedFileBytes = 2 * static_cast<juce::int64> (PluginNotifications::maxReplyBytes);

/** The root element of a news file, or null when it is missing, unreadable, larger than any reply
    we would have cached or fails the checks of outside text (parseOutsideXmlFile: among them no
    document type, so no entity is expanded and no external file is resolved). */
std::unique_ptr<juce::XmlElement> readNewsRoot (const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxCachedFileBytes)
        return nullptr;
    return parseOutsideXmlFile (file);
}

} // namespace

//==============================================================================
PluginNotifications::PluginNotifications (const juce::String& productNameToUse,
                                          const juce::String& newsLocationToUse)
    : juce::Thread (downloadThreadName)
    , productName (productNameToUse)
    , settings (productNameToUse.removeCharacters (" "), makerName)
    , defaultLocation (newsLocationToUse)
    , newsLocation (newsLocationToUse)
{
}

PluginNotifications::~PluginNotifications()
{
    signalThreadShouldExit();

    // The request's time-outs bound the download (see stopWaitMs). Should it ever overrun, killing
    // the thread could leave a lock of libcurl or of the heap held, and deleting this object under
    // it would be worse, so the only safe course is to keep waiting.
    if (!waitForThreadToExit (stopWaitMs))
    {
        jassertfalse;
        waitForThreadToExit (-1);
    }
}

//==============================================================================
void PluginNotifications::check()
{
    {
        const juce::ScopedLock sl (entriesLock);
        entries.clear();
    }

    settings.loadGlobalSettings (true);
    settings.loadProductSettings (true);

    // The address is configuration: anything but a web address is ignored.
    const auto configured = settings.getString (newsAddressKey, {}).trim();
    const auto isWebAddress =
        configured.startsWithIgnoreCase ("https://") || configured.startsWithIgnoreCase ("http://");
    if (!isThreadRunning())
        newsLocation = isWebAddress ? configured : defaultLocation;

    if (!settings.getGlobalBool (GlobalSettings::notificationsEnabledKey, true))
        return;

    {
        const juce::ScopedLock sl (fileLock);
        newsFile = settings.getNewsFile();

        if (newsFile.existsAsFile())
        {
            const auto age = juce::Time::getCurrentTime() - newsFile.getLastModificationTime();
            if (age.inHours() <= maxCacheAgeHours)
                parseNewsFile();
        }
        else
        {
            newsFile.create();
        }
    }

    if (isThreadRunning() || ExitGuard::hasExitBegun())
        return;

    prepareDownloader();
    ExitGuard::registerStopHandler (ExitGuard::Stage::downloaderReady);
    startThread (juce::Thread::Priority::normal);
}

//==============================================================================
int PluginNotifications::getNumEntries() const
{
    const juce::ScopedLock sl (entriesLock);
    return entries.size();
}

juce::Array<PluginNotifications::Entry> PluginNotifications::getEntries() const
{
    const juce::ScopedLock sl (entriesLock);
    return entries;
}

juce::Array<PluginNotifications::Entry> PluginNotifications::takeEntriesAndClearNewFlag()
{
    const juce::ScopedLock sl (entriesLock);
    newEntriesFlag = 0;
    return entries;
}

bool PluginNotifications::hasNewEntries() const noexcept
{
    return newEntriesFlag.load() != 0;
}

void PluginNotifications::clearNewFlag() noexcept
{
    newEntriesFlag = 0;
}

juce::URL PluginNotifications::getRequestUrl() const
{
    return juce::URL (newsLocation + juce::URL::addEscapeChars (productName, false) + newsExtension);
}

//==============================================================================
bool PluginNotifications::isNewerVersion (const juce::String& remote, const juce::String& own)
{
    juce::StringArray remoteParts;
    juce::StringArray ownParts;
    remoteParts.addTokens (remote, versionSeparator, {});
    ownParts.addTokens (own, versionSeparator, {});

    while (remoteParts.size() < ownParts.size())
        remoteParts.add ("0");
    while (ownParts.size() < remoteParts.size())
        ownParts.add ("0");

    for (int i = 0; i < remoteParts.size(); ++i)
    {
        const auto remotePart = remoteParts[i].getIntValue();
        const auto ownPart = ownParts[i].getIntValue();
        if (remotePart != ownPart)
            return remotePart > ownPart;
    }
    return false;
}

//==============================================================================
void PluginNotifications::run()
{
    const auto reply = downloadReply();
    if (!reply.has_value() || threadShouldExit())
        return;

    if (reply->containsIgnoreCase (errorReplyText))
        return;

    const juce::ScopedLock sl (fileLock);
    if (newsFile.replaceWithText (*reply, false, false, "\r\n"))
        parseNewsFile();
}

std::optional<juce::String> PluginNotifications::downloadReply()
{
    if (!isDownloaderAvailable())
        return std::nullopt;

    // The stream is made here rather than by juce::URL::createInputStream, which connects before it
    // returns, so that the library's exit can cancel the request while it connects. Parameters in
    // the body make it a POST with an empty form body; JUCE's defaults otherwise.
    juce::WebInputStream stream (getRequestUrl(), true);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

    {
        const juce::ScopedLock sl (streamLock);
        activeStream = &stream;
    }
    const juce::ScopeGuard unpublish{ [this]
                                      {
                                          const juce::ScopedLock sl (streamLock);
                                          activeStream = nullptr;
                                      } };

    // A cancel that came before the stream was published must not be missed.
    if (threadShouldExit())
        return std::nullopt;

    const auto connected = stream.connect (nullptr);
    const auto statusCode = stream.getStatusCode();

    if (threadShouldExit() || !connected || stream.isError())
        return std::nullopt;

    // A server that could not answer (a missing file, a failure, a redirect left unfollowed) sends
    // a page of its own, which is no news file. Streams other than HTTP leave the code at 0.
    if (statusCode != 0 && (statusCode < 200 || statusCode > 299))
        return std::nullopt;

    // A reply announced as too large is refused before any of it is read; one of unknown length is
    // counted as it arrives.
    if (stream.getTotalLength() > maxReplyBytes)
        return std::nullopt;

    juce::MemoryBlock reply;
    char chunk[readChunkBytes];

    while (!stream.isExhausted())
    {
        if (threadShouldExit())
            return std::nullopt;

        const auto bytesRead = stream.read (chunk, readChunkBytes);
        if (bytesRead <= 0)
            break;

        if (reply.getSize() + static_cast<size_t> (bytesRead) > static_cast<size_t> (maxReplyBytes))
            return std::nullopt;

        reply.append (chunk, static_cast<size_t> (bytesRead));
    }

    if (threadShouldExit())
        return std::nullopt;

    // A transfer cut short (dropped connection, silent server) ends the stream as an error; its
    // part of a file is not a reply.
    if (stream.isError())
        return std::nullopt;

    // Bytes that are not well-formed UTF-8 are no text; they never become a juce::String, whose
    // functions would read past the end of such bytes.
    if (!isStrictUtf8 (static_cast<const char*> (reply.getData()), reply.getSize()))
        return std::nullopt;

    return juce::String::createStringFromData (reply.getData(), static_cast<int> (reply.getSize()));
}

void PluginNotifications::cancelDownload()
{
    const juce::ScopedLock sl (streamLock);
    if (activeStream != nullptr)
        activeStream->cancel();
}

void PluginNotifications::parseNewsFile()
{
    juce::Array<Entry> parsed;
    bool raiseFlag = false;

    const auto root = readNewsRoot (newsFile);

    if (root != nullptr && root->hasAttribute (markerAttribute))
    {
        const auto remote = root->getStringAttribute (versionAttribute);
        const auto notice = root->getStringAttribute (noticeAttribute);

        if (isNewerVersion (remote, productVersion))
        {
            parsed.add ({ newVersionTitlePrefix + remote, newVersionText, accountPageAddress, notice });
            raiseFlag = notice.contains (newEntriesMarker);
        }
    }

    const juce::ScopedLock sl (entriesLock);
    entries.swapWith (parsed);
    if (raiseFlag)
        newEntriesFlag = 1;
}

} // namespace zarnik

#include "framework/core/PluginNotifications.h"

#include "tests/support/HostileStateText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using zarnik::GlobalSettings;
using zarnik::PluginNotifications;

constexpr const char* productName = "Orvane";
constexpr const char* makerName = "Zentrova";
constexpr const char* loopbackAddress = "127.0.0.1";
constexpr const char* newsPath = "/news/";
constexpr const char* commentStart = "<!--";
constexpr const char* commentEnd = "-->";

/** Poll interval of the test server's socket waits. */
constexpr int serverPollMs = 50;
/** Largest request head or body the test server accepts. */
constexpr int maxRequestBytes = 64 * 1024;
/** How long a test waits for a download, or for a request to reach the server, before failing. */
constexpr int generousWaitMs = 20000;
/** "A few seconds": the longest a stalled server may hold up the destruction of the check. */
constexpr auto maxDestructionTime = std::chrono::seconds (8);

//==============================================================================
/** Sets an environment variable, or removes it, and puts the old value back when it goes. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const std::optional<juce::String>& value)
        : name (variableName)
        , previous (read (variableName))
    {
        set (value);
    }

    ~ScopedEnvironmentVariable() { set (previous); }

private:
    static std::optional<juce::String> read (const char* variableName)
    {
        if (const auto* value = std::getenv (variableName))
            return juce::String (value);
        return std::nullopt;
    }

    void set (const std::optional<juce::String>& value) const
    {
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> previous;
};

/** Reply bytes sent as they are: they need not be text. */
struct RawBody
{
    std::string bytes;
};

//==============================================================================
/**
    A one-port HTTP server on 127.0.0.1 that stands in for the maker's news server. It records each
    request and answers it in one of a few ways. Every wait of its thread is a short poll that checks
    threadShouldExit(), so it stops within a poll interval; connections it holds open are closed when
    it goes.
*/
class LoopbackNewsServer : private juce::Thread
{
public:
    enum class Behaviour
    {
        /** A 200 reply with the whole body, then the connection is closed. */
        answer,
        /** As answer, without a Content-Length: the body ends where the connection closes. */
        answerWithoutLength,
        /** As answer, but only once releaseReply() has been called. */
        answerWhenReleased,
        /** The request is read and never answered; the connection stays open. */
        neverAnswer,
        /** The head and half of the body are sent; the rest never comes. */
        stallMidReply,
        /** The head and half of the body are sent, then the connection is closed. */
        closeMidReply
    };

    /** statusLine: the reply's status code and reason, as in "200 OK". */
    explicit LoopbackNewsServer (Behaviour behaviourToUse, const juce::String& body = {},
                                 const juce::String& statusLine = "200 OK")
        : LoopbackNewsServer (behaviourToUse, RawBody{ body.toStdString() }, statusLine)
    {
    }

    LoopbackNewsServer (Behaviour behaviourToUse, RawBody body, const juce::String& statusLine = "200 OK")
        : juce::Thread ("LoopbackNewsServer")
        , behaviour (behaviourToUse)
        , replyBody (std::move (body.bytes))
        , status (statusLine.toStdString())
    {
        if (listener.createListener (0, loopbackAddress))
        {
            port = listener.getBoundPort();
            startThread();
        }
    }

    ~LoopbackNewsServer() override
    {
        signalThreadShouldExit();
        EXPECT_TRUE (waitForThreadToExit (generousWaitMs));
    }

    bool isListening() const { return port > 0; }

    /** The address to give the check: the product name and ".zvn" are appended to it. */
    juce::String getNewsLocation() const
    {
        return "http://" + juce::String (loopbackAddress) + ":" + juce::String (port) + newsPath;
    }

    int getRequestCount() const { return requestCount.load(); }

    /** Waits, at most timeoutMs, until a request has been read in full. */
    bool waitForRequest (int timeoutMs) const { return requestArrived.wait (timeoutMs); }

    /** Lets a server that holds its reply send it. */
    void releaseReply() { replyReleased.signal(); }

    /** The request line and headers of the last request. */
    juce::String getLastRequestHead() const
    {
        const juce::ScopedLock sl (requestLock);
        return lastHead;
    }

    /** The body of the last request. */
    std::string getLastRequestBody() const
    {
        const juce::ScopedLock sl (requestLock);
        return lastBody;
    }

private:
    void run() override
    {
        std::vector<std::unique_ptr<juce::StreamingSocket>> heldConnections;

        while (!threadShouldExit())
        {
            if (listener.waitUntilReady (true, serverPollMs) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
            if (connection == nullptr || !readRequest (*connection))
                continue;

            const auto halfBody = replyBody.substr (0, replyBody.size() / 2);
            switch (behaviour)
            {
            case Behaviour::answer:
                sendAll (*connection, replyHead() + replyBody);
                break;
            case Behaviour::answerWithoutLength:
                sendAll (*connection, replyHeadWithoutLength() + replyBody);
                break;
            case Behaviour::answerWhenReleased:
                while (!threadShouldExit() && !replyReleased.wait (serverPollMs))
                {
                }
                sendAll (*connection, replyHead() + replyBody);
                break;
            case Behaviour::neverAnswer:
                heldConnections.push_back (std::move (connection));
                break;
            case Behaviour::stallMidReply:
                sendAll (*connection, replyHead() + halfBody);
                heldConnections.push_back (std::move (connection));
                break;
            case Behaviour::closeMidReply:
                sendAll (*connection, replyHead() + halfBody);
                break;
            }
        }
    }

    std::string replyHead() const
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
               std::to_string (replyBody.size()) + "\r\nConnection: close\r\n\r\n";
    }

    std::string replyHeadWithoutLength() const
    {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n";
    }

    /** Reads up to the end of the head, then as many body bytes as its Content-Length names. */
    bool readRequest (juce::StreamingSocket& connection)
    {
        std::string received;
        auto headEnd = std::string::npos;
        std::size_t bodyLength = 0;

        while (!threadShouldExit() && received.size() < static_cast<std::size_t> (maxRequestBytes))
        {
            if (headEnd == std::string::npos)
            {
                headEnd = received.find ("\r\n\r\n");
                if (headEnd != std::string::npos)
                {
                    const auto head = juce::String (received.substr (0, headEnd));
                    for (const auto& line : juce::StringArray::fromLines (head))
                        if (line.startsWithIgnoreCase ("Content-Length:"))
                            bodyLength = static_cast<std::size_t> (
                                line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue());
                }
            }

            if (headEnd != std::string::npos && received.size() >= headEnd + 4 + bodyLength)
            {
                {
                    const juce::ScopedLock sl (requestLock);
                    lastHead = juce::String (received.substr (0, headEnd));
                    lastBody = received.substr (headEnd + 4, bodyLength);
                }
                ++requestCount;
                requestArrived.signal();
                return true;
            }

            const auto ready = connection.waitUntilReady (true, serverPollMs);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;

            char buffer[4096];
            const auto bytesRead = connection.read (buffer, sizeof (buffer), false);
            if (bytesRead <= 0)
                return false;
            received.append (buffer, static_cast<std::size_t> (bytesRead));
        }
        return false;
    }

    /** Writes all of data unless the peer goes away or the server is stopped. MSG_NOSIGNAL keeps a
        peer that closed early from raising SIGPIPE in the test process. */
    bool sendAll (juce::StreamingSocket& connection, const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size())
        {
            if (threadShouldExit())
                return false;
            const auto ready = connection.waitUntilReady (false, serverPollMs);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;

            const auto result = ::send (connection.getRawSocketHandle(), data.data() + sent,
                                        data.size() - sent, MSG_NOSIGNAL);
            if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (result <= 0)
                return false;
            sent += static_cast<std::size_t> (result);
        }
        return true;
    }

    const Behaviour behaviour;
    const std::string replyBody;
    const std::string status;
    juce::StreamingSocket listener;
    int port = -1;

    std::atomic<int> requestCount{ 0 };
    juce::WaitableEvent requestArrived{ true };
    juce::WaitableEvent replyReleased{ true };
    juce::CriticalSection requestLock;
    juce::String lastHead;
    std::string lastBody;
};

//==============================================================================
/** A news file as the maker's server writes it. */
juce::String newsText (const juce::String& latestVersion, const juce::String& noticeType)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ZentrovaNews zvNews=\"1\" latestVersion=\"" +
           latestVersion + "\" noticeType=\"" + noticeType + "\"/>\n";
}

/** The text with every line end written as CR LF, as the check caches a reply. */
juce::String withCrLf (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString().toStdString();
}

/** Each test gets a fresh data folder, and no proxy comes between the check and the test server. */
class PluginNotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File (orvane::test::makeTemporaryFolder ("orvane-notifications-test"));
        ASSERT_TRUE (root.isDirectory());
        ASSERT_TRUE (root.getChildFile ("xdg").createDirectory());
        ASSERT_TRUE (root.getChildFile ("home").createDirectory());
        xdg.emplace ("XDG_DATA_HOME", root.getChildFile ("xdg").getFullPathName());
        home.emplace ("HOME", root.getChildFile ("home").getFullPathName());
        orvane::test::keepLibcurlLoaded();
    }

    void TearDown() override
    {
        xdg.reset();
        home.reset();
        root.deleteRecursively();
    }

    static juce::File getNewsFile() { return GlobalSettings (productName, makerName).getNewsFile(); }

    /** Writes a cached news file whose last modification lies ageHours in the past. */
    static void writeCache (const juce::String& text, double ageHours)
    {
        const auto file = getNewsFile();
        ASSERT_TRUE (file.replaceWithText (text));
        const auto modified = juce::Time::getCurrentTime() - juce::RelativeTime::hours (ageHours);
        ASSERT_TRUE (file.setLastModificationTime (modified));
    }

    /** Writes the maker-wide notifications setting under its key, as the options menu does. */
    static void setNotificationsSetting (int value)
    {
        GlobalSettings store (productName, makerName);
        store.loadGlobalSettings (true);
        ASSERT_TRUE (store.setGlobalInt ("ZV-pn1", value, true));
    }

    /** Runs check() and waits for its download to end. */
    static void checkAndWaitForDownload (PluginNotifications& notifications)
    {
        notifications.check();
        ASSERT_TRUE (notifications.waitForThreadToExit (generousWaitMs));
    }

    /** With a recent cache that names 1.2.1, one download answered with this reply leaves the cached
        file, its one entry and the lowered flag as they were. */
    static void expectReplyChangesNothing (const juce::String& reply, const juce::String& statusLine)
    {
        writeCache (newsText ("1.2.1", "update"), 1.0);
        const auto cached = bytesOf (getNewsFile());

        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, reply, statusLine);
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (bytesOf (getNewsFile()), cached);
        const auto entries = notifications.getEntries();
        ASSERT_EQ (entries.size(), 1);
        EXPECT_EQ (entries[0].title, "New Version Available: v.1.2.1");
        EXPECT_FALSE (notifications.hasNewEntries());
    }

    juce::File root;
    std::optional<ScopedEnvironmentVariable> xdg;
    std::optional<ScopedEnvironmentVariable> home;
    ScopedEnvironmentVariable noProxy{ "no_proxy", juce::String ("*") };
    ScopedEnvironmentVariable noProxyUpper{ "NO_PROXY", juce::String ("*") };
};

//==============================================================================
TEST_F (PluginNotificationsTest, StartsIdleWithoutTouchingTheDataFolder)
{
    const PluginNotifications notifications (productName);

    EXPECT_EQ (notifications.getThreadName(), "ZentrovaPN");
    EXPECT_EQ (notifications.getNumEntries(), 0);
    EXPECT_FALSE (notifications.hasNewEntries());
    EXPECT_FALSE (notifications.isThreadRunning());
    EXPECT_FALSE (root.getChildFile ("xdg").getChildFile (makerName).exists());
}

TEST_F (PluginNotificationsTest, RequestsTheProductFileByPostWithAnEmptyBody)
{
    EXPECT_EQ (PluginNotifications ("Orvane").getRequestUrl().toString (true),
               "https://news.zentrova.com/notifications/Orvane.zvn");

    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText ("1.2.1", "update"));
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    checkAndWaitForDownload (notifications);

    ASSERT_EQ (server.getRequestCount(), 1);
    const auto head = server.getLastRequestHead();
    EXPECT_TRUE (head.startsWith ("POST /news/Orvane.zvn HTTP/")) << head;
    EXPECT_TRUE (head.containsIgnoreCase ("Content-Length: 0")) << head;
    EXPECT_EQ (server.getLastRequestBody(), "");
}

TEST_F (PluginNotificationsTest, CachesTheReplyWithCrLfLineEnds)
{
    const auto reply = newsText ("1.3.0", "update") + "<!-- line\nbreaks\r\nkept -->\n";
    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, reply);
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    checkAndWaitForDownload (notifications);

    EXPECT_EQ (bytesOf (getNewsFile()), withCrLf (reply).toStdString());
    EXPECT_EQ (notifications.getNumEntries(), 1);
}

TEST_F (PluginNotificationsTest, AnEntryOnlyForANewerVersion)
{
    struct Case
    {
        const char* remote;
        bool newer;
    };
    // Worked by hand against the product's 1.2.0, padding the shorter list with zeros and comparing
    // integer parts from the left; a part without leading digits counts 0.
    const Case cases[] = { { "1.2.0", false }, { "1.2.1", true },  { "1.10", true },  { "2.0.0b", true },
                           { "1.2", false },   { "1.1.9", false }, { "0.99", false }, { "1.2.0.1", true },
                           { "", false },      { "x.y", false },   { "1.3", true },   { "1.2.0.0", false } };

    ASSERT_STREQ (PluginNotifications::productVersion, "1.2.0");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.remote);
        EXPECT_EQ (PluginNotifications::isNewerVersion (c.remote, "1.2.0"), c.newer);

        getNewsFile().deleteFile();
        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText (c.remote, "update"));
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        const auto entries = notifications.getEntries();
        ASSERT_EQ (entries.size(), c.newer ? 1 : 0);
        if (c.newer)
        {
            EXPECT_EQ (entries[0].title, "New Version Available: v." + juce::String (c.remote));
            EXPECT_EQ (entries[0].text, "Log in to your account to download the new version.");
            EXPECT_TRUE (entries[0].link.endsWith ("/account/?source=pni")) << entries[0].link;
            EXPECT_EQ (entries[0].type, "update");
        }
    }
}

TEST_F (PluginNotificationsTest, ParsesTheCacheOnlyWhenRecentAndDownloadsEitherWay)
{
    struct Case
    {
        double ageHours;
        int entriesAtStart;
    };
    const Case cases[] = { { 35.0, 1 }, { 37.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ageHours);
        writeCache (newsText ("1.2.1", "update"), c.ageHours);
        const auto cached = bytesOf (getNewsFile());

        // The server refuses, so only the cache can fill the entries.
        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, "error");
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (notifications.getNumEntries(), c.entriesAtStart);
        EXPECT_EQ (bytesOf (getNewsFile()), cached);
    }
}

TEST_F (PluginNotificationsTest, AReplyContainingErrorChangesNothing)
{
    const juce::String replies[] = { "error", "Error", "<html>Internal Server ERROR</html>",
                                     newsText ("1.3.0", "notify").replace ("/>", " note=\"No eRRoRs\"/>") };

    for (const auto& reply : replies)
    {
        SCOPED_TRACE (reply);
        expectReplyChangesNothing (reply, "200 OK");
    }
}

TEST_F (PluginNotificationsTest, AReplyWithAFailureStatusChangesNothing)
{
    // A server in trouble answers with its own page, or even with a stale news file; a failed
    // request leaves the cache and the entries as they were.
    struct Case
    {
        const char* status;
        juce::String body;
    };
    const Case cases[] = { { "404 Not Found", "<html><body>Not Found</body></html>" },
                           { "500 Internal Server Failure", newsText ("1.3.0", "notify") },
                           { "503 Service Unavailable", {} },
                           { "302 Found", newsText ("1.3.0", "notify") } }; // a redirect without a Location

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        expectReplyChangesNothing (c.body, c.status);
    }
}

TEST_F (PluginNotificationsTest, TheDownloadReplacesTheEntriesOfTheCache)
{
    writeCache (newsText ("1.2.1", "update notify"), 1.0);

    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answerWhenReleased,
                               newsText ("1.2.0", "update"));
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    notifications.check();
    ASSERT_TRUE (server.waitForRequest (generousWaitMs));
    EXPECT_EQ (notifications.getNumEntries(), 1);

    server.releaseReply();
    ASSERT_TRUE (notifications.waitForThreadToExit (generousWaitMs));
    EXPECT_EQ (notifications.getNumEntries(), 0);
    // Raised by the cache; a parse never lowers it.
    EXPECT_TRUE (notifications.hasNewEntries());
}

TEST_F (PluginNotificationsTest, TheSettingDecidesWhetherAnythingHappens)
{
    struct Case
    {
        std::optional<int> setting;
        bool enabled;
    };
    const Case cases[] = { { std::nullopt, true }, { 1, true }, { 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting.has_value() ? juce::String (*c.setting) : juce::String ("absent"));
        GlobalSettings (productName, makerName).getGlobalSettingsFile().deleteFile();
        if (c.setting.has_value())
            setNotificationsSetting (*c.setting);
        writeCache (newsText ("1.2.1", "notify"), 1.0);

        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText ("1.3.0", "notify"));
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        notifications.check();

        if (c.enabled)
        {
            ASSERT_TRUE (notifications.waitForThreadToExit (generousWaitMs));
            EXPECT_EQ (server.getRequestCount(), 1);
            EXPECT_EQ (notifications.getNumEntries(), 1);
        }
        else
        {
            // No thread was started, so no request can still be on its way.
            EXPECT_FALSE (notifications.isThreadRunning());
            EXPECT_EQ (server.getRequestCount(), 0);
            EXPECT_EQ (notifications.getNumEntries(), 0);
            EXPECT_FALSE (notifications.hasNewEntries());
        }
    }
}

TEST_F (PluginNotificationsTest, AMissingCacheIsCreatedEmpty)
{
    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, "error");
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    checkAndWaitForDownload (notifications);

    EXPECT_TRUE (getNewsFile().existsAsFile());
    EXPECT_EQ (getNewsFile().getSize(), 0);
    EXPECT_EQ (notifications.getNumEntries(), 0);
}

TEST_F (PluginNotificationsTest, TheNoticeTypeRaisesTheNewEntriesFlag)
{
    struct Case
    {
        const char* remote;
        const char* notice;
        bool flag;
    };
    const Case cases[] = {
        { "1.3.0", "notify", true },  { "1.3.0", "update notify", true }, { "1.3.0", "update", false },
        { "1.3.0", "Notify", false }, { "1.2.0", "notify", false },       { "1.3.0", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.remote) + " / " + c.notice);
        getNewsFile().deleteFile();
        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText (c.remote, c.notice));
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        EXPECT_EQ (notifications.hasNewEntries(), c.flag);
        notifications.clearNewFlag();
        EXPECT_FALSE (notifications.hasNewEntries());
    }
}

TEST_F (PluginNotificationsTest, TakingTheEntriesClearsTheFlag)
{
    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText ("1.3.0", "notify"));
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    checkAndWaitForDownload (notifications);
    ASSERT_TRUE (notifications.hasNewEntries());

    const auto taken = notifications.takeEntriesAndClearNewFlag();
    ASSERT_EQ (taken.size(), 1);
    EXPECT_EQ (taken[0].title, "New Version Available: v.1.3.0");
    EXPECT_FALSE (notifications.hasNewEntries());
    EXPECT_EQ (notifications.getNumEntries(), 1);
}

TEST_F (PluginNotificationsTest, UnusableFilesGiveNoEntries)
{
    const juce::String replies[] = {
        "",
        "not xml at all",
        "<ZentrovaNews latestVersion=\"1.3.0\" noticeType=\"notify\"/>",
        "<ZentrovaNews zvNews=\"1\" latestVersion=\"1.3.0\" noticeType=\"notify\">",
        // A document type declaration is refused even when the rest would do.
        "<!DOCTYPE n [<!ENTITY v \"1.3.0\">]><ZentrovaNews zvNews=\"1\" latestVersion=\"&v;\" "
        "noticeType=\"notify\"/>",
    };

    for (const auto& reply : replies)
    {
        SCOPED_TRACE (reply);
        writeCache (newsText ("1.2.1", "update"), 1.0);
        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, reply);
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        EXPECT_EQ (bytesOf (getNewsFile()), withCrLf (reply).toStdString());
        EXPECT_EQ (notifications.getNumEntries(), 0);
        EXPECT_FALSE (notifications.hasNewEntries());
    }
}

TEST_F (PluginNotificationsTest, ReferencesToNoCharacterOrDeepNestingGiveNoEntries)
{
    // A reference that names no character would reach the notification window as bytes that are
    // not UTF-8; deep nesting would overflow the parser's stack on the download thread. Such a reply
    // is cached as it came, and gives no entries, like any file without a usable news element; so
    // does the same text found in the cache.
    std::vector<std::pair<std::string, juce::String>> texts;
    for (const auto& reference : orvane::test::badCharacterReferences)
    {
        texts.emplace_back (std::string ("version ") + reference.name,
                            newsText (juce::String ("1.3.0") + reference.reference, "notify"));
        texts.emplace_back (std::string ("notice ") + reference.name,
                            newsText ("1.3.0", juce::String ("notify") + reference.reference));
    }
    texts.emplace_back (
        "deep nesting",
        newsText ("1.3.0", "notify")
            .replace ("/>", ">" + juce::String::repeatedString ("<a>", 50000) + "</ZentrovaNews>"));

    for (const auto& [name, text] : texts)
    {
        SCOPED_TRACE (name);
        writeCache (newsText ("1.2.1", "update"), 1.0);
        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, text);
        ASSERT_TRUE (server.isListening());
        PluginNotifications downloaded (productName, server.getNewsLocation());
        checkAndWaitForDownload (downloaded);

        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (bytesOf (getNewsFile()), withCrLf (text).toStdString());
        EXPECT_EQ (downloaded.getNumEntries(), 0);
        EXPECT_FALSE (downloaded.hasNewEntries());

        writeCache (text, 1.0);
        LoopbackNewsServer refusing (LoopbackNewsServer::Behaviour::answer, "error");
        ASSERT_TRUE (refusing.isListening());
        PluginNotifications cached (productName, refusing.getNewsLocation());
        checkAndWaitForDownload (cached);
        EXPECT_EQ (cached.getNumEntries(), 0);
        EXPECT_FALSE (cached.hasNewEntries());
    }

    // Characters named by references are read as themselves.
    writeCache (newsText ("1.3.0", "update &#xE9;&#10;notify"), 1.0);
    LoopbackNewsServer refusing (LoopbackNewsServer::Behaviour::answer, "error");
    ASSERT_TRUE (refusing.isListening());
    PluginNotifications cached (productName, refusing.getNewsLocation());
    checkAndWaitForDownload (cached);
    const auto entries = cached.getEntries();
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].type, juce::String::fromUTF8 ("update \xc3\xa9\nnotify"));
    EXPECT_TRUE (cached.hasNewEntries());
}

TEST_F (PluginNotificationsTest, AReplyThatIsNotUtf8ChangesNothing)
{
    // Bytes that are not UTF-8 are no text: they never become a string, and the cache and the
    // entries stay as they were.
    const auto valid = newsText ("1.3.0", "notify").toStdString();
    const auto notice = valid.find ("notify");
    const std::pair<const char*, std::string> replies[] = {
        { "overlong form", std::string (valid).insert (notice, "\xc1\x8c") },
        { "byte 0xff", std::string (valid).insert (notice, "\xff") },
        { "zero byte", std::string (valid).insert (notice, std::string (1, '\0')) },
        { "cut character at the end", valid + "\xe2\x82" },
    };

    for (const auto& [name, reply] : replies)
    {
        SCOPED_TRACE (name);
        writeCache (newsText ("1.2.1", "update"), 1.0);
        const auto cached = bytesOf (getNewsFile());

        LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, RawBody{ reply });
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (bytesOf (getNewsFile()), cached);
        EXPECT_EQ (notifications.getNumEntries(), 1);
        EXPECT_FALSE (notifications.hasNewEntries());
    }
}

TEST_F (PluginNotificationsTest, RepliesAboveTheSizeLimitAreRejected)
{
    struct Case
    {
        int sizeBytes;
        bool lengthAnnounced;
        bool accepted;
    };
    constexpr auto limit = PluginNotifications::maxReplyBytes;
    const Case cases[] = { { limit, true, true },
                           { limit + 1, true, false },
                           { 4 * limit, true, false },
                           { limit, false, true },
                           { limit + 1, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sizeBytes) + (c.lengthAnnounced ? " announced" : " unannounced"));
        getNewsFile().deleteFile();

        // A valid news file padded with a comment to exactly sizeBytes (the text is ASCII).
        const auto file = newsText ("1.3.0", "notify");
        const auto padding = c.sizeBytes - file.length() -
                             static_cast<int> (std::strlen (commentStart) + std::strlen (commentEnd));
        ASSERT_GE (padding, 0);
        const auto reply = file + commentStart + juce::String::repeatedString ("x", padding) + commentEnd;
        ASSERT_EQ (reply.getNumBytesAsUTF8(), static_cast<size_t> (c.sizeBytes));

        LoopbackNewsServer server (c.lengthAnnounced ? LoopbackNewsServer::Behaviour::answer
                                                     : LoopbackNewsServer::Behaviour::answerWithoutLength,
                                   reply);
        ASSERT_TRUE (server.isListening());
        PluginNotifications notifications (productName, server.getNewsLocation());
        checkAndWaitForDownload (notifications);

        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (notifications.getNumEntries(), c.accepted ? 1 : 0);
        EXPECT_EQ (notifications.hasNewEntries(), c.accepted);
        EXPECT_EQ (getNewsFile().getSize() > 0, c.accepted);
    }
}

TEST_F (PluginNotificationsTest, AnIncompleteReplyChangesNothing)
{
    writeCache (newsText ("1.2.1", "update"), 1.0);
    const auto cached = bytesOf (getNewsFile());

    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::closeMidReply,
                               newsText ("1.3.0", "notify") + "<!-- some padding to cut -->");
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    checkAndWaitForDownload (notifications);

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_EQ (bytesOf (getNewsFile()), cached);
    EXPECT_EQ (notifications.getNumEntries(), 1);
    EXPECT_FALSE (notifications.hasNewEntries());
}

TEST_F (PluginNotificationsTest, AStalledServerDoesNotHoldUpDestruction)
{
    const LoopbackNewsServer::Behaviour behaviours[] = { LoopbackNewsServer::Behaviour::neverAnswer,
                                                         LoopbackNewsServer::Behaviour::stallMidReply };

    for (const auto behaviour : behaviours)
    {
        SCOPED_TRACE (static_cast<int> (behaviour));
        writeCache (newsText ("1.2.1", "update"), 1.0);
        const auto cached = bytesOf (getNewsFile());

        LoopbackNewsServer server (behaviour, newsText ("1.3.0", "notify"));
        ASSERT_TRUE (server.isListening());
        auto notifications = std::make_unique<PluginNotifications> (productName, server.getNewsLocation());
        notifications->check();
        ASSERT_TRUE (server.waitForRequest (generousWaitMs));
        EXPECT_EQ (notifications->getNumEntries(), 1);

        const auto start = std::chrono::steady_clock::now();
        notifications.reset();
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_LT (elapsed, maxDestructionTime);
        EXPECT_EQ (bytesOf (getNewsFile()), cached);
    }
}

TEST_F (PluginNotificationsTest, EntriesCanBeReadWhileTheDownloadRefillsThem)
{
    writeCache (newsText ("1.2.1", "update"), 1.0);
    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answerWhenReleased,
                               newsText ("1.3.0", "notify"));
    ASSERT_TRUE (server.isListening());
    PluginNotifications notifications (productName, server.getNewsLocation());
    notifications.check();
    ASSERT_TRUE (server.waitForRequest (generousWaitMs));
    EXPECT_FALSE (notifications.hasNewEntries());
    server.releaseReply();

    // Each pass sees one whole parse: the cache's entry or the download's, never a mixture.
    while (notifications.isThreadRunning())
    {
        const auto entries = notifications.getEntries();
        ASSERT_EQ (entries.size(), 1);
        EXPECT_TRUE (entries[0].title.endsWith ("v.1.2.1") || entries[0].title.endsWith ("v.1.3.0"))
            << entries[0].title;
        notifications.hasNewEntries();
    }

    ASSERT_TRUE (notifications.waitForThreadToExit (generousWaitMs));
    const auto entries = notifications.getEntries();
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].title, "New Version Available: v.1.3.0");
    EXPECT_TRUE (notifications.hasNewEntries());
}

} // namespace

TEST_F (PluginNotificationsTest, TheProductSettingsCanNameAnotherNewsAddress)
{
    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText ("1.2.1", "update"));
    ASSERT_TRUE (server.isListening());

    const auto writeAddress = [] (const juce::String& address)
    {
        GlobalSettings store (productName, makerName);
        store.loadProductSettings (true);
        store.setString (PluginNotifications::newsAddressKey, address, true);
    };

    // The default address is unreachable from a test; the configured one answers.
    writeAddress (server.getNewsLocation());
    PluginNotifications configured (productName, "http://127.0.0.1:9/unused/");
    checkAndWaitForDownload (configured);
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_TRUE (configured.getRequestUrl().toString (true).startsWith (server.getNewsLocation()));

    // Anything but a web address is ignored.
    for (const auto* address : { "file:///etc/passwd", "ftp://example/", "  " })
    {
        SCOPED_TRACE (address);
        writeAddress (address);
        PluginNotifications ignored (productName, "http://127.0.0.1:9/fallback/");
        ignored.check();
        EXPECT_TRUE (ignored.getRequestUrl().toString (true).startsWith ("http://127.0.0.1:9/fallback/"));
        ignored.stopThread (8000);
    }
}

TEST_F (PluginNotificationsTest, ANewsAddressWithAReferenceToNoCharacterIsNotUsed)
{
    // The settings file holding it is refused whole, so the address given to the check is used.
    LoopbackNewsServer server (LoopbackNewsServer::Behaviour::answer, newsText ("1.2.1", "update"));
    ASSERT_TRUE (server.isListening());
    const auto settingsFile = GlobalSettings (productName, makerName).getProductSettingsFile();

    for (const auto& reference : orvane::test::badCharacterReferences)
    {
        SCOPED_TRACE (reference.name);
        const auto text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Orvane_GLOBAL_SETTINGS NewsAddress=\"" +
            server.getNewsLocation() + reference.reference + "/\"/>\r\n";
        ASSERT_TRUE (settingsFile.replaceWithText (text));

        PluginNotifications notifications (productName, "http://127.0.0.1:9/fallback/");
        notifications.check();
        EXPECT_TRUE (
            notifications.getRequestUrl().toString (true).startsWith ("http://127.0.0.1:9/fallback/"));
        notifications.stopThread (8000);
    }
    EXPECT_EQ (server.getRequestCount(), 0);
}

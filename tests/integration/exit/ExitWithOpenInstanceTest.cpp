// Hosts that end their process, or unload the plug-in, with an instance never closed, while the
// instance's news download waits on a server that answers slowly and its engines reshape their
// responses. Each case runs the open-instance host (OpenInstanceHost.cpp) many times against one
// of the built deliverables; every run must end with status 0.

#include "framework/core/GlobalSettings.h"
#include "framework/core/PluginNotifications.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

constexpr const char* loopbackAddress = "127.0.0.1";
/** Runs of each case: a fault at exit depends on where the threads are, so one run proves little. */
constexpr int runsPerCase = 20;
/** Only reached when something hangs. */
constexpr int setupWaitMs = 60000;
/** The reply announces this many bytes and sends them one small piece at a time, so that the
    download is always waiting for more when the host ends. */
constexpr int announcedReplyBytes = 100000;
constexpr int replyPieceBytes = 4;
constexpr auto replyPieceInterval = std::chrono::milliseconds (2);

struct ExitCase
{
    const char* format;
    const char* ending;
};

void PrintTo (const ExitCase& c, std::ostream* out)
{
    *out << c.format << " " << c.ending;
}

const ExitCase exitCases[] = { { "vst2", "exit" }, { "vst2", "return" }, { "vst2", "unload" },
                               { "clap", "exit" }, { "clap", "return" }, { "clap", "unload" } };

std::string libraryFor (const std::string& format)
{
    return format == "vst2" ? ORVANE_VST2_PLUGIN_FILE : ORVANE_CLAP_LIBRARY;
}

/** The news check of every instance on, asking the loopback server at port. */
void pointTheNewsCheckAt (int port)
{
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    store.getNewsFile().deleteFile();
    store.loadGlobalSettings (true);
    ASSERT_TRUE (store.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, 1, true));
    store.loadProductSettings (true);
    ASSERT_TRUE (store.setString (
        zarnik::PluginNotifications::newsAddressKey,
        "http://" + juce::String (loopbackAddress) + ":" + juce::String (port) + "/news/", true));
}

void switchTheNewsCheckOff()
{
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    store.loadProductSettings (true);
    store.setString (zarnik::PluginNotifications::newsAddressKey, {}, true);
    store.loadGlobalSettings (true);
    store.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, 0, true);
}

/** This process's environment with the given variables replaced or added. */
std::vector<std::string> environmentWith (const std::vector<std::string>& overrides)
{
    std::vector<std::string> result;
    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry (*variable);
        const auto name = entry.substr (0, entry.find ('=') + 1);
        bool replaced = false;
        for (const auto& o : overrides)
            replaced = replaced || o.compare (0, name.size(), name) == 0;
        if (!replaced)
            result.push_back (entry);
    }
    result.insert (result.end(), overrides.begin(), overrides.end());
    return result;
}

/** Waits until fd can be read, at most timeoutMs. */
bool waitReadable (int fd, int timeoutMs)
{
    pollfd request{ fd, POLLIN, 0 };
    return ::poll (&request, 1, timeoutMs) == 1;
}

/** The open-instance host as a child process, its standard input and output on pipes. */
class OpenInstanceHost
{
public:
    OpenInstanceHost (const std::string& format, const std::string& ending)
    {
        int toChild[2] = { -1, -1 };
        int fromChild[2] = { -1, -1 };
        if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, fromChild[1], STDOUT_FILENO);
        for (const auto fd : { toChild[0], toChild[1], fromChild[0], fromChild[1] })
            posix_spawn_file_actions_addclose (&actions, fd);

        // No proxy may come between the download and the loopback server. The instance is left
        // open on purpose, so what it holds is no leak.
        const auto environment = environmentWith (
            { "no_proxy=*", "NO_PROXY=*", "ASAN_OPTIONS=detect_leaks=0:" + inherited ("ASAN_OPTIONS") });
        std::vector<char*> envp;
        for (const auto& e : environment)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);

        const auto library = libraryFor (format);
        std::vector<std::string> arguments{ ORVANE_OPEN_INSTANCE_HOST, format, library, ending };
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        if (posix_spawn (&pid, ORVANE_OPEN_INSTANCE_HOST, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);

        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }

    ~OpenInstanceHost()
    {
        if (pid > 0 && !ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        for (const auto fd : { input, output })
            if (fd >= 0)
                ::close (fd);
    }

    bool isRunning() const { return pid > 0; }

    /** Waits for the host's "open" line. */
    bool waitUntilOpen (int timeoutMs)
    {
        std::string received;
        while (received.find ("open\n") == std::string::npos)
        {
            if (!waitReadable (output, timeoutMs))
                return false;
            char buffer[64];
            const auto n = ::read (output, buffer, sizeof (buffer));
            if (n <= 0)
                return false;
            received.append (buffer, (size_t)n);
        }
        return true;
    }

    /** Ends the host's standard input: it then ends its process as its ending says. */
    void tellToEnd()
    {
        ::close (input);
        input = -1;
    }

    /** True once the host has ended; its wait status is then in status. */
    bool hasEnded()
    {
        if (!ended && ::waitpid (pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }

    int getStatus() const { return status; }

private:
    static std::string inherited (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? value : "";
    }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int status = 0;
    bool ended = false;
};

/** Reads a request head (and its empty body) from the download. */
bool readRequest (juce::StreamingSocket& connection)
{
    std::string received;
    while (received.find ("\r\n\r\n") == std::string::npos)
    {
        if (connection.waitUntilReady (true, setupWaitMs) != 1)
            return false;
        char buffer[4096];
        const auto n = connection.read (buffer, (int)sizeof (buffer), false);
        if (n <= 0)
            return false;
        received.append (buffer, (size_t)n);
    }
    return true;
}

bool sendBytes (juce::StreamingSocket& connection, const std::string& data)
{
    return ::send (connection.getRawSocketHandle(), data.data(), data.size(), MSG_NOSIGNAL) ==
           (ssize_t)data.size();
}

std::string describe (int status)
{
    if (WIFSIGNALED (status))
        return std::string ("killed by signal ") + strsignal (WTERMSIG (status));
    if (WIFEXITED (status))
        return "exit status " + std::to_string (WEXITSTATUS (status));
    return "wait status " + std::to_string (status);
}

class ExitWithOpenInstanceTest : public ::testing::TestWithParam<ExitCase>
{
protected:
    void TearDown() override { switchTheNewsCheckOff(); }

    /** One run: the host opens an instance whose download the server answers slowly, and ends while
        the reply trickles in. Returns the host's wait status. */
    static int runOnce (const ExitCase& c)
    {
        juce::StreamingSocket server;
        EXPECT_TRUE (server.createListener (0, loopbackAddress));
        pointTheNewsCheckAt (server.getBoundPort());

        OpenInstanceHost host (c.format, c.ending);
        EXPECT_TRUE (host.isRunning());

        if (server.waitUntilReady (true, setupWaitMs) != 1)
        {
            ADD_FAILURE() << "the download never came";
            return -1;
        }
        std::unique_ptr<juce::StreamingSocket> connection (server.waitForNextConnection());
        if (connection == nullptr || !readRequest (*connection))
        {
            ADD_FAILURE() << "no request";
            return -1;
        }

        sendBytes (*connection, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                    std::to_string (announcedReplyBytes) + "\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE (host.waitUntilOpen (setupWaitMs)) << "the host could not open an instance";
        host.tellToEnd();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (setupWaitMs);
        const std::string piece ((size_t)replyPieceBytes, ' ');
        while (!host.hasEnded())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "the host did not end";
                return -1;
            }
            sendBytes (*connection, piece);
            std::this_thread::sleep_for (replyPieceInterval);
        }
        return host.getStatus();
    }
};

} // namespace

TEST_P (ExitWithOpenInstanceTest, EndsCleanlyWhileTheDownloadAndTheEnginesRun)
{
    for (int run = 0; run < runsPerCase; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run));
        const auto status = runOnce (GetParam());
        ASSERT_FALSE (HasFailure());
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << describe (status);
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, ExitWithOpenInstanceTest, ::testing::ValuesIn (exitCases),
                          [] (const ::testing::TestParamInfo<ExitCase>& caseInfo)
                          { return std::string (caseInfo.param.format) + "_" + caseInfo.param.ending; });

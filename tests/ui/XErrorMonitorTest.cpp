// The monitor that fails tests on X protocol errors: an error about one of this process's own
// windows counts; a window of another process that went while this process looked at it does not.

#include "tests/support/XErrorMonitor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using orvane::test::XErrorMonitor;

/** Runs @p body in a child process; its result is the child's exit status (0 for true). */
bool inChildProcess (const std::function<bool()>& body)
{
    const auto child = fork();
    if (child == 0)
        _exit (body() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) &&
           WEXITSTATUS (status) == 0;
}

/** Asks for the attributes of @p window until it is gone; false if it is still there after a second. */
bool waitUntilGone (Display* display, ::Window window)
{
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    bool gone = false;
    for (int attempt = 0; attempt < 500 && !gone; ++attempt)
    {
        XWindowAttributes attributes{};
        gone = XGetWindowAttributes (display, window, &attributes) == 0;
        if (!gone)
            usleep (2000);
    }
    XSetErrorHandler (previous);
    return gone;
}

class XErrorMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
    }
};

TEST_F (XErrorMonitorTest, AnErrorAboutAWindowOfThisProcessCounts)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot start the monitor's thread in a forked child";
#endif
    // In a child, so that the error fails nothing but the child's own check.
    EXPECT_TRUE (inChildProcess (
        []
        {
            const auto monitor = XErrorMonitor::start();
            auto* display = XOpenDisplay (nullptr);
            if (monitor == nullptr || display == nullptr)
                return false;
            const auto window =
                XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
            XDestroyWindow (display, window);
            XSync (display, False);
            if (!waitUntilGone (display, window))
                return false;
            // Asking for the attributes takes two requests, each refused; a loaded machine may
            // take a while to pass both on.
            std::vector<std::string> errors;
            for (int attempt = 0; attempt < 250 && errors.size() < 2; ++attempt)
            {
                monitor->settle();
                for (auto& error : monitor->takeErrors())
                    errors.push_back (std::move (error));
            }
            return errors.size() == 2 && errors[0].rfind ("BadWindow", 0) == 0 &&
                   errors[1].rfind ("BadDrawable", 0) == 0;
        }));
}

TEST_F (XErrorMonitorTest, AWindowOfAnotherProcessThatWentIsNotThisProcesssError)
{
    // This process connects first: the server may give a later connection the number of the
    // child's, and with it the child's windows.
    const auto monitor = XErrorMonitor::start();
    ASSERT_NE (monitor, nullptr);
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    // A window made by a child that then ends, taking its window with it.
    int channel[2];
    ASSERT_EQ (pipe (channel), 0);
    ASSERT_TRUE (inChildProcess (
        [&]
        {
            auto* own = XOpenDisplay (nullptr);
            if (own == nullptr)
                return false;
            const auto window = XCreateSimpleWindow (own, DefaultRootWindow (own), 0, 0, 10, 10, 0, 0, 0);
            XSync (own, False);
            return write (channel[1], &window, sizeof (window)) == static_cast<ssize_t> (sizeof (window));
        }));
    ::Window window = 0;
    ASSERT_EQ (read (channel[0], &window, sizeof (window)), static_cast<ssize_t> (sizeof (window)));
    close (channel[0]);
    close (channel[1]);

    EXPECT_TRUE (waitUntilGone (display, window));
    XCloseDisplay (display);

    monitor->settle();
    EXPECT_TRUE (monitor->takeErrors().empty());
}

} // namespace

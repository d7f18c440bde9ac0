// The library's exit with a thread of ours still running, in a process of its own (a death test,
// re-executed so that no earlier test has registered the stop handler yet).

#include "framework/core/ExitGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

/** The exit status of a process in which a thread ran on after a static object it uses was gone. */
constexpr int threadOutlivedItsStatic = 3;
/** How long the static object's destructor gives a thread still running to notice. */
constexpr auto noticeTime = std::chrono::milliseconds (200);

std::atomic<bool> staticObjectDestroyed{ false };

/** A static object made before the stop handler is registered, as JUCE's and libcurl's are. */
struct StaticObject
{
    ~StaticObject()
    {
        staticObjectDestroyed = true;
        std::this_thread::sleep_for (noticeTime);
    }
};

StaticObject& staticObject()
{
    static StaticObject object;
    return object;
}

/** A thread of ours that uses the static object until it is asked to exit, and ends the process
    with threadOutlivedItsStatic should it find the object destroyed. */
class StaticObjectUser final : public juce::Thread
{
public:
    StaticObjectUser()
        : juce::Thread ("StaticObjectUser")
    {
    }

    ~StaticObjectUser() override { stopThread (-1); }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            if (staticObjectDestroyed.load())
                std::_Exit (threadOutlivedItsStatic);
            juce::Thread::sleep (1);
        }
    }

    zarnik::ExitGuard::Registration exitRegistration{ *this };
};

/** Makes the static object, starts a user that its owner never stops, registers the stop handler
    and ends the process as a host does that never closed the owner. */
[[noreturn]] void exitWithTheUserRunning()
{
    staticObject();
    auto* neverStopped = new StaticObjectUser();
    neverStopped->startThread();
    zarnik::ExitGuard::registerStopHandler (zarnik::ExitGuard::Stage::processorBuilt);
    std::exit (0);
}

} // namespace

TEST (ExitGuardDeathTest, ExitStopsARegisteredThreadBeforeTheStaticObjectsItUses)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitWithTheUserRunning(), ::testing::ExitedWithCode (0), "");
}

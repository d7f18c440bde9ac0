#include "framework/core/ExitGuard.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <type_traits>

namespace zarnik
{

namespace
{

constexpr std::size_t numStages = 3;

/** How often a withdrawal looks again while the stop handler waits for its thread. */
constexpr auto withdrawalPoll = std::chrono::milliseconds (1);

// The guard's state is constant-initialised and trivially destructible: nothing constructs it at
// load time and nothing destroys it at exit, so it is valid whenever the stop handler runs.
static_assert (std::is_trivially_destructible_v<std::mutex>, "the lock must outlive every exit handler");

std::mutex registryLock;
/** The registered threads, most recent first. Guarded by registryLock. */
ExitGuard::Registration* firstRegistration = nullptr;
/** The registration whose thread the stop handler is waiting for, or null. Guarded by registryLock. */
const ExitGuard::Registration* awaited = nullptr;
std::atomic<bool> exitBegun{ false };
std::array<std::atomic<bool>, numStages> stageRegistered{};

} // namespace

//==============================================================================
ExitGuard::Registration::Registration (juce::Thread& threadToGuard, std::function<void()> hook)
    : thread (threadToGuard)
    , stopHook (std::move (hook))
{
    const std::lock_guard<std::mutex> lock (registryLock);
    next = firstRegistration;
    if (next != nullptr)
        next->previous = this;
    firstRegistration = this;
}

ExitGuard::Registration::~Registration()
{
    std::unique_lock<std::mutex> lock (registryLock);

    while (awaited == this)
    {
        lock.unlock();
        std::this_thread::sleep_for (withdrawalPoll);
        lock.lock();
    }

    if (previous != nullptr)
        previous->next = next;
    else
        firstRegistration = next;
    if (next != nullptr)
        next->previous = previous;
}

//==============================================================================
void ExitGuard::registerStopHandler (Stage stage)
{
    if (!stageRegistered[(std::size_t)stage].exchange (true))
        std::atexit (stopAllThreads);
}

bool ExitGuard::hasExitBegun() noexcept
{
    return exitBegun.load();
}

void ExitGuard::stopAllThreads()
{
    std::unique_lock<std::mutex> lock (registryLock);
    exitBegun.store (true);

    const auto ask = [] (const Registration& r)
    {
        r.thread.signalThreadShouldExit();
        if (r.stopHook)
            r.stopHook();
    };

    // All at once first, so that the threads wind down together.
    for (auto* r = firstRegistration; r != nullptr; r = r->next)
        ask (*r);

    const auto self = juce::Thread::getCurrentThreadId();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + exitWaitMs;

    for (;;)
    {
        const Registration* running = nullptr;
        for (auto* r = firstRegistration; r != nullptr && running == nullptr; r = r->next)
            if (r->thread.isThreadRunning() && r->thread.getThreadId() != self)
                running = r;

        const auto remainingMs = deadline - juce::Time::getMillisecondCounterHiRes();
        if (running == nullptr || remainingMs <= 0.0)
            return;

        // Again, for a thread started after the first round.
        ask (*running);

        awaited = running;
        lock.unlock();
        running->thread.waitForThreadToExit ((int)remainingMs + 1);
        lock.lock();
        awaited = nullptr;
    }
}

} // namespace zarnik

/*
 * Tests a wake event that stays signalled until reset: it wakes every waiter, gives up a timed
 * wait after its time, loses no wake in a two-thread hand-off over 20000 rounds, and signals,
 * resets and waits without taking a lock.
 */
#include "framework/dsp/detail/WakeEvent.h"

#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using zarnik::detail::WakeEvent;

/** Long enough for any wake in these tests; only reached when a wake is lost. */
constexpr int lostWakeMs = 10000;

TEST (WakeEvent, StaysSignalledUntilReset)
{
    // Passing true starts the event signalled.
    WakeEvent initiallyOff, initiallyOn (true);
    // wait(0) returns at once, reporting only whether the event is signalled.
    EXPECT_FALSE (initiallyOff.wait (0));
    EXPECT_TRUE (initiallyOn.wait (0));

    initiallyOff.signal();
    EXPECT_TRUE (initiallyOff.wait (0));
    EXPECT_TRUE (initiallyOff.wait (-1)); // still signalled: a wait does not use it up

    initiallyOff.reset();
    EXPECT_FALSE (initiallyOff.wait (0));
}

TEST (WakeEvent, ATimedWaitGivesUpAfterItsTime)
{
    WakeEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE (event.wait (30));
    // The wait must last at least its 30 ms.
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (30));
}

TEST (WakeEvent, ASignalWakesEverySleepingWaiter)
{
    WakeEvent event;
    std::atomic<int> woken{ 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back (
            [&]
            {
                if (event.wait (lostWakeMs))
                    ++woken;
            });

    // Even a waiter that starts after the signal returns true, since the event stays signalled, so
    // the count of 4 holds either way.
    std::this_thread::sleep_for (std::chrono::milliseconds (20)); // let them fall asleep
    event.signal();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ (woken.load(), 4);
}

TEST (WakeEvent, AHandOverBackAndForthLosesNoWake)
{
    // The pattern of the audio thread and a worker: each resets its own event before waking the
    // other, then waits for it.
    WakeEvent toWorker, toAudio;
    constexpr int rounds = 20000;
    std::atomic<bool> lost{ false };

    std::thread worker (
        [&]
        {
            for (int i = 0; i < rounds && !lost; ++i)
            {
                // A timed-out wait means a wake was lost; the flag stops both loops.
                if (!toWorker.wait (lostWakeMs))
                    lost = true;
                toWorker.reset();
                toAudio.signal();
            }
        });

    for (int i = 0; i < rounds && !lost; ++i)
    {
        // Resetting after the signal could erase a reply the worker sent in between and lose it.
        toAudio.reset();
        toWorker.signal();
        if (!toAudio.wait (lostWakeMs))
            lost = true;
    }
    worker.join();
    EXPECT_FALSE (lost.load());
}

TEST (WakeEvent, SignalResetAndWaitTakeNoLock)
{
    if (!orvane::test::LockCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds keep their own lock functions";

    WakeEvent event;
    // The sleeping waiter gives signal a blocked thread to wake while locks are counted.
    std::thread sleeper ([&] { event.wait (lostWakeMs); });
    std::this_thread::sleep_for (std::chrono::milliseconds (10));

    std::size_t locks = 0;
    {
        orvane::test::LockCounter counter;
        event.signal();
        event.wait();
        locks = counter.getCount();
    }
    sleeper.join();
    {
        orvane::test::LockCounter counter;
        // wait(1) on the reset event times out, so the timed waiting path is counted too.
        event.reset();
        event.wait (1);
        locks += counter.getCount();
    }
    EXPECT_EQ (locks, 0u);
}

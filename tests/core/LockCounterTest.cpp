/*
 * Checks that a LockCounter, while it exists, records each lock taken on its own thread, counting
 * every acquisition and listing each distinct lock object once with a caller, and ignores locks
 * taken before it was built or on other threads.
 */
#include "tests/support/LockCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>
#include <thread>

using orvane::test::LockCounter;

class LockCounterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LockCounter::isAvailable())
            GTEST_SKIP() << "sanitizer builds keep their own lock functions";
    }
};

TEST_F (LockCounterTest, CountsEveryKindOfLockThisThreadTakes)
{
    std::mutex mutex;
    juce::CriticalSection section;
    std::shared_mutex shared;

    LockCounter counter;
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    {
        const juce::ScopedTryLock lock (section);
    }
    {
        const std::shared_lock<std::shared_mutex> lock (shared);
    }
    {
        // A shared and then an exclusive lock on the same object are two acquisitions but one
        // listed lock.
        const std::unique_lock<std::shared_mutex> lock (shared);
    }
    {
        const std::lock_guard<std::mutex> again (mutex);
    }

    EXPECT_EQ (counter.getCount(), 5u);
    const auto locks = counter.getLocks();
    // Five acquisitions of three objects: each object is listed once, the mutex first and the
    // shared mutex last.
    ASSERT_EQ (locks.size(), 3u);
    EXPECT_EQ (locks[0].address, static_cast<const void*> (&mutex));
    EXPECT_EQ (locks[2].address, static_cast<const void*> (&shared));
    for (const auto& lock : locks)
        EXPECT_NE (lock.caller, nullptr);
}

TEST_F (LockCounterTest, CountsOnlyThisThreadWhileAlive)
{
    std::mutex mutex;
    {
        // Taken before the counter exists, so it must not be counted.
        const std::lock_guard<std::mutex> before (mutex);
    }

    LockCounter counter;
    std::thread other (
        [&]
        {
            for (int i = 0; i < 10; ++i)
                const std::lock_guard<std::mutex> lock (mutex);
        });
    other.join();
    // The other thread's ten locks are not counted.
    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_TRUE (counter.getLocks().empty());
}

/*
 * Tests a job thread's contract: each requested job runs once, a wake during a job's pause does
 * not swallow a pending request, a request that arrives while stopping goes to runLateJob instead
 * of runJob, stop ends an idle thread, and requesting or waking neither allocates nor locks.
 * TestJobThread counts runJob and runLateJob calls in atomics that the test thread reads. The
 * tests wait on those counters through eventually, which polls every millisecond and fails only
 * after hangLimit.
 */
#include "framework/dsp/detail/JobThread.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace
{

/** Long enough for any step of these tests; only reached when something hangs. */
constexpr auto hangLimit = std::chrono::seconds (10);

/** Runs a test's job function; counts jobs and late jobs. */
class TestJobThread final : public zarnik::detail::JobThread
{
public:
    explicit TestJobThread (std::function<void (TestJobThread&)> jobToRun = {})
        : zarnik::detail::JobThread ("TestJob")
        , job (std::move (jobToRun))
    {
        // The job function is stored by the initialiser list before this call, so the thread can
        // never run a job without it.
        startThread();
    }

    // Stopping in the destructor body keeps job and the counters alive for as long as the thread
    // can still call runJob or runLateJob, because members are destroyed only after this body
    // returns.
    ~TestJobThread() override { stop (1000); }

    std::atomic<int> jobs{ 0 }, lateJobs{ 0 };

private:
    void runJob() override
    {
        if (job)
            job (*this);
        // The count rises only after the job function returns, so a test that sees jobs == i knows
        // the i-th job has finished.
        ++jobs;
    }

    void runLateJob() override { ++lateJobs; }

    std::function<void (TestJobThread&)> job;
};

// Returns false on timeout instead of blocking, so a hang shows up as a failed assertion.
bool eventually (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + hangLimit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

} // namespace

TEST (JobThread, RunsEveryRequestedJob)
{
    TestJobThread thread;
    for (int i = 1; i <= 50; ++i)
    {
        thread.requestJob();
        // Each request is awaited before the next, so every request must produce its own job; the
        // streamed i names the request that failed.
        ASSERT_TRUE (eventually ([&] { return thread.jobs.load() == i; })) << i;
    }
}

TEST (JobThread, ARequestWhileAJobPausesIsNotLost)
{
    // The first job pauses in waitForWake(); the second request's wake ends that pause, and the
    // request itself must still run as a job of its own.
    std::atomic<bool> pausing{ false };
    TestJobThread thread (
        [&] (TestJobThread& self)
        {
            // Only the first job pauses, because jobs is still 0 while the first job function
            // runs.
            if (self.jobs.load() == 0)
            {
                pausing = true;
                // The pause lasts as long as hangLimit, so within the test's wait only the second
                // request's wake can end it.
                self.waitForWake (static_cast<int> (std::chrono::milliseconds (hangLimit).count()));
            }
        });

    thread.requestJob();
    ASSERT_TRUE (eventually ([&] { return pausing.load(); }));
    thread.requestJob();
    EXPECT_TRUE (eventually ([&] { return thread.jobs.load() == 2; }));
}

TEST (JobThread, AJobRequestedWhileStoppingRunsAsALateJob)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> running{ false };
    auto thread = std::make_unique<TestJobThread> (
        [&] (TestJobThread&)
        {
            running = true;
            released.wait();
        });

    thread->requestJob();
    ASSERT_TRUE (eventually ([&] { return running.load(); }));
    // The second request arrives while the first job is blocked on the future, and exit is
    // signalled before that job is released. The thread therefore finds a pending request only
    // after exit was asked for, and the test expects it as one late job beside the one normal job.
    thread->requestJob(); // arrives while the first job runs
    thread->signalThreadShouldExit();
    release.set_value();

    thread->stop (1000);
    EXPECT_EQ (thread->jobs.load(), 1);
    EXPECT_EQ (thread->lateJobs.load(), 1);
}

TEST (JobThread, StopWakesAnIdleThread)
{
    auto thread = std::make_unique<TestJobThread>();
    // The sleep lets the thread reach its idle wait before stop is called.
    std::this_thread::sleep_for (std::chrono::milliseconds (10)); // asleep between jobs
    // Stop runs on another thread, so a stop that never returns fails the wait_for check instead
    // of hanging the test.
    auto stopped = std::async (std::launch::async, [&] { thread->stop (1000); });
    EXPECT_EQ (stopped.wait_for (hangLimit), std::future_status::ready);
    EXPECT_FALSE (thread->isThreadRunning());
}

TEST (JobThread, RequestingAJobNeitherAllocatesNorLocks)
{
    TestJobThread thread;
    std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // The allocation counter starts after the thread has started and settled, so only allocations
    // made from here on are counted. The lock counter covers just the two calls.
    orvane::test::AllocationCounter allocations;
    std::size_t locks = 0;
    {
        orvane::test::LockCounter lockCounter;
        thread.requestJob();
        thread.wake();
        locks = lockCounter.getCount();
    }
    EXPECT_EQ (allocations.getCount(), 0u);
    // Locks are checked only where LockCounter can count them.
    if (orvane::test::LockCounter::isAvailable())
    {
        EXPECT_EQ (locks, 0u);
    }
    // The request made under the counters must still run as a job.
    EXPECT_TRUE (eventually ([&] { return thread.jobs.load() == 1; }));
}

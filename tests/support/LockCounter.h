#pragma once

#include <cstddef>
#include <vector>

namespace orvane::test
{

/**
    Counts the locks the current thread takes while an instance is alive.

    The test executables replace pthread's mutex and read-write lock entry points (lock, trylock, and
    the read and write variants), which std::mutex, juce::CriticalSection and juce::WaitableEvent all
    end in, in our code and in a plug-in library the test loads. Use it around code that must not
    take a lock:

        LockCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0u);

    Sanitizer builds keep the sanitizer's own replacements, so nothing is counted there: check
    isAvailable() first. One counter per thread at a time.
*/
class LockCounter
{
public:
    LockCounter() noexcept;
    ~LockCounter();

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;

    /** False in builds where locks cannot be counted. */
    static bool isAvailable() noexcept;

    /** Locks (successful or not, for try-locks) taken by this thread since this counter was created. */
    std::size_t getCount() const noexcept;

    /** Of those, the mutex locks this thread found held by another thread and so had to wait for:
        each one held this thread up. */
    std::size_t getWaitCount() const noexcept;

    /** A lock taken, and the code address it was first taken from (the caller of pthread). */
    struct Lock
    {
        const void* address;
        const void* caller;
    };

    /** The distinct locks taken, in the order first taken (the first 16 only). */
    std::vector<Lock> getLocks() const;
};

} // namespace orvane::test

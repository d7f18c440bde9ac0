/*
 * Implements the event on one atomic state word (0 cleared, 1 signalled) plus a count of threads
 * sleeping on it. signal() sets the word and makes the kernel wake call only when the sleeper
 * count is above zero. wait() returns at once if the word is set. Otherwise it sleeps in the
 * kernel on the word until a signal or a monotonic deadline, re-checking after each return.
 * reset() only clears the word.
 */
#include "framework/dsp/detail/WakeEvent.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <ctime>

namespace zarnik::detail
{
namespace
{

static_assert (sizeof (std::atomic<int>) == sizeof (int) && std::atomic<int>::is_always_lock_free,
               "the kernel waits on the atomic's own word");

void futexWait (std::atomic<int>& word, int expected, const timespec* timeout) noexcept
{
    // The kernel sleeps only if the word still holds expected, so a signal landing between the
    // caller's load and this call makes it return at once instead of being lost.
    syscall (SYS_futex, reinterpret_cast<int*> (&word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void futexWakeAll (std::atomic<int>& word) noexcept
{
    // INT_MAX wakes every sleeper, as a manual-reset event needs.
    syscall (SYS_futex, reinterpret_cast<int*> (&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

std::int64_t monotonicNanoseconds() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_MONOTONIC, &now);
    // Example: tv_sec 3 and tv_nsec 500 give 3000000500.
    return static_cast<std::int64_t> (now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

WakeEvent::WakeEvent (bool initiallySignalled) noexcept
    : state (initiallySignalled ? 1 : 0)
{
}

void WakeEvent::signal() noexcept
{
    // Sequentially consistent with wait()'s sleeper count and state check: either this sees the
    // sleeper, or the sleeper sees the state and never sleeps.
    if (state.exchange (1) == 0 && sleepers.load() > 0)
        futexWakeAll (state);
}

void WakeEvent::reset() noexcept
{
    state.store (0);
}

bool WakeEvent::wait (int timeoutMs) noexcept
{
    if (state.load() != 0)
        return true;
    if (timeoutMs == 0)
        return false;

    // Example: timeoutMs 20 puts the deadline 20000000 ns after now.
    const auto deadline = monotonicNanoseconds() + static_cast<std::int64_t> (timeoutMs) * 1000000;
    sleepers.fetch_add (1);

    // Looping on the word's value covers futex returns that come without a signal, such as an
    // interrupted wait.
    while (state.load() == 0)
    {
        if (timeoutMs < 0)
        {
            futexWait (state, 0, nullptr);
            continue;
        }

        const auto remaining = deadline - monotonicNanoseconds();
        if (remaining <= 0)
            break;

        // The kernel wants the remaining time as seconds and nanoseconds, e.g. 1500000000 ns
        // becomes { 1, 500000000 }.
        const timespec timeout{ static_cast<time_t> (remaining / 1000000000),
                                static_cast<long> (remaining % 1000000000) };
        futexWait (state, 0, &timeout);
    }

    sleepers.fetch_sub (1);
    // The state is read again after the loop, so a signal that lands right at the deadline still
    // reports true.
    return state.load() != 0;
}

} // namespace zarnik::detail

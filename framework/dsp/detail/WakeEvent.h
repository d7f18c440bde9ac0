#pragma once

#include <atomic>

namespace zarnik::detail
{

/**
    A manual-reset event that the audio thread may signal, reset and wait for without taking a lock.

    The state is one atomic word; a waiter sleeps in the kernel on that word (a futex) and a signal
    makes the kernel call only when someone sleeps. Otherwise it behaves like juce::WaitableEvent
    with manualReset: signal() wakes every waiter and the event stays signalled until reset().
*/
class WakeEvent
{
public:
    explicit WakeEvent (bool initiallySignalled = false) noexcept;

    WakeEvent (const WakeEvent&) = delete;
    WakeEvent& operator= (const WakeEvent&) = delete;

    void signal() noexcept;
    void reset() noexcept;

    /** Waits until the event is signalled or timeoutMs has passed (a negative time waits without
        limit). True when signalled. */
    bool wait (int timeoutMs = -1) noexcept;

private:
    std::atomic<int> state;
    std::atomic<int> sleepers{ 0 };
};

} // namespace zarnik::detail

#pragma once

#include <juce_core/juce_core.h>

namespace zarnik::detail
{

/** Asks a worker to exit, wakes it and waits for it: up to timeoutMs, then, should a slow step still
    be running (a heavily loaded or instrumented process), for as long as that step takes. A thread
    killed by force can leave a lock held or the heap broken, so a worker is never killed; its jobs
    check for exit between short steps, which bounds the wait. */
inline void stopWithoutKilling (juce::Thread& thread, int timeoutMs)
{
    thread.signalThreadShouldExit();
    thread.notify();
    if (!thread.waitForThreadToExit (timeoutMs))
    {
        DBG ("Waiting on for " << thread.getThreadName() << " to finish its step");
        thread.waitForThreadToExit (-1);
    }
}

} // namespace zarnik::detail

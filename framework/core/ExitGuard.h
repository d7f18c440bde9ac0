#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zarnik
{

/**
    Stops this library's threads before its static objects go, for the instances that a host never
    closed.

    A host may end its process, or unload the library, with instances still open. exit() then
    destroys static objects, JUCE's and ours, while the instances' threads keep running; a thread
    that touches one of them faults, and the host dies on its way out. (For one: JUCE reaches libcurl
    through a static library handle, whose destructor unloads libcurl under a running download.)

    Every juce::Thread of this library holds a Registration for as long as it exists. The stop
    handler marks the exit as begun, asks every registered thread to exit and runs its stop hook (a
    sleeping worker is woken, a download is cancelled), then waits until they have all ended, at
    most exitWaitMs in all. A thread is never killed: one still running after that wait is left to
    the end of the process.

    Order: exit handlers and the destructors of static objects run in one sequence, the reverse of
    the order in which they were registered (the whole process's in exit(), this library's in
    dlclose()). The stop handler is registered with std::atexit, so it runs before the destructor of
    every static object that existed when it was registered. registerStopHandler() registers it
    once per Stage, so at most three times per load of the library however many instances come and go;
    the copy registered last runs first, and the others find the threads stopped. Whoever calls a
    stage makes sure that the static objects that the stage's threads use exist by then. Our own
    static objects that threads use need no construction and no destruction, or are made before a
    stage.

    Once the exit has begun, hasExitBegun() is true, and no thread of ours begins new work: a worker
    ends instead of sleeping or starting a job, and neither a download nor a rendering is started.

    Threading: any thread but the audio thread; registering and withdrawing take a short lock. The
    guard's own state is constant-initialised and never destroyed, so it works at every point of an
    exit.
*/
class ExitGuard
{
public:
    /** The points after which the stop handler is registered. */
    enum class Stage
    {
        /** A processor is built: its threads have started, and the static objects that they use
            (JUCE's thread and format bookkeeping, the settings parser's string pool) exist. */
        processorBuilt,
        /** The news download's static objects exist: JUCE's libcurl handle and lock, and the global
            state of libcurl and of the TLS library under it. */
        downloaderReady,
        /** A window has asked for a rendering with a completion callback: the window has been built
            and shown, so the interface objects that the callback (which runs the window's code on
            the rendering thread) uses exist. */
        renderingRequested
    };

    /** Longest wait of the stop handler for all threads together, in milliseconds. A cancelled
        download ends within one of libcurl's waits (at most a connection time-out); a worker ends
        after the step it is in. */
    static constexpr int exitWaitMs = 5000;

    /** A thread's place in the guard, held as a member of the thread's class and declared last, so
        that it goes before everything its stop hook uses. */
    class Registration
    {
    public:
        /** Registers thread. stopHook, when given, is called by the stop handler after it has asked
            the thread to exit (possibly more than once, and while the guard's lock is held): it must
            not wait for the thread, and may use only what lives as long as this registration. */
        explicit Registration (juce::Thread& thread, std::function<void()> stopHook = {});

        /** Withdraws the thread. Should the stop handler be waiting for it right now, first waits
            until that wait has ended (at most exitWaitMs). */
        ~Registration();

    private:
        friend class ExitGuard;

        juce::Thread& thread;
        const std::function<void()> stopHook;
        Registration* previous = nullptr;
        Registration* next = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Registration)
    };

    /** Registers the stop handler with std::atexit unless it has been registered for this stage
        before. Call it once the static objects that the stage's threads use exist. */
    static void registerStopHandler (Stage stage);

    /** True once the stop handler has begun. Lock-free; any thread. */
    static bool hasExitBegun() noexcept;

private:
    /** The stop handler. */
    static void stopAllThreads();
};

} // namespace zarnik

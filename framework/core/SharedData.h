#pragma once

#include "framework/core/ExitGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** One embedded impulse response: its display name and the bytes of its FLAC file. */
struct ImpulseResponseDescriptor
{
    juce::String name;
    const char* data = nullptr;
    int64_t size = 0;
};

/** The process-wide pictures and impulse-response table that every Orvane instance shares, and the
    re-rendering of all pictures with the artwork brightness and contrast on the
    "OrvaneGraphicUpdate" thread.

    Obtain it with getInstance(); it lives as long as somebody holds the returned pointer.

    Threading:
    - A rendering builds a complete new set of pictures and then publishes it in one step, on the
      rendering thread or on the caller's thread in renderNow(); renderings never overlap. A
      published set is never changed, so a reader on any thread (usually the message thread) copies
      a slot, or takes the whole set with images.current(), without waiting for a rendering and
      without seeing half a rendering. Windows rebuild their controls only from their completion
      callback. Not for the audio thread (a reader takes a short lock to copy the set's pointer).
    - requestRendering() and withdrawCompletion() may be called from any thread (usually the message
      thread). A request made while a rendering runs stores the newest values, and the rendering
      thread runs once more with them before it calls any callback; every pending callback is
      called exactly once after the last of these runs, unless its owner withdraws it first.
    - Completion callbacks run on the rendering thread while it holds the message-thread lock, which
      it takes with a juce::MessageManagerLock bound to the rendering thread; a callback may take a
      juce::MessageManagerLock itself (it is re-entrant). Withdrawing a callback whose call is
      waiting for that lock aborts the wait, so neither withdrawal nor destruction can wait for a
      message thread that is itself waiting for them.
*/
class SharedData final : private juce::Thread
{
public:
    /** Picture slots; slots 1, 2, 9 and 10 stay empty. */
    enum Slot
    {
        background = 0,
        bigKnob = 3,
        middleKnob = 4,
        smallKnob = 5,
        smallSwitchRightOrange = 6,
        smallSwitchLeftBrown = 7,
        smallSwitchLeftOrange = 8,
        syncOn = 11,
        syncOff = 12,
        bypassOn = 13,
        bypassOff = 14,
        monoOn = 15,
        stereoOn = 16,
        resonateOn = 17,
        monoOff = 18,
        stereoOff = 19,
        resonateOff = 20,
        blankOn = 21,
        blankOff = 22,
        bigChainOn = 23,
        bigChainOff = 24,
        smallChainOn = 25,
        smallChainOff = 26,
        pillowOn = 27,
        pillowOff = 28,
        firstPhotograph = 29, // slots 29..36 hold gong1.jpg .. gong8.jpg
        threeWaySwitch = 37,
        drive = 38
    };

    static constexpr int numImageSlots = 39;
    static constexpr int numPhotographs = 8;
    static constexpr int numImpulseResponses = 6;

    /** Returns the process's shared object, creating it (and decoding every picture on the calling
        thread) when no live one exists. Thread-safe; concurrent callers wait on a spin lock. */
    static std::shared_ptr<SharedData> getInstance();

    /** Stops the rendering thread (aborting a callback's wait for the message thread) and waits for
        it before the pictures go. Drops every pending callback without calling it. */
    ~SharedData() override;

    /** Asks for a rendering of all pictures with these values (each -0.5..0.5) on the rendering
        thread, after which `completion` is called (also for 0 and 0). `owner` identifies the caller
        (a window): a new request of the same owner replaces its pending callback. A request made
        while a rendering runs makes the thread run once more with the newest values. Any thread;
        does not block on the rendering. An empty completion renders without a callback. */
    void requestRendering (float newBrightness, float newContrast, const void* owner,
                           std::function<void()> completion);

    /** Removes the pending callback of `owner`, if any. When that callback is being called right
        now on the rendering thread, waits until it has returned (aborting its wait for the
        message-thread lock). Call from a window's destructor before its members go. Any thread but
        the rendering thread from inside another owner's callback. */
    void withdrawCompletion (const void* owner);

    /** True when `owner` has a callback that has not been called yet. */
    bool hasPendingCompletion (const void* owner) const;

    /** Renders all pictures with these values on the calling thread, after any rendering that is
        running has finished its pictures; pending callbacks stay pending. Used by a processor that
        reads non-zero settings at construction. */
    void renderNow (float newBrightness, float newContrast);

    /** Decodes every picture slot from the embedded files (a picture that cannot be decoded leaves
        an invalid image) and publishes them as the current set. */
    void loadImages();

    /** A copy of `source` with the brightness and contrast filter applied to red, green and blue
        (alpha unchanged): C = 100 c, F = 259 (C + 255) / (255 (259 - C)), B = 128 b;
        v = (channel - 128) F + 128 + B, clamped to 0..255 and truncated. Pure; any thread. */
    static juce::Image applyBrightnessContrast (const juce::Image& source, float brightness, float contrast);

    /** Brightness and contrast of the last request. */
    float getBrightness() const noexcept { return brightness.load(); }
    float getContrast() const noexcept { return contrast.load(); }

    /** True while the rendering thread has work (a rendering or its callbacks). */
    bool isRendering() const;

    using juce::Thread::getThreadName;

    using PictureSet = std::array<juce::Image, numImageSlots>;

    /** The published pictures: a complete set that a rendering replaces as a whole. */
    class PublishedPictures
    {
    public:
        /** A copy of one slot of the current set. Any thread but the audio thread. */
        juce::Image operator[] (size_t slot) const { return (*current())[slot]; }

        /** The current set; it stays valid and unchanged for as long as the caller holds it. Any
            thread but the audio thread. */
        std::shared_ptr<const PictureSet> current() const
        {
            const std::lock_guard<std::mutex> lock (setLock);
            return set;
        }

    private:
        friend class SharedData;

        /** Makes `newSet` current; the previous set goes when its last reader lets it go. */
        void publish (std::shared_ptr<const PictureSet> newSet)
        {
            {
                const std::lock_guard<std::mutex> lock (setLock);
                set.swap (newSet);
            }
            // newSet now holds the previous set, released here outside the lock.
        }

        mutable std::mutex setLock; // held only to copy or swap the pointer
        std::shared_ptr<const PictureSet> set = std::make_shared<const PictureSet>();
    };

    PublishedPictures images;
    std::array<ImpulseResponseDescriptor, numImpulseResponses> impulseResponses;

private:
    SharedData();

    void run() override;
    static std::shared_ptr<PictureSet> decodePictures();
    void renderPictures (float renderBrightness, float renderContrast, bool checkExit);
    bool callPendingCompletions();
    void startJobIfIdle (std::unique_lock<std::mutex>& lock);

    struct PendingCompletion
    {
        const void* owner = nullptr;
        std::function<void()> callback;
    };

    std::atomic<float> brightness{ 0.0f };
    std::atomic<float> contrast{ 0.0f };

    mutable std::mutex stateLock;         // guards everything below
    std::condition_variable callbackDone; // signalled when a callback returns
    std::vector<PendingCompletion> pending;
    bool jobActive = false;      // the thread has been started for work not yet finished
    bool rerunRequested = false; // a request arrived after the running pass read its values
    bool destroying = false;
    bool picturesCurrent = true;        // the last finished pass used the newest values
    const void* runningOwner = nullptr; // owner whose callback is being called now

    std::mutex renderLock; // held while pictures are replaced: renderings never overlap

    /** Stops the rendering thread when the library's exit begins (zarnik::ExitGuard). Last member. */
    zarnik::ExitGuard::Registration exitRegistration{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};

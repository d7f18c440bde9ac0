/*
 * Decodes the embedded interface pictures and impulse responses into one instance shared by all
 * holders, and re-renders the pictures through a brightness and contrast filter on a background
 * thread. getInstance returns the living instance or makes one, whose constructor publishes an
 * unfiltered set at once. requestRendering stores the newest values, queues at most one completion
 * per owner and starts a job if none runs. run renders the newest values and publishes the set
 * whole, then calls the queued completions one at a time under the message-thread lock, rendering
 * again first whenever newer values arrive. stateLock guards the job flags and the queue,
 * renderLock serialises renderings, and withdrawCompletion lets an owner leave by waiting out a
 * callback that is running for it.
 */
#include "framework/core/SharedData.h"

#include "framework/core/EmbeddedResources.h"

#include <algorithm>

namespace
{
// One embedded picture: the slot of the picture set it fills, and its encoded bytes and their
// length.
struct SlotSource
{
    int slot;
    const char* data;
    int size;
};

// Decoding order: background, knob strips, small switches, sync, bypass, three-way switch, the
// "on" path buttons, blank on, the "off" path buttons, blank off, drive lamp, chains, pillow, and
// the eight photographs.
const SlotSource slotSources[] = {
    { SharedData::background, EmbeddedResources::background_png, EmbeddedResources::background_pngSize },
    { SharedData::bigKnob, EmbeddedResources::big_knob_png, EmbeddedResources::big_knob_pngSize },
    { SharedData::middleKnob, EmbeddedResources::middle_knob_png, EmbeddedResources::middle_knob_pngSize },
    { SharedData::smallKnob, EmbeddedResources::small_knob_png, EmbeddedResources::small_knob_pngSize },
    { SharedData::smallSwitchRightOrange, EmbeddedResources::small_switch_right_orange_png,
      EmbeddedResources::small_switch_right_orange_pngSize },
    { SharedData::smallSwitchLeftBrown, EmbeddedResources::small_switch_left_brown_png,
      EmbeddedResources::small_switch_left_brown_pngSize },
    { SharedData::smallSwitchLeftOrange, EmbeddedResources::small_switch_left_orange_png,
      EmbeddedResources::small_switch_left_orange_pngSize },
    { SharedData::syncOn, EmbeddedResources::sync_on_png, EmbeddedResources::sync_on_pngSize },
    { SharedData::syncOff, EmbeddedResources::sync_off_png, EmbeddedResources::sync_off_pngSize },
    { SharedData::bypassOn, EmbeddedResources::bypass_on_png, EmbeddedResources::bypass_on_pngSize },
    { SharedData::bypassOff, EmbeddedResources::bypass_off_png, EmbeddedResources::bypass_off_pngSize },
    { SharedData::threeWaySwitch, EmbeddedResources::three_way_switch_png,
      EmbeddedResources::three_way_switch_pngSize },
    { SharedData::monoOn, EmbeddedResources::mono_on_png, EmbeddedResources::mono_on_pngSize },
    { SharedData::stereoOn, EmbeddedResources::stereo_on_png, EmbeddedResources::stereo_on_pngSize },
    { SharedData::resonateOn, EmbeddedResources::resonate_on_png, EmbeddedResources::resonate_on_pngSize },
    { SharedData::blankOn, EmbeddedResources::blank_on_png, EmbeddedResources::blank_on_pngSize },
    { SharedData::monoOff, EmbeddedResources::mono_off_png, EmbeddedResources::mono_off_pngSize },
    { SharedData::stereoOff, EmbeddedResources::stereo_off_png, EmbeddedResources::stereo_off_pngSize },
    { SharedData::resonateOff, EmbeddedResources::resonate_off_png, EmbeddedResources::resonate_off_pngSize },
    { SharedData::blankOff, EmbeddedResources::blank_off_png, EmbeddedResources::blank_off_pngSize },
    { SharedData::drive, EmbeddedResources::drive_png, EmbeddedResources::drive_pngSize },
    { SharedData::bigChainOn, EmbeddedResources::big_chain_on_png, EmbeddedResources::big_chain_on_pngSize },
    { SharedData::bigChainOff, EmbeddedResources::big_chain_off_png,
      EmbeddedResources::big_chain_off_pngSize },
    { SharedData::smallChainOn, EmbeddedResources::small_chain_on_png,
      EmbeddedResources::small_chain_on_pngSize },
    { SharedData::smallChainOff, EmbeddedResources::small_chain_off_png,
      EmbeddedResources::small_chain_off_pngSize },
    { SharedData::pillowOn, EmbeddedResources::pillow_on_png, EmbeddedResources::pillow_on_pngSize },
    { SharedData::pillowOff, EmbeddedResources::pillow_off_png, EmbeddedResources::pillow_off_pngSize },
    { SharedData::firstPhotograph + 0, EmbeddedResources::gong1_jpg, EmbeddedResources::gong1_jpgSize },
    { SharedData::firstPhotograph + 1, EmbeddedResources::gong2_jpg, EmbeddedResources::gong2_jpgSize },
    { SharedData::firstPhotograph + 2, EmbeddedResources::gong3_jpg, EmbeddedResources::gong3_jpgSize },
    { SharedData::firstPhotograph + 3, EmbeddedResources::gong4_jpg, EmbeddedResources::gong4_jpgSize },
    { SharedData::firstPhotograph + 4, EmbeddedResources::gong5_jpg, EmbeddedResources::gong5_jpgSize },
    { SharedData::firstPhotograph + 5, EmbeddedResources::gong6_jpg, EmbeddedResources::gong6_jpgSize },
    { SharedData::firstPhotograph + 6, EmbeddedResources::gong7_jpg, EmbeddedResources::gong7_jpgSize },
    { SharedData::firstPhotograph + 7, EmbeddedResources::gong8_jpg, EmbeddedResources::gong8_jpgSize },
};

// Filter constants: contrast maps -0.5..0.5 to C = -50..50 and brightness to B = -64..64 levels.
constexpr float contrastScale = 100.0f;
constexpr float brightnessScale = 128.0f;
constexpr float contrastPivot = 259.0f;
constexpr float fullScale = 255.0f;
constexpr float midGrey = 128.0f;

// Stretches the channel around mid grey by factor, adds offset and clamps to 0..255, truncating
// the rest; with factor 1.482 and offset 0, channel 200 gives 72 * 1.482 + 128 ≈ 234.7, stored as
// 234, and channel 228 gives ≈ 276.2, clamped to 255.
juce::uint8 filterChannel (juce::uint8 channel, float factor, float offset) noexcept
{
    const float v = ((float)channel - midGrey) * factor + midGrey + offset;

    if (v <= 0.0f)
        return 0;
    if (v > fullScale)
        return 255;
    return (juce::uint8)v;
}
} // namespace

// Hands out the same instance while any caller still holds one; once the last holder lets go, the
// next call decodes a new one. The spin lock makes two first calls on different threads share one
// instance.
std::shared_ptr<SharedData> SharedData::getInstance()
{
    static juce::SpinLock instanceLock;
    static std::weak_ptr<SharedData> instance;

    const juce::SpinLock::ScopedLockType lock (instanceLock);

    if (auto existing = instance.lock())
        return existing;

    std::shared_ptr<SharedData> created (new SharedData());
    instance = created;
    return created;
}

// The thread is not started here; the first job starts it. The unfiltered set is decoded on the
// constructing thread, so readers have pictures before any rendering.
SharedData::SharedData()
    : juce::Thread ("OrvaneGraphicUpdate")
{
    impulseResponses[0] = { "-16dB Soft Sweep GEFELL", EmbeddedResources::_16dB_Soft_Sweep_GEFELL_flac,
                            EmbeddedResources::_16dB_Soft_Sweep_GEFELL_flacSize };
    impulseResponses[1] = { "-0dB Medium Sweeps GEFELL", EmbeddedResources::_0dB_Medium_Sweeps_GEFELL_flac,
                            EmbeddedResources::_0dB_Medium_Sweeps_GEFELL_flacSize };
    impulseResponses[2] = { "-16dB Soft Sweep RIBBON", EmbeddedResources::_16dB_Soft_Sweep_RIBBON_flac,
                            EmbeddedResources::_16dB_Soft_Sweep_RIBBON_flacSize };
    impulseResponses[3] = { "-0dB Medium Sweeps RIBBON", EmbeddedResources::_0dB_Medium_Sweeps_RIBBON_flac,
                            EmbeddedResources::_0dB_Medium_Sweeps_RIBBON_flacSize };
    impulseResponses[4] = { "-16dB Soft Sweep EXP", EmbeddedResources::_16dB_Soft_Sweep_EXP_flac,
                            EmbeddedResources::_16dB_Soft_Sweep_EXP_flacSize };
    impulseResponses[5] = { "-0dB Medium Sweeps EXP", EmbeddedResources::_0dB_Medium_Sweeps_EXP_flac,
                            EmbeddedResources::_0dB_Medium_Sweeps_EXP_flacSize };
    loadImages();
}

// Setting destroying and emptying the queue under the lock first makes any later requestRendering
// return at once and keeps every queued completion from being called.
SharedData::~SharedData()
{
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        destroying = true;
        pending.clear();
    }

    // Aborts a callback's wait for the message-thread lock and ends a rendering between pictures,
    // so this wait is short even when it runs on the message thread.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

// Every listed slot is decoded afresh from its embedded bytes; a slot not listed in slotSources,
// or whose bytes fail to decode, holds an invalid image.
std::shared_ptr<SharedData::PictureSet> SharedData::decodePictures()
{
    auto decoded = std::make_shared<PictureSet>();
    for (const auto& source : slotSources)
        (*decoded)[(size_t)source.slot] = juce::ImageFileFormat::loadFrom (source.data, (size_t)source.size);
    return decoded;
}

void SharedData::loadImages()
{
    images.publish (decodePictures());
}

juce::Image SharedData::applyBrightnessContrast (const juce::Image& source, float brightness, float contrast)
{
    const float c = contrastScale * contrast;
    // C = 100 * contrast and offset = 128 * brightness; with contrast 0.5 and brightness 0.25, C =
    // 50, factor = 259 * 305 / (255 * 209) ≈ 1.482 and offset = 32, while contrast 0 gives a
    // factor of exactly 1.
    const float factor = contrastPivot * (c + fullScale) / (fullScale * (contrastPivot - c));
    const float offset = brightnessScale * brightness;

    auto result = source.createCopy();
    // An invalid source yields an invalid copy, which has no pixels to filter.
    if (!result.isValid())
        return result;

    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y,
                                   juce::Colour (filterChannel (colour.getRed(), factor, offset),
                                                 filterChannel (colour.getGreen(), factor, offset),
                                                 filterChannel (colour.getBlue(), factor, offset),
                                                 colour.getAlpha()));
        }
    }

    return result;
}

// A second request from the same owner replaces its callback in its place in the queue. A request
// made once destruction has begun is dropped, completion included, and never called.
void SharedData::requestRendering (float newBrightness, float newContrast, const void* owner,
                                   std::function<void()> completion)
{
    // The callback runs the window's code on the rendering thread; the window has been built and
    // shown, so what that code uses exists by now.
    if (completion)
        zarnik::ExitGuard::registerStopHandler (zarnik::ExitGuard::Stage::renderingRequested);

    std::unique_lock<std::mutex> lock (stateLock);

    if (destroying)
        return;

    brightness.store (newBrightness);
    contrast.store (newContrast);
    picturesCurrent = false;

    // A request without completion still updates the values and starts a job; callbacks already
    // queued for other owners are then called after the new rendering.
    if (completion)
    {
        auto existing = std::find_if (pending.begin(), pending.end(),
                                      [owner] (const PendingCompletion& p) { return p.owner == owner; });
        if (existing != pending.end())
            existing->callback = std::move (completion);
        else
            pending.push_back ({ owner, std::move (completion) });
    }

    startJobIfIdle (lock);
}

void SharedData::startJobIfIdle (std::unique_lock<std::mutex>& lock)
{
    // A running job checks rerunRequested after rendering and after its callbacks, so it renders
    // these values before it ends.
    if (jobActive)
    {
        rerunRequested = true;
        return;
    }

    // No rendering begins while the library's static objects go.
    if (zarnik::ExitGuard::hasExitBegun())
        return;

    // If the library's exit has begun, the request stays queued and jobActive stays false.
    // jobActive is set before the lock is released, so requests made during the wait and start
    // only mark a rerun and never start a second thread; the lock is taken again because the
    // caller's unique_lock still owns it.
    jobActive = true;
    lock.unlock();

    // A previous job has finished its work and is at most returning from run(); juce::Thread only
    // starts a thread whose previous run has fully ended.
    waitForThreadToExit (-1);
    startThread (juce::Thread::Priority::normal);

    lock.lock();
}

// Drops the owner's queued callback. Returns at once when the running callback is not the owner's,
// for a null owner, or when called on the rendering thread itself, which could not wait for its
// own call to end.
void SharedData::withdrawCompletion (const void* owner)
{
    std::unique_lock<std::mutex> lock (stateLock);

    pending.erase (std::remove_if (pending.begin(), pending.end(),
                                   [owner] (const PendingCompletion& p) { return p.owner == owner; }),
                   pending.end());

    if (runningOwner != owner || owner == nullptr || juce::Thread::getCurrentThreadId() == getThreadId())
        return;

    // The owner's callback is running or waiting for the message-thread lock, possibly held by the
    // caller: abort that wait, and wait for the call to return so that it never touches the owner
    // after this returns.
    signalThreadShouldExit();
    // The wait releases stateLock, so the rendering thread can clear runningOwner and notify
    // callbackDone.
    callbackDone.wait (lock, [this, owner] { return runningOwner != owner; });

    // The exit signal ends this job; start a new one for whatever is still to do.
    lock.unlock();
    waitForThreadToExit (-1);
    lock.lock();

    // Restarts only when destruction has not begun, no other caller has started a job meanwhile,
    // and a callback is still queued or the set is stale.
    if (!destroying && !jobActive && (!pending.empty() || !picturesCurrent))
        startJobIfIdle (lock);
}

// Only queued callbacks count: a callback taken for its call has left the queue, so this is false
// while it runs.
bool SharedData::hasPendingCompletion (const void* owner) const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return std::any_of (pending.begin(), pending.end(),
                        [owner] (const PendingCompletion& p) { return p.owner == owner; });
}

// True from a job's start until run() returns, its callback phase included.
bool SharedData::isRendering() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return jobActive;
}

// Renders to the end on the caller's thread, ignoring the thread's exit flag, and waits on
// renderLock for a job's rendering in progress. It leaves picturesCurrent as it was, so a stale
// set is still rendered by a job.
void SharedData::renderNow (float newBrightness, float newContrast)
{
    {
        std::unique_lock<std::mutex> lock (stateLock);
        brightness.store (newBrightness);
        contrast.store (newContrast);

        // A running job must not finish with older values after this rendering.
        if (jobActive)
            rerunRequested = true;
    }

    renderPictures (newBrightness, newContrast, false);
}

void SharedData::renderPictures (float renderBrightness, float renderContrast, bool checkExit)
{
    const std::lock_guard<std::mutex> lock (renderLock);

    // The new set is built aside and published whole; readers keep the previous one meanwhile. A
    // rendering ended early publishes nothing.
    auto rendered = decodePictures();

    // With both values at zero the decoded originals are the result, so the filter is skipped.
    if (renderBrightness != 0.0f || renderContrast != 0.0f)
    {
        for (auto& image : *rendered)
        {
            // Checked before each picture only, so an exit waits out at most one picture's filter.
            if (checkExit && threadShouldExit())
                return;

            if (image.isValid())
                image = applyBrightnessContrast (image, renderBrightness, renderContrast);
        }
    }

    images.publish (std::move (rendered));
}

// Each pass copies the values under stateLock, renders outside it so requests are not blocked
// meanwhile, then calls the completions.
void SharedData::run()
{
    for (;;)
    {
        bool mustRender = false;
        float renderBrightness = 0.0f;
        float renderContrast = 0.0f;
        {
            const std::lock_guard<std::mutex> lock (stateLock);
            // A rerun or a stale set triggers rendering; clearing rerunRequested here means only
            // requests made after this read cause another pass.
            mustRender = rerunRequested || !picturesCurrent;
            rerunRequested = false;
            renderBrightness = brightness.load();
            renderContrast = contrast.load();
        }

        if (mustRender)
            renderPictures (renderBrightness, renderContrast, true);

        {
            const std::lock_guard<std::mutex> lock (stateLock);
            // A job asked to exit leaves the set marked not current.
            if (threadShouldExit())
                break;
            // Values changed during rendering: the set stays not current and the loop renders
            // again before anyone is called.
            if (rerunRequested)
                continue;
            picturesCurrent = true;
        }

        if (!callPendingCompletions())
            break;

        // jobActive is cleared under the same lock as this last check, so a concurrent request
        // either sees the job active and sets rerunRequested, which is caught here, or sees it
        // idle and starts a new thread.
        const std::lock_guard<std::mutex> lock (stateLock);
        if (rerunRequested || !picturesCurrent)
            continue;

        jobActive = false;
        return;
    }

    // Reached only on exit, with the set possibly stale and callbacks possibly queued; a later
    // start picks them up.
    const std::lock_guard<std::mutex> lock (stateLock);
    jobActive = false;
}

// Returns false when the thread is asked to exit, and true when the queue is empty or the set has
// gone stale, leaving run() to render and come back.
bool SharedData::callPendingCompletions()
{
    for (;;)
    {
        std::function<void()> callback;
        {
            const std::lock_guard<std::mutex> lock (stateLock);

            if (threadShouldExit())
                return false;

            // Newer values arrived: render them first, then call everyone.
            if (pending.empty() || rerunRequested || !picturesCurrent)
                return true;

            // runningOwner is set in the same locked step that removes the callback, so
            // withdrawCompletion finds it either queued or running, never in between.
            callback = std::move (pending.front().callback);
            runningOwner = pending.front().owner;
            pending.erase (pending.begin());
        }

        {
            // Passing the thread lets this wait end when the thread is signalled to exit; the
            // callback is then dropped uncalled and the next pass returns false.
            const juce::MessageManagerLock messageLock (this);

            if (messageLock.lockWasGained())
            {
                // A request that arrived while this call waited for the lock comes first: the
                // callback goes back to the queue (unless its owner has replaced it) and the
                // pictures are rendered again before anyone is called.
                bool superseded = false;
                {
                    const std::lock_guard<std::mutex> lock (stateLock);
                    if (rerunRequested || !picturesCurrent)
                    {
                        superseded = true;
                        const auto owner = runningOwner;
                        const bool replaced =
                            std::any_of (pending.begin(), pending.end(),
                                         [owner] (const PendingCompletion& p) { return p.owner == owner; });
                        // If the owner asked again during the wait, its new callback is already
                        // queued and the old one is dropped.
                        if (!replaced)
                            pending.insert (pending.begin(), { owner, std::move (callback) });
                    }
                }

                if (!superseded)
                    callback();
            }
        }

        // The callback and what it captured are released before runningOwner is cleared, so a
        // withdrawCompletion that returns knows this call is fully over.
        callback = nullptr;

        {
            const std::lock_guard<std::mutex> lock (stateLock);
            runningOwner = nullptr;
        }
        // Wakes every withdrawCompletion waiting for its owner's call to end.
        callbackDone.notify_all();
    }
}

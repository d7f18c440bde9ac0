// SharedData: one object per process, its picture slots and response table, the brightness and
// contrast filter, and the serialised renderings with their completion callbacks. The test process's
// main thread is JUCE's message thread; tests that wait for callbacks dispatch its messages
// themselves, since a callback runs only once the rendering thread holds the message-thread lock.

#include "framework/core/SharedData.h"
#include "framework/core/EmbeddedResources.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace juce
{
// Declared here so the tests can pump one message at a time; passing true makes it return when no
// message is waiting instead of blocking.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using orvane::test::dispatchMessagesUntil;

/** Dispatches whatever messages arrive during a fixed number of rounds. */
void dispatchRounds (int rounds)
{
    // Runs a fixed number of rounds rather than until a condition. This serves checks that
    // something does not happen: a callback arriving late still gets its chance to run before the
    // count is compared.
    for (int i = 0; i < rounds; ++i)
    {
        juce::dispatchNextMessageOnSystemQueue (true);
        std::this_thread::yield();
    }
}

// Rounds given to late callbacks before a count is checked; each round dispatches at most one
// message and then yields.
constexpr int settleRounds = 20000;

// Decodes embedded bytes afresh, giving a reference picture independent of the one SharedData
// holds and may have filtered.
juce::Image decoded (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t)size);
}

TEST (SharedDataTest, HoldersShareOneInstanceAndTheLastFreesIt)
{
    // Observes the instance without keeping it alive, so expiry shows when the last holder is
    // gone.
    std::weak_ptr<SharedData> first;
    {
        auto a = SharedData::getInstance();
        auto b = SharedData::getInstance();
        EXPECT_EQ (a.get(), b.get());
        // Exactly two holders: a higher count would mean something else keeps the instance, and
        // the expiry check below would fail.
        EXPECT_EQ (a.use_count(), 2);
        first = a;
        a.reset();
        EXPECT_FALSE (first.expired()) << "the second holder keeps it";
    }
    // b went out of scope with the block, so the count reached zero and the object was destroyed.
    EXPECT_TRUE (first.expired());

    // A call after destruction builds a new object, whose pictures must be decoded again rather
    // than left empty.
    auto fresh = SharedData::getInstance();
    EXPECT_EQ (fresh.use_count(), 1);
    EXPECT_TRUE (fresh->images[SharedData::background].isValid()) << "pictures decoded again";
}

TEST (SharedDataTest, ThreadIsNamed)
{
    EXPECT_EQ (SharedData::getInstance()->getThreadName(), "OrvaneGraphicUpdate");
}

TEST (SharedDataTest, PictureSlotsHoldTheirPictures)
{
    struct SlotSize
    {
        int slot, width, height;
    };
    // Width and height each filled slot must have after loading; together with slots 1, 2, 9 and
    // 10 checked empty below, every slot from 0 to 38 is covered.
    const SlotSize sizes[] = {
        { 0, 1266, 1360 }, { 3, 188, 24252 }, { 4, 174, 22446 }, { 5, 116, 14964 }, { 6, 78, 44 },
        { 7, 78, 44 },     { 8, 78, 44 },     { 11, 40, 40 },    { 12, 40, 40 },    { 13, 40, 40 },
        { 14, 40, 40 },    { 15, 80, 88 },    { 16, 80, 88 },    { 17, 80, 88 },    { 18, 80, 88 },
        { 19, 80, 88 },    { 20, 80, 88 },    { 21, 80, 88 },    { 22, 80, 88 },    { 23, 72, 84 },
        { 24, 72, 84 },    { 25, 72, 84 },    { 26, 72, 84 },    { 27, 72, 84 },    { 28, 72, 84 },
        { 29, 846, 870 },  { 30, 846, 870 },  { 31, 846, 870 },  { 32, 846, 870 },  { 33, 846, 870 },
        { 34, 846, 870 },  { 35, 846, 870 },  { 36, 846, 870 },  { 37, 106, 132 },  { 38, 46, 1886 },
    };

    auto shared = SharedData::getInstance();
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.slot);
        const auto& image = shared->images[(size_t)s.slot];
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), s.width);
        EXPECT_EQ (image.getHeight(), s.height);
    }
    // These slots hold no picture at all: the image is invalid, not merely small.
    for (int empty : { 1, 2, 9, 10 })
        EXPECT_FALSE (shared->images[(size_t)empty].isValid()) << empty;

    // Slot 29 + i holds photograph i + 1: compare with a fresh decoding.
    const auto photo5 = decoded (EmbeddedResources::gong5_jpg, EmbeddedResources::gong5_jpgSize);
    // Slot 33 is 29 + 4, so by the rule above it holds photograph 5; one pixel well inside its 846
    // by 870 area is compared with the fresh decoding.
    EXPECT_EQ (shared->images[33].getPixelAt (400, 500), photo5.getPixelAt (400, 500));
}

TEST (SharedDataTest, ResponseTableFollowsPathAndSet)
{
    struct Entry
    {
        const char* name;
        const char* data;
        int size;
    };
    // Expected order of the table: index i of impulseResponses must match entry i in name, data
    // address and size.
    const Entry entries[] = {
        { "-16dB Soft Sweep GEFELL", EmbeddedResources::_16dB_Soft_Sweep_GEFELL_flac,
          EmbeddedResources::_16dB_Soft_Sweep_GEFELL_flacSize },
        { "-0dB Medium Sweeps GEFELL", EmbeddedResources::_0dB_Medium_Sweeps_GEFELL_flac,
          EmbeddedResources::_0dB_Medium_Sweeps_GEFELL_flacSize },
        { "-16dB Soft Sweep RIBBON", EmbeddedResources::_16dB_Soft_Sweep_RIBBON_flac,
          EmbeddedResources::_16dB_Soft_Sweep_RIBBON_flacSize },
        { "-0dB Medium Sweeps RIBBON", EmbeddedResources::_0dB_Medium_Sweeps_RIBBON_flac,
          EmbeddedResources::_0dB_Medium_Sweeps_RIBBON_flacSize },
        { "-16dB Soft Sweep EXP", EmbeddedResources::_16dB_Soft_Sweep_EXP_flac,
          EmbeddedResources::_16dB_Soft_Sweep_EXP_flacSize },
        { "-0dB Medium Sweeps EXP", EmbeddedResources::_0dB_Medium_Sweeps_EXP_flac,
          EmbeddedResources::_0dB_Medium_Sweeps_EXP_flacSize },
    };

    auto shared = SharedData::getInstance();
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (entries[i].name);
        EXPECT_EQ (shared->impulseResponses[i].name, juce::String (entries[i].name));
        // Compares addresses, so the table must point at the embedded bytes themselves.
        EXPECT_EQ (shared->impulseResponses[i].data, entries[i].data);
        EXPECT_EQ (shared->impulseResponses[i].size, (int64_t)entries[i].size);
    }
}

TEST (SharedDataTest, BrightnessAndContrastFilterChannels)
{
    // Expected values worked out by hand from v = (x - 128) F + 128 + 128 b, clamped and truncated,
    // with F = 259 (C + 255) / (255 (259 - C)) and C = 100 c.
    struct Case
    {
        float brightness, contrast;
        int in, out;
    };
    // Traced from that formula: with c = 0, F = 1, so b = 0.5 adds 64: 128 gives 192, 0 gives 64,
    // and 255 clamps to 255. With c = 0.5, F = 259 * 305 / (255 * 209) ≈ 1.482, so 200 gives 72 *
    // 1.482 + 128 ≈ 234.7, truncated to 234, while 128 stays 128 for any contrast. With c = -0.5,
    // F ≈ 0.674, so 0 gives 128 - 86.3 ≈ 41.7, truncated to 41.
    const Case cases[] = {
        { 0.5f, 0.0f, 128, 192 }, { 0.5f, 0.0f, 255, 255 },  { 0.5f, 0.0f, 0, 64 },
        { -0.5f, 0.0f, 128, 64 }, { -0.5f, 0.0f, 30, 0 },    { 0.0f, 0.0f, 77, 77 },
        { 0.0f, 0.5f, 200, 234 }, { 0.0f, 0.5f, 40, 0 },     { 0.0f, 0.5f, 128, 128 },
        { 0.0f, -0.5f, 0, 41 },   { 0.0f, -0.5f, 255, 213 }, { 0.25f, 0.25f, 100, 125 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.brightness) + " " + juce::String (c.contrast) + " " +
                      juce::String (c.in));
        // The grey pixel checks that all three channels get the same mapping. The pixel with green
        // 0 and blue 255 checks that red is mapped on its own, whatever the other channels hold.
        juce::Image source (juce::Image::ARGB, 2, 1, true);
        source.setPixelAt (
            0, 0, juce::Colour ((juce::uint8)c.in, (juce::uint8)c.in, (juce::uint8)c.in, (juce::uint8)255));
        source.setPixelAt (
            1, 0, juce::Colour ((juce::uint8)c.in, (juce::uint8)0, (juce::uint8)255, (juce::uint8)255));

        const auto result = SharedData::applyBrightnessContrast (source, c.brightness, c.contrast);
        const auto grey = result.getPixelAt (0, 0);
        EXPECT_EQ (grey.getRed(), c.out);
        EXPECT_EQ (grey.getGreen(), c.out);
        EXPECT_EQ (grey.getBlue(), c.out);
        EXPECT_EQ (grey.getAlpha(), 255);
        EXPECT_EQ (result.getPixelAt (1, 0).getRed(), c.out);
        // The filter returns a new image; the source pixel keeps its input value.
        EXPECT_EQ (source.getPixelAt (0, 0).getRed(), c.in) << "the source is left alone";
    }
}

TEST (SharedDataTest, AlphaIsKept)
{
    juce::Image source (juce::Image::ARGB, 1, 1, true);
    source.setPixelAt (0, 0,
                       juce::Colour ((juce::uint8)128, (juce::uint8)128, (juce::uint8)128, (juce::uint8)255));
    const auto result = SharedData::applyBrightnessContrast (source, 0.3f, -0.2f);
    EXPECT_EQ (result.getPixelAt (0, 0).getAlpha(), 255);

    // An RGB image has no alpha channel. With b = 0.5 and c = 0 each channel gains 64: 128 becomes
    // 192, 10 becomes 74, and 250 clamps to 255.
    juce::Image rgb (juce::Image::RGB, 1, 1, true);
    rgb.setPixelAt (0, 0, juce::Colour ((juce::uint8)128, (juce::uint8)10, (juce::uint8)250));
    const auto filtered = SharedData::applyBrightnessContrast (rgb, 0.5f, 0.0f);
    EXPECT_EQ (filtered.getPixelAt (0, 0),
               juce::Colour ((juce::uint8)192, (juce::uint8)74, (juce::uint8)255));
}

TEST (SharedDataTest, NeutralRenderingReloadsPicturesAndCallsBack)
{
    auto shared = SharedData::getInstance();
    // Finishes before returning: by the next check the background slot already differs from a
    // fresh decoding.
    shared->renderNow (0.5f, 0.0f);
    const auto original = decoded (EmbeddedResources::background_png, EmbeddedResources::background_pngSize);
    EXPECT_NE (shared->images[SharedData::background].getPixelAt (600, 700), original.getPixelAt (600, 700));

    std::atomic<int> calls{ 0 };
    int owner = 0;
    // The owner's address identifies the request; the callback runs on the message thread, so the
    // wait below must dispatch messages.
    shared->requestRendering (0.0f, 0.0f, &owner, [&calls] { ++calls; });
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return calls.load() == 1 && !shared->isRendering(); }));

    // Neutral settings bring back the fresh decoding, so the rendering starts from the embedded
    // picture, not from the filtered one.
    EXPECT_EQ (shared->images[SharedData::background].getPixelAt (600, 700), original.getPixelAt (600, 700));
    // Once called, the completion is no longer recorded for that owner.
    EXPECT_FALSE (shared->hasPendingCompletion (&owner));
}

TEST (SharedDataTest, RequestDuringRenderingRunsAgainAndCallsEveryWindow)
{
    auto shared = SharedData::getInstance();
    const auto original = decoded (EmbeddedResources::background_png, EmbeddedResources::background_pngSize);
    // What the background must show once the last request, brightness 0.5, has been rendered.
    const auto expected = SharedData::applyBrightnessContrast (original, 0.5f, 0.0f).getPixelAt (600, 700);

    std::atomic<int> callsA{ 0 }, callsB{ 0 };
    std::atomic<bool> aSawNewest{ false }, bSawNewest{ false };
    int windowA = 0, windowB = 0;

    // No messages are dispatched until both requests are made, so the first job cannot finish
    // (its callbacks wait for the message thread): the second request arrives during it.
    shared->requestRendering (0.2f, 0.0f, &windowA,
                              [&]
                              {
                                  // Records whether the background already reflects the second
                                  // request at the moment this window's callback runs.
                                  aSawNewest = shared->images[SharedData::background].getPixelAt (600, 700) ==
                                               expected;
                                  ++callsA;
                              });
    // The first job is still running when the second request arrives, which is the case this test
    // is about.
    ASSERT_TRUE (shared->isRendering());
    shared->requestRendering (0.5f, 0.0f, &windowB,
                              [&]
                              {
                                  bSawNewest = shared->images[SharedData::background].getPixelAt (600, 700) ==
                                               expected;
                                  ++callsB;
                              });

    // Both callbacks must have run once and the rendering thread must be idle.
    ASSERT_TRUE (dispatchMessagesUntil (
        [&] { return callsA.load() == 1 && callsB.load() == 1 && !shared->isRendering(); }));
    // Window A's callback ran only after the rendering for B's settings. A request made during a
    // job makes it run again, and earlier windows are called after that run.
    EXPECT_TRUE (aSawNewest.load()) << "the first window is rebuilt from the newest pictures";
    EXPECT_TRUE (bSawNewest.load());
    // The stored brightness is that of the last request.
    EXPECT_FLOAT_EQ (shared->getBrightness(), 0.5f);

    // Nothing is called twice.
    dispatchRounds (settleRounds);
    EXPECT_EQ (callsA.load(), 1);
    EXPECT_EQ (callsB.load(), 1);

    // Renders neutral settings synchronously before this holder is released.
    shared->renderNow (0.0f, 0.0f);
}

TEST (SharedDataTest, WithdrawnCallbackIsNeverCalledAndOthersStillAre)
{
    auto shared = SharedData::getInstance();
    std::atomic<int> callsA{ 0 }, callsB{ 0 };
    int windowA = 0, windowB = 0;

    // Both requests use the same settings and are made before any message is dispatched, so both
    // completions are waiting when A is withdrawn.
    shared->requestRendering (0.1f, 0.1f, &windowA, [&callsA] { ++callsA; });
    shared->requestRendering (0.1f, 0.1f, &windowB, [&callsB] { ++callsB; });

    // Withdrawn on the message thread while the job may already be waiting for it.
    shared->withdrawCompletion (&windowA);
    // Withdrawal removes the record at once, without waiting for the job.
    EXPECT_FALSE (shared->hasPendingCompletion (&windowA));

    ASSERT_TRUE (dispatchMessagesUntil ([&] { return callsB.load() == 1 && !shared->isRendering(); }));
    // A's callback never ran, though the job finished and B's did.
    EXPECT_EQ (callsA.load(), 0);

    shared->renderNow (0.0f, 0.0f);
}

TEST (SharedDataTest, DestructionDoesNotWaitForTheMessageThread)
{
    std::weak_ptr<SharedData> weak;
    std::atomic<int> calls{ 0 };
    {
        auto shared = SharedData::getInstance();
        // This must be the only holder, so leaving the scope destroys the object while its job is
        // under way.
        ASSERT_EQ (shared.use_count(), 1);
        weak = shared;
        int window = 0;
        // The callback captures calls by reference and must not run after destruction.
        shared->requestRendering (0.0f, 0.3f, &window, [&calls] { ++calls; });
        // Released on the message thread, which the job's callback would need: must not hang.
    }
    // Reaching this line shows destruction returned although no message was dispatched while it
    // ran.
    EXPECT_TRUE (weak.expired());
    dispatchRounds (settleRounds);
    // The pending callback was dropped with the object rather than delivered later.
    EXPECT_EQ (calls.load(), 0);
}
} // namespace

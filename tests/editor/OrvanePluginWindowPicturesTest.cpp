// The shared pictures read by windows (building, rebuilding after a rendering, a second window
// opening, the photograph following "Chain 1" and "Pillow") while renderings replace them, on the
// rendering thread and on a host thread that makes a processor over non-zero settings. Meant for
// the ThreadSanitizer build, which reports a picture read during its replacement.

#include "tests/editor/EditorTestFixture.h"

#include "framework/core/SharedData.h"

#include <atomic>
#include <thread>

namespace
{

using orvane::test::EditorTest;

class WindowPicturesTest : public EditorTest
{
protected:
    void TearDown() override
    {
        // The pictures are shared by the whole process: leave them as the other tests expect them.
        processor->sharedData->renderNow (0.0f, 0.0f);
        EditorTest::TearDown();
    }
};

TEST_F (WindowPicturesTest, WindowsReadThePicturesWhileRenderingsReplaceThem)
{
    auto& shared = *processor->sharedData;
    auto& w = window();

    // A host thread renders on its own thread, as a processor made there over non-zero settings does.
    std::atomic<bool> hostDone{ false };
    std::thread host (
        [&]
        {
            for (const auto value : { 0.1f, 0.0f })
                shared.renderNow (value, -value);
            hostDone = true;
        });

    int round = 0;
    while (!hostDone.load() || round < 4)
    {
        // Two renderings on the rendering thread, each rebuilding this window when it has finished.
        if (round == 0 || round == 3)
        {
            processor->brightness = round % 2 == 0 ? 0.05f : -0.05f;
            w.updateGraphics();
        }

        // A second window opens and closes.
        {
            std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
        }

        // "Chain 1" and "Pillow" move, and the refresh shows the photograph they select.
        processor->chain1->setValueNotifyingHost ((round & 1) != 0 ? 1.0f : 0.0f);
        processor->pillow->setValueNotifyingHost ((round & 2) != 0 ? 1.0f : 0.0f);
        processor->updatePictureIndex();
        w.timerCallback (OrvanePluginWindow::refreshTimer);

        orvane::test::dispatchMessagesFor (5);
        ++round;
    }
    host.join();

    ASSERT_TRUE (orvane::test::dispatchMessagesUntil ([&] { return !w.loadingOverlay.isVisible(); }));
    EXPECT_FALSE (shared.hasPendingCompletion (&w));
    EXPECT_EQ (w.knobs.size(), 10);
    EXPECT_TRUE (w.casePicture.getImage().isValid());
}

} // namespace

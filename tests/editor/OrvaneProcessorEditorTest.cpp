// The editor frame: opening size from the stored scale, scaling the window, the resize limits,
// the corner double click, and the delayed save of the window settings.

#include "tests/editor/EditorTestFixture.h"

namespace
{

using orvane::test::EditorTest;

// The fixture opens the editor at scale 1, so the frame has the design size 633 x 680 and the
// window inside it has no transform. The check on the save timer runs only when the fixture's
// windowTimersMayOutrunTests flag is false, because otherwise the timer may already have fired.
TEST_F (EditorTest, TheFrameOpensAtTheDesignSizeAndHoldsTheWindowUnscaled)
{
    EXPECT_EQ (editor->getWidth(), 633);
    EXPECT_EQ (editor->getHeight(), 680);
    EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 0, 633, 680));
    EXPECT_TRUE (window().getTransform().isIdentity());
    if (!orvane::test::windowTimersMayOutrunTests)
    {
        // Opening the editor arms the save timer with saveDelayMs even though nothing was resized,
        // so the settings are written after every opening.
        EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::saveDelayMs)
            << "saved after every opening";
    }
}

} // namespace

namespace
{

using orvane::test::EditorTest;

/** Reads the stored "WindowSize" back from the file, as a new processor would. */
double storedWindowSize()
{
    // A fresh GlobalSettings with the same two names reads the file the editor writes, which is
    // what a new processor sees. The default of -1 lets callers tell a missing key from a stored
    // scale.
    zarnik::GlobalSettings reader ("Orvane", "Zentrova");
    return reader.getDouble (zarnik::GlobalSettings::windowSizeKey, -1.0);
}

// Each case closes the editor, sets the processor's scale and reopens it. The frame then takes the
// design size times the scale: 633 x 1.25 = 791.25 gives 791 and 680 x 1.25 = 850, while 633 x
// 0.75 = 474.75 gives 474 and 680 x 0.75 = 510.
TEST_F (EditorTest, TheFrameOpensAtTheStoredScale)
{
    const std::pair<double, juce::Rectangle<int>> cases[] = {
        { 1.25, { 0, 0, 791, 850 } },
        { 0.75, { 0, 0, 474, 510 } },
    };
    for (const auto& [scale, size] : cases)
    {
        SCOPED_TRACE (scale);
        closeEditor();
        processor->windowScale = scale;
        openEditor();
        EXPECT_EQ (editor->getLocalBounds(), size);
        // The window stays 633 wide and is drawn through its transform, so the horizontal factor
        // is the frame width over 633. For example it is 791 / 633, not exactly 1.25.
        EXPECT_FLOAT_EQ (window().getTransform().mat00, static_cast<float> (size.getWidth() / 633.0));
        EXPECT_EQ (window().getWidth(), 633) << "the window keeps its design size";
    }
}

TEST_F (EditorTest, AClosedFrameReopensAtTheSizeItWasClosedAt)
{
    // The smallest and the largest size; sizes whose height the resize limits round from the width
    // (353 x 379) and whose width they round from the height (330 x 354: 354 x 633 / 680 is
    // 329.53); the menu's sizes; and 317 x 340, a size a host may set.
    const juce::Rectangle<int> sizes[] = { { 316, 340 },  { 317, 340 },  { 330, 354 },   { 353, 379 },
                                           { 474, 510 },  { 475, 510 },  { 559, 600 },   { 633, 680 },
                                           { 791, 850 },  { 949, 1019 }, { 1001, 1075 }, { 1265, 1359 },
                                           { 1266, 1360 } };
    // For each size, calling the timer callback directly saves at once instead of waiting for the
    // delay. The size must come back both when the same processor reopens its editor and when a
    // new processor reads the file. So the stored scale must be exact enough to reproduce rounded
    // sizes such as 330 x 354 and both ends of the range.
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.getWidth(), size.getHeight());
        editor->timerCallback(); // saved now
        closeEditor();
        openEditor();
        EXPECT_EQ (editor->getLocalBounds().toString(), size.toString()) << "reopened by the same instance";

        OrvaneAudioProcessor another; // reads the saved settings
        // createEditor returns a raw pointer. The unique_ptr is declared after the processor, so
        // each iteration destroys the editor before the processor it belongs to.
        const std::unique_ptr<juce::AudioProcessorEditor> anotherEditor (another.createEditor());
        EXPECT_EQ (anotherEditor->getLocalBounds().toString(), size.toString())
            << "opened by an instance made after the save";
    }
}

// Each case gives a requested width, the width the constrainer should allow, and the scale that
// width implies. The expected scale is clamped to 0.5 .. 2 before the comparison.
TEST_F (EditorTest, ResizingScalesTheWindowWithinTheLimits)
{
    struct SizeCase
    {
        int requestedWidth;
        int expectedWidth;
        double expectedScale;
    };
    // 949 is inside the limits, so the scale is 949 / 633. 1400 is cut to 1266, twice the design
    // width, which gives scale 2. 200 is raised to 316, and 316 / 633 is about 0.4992, which the
    // jlimit in the check turns into 0.5.
    const SizeCase cases[] = { { 949, 949, 949.0 / 633.0 },
                               { 1400, 1266, 2.0 },
                               { 200, 316, 316.0 / 633.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requestedWidth);
        // As a user drags the corner: through the constrainer, which keeps the aspect ratio.
        auto bounds =
            editor->getBounds().withWidth (c.requestedWidth).withHeight (c.requestedWidth * 680 / 633);
        // The four flags mean the top and left edges stay put while the bottom and right edges
        // move, as a drag on the lower right corner does.
        editor->getConstrainer()->setBoundsForComponent (editor.get(), bounds, false, false, true, true);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_NEAR (processor->windowScale, juce::jlimit (0.5, 2.0, c.expectedScale), 1e-9);
    }
}

// Calling setSize directly does not go through the constrainer. So the frame takes 300, which is
// below the 316 minimum, while the scale is still clamped to 0.5 rather than set to 300 / 633.
TEST_F (EditorTest, AHostForcingASmallerWidthGetsTheSmallestScale)
{
    editor->setSize (300, 322);
    EXPECT_EQ (editor->getWidth(), 300) << "the frame keeps the host's size";
    EXPECT_DOUBLE_EQ (processor->windowScale, 0.5);
}

// Resizing only arms the timer, and the -1 default shows the key is still missing from the file.
// Messages are then dispatched until the timer has fired and stopped (pending time 0), after which
// the file holds 791 / 633.
TEST_F (EditorTest, TheSettingsAreSavedAfterTheDelayNotBefore)
{
    processor->windowScale = 1.0;
    editor->setSize (791, 850);
    EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::saveDelayMs);
    EXPECT_EQ (storedWindowSize(), -1.0) << "nothing is written at once";

    ASSERT_TRUE (orvane::test::dispatchMessagesUntil ([this] { return editor->getPendingTimerMs() == 0; }));
    EXPECT_DOUBLE_EQ (storedWindowSize(), 791.0 / 633.0);
}

// The first size is saved at once through the timer callback. The second size only arms the timer,
// and closing the editor before it fires drops that save. After 50 ms of message dispatch, the
// file still holds the first scale.
TEST_F (EditorTest, ClosingBeforeTheDelayKeepsThePreviousSize)
{
    editor->setSize (791, 850);
    editor->timerCallback(); // saved: "WindowSize" 791 / 633
    editor->setSize (474, 510);
    closeEditor();
    orvane::test::dispatchMessagesFor (50);
    EXPECT_DOUBLE_EQ (storedWindowSize(), 791.0 / 633.0);
}

TEST_F (EditorTest, ADoubleClickOnTheCornerResetsTheScaleAndSavesSoon)
{
    editor->setSize (949, 1019);
    // The resize corner is found among the editor's children by its type, so the test does not
    // depend on the order of the children.
    auto* corner = [this]() -> juce::Component*
    {
        for (auto* child : editor->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                return child;
        return nullptr;
    }();
    ASSERT_NE (corner, nullptr);

    // A single click on the corner leaves in place the save that setSize armed.
    auto click = orvane::test::makeMouseDown (*corner, { 2, 2 });
    editor->mouseDown (click);
    EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::saveDelayMs)
        << "a single click changes nothing";

    // A double click elsewhere changes nothing either.
    const auto now = juce::Time::getCurrentTime();
    // The argument 2 passed as numberOfClicks makes each event a double click. The target is given
    // as both the event component and the originator, so the editor can tell where the click
    // landed.
    auto doubleClickOn = [&] (juce::Component& target)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f },
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, { 2.0f, 2.0f }, now, 2, false);
    };
    // A double click whose component is the window, not the corner, leaves the pending save
    // unchanged.
    editor->mouseDown (doubleClickOn (window()));
    EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::saveDelayMs);

    // Only a double click on the corner switches the timer to resetDelayMs. Once it has fired, the
    // frame is back at 633 wide, the processor's scale is 1 and the file holds 1.
    editor->mouseDown (doubleClickOn (*corner));
    EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::resetDelayMs);
    ASSERT_TRUE (orvane::test::dispatchMessagesUntil ([this] { return editor->getPendingTimerMs() == 0; }));
    EXPECT_EQ (editor->getWidth(), 633);
    EXPECT_DOUBLE_EQ (processor->windowScale, 1.0);
    EXPECT_DOUBLE_EQ (storedWindowSize(), 1.0);
}

// One immediate save writes all the window settings, not only the scale. The bool is stored as the
// int 0. The floats are compared after widening, because the double read back is the float that
// was written, not the decimal literal.
TEST_F (EditorTest, TheSaveWritesAllFiveWindowSettings)
{
    processor->brightness = 0.15f;
    processor->contrast = -0.05f;
    processor->caseSound = false;
    processor->tailBlockSize = 512;
    editor->setSize (791, 850);
    editor->timerCallback();

    zarnik::GlobalSettings reader ("Orvane", "Zentrova");
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::brightnessKey, 0.0),
                      static_cast<double> (0.15f));
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::contrastKey, 0.0),
                      static_cast<double> (-0.05f));
    EXPECT_EQ (reader.getInt (zarnik::GlobalSettings::caseSoundKey, -1), 0);
    EXPECT_EQ (reader.getInt (zarnik::GlobalSettings::tailBlockSizeKey, -1), 512);
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::windowSizeKey, 0.0), 791.0 / 633.0);
}

// The older processor was created before this instance saved its settings. Its editor's first save
// must not overwrite the values it did not change itself. The reader reloads the file before each
// round of checks, so it sees what is on disk now.
TEST_F (EditorTest, AnOpeningWindowKeepsTheSettingsAnotherInstanceChose)
{
    // An older instance, which read the settings file before this one changed it.
    OrvaneAudioProcessor older;

    processor->brightness = 0.2f;
    processor->contrast = -0.1f;
    processor->caseSound = false;
    processor->tailBlockSize = 512;
    editor->setSize (791, 850);
    editor->timerCallback();

    // The older instance opens its window; its save 1.5 s later writes nothing it did not change.
    std::unique_ptr<OrvaneProcessorEditor> olderEditor (
        static_cast<OrvaneProcessorEditor*> (older.createEditor()));
    // An immediate save from the older instance, standing in for the one that would follow 1.5 s
    // after its window opened.
    olderEditor->timerCallback();

    zarnik::GlobalSettings reader ("Orvane", "Zentrova");
    reader.loadProductSettings (true);
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::brightnessKey, 0.0),
                      static_cast<double> (0.2f));
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::contrastKey, 0.0),
                      static_cast<double> (-0.1f));
    EXPECT_EQ (reader.getInt (zarnik::GlobalSettings::caseSoundKey, -1), 0);
    EXPECT_EQ (reader.getInt (zarnik::GlobalSettings::tailBlockSizeKey, -1), 512);
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::windowSizeKey, 0.0), 791.0 / 633.0);

    // What the older instance changes itself is merged into the file; the rest stays.
    older.contrast = 0.25f;
    // The older instance changes only contrast and its size. After its save, those two keys take
    // its values (474 / 633 is stored as 0.75), while brightness, case sound and tail block size
    // keep the values this instance wrote.
    olderEditor->setSize (474, 510);
    olderEditor->timerCallback();
    reader.loadProductSettings (true);
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::contrastKey, 0.0),
                      static_cast<double> (0.25f));
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::windowSizeKey, 0.0), 0.75) << "474 x 510";
    EXPECT_DOUBLE_EQ (reader.getDouble (zarnik::GlobalSettings::brightnessKey, 0.0),
                      static_cast<double> (0.2f));
    EXPECT_EQ (reader.getInt (zarnik::GlobalSettings::caseSoundKey, -1), 0);
    EXPECT_EQ (reader.getInt (zarnik::GlobalSettings::tailBlockSizeKey, -1), 512);
}

} // namespace

// The editor frame: opening size from the stored scale, scaling the window, the resize limits,
// the corner double click, and the delayed save of the window settings.

#include "tests/editor/EditorTestFixture.h"

namespace
{

using orvane::test::EditorTest;

TEST_F (EditorTest, TheFrameOpensAtTheDesignSizeAndHoldsTheWindowUnscaled)
{
    EXPECT_EQ (editor->getWidth(), 633);
    EXPECT_EQ (editor->getHeight(), 680);
    EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 0, 633, 680));
    EXPECT_TRUE (window().getTransform().isIdentity());
    EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::saveDelayMs) << "saved after every opening";
}

} // namespace

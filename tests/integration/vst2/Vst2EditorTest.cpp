// The VST 2.4 deliverable's editor, opened the way a host opens it: JUCE's VST 2.4 host asks the
// plug-in for its editor size and opens it into a window of its own on the (virtual) X server.

#include "tests/integration/vst2/Vst2TestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace orvane::test::vst2
{

namespace
{

TEST (Vst2Editor, TheEditorOpensAtItsDesignSizeWhileAudioRunsAndClosesTwice)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    auto instance = createHosted (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (sampleRate, blockSize);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        dispatchMessagesFor (200);
        EXPECT_EQ (editor->getWidth(), 633);
        EXPECT_EQ (editor->getHeight(), 680);

        auto buffer = makeNoise (2, blockSize, opening);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);

        editor.reset(); // closes the plug-in's editor before its host window goes, as hosts do
        dispatchMessagesFor (50);
    }

    instance->releaseResources();
}

} // namespace

} // namespace orvane::test::vst2

#pragma once

#include "plugin/editor/OrvanePluginWindow.h"
#include "plugin/editor/OrvaneProcessorEditor.h"
#include "plugin/processor/OrvaneAudioProcessor.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test
{

/** A processor with its editor open, as a host has it: the editor made by createEditor and shown
    on the (virtual) desktop. The test process's user folders are temporary (see the test main). */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from no settings and no presets, unless a derived fixture has made its
        // processor over settings of its own.
        if (processor == nullptr)
        {
            resetUserData();
            processor = std::make_unique<OrvaneAudioProcessor>();
        }
        openEditor();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    void openEditor()
    {
        editor.reset (static_cast<OrvaneProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (waitUntilOnScreen (*editor));
    }

    void closeEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    OrvanePluginWindow& window() { return editor->getPluginWindow(); }

    /** Sets a parameter as the host would, outside the window. */
    static void setFromHost (juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.setValueNotifyingHost (value);
    }

    std::unique_ptr<OrvaneAudioProcessor> processor;
    std::unique_ptr<OrvaneProcessorEditor> editor;
};

} // namespace orvane::test

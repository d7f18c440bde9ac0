// The window opened after a host state, a preset file or a pasted text that a hostile file handed
// over: a numeric reference that names no character, or nesting deep enough to overflow the
// parser's stack. The window shows what the processor kept, and the sanitizer builds must report
// nothing while it does.

#include "tests/editor/EditorTestFixture.h"
#include "tests/support/HostileStateText.h"

#include <ostream>
#include <string>
#include <tuple>

namespace
{

using orvane::test::CharacterReferenceCase;
using orvane::test::EditorTest;
using orvane::test::ReferencePlace;

/** How outside text reaches the processor, as a host or the user hands it over. */
enum class Arrival
{
    hostState,
    presetFile,
    pastedText
};

const char* nameOf (Arrival arrival)
{
    switch (arrival)
    {
    case Arrival::hostState:
        return "HostState";
    case Arrival::presetFile:
        return "PresetFile";
    case Arrival::pastedText:
        return "PastedText";
    }
    return "";
}

void PrintTo (Arrival arrival, std::ostream* os)
{
    *os << nameOf (arrival);
}

class OutsideTextWindowTest : public EditorTest
{
protected:
    void TearDown() override
    {
        EditorTest::TearDown();
        orvane::test::resetUserData();
    }

    static juce::File presetsFolder()
    {
        return zarnik::GlobalSettings ("Orvane", "Zentrova").getPresetsFolder();
    }

    /** Closes the window, hands the text to the processor, and opens the window again. */
    void reopenAfter (Arrival arrival, const std::string& text)
    {
        closeEditor();

        switch (arrival)
        {
        case Arrival::hostState:
        {
            const auto block = orvane::test::hostStateBlock (text);
            processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            break;
        }
        case Arrival::presetFile:
        {
            const auto file = presetsFolder().getChildFile ("Hostile.zvp");
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
            processor->loadPresetFile (file.getFullPathName());
            break;
        }
        case Arrival::pastedText:
            juce::SystemClipboard::copyTextToClipboard (
                juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
            processor->pasteStateFromClipboard();
            break;
        }

        openEditor();
        orvane::test::dispatchMessagesFor (100);
    }

    /** The name the preset selector shows for the processor's current preset. */
    juce::String expectedPresetName() const
    {
        const auto& path = processor->currentPresetPath;
        return path == OrvaneAudioProcessor::initialPresetText
                   ? path
                   : juce::File (path).getFileNameWithoutExtension();
    }
};

class CharacterReferenceWindowTest
    : public OutsideTextWindowTest,
      public ::testing::WithParamInterface<std::tuple<CharacterReferenceCase, ReferencePlace, Arrival>>
{
};

class DeepNestingWindowTest : public OutsideTextWindowTest, public ::testing::WithParamInterface<Arrival>
{
};

} // namespace

TEST_P (CharacterReferenceWindowTest, TheWindowOpensOverWhatTheProcessorKept)
{
    const auto& [reference, place, arrival] = GetParam();
    const auto parameters = processor->createStateXml()->toString();

    reopenAfter (arrival, orvane::test::stateTextWithReference (reference.reference, place));

    EXPECT_EQ (processor->createStateXml()->toString(), parameters);
    EXPECT_EQ (window().presetSelector.getLabelText(), expectedPresetName());
}

INSTANTIATE_TEST_SUITE_P (
    References, CharacterReferenceWindowTest,
    ::testing::Combine (::testing::ValuesIn (orvane::test::badCharacterReferences),
                        ::testing::Values (ReferencePlace::presetPath, ReferencePlace::parameterValue),
                        ::testing::Values (Arrival::hostState, Arrival::presetFile, Arrival::pastedText)),
    [] (const auto& testInfo)
    {
        return std::string (std::get<0> (testInfo.param).name) + "_In" +
               orvane::test::nameOf (std::get<1> (testInfo.param)) + "_By" +
               nameOf (std::get<2> (testInfo.param));
    });

TEST_P (DeepNestingWindowTest, TheWindowOpensOverAnUnchangedProcessor)
{
    const auto parameters = processor->createStateXml()->toString();

    reopenAfter (GetParam(), orvane::test::deeplyNestedStateText());

    EXPECT_EQ (processor->createStateXml()->toString(), parameters);
    EXPECT_EQ (window().presetSelector.getLabelText(), expectedPresetName());
}

INSTANTIATE_TEST_SUITE_P (Arrivals, DeepNestingWindowTest,
                          ::testing::Values (Arrival::hostState, Arrival::presetFile, Arrival::pastedText),
                          [] (const auto& testInfo) { return std::string (nameOf (testInfo.param)); });

TEST_F (OutsideTextWindowTest, APresetPathWithAnEAcuteReferenceLoadsAndShows)
{
    // The path as a state names it: "&#xE9;" for the e acute, as any writer may escape it.
    const auto preset = presetsFolder().getChildFile (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9.zvp"));
    ASSERT_TRUE (processor->savePresetFile (preset).wasOk());
    const auto pathText = presetsFolder().getFullPathName().toStdString() + "/&#xE9;t&#233;.zvp";

    reopenAfter (Arrival::hostState, orvane::test::stateTextWithPresetPath (pathText));

    EXPECT_EQ (processor->currentPresetPath, preset.getFullPathName());
    EXPECT_FLOAT_EQ (processor->drive->getValue(), orvane::test::hostileStateDrive);
    EXPECT_EQ (window().presetSelector.getLabelText(), juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (window().presetSelector.getCurrentPresetPath(), preset.getFullPathName());
}

// The window's own save dialog: the checks of a typed name, and saving, replacing and cancelling.

#include "framework/ui/PresetSavePanel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using zarnik::PresetSavePanel;

// The suffix handed both to checkName and to the panel; the cases show it is removed whatever its
// letter case, but only when it ends the name.
constexpr const char* extension = ".zvp";

/** Text from raw bytes, kept as they are (JUCE copies bytes given with their length unchanged). */
juce::String textOfBytes (const std::string& bytes)
{
    // Passing the size means the text runs to the end of the std::string rather than to a
    // terminating zero byte.
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

// Joins piece to itself times times; zero or a negative count gives an empty string.
std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Each row runs the static checkName on raw bytes: an accepted row must give exactly the expected
// name and an empty problem, and a refused row an empty name and a non-empty problem.
TEST (PresetSavePanelNames, ANameIsCheckedLikeOutsideText)
{
    struct Case
    {
        // Only a label for SCOPED_TRACE, so a failing row can be told apart.
        const char* name;
        std::string typed;
        std::string expected; // the preset's name; empty when refused
    };
    // Trimming comes before the extension is removed: "Bell.ZVP " loses its trailing blank first,
    // then ".ZVP", leaving "Bell". "Bell v1.2" keeps its dot because ".2" is not the extension.
    const Case cases[] = {
        { "plain", "Bell", "Bell" },
        { "blanks_around", "  Deep Bell  ", "Deep Bell" },
        { "extension_typed", "Bell.zvp", "Bell" },
        { "extension_in_capitals", "Bell.ZVP ", "Bell" },
        { "utf8", "Cloche \xC3\xA9t\xC3\xA9 \xF0\x9F\x94\x94", "Cloche \xC3\xA9t\xC3\xA9 \xF0\x9F\x94\x94" },
        { "dot_inside", "Bell v1.2", "Bell v1.2" },
        { "longest", std::string (PresetSavePanel::longestNameCharacters, 'a'),
          std::string (PresetSavePanel::longestNameCharacters, 'a') },
        { "empty", "", "" },
        { "blanks_only", "   ", "" },
        { "extension_only", ".zvp", "" },
        { "dot", ".", "" },
        { "dot_dot", "..", "" },
        { "hidden", ".Bell", "" },
        { "slash", "a/b", "" },
        { "up_and_out", "../../Bell", "" },
        { "backslash", "a\\b", "" },
        { "colon", "a:b", "" },
        { "question_mark", "Bell?", "" },
        { "tab", "a\tb", "" },
        { "delete_character", "a\x7f", "" },
        { "overlong_zero", "a\xC0\x80" + std::string (200, 'b'), "" },
        { "overlong_slash",
          "a\xE0\x80\xAF"
          "b",
          "" },
        { "latin1", "caf\xE9", "" },
        { "surrogate", "\xED\xA0\x80", "" },
        { "too_many_characters", std::string (PresetSavePanel::longestNameCharacters + 1, 'a'), "" },
        // 63 four-byte characters: few characters, but with ".zvp" more bytes than a file name holds.
        { "too_many_bytes", repeated ("\xF0\x9F\x94\x94", 63), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto checked = PresetSavePanel::checkName (textOfBytes (c.typed), extension);
        // Comparing the raw UTF-8 bytes means the utf8 row passes only if every accented and
        // four-byte character survives unchanged.
        EXPECT_EQ (std::string (checked.name.toRawUTF8()), c.expected);
        // An empty problem must go with an accepted name and only with one; the streamed problem
        // text shows in a failure.
        EXPECT_EQ (checked.problem.isEmpty(), !c.expected.empty()) << checked.problem;
    }
}

//==============================================================================
/** A panel on screen, as the window holds it, saving into a temporary folder. */
class PresetSavePanelTest : public ::testing::Test
{
protected:
    // Builds a real window on the desktop for each test, because focus and key presses need a
    // component that is on screen.
    void SetUp() override
    {
        // A fresh folder per test, so the emptiness and existence checks see only files this test
        // made.
        folder = juce::File (orvane::test::makeTemporaryFolder ("orvane-save-panel"));
        ASSERT_TRUE (folder.isDirectory());

        window.setSize (633, 680);
        // addChildComponent leaves the panel hidden, so isVisible reports only what show, save and
        // cancel did.
        window.addChildComponent (panel);
        panel.setSize (window.getWidth(), window.getHeight());
        // Records every file the panel asks to save, in order, and writes "saved" into it, so the
        // replace test can tell new content from the old "old".
        panel.onSave = [this] (const juce::File& file)
        {
            saved.add (file);
            file.replaceWithText ("saved");
        };
        window.addToDesktop (0);
        window.setVisible (true);
        // ASSERT in SetUp ends the test before its body runs if the window never appears.
        ASSERT_TRUE (orvane::test::waitUntilOnScreen (window));
    }

    void TearDown() override
    {
        // The window leaves the desktop before the folder is removed; the error_code overload
        // keeps a failed removal from throwing.
        window.removeFromDesktop();
        std::error_code error;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
    }

    /** Puts text into the name field as typing does; the field tells its listeners by a message. */
    void type (const juce::String& text)
    {
        // true makes the editor tell its listeners; that arrives as a message, so the 20 rounds of
        // dispatching let the panel react before the test checks it.
        panel.getNameEditor().setText (text, true);
        orvane::test::dispatchMessagesFor (20);
    }

    /** Presses a button as the user does and lets its click arrive. */
    static void press (juce::Button& button)
    {
        button.triggerClick();
        orvane::test::dispatchMessagesFor (20);
    }

    /** A key pressed while the name field has the focus, as the user does. */
    void pressKey (int keyCode)
    {
        // An ASSERT here ends only this helper, not the test; without the focus the key would not
        // reach the field as the user's would.
        ASSERT_TRUE (panel.getNameEditor().hasKeyboardFocus (false));
        EXPECT_TRUE (panel.getNameEditor().keyPressed (juce::KeyPress (keyCode)));
        orvane::test::dispatchMessagesFor (20);
    }

    juce::File folder;
    juce::Component window;
    PresetSavePanel panel{ "Save Preset", extension };
    // One entry per onSave call, in the order the calls came.
    juce::Array<juce::File> saved;
};

TEST_F (PresetSavePanelTest, ShowsTheFolderAndTheProposedNameReadyToType)
{
    panel.show (folder, "Bell");

    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getFolder(), folder);
    EXPECT_EQ (panel.getNameEditor().getText(), "Bell");
    // The whole proposal is selected, so the first typed character replaces it.
    EXPECT_EQ (panel.getNameEditor().getHighlightedText(), "Bell") << "typing replaces the proposal";
    EXPECT_TRUE (panel.getNameEditor().hasKeyboardFocus (false));
    EXPECT_EQ (panel.getSaveButton().getButtonText(), "Save");
    EXPECT_TRUE (window.getLocalBounds().contains (panel.getPanelBounds()));
    EXPECT_TRUE (panel.getPanelBounds().contains (panel.getSaveButton().getBounds()));
    EXPECT_TRUE (panel.getPanelBounds().contains (panel.getNameEditor().getBounds()));
}

TEST_F (PresetSavePanelTest, RefusedNamesSaveNothingAndSayWhy)
{
    // An empty proposal, so each typed name alone decides the outcome.
    panel.show (folder, {});
    for (const auto* typed : { "", "..", "a/b", "../Bell", "a:b" })
    {
        SCOPED_TRACE (typed);
        type (typed);
        press (panel.getSaveButton());
        EXPECT_TRUE (panel.isVisible());
        EXPECT_TRUE (panel.getMessage().isNotEmpty());
        // The panel's message must be the very problem the static check reports, so both refuse by
        // the same rule.
        EXPECT_EQ (panel.getMessage(), PresetSavePanel::checkName (typed, extension).problem);
    }
    EXPECT_TRUE (saved.isEmpty());
    // Nothing was written into the folder by any refused attempt.
    EXPECT_TRUE (std::filesystem::is_empty (folder.getFullPathName().toStdString()));
}

TEST_F (PresetSavePanelTest, SavesIntoItsFolderOnSaveOrReturn)
{
    panel.show (folder, {});
    // Surrounding blanks and a typed extension are trimmed away, so the file is Bell.zvp and not
    // "Bell.zvp.zvp".
    type (" Bell.zvp ");
    press (panel.getSaveButton());
    EXPECT_FALSE (panel.isVisible());
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0], folder.getChildFile ("Bell.zvp"));

    // Showing again after a save works; here Return in the name field saves instead of the button.
    panel.show (folder, "Deep");
    pressKey (juce::KeyPress::returnKey);
    EXPECT_FALSE (panel.isVisible());
    ASSERT_EQ (saved.size(), 2);
    EXPECT_EQ (saved[1], folder.getChildFile ("Deep.zvp"));
}

TEST_F (PresetSavePanelTest, AnExistingPresetIsReplacedOnlyAfterTheQuestion)
{
    const auto existing = folder.getChildFile ("Bell.zvp");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    panel.show (folder, "Bell");
    // The first press on an existing name only asks: nothing is saved, the file keeps "old", and
    // the button becomes "Replace".
    press (panel.getSaveButton());
    EXPECT_TRUE (panel.isVisible()) << "asks first";
    EXPECT_TRUE (saved.isEmpty());
    EXPECT_EQ (existing.loadFileAsString(), "old");
    EXPECT_EQ (panel.getFileToReplace(), existing);
    EXPECT_EQ (panel.getSaveButton().getButtonText(), "Replace");
    EXPECT_TRUE (panel.getMessage().contains ("already exists")) << panel.getMessage();

    // Another name withdraws the question; the same name asks again.
    type ("Bell ");
    // Any edit withdraws the question, even "Bell " which trims to the same name; pressing again
    // asks anew rather than replacing.
    EXPECT_EQ (panel.getFileToReplace(), juce::File());
    EXPECT_EQ (panel.getSaveButton().getButtonText(), "Save");
    EXPECT_TRUE (panel.getMessage().isEmpty());
    press (panel.getSaveButton());
    EXPECT_TRUE (saved.isEmpty());
    EXPECT_EQ (panel.getFileToReplace(), existing);

    // The second press on the same name confirms, and only now is the existing file handed to
    // onSave and overwritten.
    press (panel.getSaveButton());
    EXPECT_FALSE (panel.isVisible());
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0], existing);
    EXPECT_EQ (existing.loadFileAsString(), "saved");

    // Shown again, nothing is confirmed yet.
    panel.show (folder, "Bell");
    // show clears any pending question, so a new session needs its own confirmation.
    EXPECT_EQ (panel.getFileToReplace(), juce::File());
    EXPECT_EQ (panel.getSaveButton().getButtonText(), "Save");
}

TEST_F (PresetSavePanelTest, CancelAndEscapeSaveNothing)
{
    panel.show (folder, "Bell");
    // Both the Cancel button and Escape hide the panel without calling onSave or writing a file.
    press (panel.getCancelButton());
    EXPECT_FALSE (panel.isVisible());

    panel.show (folder, "Bell");
    pressKey (juce::KeyPress::escapeKey);
    EXPECT_FALSE (panel.isVisible());

    EXPECT_TRUE (saved.isEmpty());
    EXPECT_FALSE (folder.getChildFile ("Bell.zvp").exists());
}

} // namespace

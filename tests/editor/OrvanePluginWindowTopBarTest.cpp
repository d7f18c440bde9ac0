// The window's top bar: layout of its controls, the links menu, stepping through the presets on
// disk, saving and deleting presets, the randomizer and the notifications button.

#include "tests/editor/EditorTestFixture.h"
#include "tests/support/FakeProgram.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using orvane::test::dispatchMessagesUntil;
using orvane::test::EditorTest;

/** An editor whose presets folder starts empty and whose user data is reset afterwards. */
class TopBarTest : public EditorTest
{
protected:
    // The presets are cleared before the base SetUp, so the editor it opens scans an empty folder.
    void SetUp() override
    {
        clearPresets();
        EditorTest::SetUp();
    }

    // Message boxes are closed before the editor goes, so none outlives the window. The file
    // chooser is dropped only while an editor still exists, and the user data is reset last, after
    // the editor has been torn down.
    void TearDown() override
    {
        dismissModalBoxes();
        if (editor != nullptr)
            window().fileChooser.reset();
        EditorTest::TearDown();
        orvane::test::resetUserData();
    }

    // Each call builds a new settings object for the plug-in's names, and the presets folder is
    // derived from it.
    static zarnik::GlobalSettings store() { return { "Orvane", "Zentrova" }; }

    static juce::File presetsFolder() { return store().getPresetsFolder(); }

    /** Empties the presets folder without JUCE's scan, which some tests' file names would break. */
    static void clearPresets()
    {
        // The error_code overloads keep a missing folder, or a file that cannot be removed, from
        // throwing. Iterating a folder that does not exist yields no entries.
        std::error_code error;
        const std::filesystem::path folder (presetsFolder().getFullPathName().toStdString());
        for (const auto& entry : std::filesystem::directory_iterator (folder, error))
            std::filesystem::remove_all (entry.path(), error);
    }

    /** A preset file written by the processor, at a path relative to the presets folder. */
    juce::File makePreset (const juce::String& relativePath)
    {
        // Some tests pass paths with subfolders, such as "Factory/Deep.zvp", so saving must
        // succeed there too.
        const auto file = presetsFolder().getChildFile (relativePath);
        EXPECT_TRUE (processor->savePresetFile (file).wasOk()) << relativePath;
        return file;
    }

    /** Clicks a button as the user does and lets its click message arrive. */
    static void click (juce::Button& button)
    {
        // The wrapper still runs the button's own handler and records that it has run.
        // triggerClick delivers the click through the message loop, which is why the test waits
        // for it.
        bool clicked = false;
        const auto previous = button.onClick;
        button.onClick = [&clicked, previous]
        {
            clicked = true;
            if (previous != nullptr)
                previous();
        };
        button.triggerClick();
        EXPECT_TRUE (dispatchMessagesUntil ([&clicked] { return clicked; }));
        // Restoring the old handler here means no lambda holding a reference to the local flag
        // stays installed after the function returns.
        button.onClick = previous;
    }

    // Index 0 is the modal component currently on top; the result is null when nothing is modal.
    static juce::Component* topModalComponent()
    {
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    /** Answers the message box that is showing and lets its callback run. */
    static void answerModalBox (int result)
    {
        // The result passed to exitModalState is handed to the box's callback: 0 or 1 stand for
        // the two answers the tests give.
        auto* box = topModalComponent();
        ASSERT_NE (box, nullptr);
        box->exitModalState (result);
        // The test first waits until nothing is modal, then lets 10 ms more of messages pass, so
        // work the callback posted after the box closed can run.
        ASSERT_TRUE (dispatchMessagesUntil ([] { return topModalComponent() == nullptr; }));
        orvane::test::dispatchMessagesFor (10);
    }

    // Boxes are closed one at a time with result 0. After each close the loop waits until a
    // different component is on top, so the same box is not closed twice.
    static void dismissModalBoxes()
    {
        while (auto* box = topModalComponent())
        {
            box->exitModalState (0);
            dispatchMessagesUntil ([box] { return topModalComponent() != box; });
        }
    }
};

//==============================================================================
TEST_F (TopBarTest, ControlsSitAtTheirPlacesWithTheirTitles)
{
    // A case with an empty title has its title left unchecked; all other cases must match bounds,
    // parent and visibility.
    auto& w = window();
    struct Case
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
        const char* title;
    };
    const Case cases[] = {
        { "background", &w.background, { 0, 0, 633, 680 }, "" },
        { "titleLabel", &w.titleLabel, { 39, 1, 150, 50 }, "" },
        { "titleButton", &w.titleButton, { 0, 0, 185, 46 }, "" },
        { "presetFrame", &w.presetFrame, { 199, 11, 300, 29 }, "" },
        { "prevButton", &w.prevButton, { 201, 12, 21, 12 }, "Prev Preset" },
        { "nextButton", &w.nextButton, { 201, 26, 21, 12 }, "Next Preset" },
        { "presetSelector", &w.presetSelector, { 222, 12, 180, 25 }, "Preset Box" },
        { "saveButton", &w.saveButton, { 403, 12, 31, 25 }, "Save Preset" },
        { "deleteButton", &w.deleteButton, { 435, 12, 31, 25 }, "Delete Preset" },
        { "randomButton", &w.randomButton, { 467, 12, 31, 25 }, "Randomizer" },
        { "toolsFrame", &w.toolsFrame, { 532, 11, 92, 29 }, "" },
        { "notificationsButton", &w.notificationsButton, { 537, 15, 20, 20 }, "Notifications" },
        { "notificationBadge", &w.notificationBadge, { 549, 12, 11, 16 }, "" },
        { "optionsButton", &w.optionsButton, { 567, 15, 20, 20 }, "Options" },
        { "bypassSwitch", &w.bypassSwitch, { 597, 15, 20, 20 }, "Bypass" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.component->getBounds(), c.bounds);
        EXPECT_EQ (c.component->getParentComponent(), &w);
        EXPECT_TRUE (c.component->isVisible());
        // This tests for an empty title string.
        if (*c.title != 0)
        {
            EXPECT_EQ (c.component->getTitle(), c.title);
        }
    }

    // The background and the title label must not take clicks themselves, so clicks over them
    // reach the title button that shares their area. The children flag is not checked.
    for (auto* passive :
         { static_cast<juce::Component*> (&w.background), static_cast<juce::Component*> (&w.titleLabel) })
    {
        bool self = true, children = true;
        passive->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
    EXPECT_EQ (w.titleLabel.getText(), "ORVANE");
    EXPECT_EQ (w.titleLabel.getName(), "pluginName");
    EXPECT_EQ (w.titleButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    ASSERT_NE (w.logo, nullptr);
    EXPECT_EQ (w.logo->getParentComponent(), &w);
    // The logo's drawable bounds, after its transform, must fit inside the 35 × 35 square at (7,
    // 8). The 0.01 margin absorbs rounding in the float transform.
    EXPECT_TRUE (juce::Rectangle<float> (7.0f, 8.0f, 35.0f, 35.0f)
                     .expanded (0.01f)
                     .contains (w.logo->getDrawableBounds().transformedBy (w.logo->getTransform())));

    for (auto* frame : { &w.presetFrame, &w.toolsFrame })
    {
        // Both frames use the same colours, with the lower edge drawn at 70 % alpha.
        EXPECT_EQ (frame->fillColour, juce::Colour (0xff232323));
        EXPECT_EQ (frame->borderColour, juce::Colour (0xff0a0a0b));
        EXPECT_EQ (frame->lowerEdgeColour, juce::Colour (0xff333535).withAlpha (0.7f));
    }

    // The notifications button stays toggled after a click, while the save button does not.
    EXPECT_TRUE (w.notificationsButton.getClickingTogglesState());
    EXPECT_FALSE (w.saveButton.getClickingTogglesState());
}

TEST_F (TopBarTest, IconsAreDecodedInOffOnPairsFromSlotTwo)
{
    // Slots 0 and 1 hold no picture; pair p occupies slots 2 + 2p and 3 + 2p.
    const auto& icons = window().icons;
    EXPECT_FALSE (icons[0].isValid());
    EXPECT_FALSE (icons[1].isValid());

    // Picture sizes of the pairs, at twice the design size.
    const std::pair<int, int> sizes[] = { { 42, 24 }, { 42, 24 }, { 62, 50 }, { 62, 50 },
                                          { 62, 50 }, { 40, 40 }, { 40, 40 }, { 40, 40 } };
    // For example, pair 0 (slots 2 and 3) is 42 × 24, twice the 21 × 12 arrow buttons. Pair 2
    // (slots 6 and 7) is 62 × 50, twice the 31 × 25 save button.
    for (size_t pair = 0; pair < std::size (sizes); ++pair)
        for (size_t slot : { 2 + 2 * pair, 3 + 2 * pair })
        {
            SCOPED_TRACE (static_cast<int> (slot));
            ASSERT_TRUE (icons[slot].isValid());
            EXPECT_EQ (icons[slot].getWidth(), sizes[pair].first);
            EXPECT_EQ (icons[slot].getHeight(), sizes[pair].second);
        }

    // The buttons show the off picture of their pair until lit.
    EXPECT_TRUE (orvane::test::sameImages (window().saveButton.getNormalImage(), icons[7]));
    // The save button uses pair 2, with the odd slot as its normal picture and the even slot as
    // its pressed picture.
    EXPECT_TRUE (orvane::test::sameImages (window().saveButton.getDownImage(), icons[6]));
}

// The first pass checks the fixture's build. The rebuild at the end of that pass is what the
// second pass checks.
TEST_F (TopBarTest, BypassLeadsTheSwitchesAlwaysLockedWithoutLockMenu)
{
    for (int build = 0; build < 2; ++build)
    {
        SCOPED_TRACE (build);
        auto& w = window();
        // Twelve switches: the bypass switch plus the eleven switches of the main layout.
        ASSERT_EQ (w.switches.size(), 12);
        EXPECT_EQ (w.switches.getFirst(), &w.bypassSwitch);
        EXPECT_EQ (w.bypassSwitch.getParameter(), processor->bypass);
        // The bypass switch is locked and cannot be unlocked, so its lock icon stays hidden.
        EXPECT_TRUE (w.bypassSwitch.locked);
        EXPECT_FALSE (w.bypassSwitch.lockable);
        EXPECT_FALSE (w.bypassSwitch.lockIcon.isVisible());
        EXPECT_EQ (w.knobs.size(), 10);

        // Rebuilt as after new pictures: the lists are not doubled.
        w.initTopBar();
        w.initUI();
    }
}

// The parameter is set off from the host and the switch is set off without notification, so both
// start off. Each click then flips both.
TEST_F (TopBarTest, TheBypassSwitchSetsItsParameter)
{
    setFromHost (*processor->bypass, 0.0f);
    window().bypassSwitch.setToggleState (false, juce::dontSendNotification);

    click (window().bypassSwitch);
    EXPECT_TRUE (processor->bypass->getValue() >= 0.5f);
    click (window().bypassSwitch);
    EXPECT_FALSE (processor->bypass->getValue() >= 0.5f);
}

//==============================================================================
TEST_F (TopBarTest, TheLinksMenuListsTheMakersPagesAndOpensThem)
{
    // The menu's item texts must come out in this order, joined with "|".
    auto& w = window();
    EXPECT_EQ (orvane::test::menuTexts (w.linksMenu),
               "www.zentrova.com|-|Join our Discord server|Follow us on Instagram|Follow us on Bluesky|"
               "Follow us on Facebook|Watch us on Youtube");

    juce::StringArray opened;
    // Actions record their addresses here instead of opening a browser.
    w.openLink = [&opened] (const juce::URL& url) { opened.add (url.toString (true)); };

    // Every item except the separators is run in menu order, so the recorded addresses must follow
    // the menu's order.
    for (juce::PopupMenu::MenuItemIterator it (w.linksMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        SCOPED_TRACE (item.text);
        EXPECT_NE (item.itemID, 0) << "an item without id cannot be chosen";
        EXPECT_NE (item.image, nullptr);
        ASSERT_NE (item.action, nullptr);
        item.action();
    }

    const juce::StringArray expected{
        OrvanePluginWindow::makerWebAddress,  OrvanePluginWindow::discordAddress,
        OrvanePluginWindow::instagramAddress, OrvanePluginWindow::blueskyAddress,
        OrvanePluginWindow::facebookAddress,  OrvanePluginWindow::youtubeAddress
    };
    EXPECT_EQ (opened, expected);
    // Every recorded address must use https.
    for (const auto& address : opened)
        EXPECT_TRUE (address.startsWith ("https://")) << address;

    // Rebuilt, not appended to.
    const auto texts = orvane::test::menuTexts (w.linksMenu);
    // The texts are the same after the rebuild, so the menu is emptied before it is filled again.
    w.initTopBar();
    EXPECT_EQ (orvane::test::menuTexts (w.linksMenu), texts);
}

TEST_F (TopBarTest, TheTitleButtonOpensTheLinksMenuUnderIt)
{
    auto& w = window();
    // Any item that is chosen fails the test; the menu is only opened and then dismissed.
    w.openLink = [] (const juce::URL&) { FAIL() << "nothing was chosen"; };
    const auto childrenBefore = w.getNumChildComponents();

    click (w.titleButton);
    // The menu arrives as a new child of the window through the message loop, so the test waits
    // for the child count to rise.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return w.getNumChildComponents() > childrenBefore; }));

    // The look and feel opens menus inside the window: the new child is the menu, below the title.
    auto* menu = w.getChildComponent (w.getNumChildComponents() - 1);
    // The menu may overlap the title button's bottom edge by up to four pixels.
    EXPECT_GE (menu->getY(), w.titleButton.getBottom() - 4);
    // Seven items of which six carry text at the standard height, plus the borders.
    EXPECT_GE (menu->getHeight(), 6 * 24);

    // After the dismissal the child count must fall back to its old value.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return w.getNumChildComponents() == childrenBefore; }));
}

//==============================================================================
TEST_F (TopBarTest, PreviousAndNextStepThroughThePresetsOnDiskWithWrapAround)
{
    // With three presets, stepping wraps at both ends: next from C leads to A, and previous from A
    // leads to C.
    const auto a = makePreset ("A.zvp");
    const auto b = makePreset ("B.zvp");
    const auto c = makePreset ("C.zvp");

    struct Case
    {
        juce::File start;
        bool next;
        juce::File expected;
    };
    const Case cases[] = { { a, true, b },  { b, true, c },  { c, true, a },
                           { c, false, b }, { b, false, a }, { a, false, c } };

    auto& w = window();
    for (const auto& step : cases)
    {
        SCOPED_TRACE (step.start.getFileName() + (step.next ? " next" : " previous"));
        w.presetSelector.setPreset (step.start.getFullPathName(), false, true);
        // Each case starts from its own preset, checked before the click.
        ASSERT_EQ (w.presetSelector.getCurrentPresetPath(), step.start.getFullPathName());

        click (step.next ? w.nextButton : w.prevButton);
        EXPECT_EQ (w.presetSelector.getCurrentPresetPath(), step.expected.getFullPathName());
        // The label shows the file name without its extension, for example "B" for B.zvp.
        EXPECT_EQ (w.presetSelector.getLabelText(), step.expected.getFileNameWithoutExtension());
    }
}

TEST_F (TopBarTest, SteppingToAPresetDeletedOnDiskLoadsNothing)
{
    const auto a = makePreset ("a.zvp");
    const auto b = makePreset ("b.zvp");
    setFromHost (*processor->wet, 0.75f);
    const auto c = makePreset ("c.zvp");
    setFromHost (*processor->wet, 0.25f);

    auto& w = window();
    w.presetSelector.setPreset (a.getFullPathName(), false, true);
    // The processor's path is set to match the selector, because the test later compares both.
    processor->currentPresetPath = a.getFullPathName();

    // b is deleted after the editor has listed it. The step toward it must load nothing and leave
    // the label, Wet, and both paths on a.
    ASSERT_TRUE (b.deleteFile());
    click (w.nextButton);
    orvane::test::dispatchMessagesFor (50);
    EXPECT_EQ (w.presetSelector.getLabelText(), "a");
    EXPECT_FLOAT_EQ (processor->wet->getValue(), 0.25f) << "nothing loaded";
    EXPECT_EQ (processor->currentPresetPath, a.getFullPathName());
    ASSERT_EQ (w.presetSelector.getCurrentPresetPath(), a.getFullPathName());

    // The next step sees the folder as it is now.
    click (w.nextButton);
    // The load of c may finish through the message loop, so the test waits for the processor's
    // path.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return processor->currentPresetPath == c.getFullPathName(); }));
    EXPECT_EQ (w.presetSelector.getLabelText(), "c");
    EXPECT_FLOAT_EQ (processor->wet->getValue(), 0.75f);
}

// The editor is reopened so that it is built while the built-in Init is current.
TEST_F (TopBarTest, WithInitCurrentSaveAsksForANameAndDeleteDoesNothing)
{
    // No "Init.zvp": the built-in Init is current, while presets lie on disk.
    const auto first = makePreset ("A.zvp");
    makePreset ("B.zvp");
    ASSERT_EQ (processor->currentPresetPath, "Init");
    closeEditor();
    openEditor();

    auto& w = window();
    EXPECT_EQ (w.presetSelector.getLabelText(), "Init");
    EXPECT_EQ (w.presetSelector.getCurrentPresetPath(), "");
    // The save target is the user folder itself rather than a file, so a new name has to be asked
    // for.
    EXPECT_EQ (w.getSaveTarget().getFullPathName(),
               presetsFolder().getChildFile (OrvanePluginWindow::userPresetsFolder).getFullPathName())
        << "a new name, in the user folder";

    click (w.deleteButton);
    // 200 ms of messages give any question box time to appear before its absence is checked.
    orvane::test::dispatchMessagesFor (200);
    EXPECT_EQ (topModalComponent(), nullptr) << "nothing to delete, nothing asked";
    EXPECT_TRUE (first.existsAsFile());
}

// The cases trace the rule. With no current preset, the target is the user folder. A preset at the
// top of the presets folder is proposed as it is. A preset under Factory is proposed under its own
// name in the user folder.
TEST_F (TopBarTest, SaveProposesTheCurrentUserPresetOrTheUserFolder)
{
    const auto user = makePreset ("Mine.zvp");
    const auto factory = makePreset ("Factory/Deep.zvp");
    const auto userFolder = presetsFolder().getChildFile (OrvanePluginWindow::userPresetsFolder);

    struct Case
    {
        const char* name;
        juce::String current;
        juce::File expected;
    };
    const Case cases[] = {
        { "no preset", {}, userFolder },
        { "user preset", user.getFullPathName(), user },
        { "factory preset", factory.getFullPathName(), userFolder.getChildFile ("Deep.zvp") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.current.isEmpty())
            window().presetSelector.rebuildMenu (true); // leaves no preset current until it runs
        else
            window().presetSelector.setPreset (c.current, false, true);
        // This confirms that the selector is in the state the case relies on before the target is
        // read.
        ASSERT_EQ (window().presetSelector.getCurrentPresetPath(), c.current);
        EXPECT_EQ (window().getSaveTarget().getFullPathName(), c.expected.getFullPathName());
    }
}

// The file chosen in the dialog must be written as XML, its name must appear in the label, and it
// must become the processor's path. The selector keeps it as its current path only when the file
// lies inside the presets folder.
TEST_F (TopBarTest, AChosenFileIsWrittenAndBecomesTheCurrentPreset)
{
    const auto existing = makePreset ("User/Old.zvp");
    struct Case
    {
        const char* name;
        juce::File chosen;
        bool listed; // in the selector's menu
    };
    const Case cases[] = { { "new file", presetsFolder().getChildFile ("User/New.zvp"), true },
                           { "overwritten file", existing, true },
                           { "file outside the presets folder",
                             store().getDataFolder().getChildFile ("Elsewhere.zvp"), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Wet is reset before each case so every written file has a known value.
        setFromHost (*processor->wet, 0.25f);
        window().saveDialogFinished (c.chosen);

        ASSERT_TRUE (c.chosen.existsAsFile());
        const auto xml = juce::parseXML (c.chosen);
        ASSERT_NE (xml, nullptr);
        // The written text must contain the processor's load marker.
        EXPECT_TRUE (c.chosen.loadFileAsString().contains (OrvaneAudioProcessor::presetLoadMarker));
        EXPECT_EQ (window().presetSelector.getLabelText(), c.chosen.getFileNameWithoutExtension());
        EXPECT_EQ (window().presetSelector.getCurrentPresetPath(),
                   c.listed ? c.chosen.getFullPathName() : juce::String());
        EXPECT_EQ (processor->currentPresetPath, c.chosen.getFullPathName());
        // 50 ms of messages let a posted error box appear before its absence is checked.
        orvane::test::dispatchMessagesFor (50);
        EXPECT_EQ (topModalComponent(), nullptr) << "no error shown";
    }
}

// Cancelling is shown by an empty File. A failure is a path below an existing file, which can
// never be created.
TEST_F (TopBarTest, ACancelledOrFailedSaveLeavesTheSelectorAlone)
{
    const auto current = makePreset ("Current.zvp");
    window().presetSelector.setPreset (current.getFullPathName(), false, true);
    processor->currentPresetPath = current.getFullPathName();
    // A file cannot be made below a file.
    const auto unwritable = current.getChildFile ("Below.zvp");

    // Cancelled: the dialog hands back no file.
    window().saveDialogFinished (juce::File());
    EXPECT_EQ (topModalComponent(), nullptr);
    EXPECT_EQ (window().presetSelector.getCurrentPresetPath(), current.getFullPathName());

    // Failed: the file cannot be written, and the processor's reason is shown.
    window().saveDialogFinished (unwritable);
    // After the failed save no file exists and neither path has moved. The error box then appears
    // through the message loop and is answered to close it.
    EXPECT_FALSE (unwritable.exists());
    EXPECT_EQ (window().presetSelector.getCurrentPresetPath(), current.getFullPathName());
    EXPECT_EQ (processor->currentPresetPath, current.getFullPathName());
    ASSERT_TRUE (dispatchMessagesUntil ([] { return topModalComponent() != nullptr; }));
    EXPECT_EQ (topModalComponent()->getName(), OrvanePluginWindow::saveErrorTitle);
    answerModalBox (0);
}

TEST_F (TopBarTest, DeleteAsksAndMovesThePresetToTheTrashOnlyOnOk)
{
    // The trash of the temporary home, which does not exist yet: deleting makes it.
    const auto trash = juce::File ("~/.local/share/Trash/files");
    // deleteRecursively also succeeds when the folder is already absent. Both trash folders are
    // absent at the start, so a file found in the trash afterwards came from this test's delete.
    ASSERT_TRUE (juce::File ("~/.local/share/Trash").deleteRecursively());
    ASSERT_FALSE (juce::File ("~/.Trash").exists());

    struct Case
    {
        const char* name;
        int answer;
        bool deleted;
    };
    // Answer 0 cancels and answer 1 confirms, passed on through exitModalState.
    const Case cases[] = { { "cancel", 0, false }, { "ok", 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each round saves the same preset again; after the cancelled round it still exists and is
        // simply overwritten.
        const auto preset = makePreset ("Doomed.zvp");
        auto& selector = window().presetSelector;
        selector.setPreset (preset.getFullPathName(), false, true);

        click (window().deleteButton);
        ASSERT_TRUE (dispatchMessagesUntil ([] { return topModalComponent() != nullptr; }));
        EXPECT_EQ (topModalComponent()->getName(), OrvanePluginWindow::deleteQuestionTitle);
        answerModalBox (c.answer);

        EXPECT_EQ (preset.existsAsFile(), !c.deleted);
        EXPECT_EQ (trash.getChildFile ("Doomed.zvp").existsAsFile(), c.deleted);
        // The menu is rebuilt on a timer, which runs only after a delete. Calling timerCallback
        // directly rebuilds the menu without waiting for the delay.
        EXPECT_EQ (selector.isTimerRunning(), c.deleted) << "the menu is rebuilt after its delay";
        if (c.deleted)
        {
            selector.timerCallback();
            EXPECT_FALSE (orvane::test::menuTexts (selector.getMenu()).contains ("Doomed"));
        }
    }
}

//==============================================================================
/** Saving through the top bar with the desktop's dialogs under the test's control: PATH holds only
    a folder for stand-in programs, empty unless a test puts a zenity there. */
class TopBarSaveTest : public TopBarTest
{
protected:
    // PATH is replaced before the base SetUp, so the editor is built under it. TearDown undoes
    // these steps in reverse: editor, then PATH, then the folder.
    void SetUp() override
    {
        programs = orvane::test::makeTemporaryFolder ("orvane-programs");
        ASSERT_FALSE (programs.empty());
        path = std::make_unique<orvane::test::ScopedPath> (programs);
        TopBarTest::SetUp();
    }

    void TearDown() override
    {
        TopBarTest::TearDown();
        path.reset();
        std::error_code error;
        std::filesystem::remove_all (programs, error);
    }

    static juce::File userFolder()
    {
        return presetsFolder().getChildFile (OrvanePluginWindow::userPresetsFolder);
    }

    /** Puts a preset file into folder whose name is "a", an overlong zero (C0 80), 200 "b" and
        ".zvp": JUCE's folder scan writes past a string's storage when it reads that name. Returns
        its path. */
    static std::string placeHostileFile (const juce::File& folder)
    {
        // The folder may not exist yet, as with the user folder, so it is created first.
        EXPECT_TRUE (folder.createDirectory().wasOk());
        const auto path =
            folder.getFullPathName().toStdString() + "/a\xC0\x80" + std::string (200, 'b') + ".zvp";
        // The fixed text is written so that contentOf can later prove no save touched the file.
        std::ofstream (path) << hostileFileText;
        return path;
    }

    static std::string contentOf (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        // The whole file is read as raw bytes.
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    /** The "Wet" value a preset file holds, or -1. */
    static double savedWet (const juce::File& file)
    {
        const auto xml = juce::parseXML (file);
        // A file that does not parse, or has no Wet attribute, gives -1, which fails any
        // EXPECT_NEAR against a real value.
        return xml != nullptr ? xml->getDoubleAttribute ("Wet", -1.0) : -1.0;
    }

    /** Types a name into the open save panel and presses its button. */
    void saveAs (const juce::String& name)
    {
        auto& panel = window().savePanel;
        // Passing true makes the editor send its change notification, so the panel sees the typed
        // name as if it had been typed.
        panel.getNameEditor().setText (name, true);
        click (panel.getSaveButton());
    }

    static constexpr const char* hostileFileText = "<Orvane_SETTINGS Version=\"1.2.0\"/>";
    std::string programs;
    std::unique_ptr<orvane::test::ScopedPath> path;
};

// The user folder is absent before the click; opening the panel creates it and points the panel at
// it.
TEST_F (TopBarSaveTest, SaveOpensTheDialogInTheUserFolder)
{
    ASSERT_FALSE (userFolder().exists());

    click (window().saveButton);
    EXPECT_TRUE (window().savePanel.isVisible());
    EXPECT_EQ (window().savePanel.getFolder(), userFolder());
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (window().presetSelector.getCurrentPresetPath(), "") << "nothing chosen yet";
}

TEST_F (TopBarSaveTest, WithoutADesktopDialogSaveOpensThePanelAndSavesWhereTheUserChose)
{
    const auto mine = makePreset ("User/Mine.zvp");
    const auto deep = makePreset ("Pads/Deep.zvp");
    const auto gong = makePreset ("Factory/Gong.zvp");
    std::vector<std::string> hostileFiles;
    // A hostile file sits in every folder the panel may scan. After all the saves, their contents
    // must be unchanged.
    for (const auto& folder :
         { presetsFolder(), userFolder(), deep.getParentDirectory(), gong.getParentDirectory() })
        hostileFiles.push_back (placeHostileFile (folder));

    struct Case
    {
        const char* name;
        juce::File current; // none: the built-in Init
        juce::File folder;
        const char* proposed;
        const char* typed;
        float wet;
    };
    const Case cases[] = {
        { "no preset", {}, userFolder(), "", "Fresh", 0.1f },
        { "user preset", mine, userFolder(), "Mine", "Mine 2", 0.3f },
        { "preset in a subfolder", deep, deep.getParentDirectory(), "Deep", "Deeper", 0.5f },
        { "factory preset", gong, userFolder(), "Gong", "Gong", 0.7f },
    };

    auto& w = window();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty current file selects the built-in Init.
        w.presetSelector.setPreset (
            c.current == juce::File() ? juce::String ("Init") : c.current.getFullPathName(), false, true);
        setFromHost (*processor->wet, c.wet);

        click (w.saveButton);
        ASSERT_TRUE (w.savePanel.isVisible()) << "the window's own dialog";
        EXPECT_EQ (w.fileChooser, nullptr);
        EXPECT_EQ (topModalComponent(), nullptr);
        // The folder and proposed name depend on the case. A user preset and a subfolder preset
        // keep their folder and name, the factory preset keeps its name but moves to the user
        // folder, and Init proposes an empty name.
        EXPECT_EQ (w.savePanel.getFolder(), c.folder);
        EXPECT_EQ (w.savePanel.getNameEditor().getText(), c.proposed);

        saveAs (c.typed);
        // The saved file is the folder plus the typed name plus ".zvp", for example "Mine 2.zvp"
        // in the user folder.
        const auto saved = c.folder.getChildFile (juce::String (c.typed) + ".zvp");
        EXPECT_FALSE (w.savePanel.isVisible());
        ASSERT_TRUE (saved.existsAsFile());
        // Wet is read back from the file's text, so a small tolerance is allowed.
        EXPECT_NEAR (savedWet (saved), c.wet, 1.0e-4);
        EXPECT_EQ (w.presetSelector.getLabelText(), c.typed);
        EXPECT_EQ (w.presetSelector.getCurrentPresetPath(), saved.getFullPathName());
        EXPECT_EQ (processor->currentPresetPath, saved.getFullPathName());
        orvane::test::dispatchMessagesFor (50);
        EXPECT_EQ (topModalComponent(), nullptr) << "no error shown";
    }

    for (const auto& file : hostileFiles)
        EXPECT_EQ (contentOf (file), hostileFileText);
}

TEST_F (TopBarSaveTest, ThePanelRefusesBadNamesAndAsksBeforeItReplacesAPreset)
{
    setFromHost (*processor->wet, 0.25f);
    const auto mine = makePreset ("User/Mine.zvp");
    placeHostileFile (userFolder());
    auto& w = window();
    w.presetSelector.setPreset (mine.getFullPathName(), false, true);
    setFromHost (*processor->wet, 0.75f);

    click (w.saveButton);
    ASSERT_TRUE (w.savePanel.isVisible());

    // An empty name, "..", a name with a slash, and a path that climbs out must each keep the
    // panel open with a message.
    for (const auto* typed : { "", "..", "a/b", "../../Outside" })
    {
        SCOPED_TRACE (typed);
        saveAs (typed);
        EXPECT_TRUE (w.savePanel.isVisible());
        EXPECT_TRUE (w.savePanel.getMessage().isNotEmpty());
    }
    // None of the refused names may have created anything, neither inside the user folder nor
    // above the presets folder.
    EXPECT_FALSE (userFolder().getChildFile ("a").exists());
    EXPECT_FALSE (presetsFolder().getParentDirectory().getChildFile ("Outside.zvp").exists());

    // The name of an existing preset: asked first, replaced on the second press.
    saveAs ("Mine");
    // The first press on an existing name only records the file to replace and leaves the old
    // content, Wet 0.25. The second press writes 0.75.
    EXPECT_TRUE (w.savePanel.isVisible());
    EXPECT_EQ (w.savePanel.getFileToReplace(), mine);
    EXPECT_NEAR (savedWet (mine), 0.25, 1.0e-4) << "not yet replaced";
    click (w.savePanel.getSaveButton());
    EXPECT_FALSE (w.savePanel.isVisible());
    EXPECT_NEAR (savedWet (mine), 0.75, 1.0e-4);
    EXPECT_EQ (processor->currentPresetPath, mine.getFullPathName());
}

TEST_F (TopBarSaveTest, TheDesktopDialogsAnswerIsCheckedBeforeItIsUsed)
{
    const auto hostile = placeHostileFile (userFolder());
    const auto chosen = userFolder().getChildFile ("Chosen.zvp");
    struct Case
    {
        const char* name;
        std::string answer;
        int exitCode;
        bool saved;
        bool refused;
    };
    const Case cases[] = {
        { "a chosen file", chosen.getFullPathName().toStdString() + "\n", 0, true, false },
        { "cancelled", "", 1, false, false },
        { "the file with the overlong zero", hostile + "\n", 0, false, true },
    };

    auto& w = window();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The chosen file is removed each round, so its existence reflects this round only.
        chosen.deleteFile();
        w.presetSelector.setPreset ("Init", false, true);
        processor->currentPresetPath = "Init";
        // Each round gets a new zenity program in the PATH folder, built from this case's answer
        // and exit code.
        ASSERT_TRUE (orvane::test::writeFakeProgram (programs, "zenity", c.answer, c.exitCode));

        click (w.saveButton);
        // With zenity present, the window's own panel stays hidden and a file chooser runs
        // instead; the test waits until it closes.
        EXPECT_FALSE (w.savePanel.isVisible());
        ASSERT_NE (w.fileChooser, nullptr);
        ASSERT_TRUE (dispatchMessagesUntil ([&w] { return !w.fileChooser->isOpen(); }));

        const auto arguments = orvane::test::readFakeProgramArguments (programs, "zenity");
        EXPECT_NE (std::find (arguments.begin(), arguments.end(), "--save"), arguments.end());
        // The dialog must be opened in the user folder, passed with a trailing slash.
        EXPECT_NE (std::find (arguments.begin(), arguments.end(),
                              "--filename=" + userFolder().getFullPathName().toStdString() + "/"),
                   arguments.end());

        EXPECT_EQ (chosen.existsAsFile(), c.saved);
        EXPECT_EQ (processor->currentPresetPath, c.saved ? chosen.getFullPathName() : juce::String ("Init"));
        EXPECT_EQ (w.presetSelector.getLabelText(), c.saved ? "Chosen" : "Init");
        // Only the hostile path is refused with the save error box. A cancel shows nothing.
        if (c.refused)
        {
            ASSERT_TRUE (dispatchMessagesUntil ([] { return topModalComponent() != nullptr; }));
            EXPECT_EQ (topModalComponent()->getName(), OrvanePluginWindow::saveErrorTitle);
            answerModalBox (0);
        }
        else
        {
            orvane::test::dispatchMessagesFor (50);
            EXPECT_EQ (topModalComponent(), nullptr);
        }
    }
    // The refused hostile file must still hold its original text.
    EXPECT_EQ (contentOf (hostile), hostileFileText);
}

//==============================================================================
TEST_F (TopBarTest, TheRandomizerDrawsEveryFreeControlAndLeavesTheLockedOnesAlone)
{
    // The stereo knob and the howl switch are locked only in the cases with locks; the case with
    // seed 1 runs with none.
    auto& w = window();
    auto* lockedKnob = &w.stereoKnob;
    auto* lockedSwitch = &w.howlSwitch;

    struct Case
    {
        juce::int64 seed;
        bool withLocks;
    };
    const Case cases[] = { { 1, false }, { 42, true }, { 20240607, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seed);
        // The knob needs randomLocked to be left out of the draw, while a switch is left out
        // through locked, as the expected draws below read them.
        lockedKnob->randomLocked = lockedKnob->locked = c.withLocks;
        lockedSwitch->locked = c.withLocks;

        // Start from values the draws can never give, so every drawn control visibly moves.
        for (auto* knob : w.knobs)
            setFromHost (*knob->getParameter(), 0.5f);
        for (auto* button : w.switches)
            setFromHost (*button->getParameter(), 0.0f);
        // The controls are set without notification so that their shown state matches their
        // parameters before the draw.
        for (auto* knob : w.knobs)
            knob->setValue (0.5, juce::dontSendNotification);
        for (auto* button : w.switches)
            button->setToggleState (false, juce::dontSendNotification);

        // One refresh tick settles what follows the switches (the Trip Speed step) before the draw.
        w.timerCallback (OrvanePluginWindow::refreshTimer);

        // The expected draws: knobs first, in walking order, then the switches.
        juce::Random expectedDraws (c.seed);
        // The expected values are worked out from a generator seeded like the window's, consuming
        // draws in the same order.
        std::vector<std::pair<juce::AudioProcessorParameter*, float>> expected;
        for (auto* knob : w.knobs)
        {
            // A random-locked knob keeps the 0.5 it started from and consumes no draw.
            float value = 0.5f;
            if (!knob->randomLocked)
            {
                // The draw is floored to two decimals and then snapped to the knob's step. For
                // example, 0.4567 becomes 0.45; with a step of 0.25, 0.45 / 0.25 = 1.8 rounds to
                // 2, giving 0.5.
                const auto drawn =
                    std::floor (100.0 * static_cast<double> (expectedDraws.nextFloat())) / 100.0;
                value = static_cast<float> (
                    juce::NormalisableRange<double> (0.0, 1.0, knob->getInterval()).snapToLegalValue (drawn));
            }
            // A lock shifts every later draw, so the walking order of the expected values must
            // match the window's.
            expected.emplace_back (knob->getParameter(), value);
        }
        // Because of the short-circuit, a locked switch consumes no nextBool, just as a locked
        // knob consumes no nextFloat.
        for (auto* button : w.switches)
            expected.emplace_back (button->getParameter(),
                                   !button->locked && expectedDraws.nextBool() ? 1.0f : 0.0f);

        // Pitch is compared by index: the normalised value times two, rounded, so 0, 0.5 and 1 map
        // to indices 0, 1 and 2.
        auto matches = [this] (juce::AudioProcessorParameter* parameter, float value)
        {
            if (parameter == processor->pitch)
                return juce::roundToInt (processor->pitch->getIndex()) == juce::roundToInt (value * 2.0f);
            // Every other parameter must be within 1e-4 of its expected value.
            return std::abs (parameter->getValue() - value) < 1.0e-4f;
        };

        // The window's generator gets the same seed as the expected draws.
        w.random.setSeed (c.seed);
        click (w.randomButton);
        // The draw reaches the parameters at once, before any refresh tick could put a knob back to
        // its parameter's old value.

        for (const auto& [parameter, value] : expected)
            EXPECT_TRUE (matches (parameter, value))
                << parameter->getName (50) << ": " << parameter->getValue() << " instead of " << value;
        // Bypass is locked, so the draw passes over it without consuming a value and it stays at
        // the 0 set above.
        EXPECT_EQ (processor->bypass->getValue(), 0.0f) << "never randomized";
        if (c.withLocks)
        {
            // The locked controls are compared exactly, since the draw never writes to them.
            EXPECT_EQ (lockedKnob->getParameter()->getValue(), 0.5f);
            EXPECT_EQ (lockedSwitch->getParameter()->getValue(), 0.0f);
        }
    }
}

//==============================================================================
TEST_F (TopBarTest, WithoutNewsTheBellShowsTheFixedEntryAndKeepsTheBadge)
{
    // Without any entries, the badge count set by hand must survive two clicks. Each click refills
    // the list with the single fixed entry, whose link is "#".
    auto& w = window();
    ASSERT_EQ (processor->notifications.getNumEntries(), 0);
    EXPECT_EQ (w.notificationBadge.amount, 0);
    w.notificationBadge.amount = 3;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        click (w.notificationsButton);
        EXPECT_TRUE (w.notificationWindow.isVisible());
        const auto& list = w.notificationWindow.getList();
        ASSERT_EQ (list.getNumEntries(), 1) << "refilled, not appended to";
        EXPECT_TRUE (list.getEntry (0)->getContent().getText().startsWith (OrvanePluginWindow::noNewsTitle));
        EXPECT_EQ (list.getEntry (0)->getLink(), "#");
        EXPECT_EQ (w.notificationBadge.amount, 3);
        // The panel's right edge is at x = 556, beside the bell.
        EXPECT_EQ (w.notificationWindow.getPanelBounds().getRight(), 556) << "anchored beside the bell";
        // The panel is hidden so that the next click shows it again.
        w.notificationWindow.setVisible (false);
    }
}

/** The news check parses a cached news file that names a newer version; its download goes to a
    closed loopback port and changes nothing. */
class TopBarNewsTest : public TopBarTest
{
protected:
    void SetUp() override
    {
        orvane::test::keepLibcurlLoaded();
        // Both spellings are set so the loopback request bypasses any proxy.
        setenv ("no_proxy", "*", 1);
        setenv ("NO_PROXY", "*", 1);
        auto settings = store();
        // The cached news names a newer version, which the check turns into one entry.
        ASSERT_TRUE (settings.getNewsFile().replaceWithText (
            "<ZentrovaNews zvNews=\"1\" latestVersion=\"9.0.0\" noticeType=\"update notify\"/>"));
        // The product settings are loaded before the news address is changed and written.
        settings.loadProductSettings (true);
        ASSERT_TRUE (
            settings.setString (zarnik::PluginNotifications::newsAddressKey, "http://127.0.0.1:1/", true));
        setNotificationsSetting (true);

        // The processor is replaced so that it reads the prepared news. Waiting up to 30 s for its
        // notifications thread means the entry is present before the editor opens.
        processor = std::make_unique<OrvaneAudioProcessor>();
        ASSERT_TRUE (processor->notifications.waitForThreadToExit (30000));
        TopBarTest::SetUp();
    }

    static void setNotificationsSetting (bool on)
    {
        // The global settings are loaded, then the flag is written.
        auto settings = store();
        settings.loadGlobalSettings (true);
        ASSERT_TRUE (
            settings.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, on ? 1 : 0, true));
    }
};

// "Off" must come first. The "on" case clears the new-entries flag that the asserts at the top of
// each pass require.
TEST_F (TopBarNewsTest, TheBellShowsTheNewsAndClearsTheBadgeOnlyWhileNotificationsAreOn)
{
    struct Case
    {
        const char* name;
        bool on;
    };
    for (const auto& c : { Case{ "off", false }, Case{ "on", true } })
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (processor->notifications.getNumEntries(), 1);
        ASSERT_TRUE (processor->notifications.hasNewEntries());

        // A rebuilt top bar shows the flag as the badge.
        window().initTopBar();
        window().initUI();
        EXPECT_EQ (window().notificationBadge.amount, 1);

        setNotificationsSetting (c.on);
        click (window().notificationsButton);

        const auto& list = window().notificationWindow.getList();
        ASSERT_EQ (list.getNumEntries(), 1);
        const auto text = list.getEntry (0)->getContent().getText();
        // With notifications on, the news entry is shown and the badge and flag are cleared. With
        // them off, the fixed entry is shown and both are kept.
        EXPECT_EQ (text.startsWith ("New Version Available: v.9.0.0"), c.on) << text;
        EXPECT_EQ (text.startsWith (OrvanePluginWindow::noNewsTitle), !c.on) << text;
        EXPECT_EQ (window().notificationBadge.amount, c.on ? 0 : 1);
        EXPECT_EQ (processor->notifications.hasNewEntries(), !c.on);
        // The badge keeps its place after the click.
        EXPECT_EQ (window().notificationBadge.getBounds(), juce::Rectangle<int> (549, 12, 11, 16));
        window().notificationWindow.setVisible (false);
    }
}

} // namespace

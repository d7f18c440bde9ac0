// The preset selector: the menu it builds from the presets folder, stepping, showing a preset and
// the handling of menu results.

#include "framework/ui/ComboboxSubmenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace
{

using namespace orvane::test;

constexpr const char* maker = "Zentrova";

int openModalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

juce::Array<int> tickedIds (const juce::PopupMenu& menu)
{
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().isTicked)
            ids.add (it.getItem().itemID);
    return ids;
}

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class ComboboxSubmenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int serial = 0;
        product = "PresetSelector" + juce::String (++serial);
        folder = zarnik::GlobalSettings (product, maker).getPresetsFolder();
        ASSERT_TRUE (folder.isDirectory());
        selector = std::make_unique<zarnik::ComboboxSubmenu> (product, maker);
        selector->openFolder = [this] (const juce::File& opened) { openedFolders.add (opened); };
        selector->addChangeListener (&changes);
    }

    void TearDown() override
    {
        selector.reset();
        folder.deleteRecursively();
    }

    juce::File addPreset (const juce::String& relativePath)
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<preset/>"));
        return file;
    }

    /** Delivers the selector's pending change messages and returns how many arrived. */
    int takeChangeMessages()
    {
        selector->dispatchPendingMessages();
        return std::exchange (changes.count, 0);
    }

    juce::String product;
    juce::File folder;
    std::unique_ptr<zarnik::ComboboxSubmenu> selector;
    ChangeCounter changes;
    juce::Array<juce::File> openedFolders;
};

//==============================================================================
TEST_F (ComboboxSubmenuTest, ListsPresetsInNaturalOrderIgnoringCase)
{
    for (const auto* name : { "b.zvp", "A.zvp", "10.zvp", "2.zvp", "notes.txt" })
        addPreset (name);

    selector->rebuildMenu (false);

    EXPECT_EQ (describeMenu (selector->getMenu()), "1:2 2:10 3:A 4:b | 99999:Open presets folder");
}

TEST_F (ComboboxSubmenuTest, NumbersSubfolderPresetsBeforeTheFolderOwnOnes)
{
    addPreset ("Root.zvp");
    addPreset ("Pads/1.zvp");
    addPreset ("Pads/2.zvp");
    addPreset ("Pads/Deep/Low.zvp");
    folder.getChildFile ("Empty").createDirectory();

    selector->rebuildMenu (false);

    EXPECT_EQ (describeMenu (selector->getMenu()),
               "Empty[] Pads[Deep[1:Low] 2:1 3:2] 4:Root | 99999:Open presets folder");

    selector->menuResult (2);
    EXPECT_EQ (selector->getCurrentPresetPath(), folder.getChildFile ("Pads/1.zvp").getFullPathName());
}

TEST_F (ComboboxSubmenuTest, FollowsLinkedFoldersButNotLinksBackIntoTheTree)
{
    const auto outside = juce::File (makeTemporaryFolder ("orvane-linked-presets"));
    ASSERT_TRUE (outside.getChildFile ("Far.zvp").replaceWithText ("<preset/>"));
    addPreset ("Pads/Near.zvp");
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(),
                        folder.getChildFile ("Linked").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(),
                        folder.getChildFile ("Pads/BackToRoot").getFullPathName().toRawUTF8()),
               0);

    selector->rebuildMenu (false);

    EXPECT_EQ (describeMenu (selector->getMenu()), "Linked[1:Far] Pads[2:Near] | 99999:Open presets folder");
    outside.deleteRecursively();
}

TEST_F (ComboboxSubmenuTest, StepsWrapAroundTheItems)
{
    for (const auto* name : { "One.zvp", "Two.zvp", "Three.zvp" })
        addPreset (name);
    selector->rebuildMenu (false);

    struct StepCase
    {
        int from;
        bool forward;
        juce::String expectedName;
        int expectedId;
    };
    const StepCase cases[] = {
        { 1, true, "Three", 2 }, { 2, true, "Two", 3 },    { 3, true, "One", 1 },
        { 1, false, "Two", 3 },  { 3, false, "Three", 2 }, { 2, false, "One", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.forward ? " forward" : " backward"));
        selector->menuResult (c.from);
        takeChangeMessages();

        c.forward ? selector->nextPreset() : selector->previousPreset();

        EXPECT_EQ (selector->getLabelText(), c.expectedName);
        EXPECT_EQ (tickedIds (selector->getMenu()), juce::Array<int>{ c.expectedId });
        EXPECT_EQ (selector->getCurrentPresetPath(),
                   folder.getChildFile (c.expectedName + ".zvp").getFullPathName());
        EXPECT_EQ (takeChangeMessages(), 1);
    }
}

TEST_F (ComboboxSubmenuTest, AnEmptyFolderGivesOnlyTheFolderItemAndEmptySteps)
{
    selector->rebuildMenu (false);
    EXPECT_EQ (describeMenu (selector->getMenu()), "| 99999:Open presets folder");

    for (const bool forward : { true, false })
    {
        forward ? selector->nextPreset() : selector->previousPreset();
        EXPECT_EQ (selector->getLabelText(), "");
        EXPECT_EQ (selector->getCurrentPresetPath(), "");
        EXPECT_EQ (takeChangeMessages(), 1);
    }
}

TEST_F (ComboboxSubmenuTest, StepsSeePresetsAddedOnDisk)
{
    addPreset ("A.zvp");
    selector->setPreset ("Init", false, false);

    addPreset ("B.zvp");
    selector->nextPreset();
    EXPECT_EQ (selector->getLabelText(), "A") << "the step is taken in the menu as it was";
    selector->nextPreset();

    EXPECT_EQ (selector->getLabelText(), "B");
    EXPECT_EQ (selector->getCurrentPresetPath(), folder.getChildFile ("B.zvp").getFullPathName());
}

//==============================================================================
TEST_F (ComboboxSubmenuTest, InitShowsInitAndMakesNoPresetOnDiskCurrent)
{
    addPreset ("Bass.zvp");
    addPreset ("Lead.zvp");

    selector->setPreset ("Init", false, false);

    EXPECT_EQ (selector->getLabelText(), "Init");
    EXPECT_TRUE (tickedIds (selector->getMenu()).isEmpty());
    EXPECT_EQ (selector->getCurrentPresetPath(), "") << "no file the user did not choose";
    EXPECT_EQ (takeChangeMessages(), 0);

    selector->nextPreset();
    EXPECT_EQ (selector->getLabelText(), "Bass") << "the first step lands on the first preset";
}

TEST_F (ComboboxSubmenuTest, APresetDeletedSinceTheScanIsNeitherShownNorHandedOut)
{
    struct Case
    {
        const char* name;
        const char* start;
        std::function<void (zarnik::ComboboxSubmenu&)> act;
        int expectedId; // of the start preset, once the deleted one has left the menu
    };
    const Case cases[] = {
        { "next", "a", [] (zarnik::ComboboxSubmenu& s) { s.nextPreset(); }, 1 },
        { "previous", "c", [] (zarnik::ComboboxSubmenu& s) { s.previousPreset(); }, 2 },
        { "menu choice", "a", [] (zarnik::ComboboxSubmenu& s) { s.menuResult (2); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        addPreset ("a.zvp");
        const auto b = addPreset ("b.zvp");
        addPreset ("c.zvp");
        const auto start = folder.getChildFile (juce::String (c.start) + ".zvp");
        selector->setPreset (start.getFullPathName(), false, true);
        takeChangeMessages();

        ASSERT_TRUE (b.deleteFile());
        c.act (*selector);

        EXPECT_EQ (selector->getLabelText(), c.start);
        EXPECT_EQ (selector->getCurrentPresetPath(), start.getFullPathName());
        EXPECT_EQ (tickedIds (selector->getMenu()), juce::Array<int>{ c.expectedId });
        EXPECT_EQ (takeChangeMessages(), 0) << "nothing to load";
    }
}

TEST (ComboboxSubmenuPaths, WindowsPathsLoseSeparatorsAndDrivePrefixes)
{
    struct PathCase
    {
        const char* given;
        const char* expected;
    };
    const PathCase cases[] = {
        { "C:\\Presets\\Bass.zvp", "/Presets/Bass.zvp" },
        { "Z:/Presets/Bass.zvp", "/Presets/Bass.zvp" },
        { "A:\\x.zvp", "A:/x.zvp" },
        { "c:\\x.zvp", "c:/x.zvp" },
        { "/home/u/Presets/Bass.zvp", "/home/u/Presets/Bass.zvp" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zarnik::ComboboxSubmenu::toLocalPath (c.given), c.expected) << c.given;
}

TEST_F (ComboboxSubmenuTest, FindsAPresetGivenWithAWindowsPath)
{
    addPreset ("Aa.zvp");
    const auto bass = addPreset ("Bass.zvp");
    selector->rebuildMenu (false);

    selector->setPreset ("D:" + bass.getFullPathName().replace ("/", "\\"), false, false);

    EXPECT_EQ (selector->getLabelText(), "Bass");
    EXPECT_EQ (selector->getCurrentPresetPath(), bass.getFullPathName());
}

TEST_F (ComboboxSubmenuTest, ShowsPathsItCannotFindOrDoesNotList)
{
    const auto bass = addPreset ("Bass.zvp");
    const auto outside = juce::File (makeTemporaryFolder ("orvane-outside-preset")).getChildFile ("Far.zvp");
    ASSERT_TRUE (outside.replaceWithText ("<preset/>"));
    selector->setPreset (bass.getFullPathName(), false, true);

    struct ShowCase
    {
        juce::String path;
        bool textOnly;
        juce::String expectedText;
        juce::Array<int> expectedTicks;
    };
    const ShowCase cases[] = {
        { folder.getChildFile ("Gone.zvp").getFullPathName(), false, "Gone", { 1 } },
        { "relative/Name.zvp", false, "Name", { 1 } },
        { "", false, "", { 1 } },
        { "Any text.zvp", true, "Any text.zvp", { 1 } },
        { outside.getFullPathName(), false, "Far", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        selector->setPreset (c.path, c.textOnly, false);
        EXPECT_EQ (selector->getLabelText(), c.expectedText);
        EXPECT_EQ (tickedIds (selector->getMenu()), c.expectedTicks);
    }
    EXPECT_EQ (selector->getCurrentPresetPath(), "") << "a preset outside the folder is not handed out";
    outside.getParentDirectory().deleteRecursively();
}

//==============================================================================
TEST_F (ComboboxSubmenuTest, ADeferredRebuildTicksNothingUntilItRuns)
{
    addPreset ("A.zvp");
    addPreset ("B.zvp");
    selector->menuResult (2);
    ASSERT_EQ (tickedIds (selector->getMenu()), juce::Array<int>{ 2 });

    addPreset ("C.zvp");
    selector->rebuildMenu (true);

    EXPECT_TRUE (selector->getMenu().containsAnyActiveItems());
    EXPECT_TRUE (tickedIds (selector->getMenu()).isEmpty());
    EXPECT_EQ (describeMenu (selector->getMenu()), "1:A 2:B | 99999:Open presets folder");
    EXPECT_EQ (selector->getCurrentPresetPath(), "");
    EXPECT_EQ (selector->getTimerInterval(), zarnik::ComboboxSubmenu::deferredRebuildMs);

    selector->timerCallback();

    EXPECT_FALSE (selector->isTimerRunning());
    EXPECT_EQ (describeMenu (selector->getMenu()), "1:A 2:B 3:C | 99999:Open presets folder");
}

TEST_F (ComboboxSubmenuTest, MenuResults)
{
    addPreset ("A.zvp");
    addPreset ("B.zvp");
    selector->setPreset ("Init", false, false);

    selector->menuResult (0);
    EXPECT_EQ (selector->getLabelText(), "Init");
    EXPECT_EQ (takeChangeMessages(), 0);

    selector->menuResult (zarnik::ComboboxSubmenu::openFolderItemId);
    EXPECT_EQ (openedFolders, juce::Array<juce::File>{ folder });
    EXPECT_EQ (selector->getLabelText(), "Init");
    EXPECT_EQ (takeChangeMessages(), 0);

    selector->menuResult (2);
    EXPECT_EQ (selector->getLabelText(), "B");
    EXPECT_EQ (selector->getCurrentPresetPath(), folder.getChildFile ("B.zvp").getFullPathName());
    EXPECT_EQ (takeChangeMessages(), 1);
}

//==============================================================================
/** Opens the selector's menu inside a parent window and picks its second item with the keyboard. */
class ComboboxSubmenuMenuTest : public ComboboxSubmenuTest
{
protected:
    void openMenuAndPickSecondItem()
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (400, 300);
        parent.addAndMakeVisible (*selector);
        selector->setMenuLookAndFeel (&lookAndFeel);
        selector->setBounds (10, 10, 200, 24);
        selector->mouseDown (makeMouseDown (*selector, { 5, 5 }));

        ASSERT_EQ (openModalCount(), 1);
        auto* menuWindow = parent.getChildComponent (parent.getNumChildComponents() - 1);
        ASSERT_NE (menuWindow, selector.get());
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchMessagesUntil ([] { return openModalCount() == 0; });
        selector.reset();
        parent.setLookAndFeel (nullptr);
        ComboboxSubmenuTest::TearDown();
    }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component parent;
};

TEST_F (ComboboxSubmenuMenuTest, AChoiceFromTheMenuSelectsThePreset)
{
    addPreset ("A.zvp");
    addPreset ("B.zvp");
    selector->setPreset ("Init", false, false);

    openMenuAndPickSecondItem();

    ASSERT_TRUE (dispatchMessagesUntil ([this] { return selector->getLabelText() == "B"; }));
    EXPECT_EQ (selector->getCurrentPresetPath(), folder.getChildFile ("B.zvp").getFullPathName());
}

TEST_F (ComboboxSubmenuMenuTest, AnItemStandsForThePresetItShowedThoughTheFolderWasRescanned)
{
    addPreset ("A.zvp");
    addPreset ("B.zvp");
    selector->setPreset ("Init", false, false);

    openMenuAndPickSecondItem();
    // Before the choice arrives, a rescan numbers a new preset first.
    addPreset ("0.zvp");
    selector->rebuildMenu (false);

    ASSERT_TRUE (dispatchMessagesUntil ([this] { return takeChangeMessages() > 0; }));
    EXPECT_EQ (selector->getLabelText(), "B");
    EXPECT_EQ (selector->getCurrentPresetPath(), folder.getChildFile ("B.zvp").getFullPathName());
}

TEST_F (ComboboxSubmenuMenuTest, AChoiceArrivingAfterTheSelectorIsGoneIsIgnored)
{
    addPreset ("A.zvp");
    addPreset ("B.zvp");
    selector->setPreset ("Init", false, false);

    openMenuAndPickSecondItem();
    selector.reset();

    EXPECT_TRUE (dispatchMessagesUntil ([] { return openModalCount() == 0; }));
    dispatchMessagesFor (20);
}

} // namespace

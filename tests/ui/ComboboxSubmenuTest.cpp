// The preset selector: the menu it builds from the presets folder, stepping, showing a preset and
// the handling of menu results.

#include "framework/ui/ComboboxSubmenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace
{

using namespace orvane::test;

// Together with each test's own product name, this gives GlobalSettings the presets folder to use.
constexpr const char* maker = "Zentrova";

// An open popup menu counts as one modal component, which shows whether the menu is open or gone.
int openModalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// The iterator's second argument makes it search submenus too, so a ticked preset inside a folder
// counts; for example, {2} when the second item is current.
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
    // Counts every change message; takeChangeMessages reads the count and resets it.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class ComboboxSubmenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new product name and so its own presets folder, which TearDown deletes;
        // no test sees another's presets.
        static int serial = 0;
        product = "PresetSelector" + juce::String (++serial);
        folder = zarnik::GlobalSettings (product, maker).getPresetsFolder();
        // The folder must already exist right after getPresetsFolder, before any preset is written
        // into it.
        ASSERT_TRUE (folder.isDirectory());
        selector = std::make_unique<zarnik::ComboboxSubmenu> (product, maker);
        // The "Open presets folder" item calls openFolder; recording the folder instead lets the
        // tests check the call without opening anything.
        selector->openFolder = [this] (const juce::File& opened) { openedFolders.add (opened); };
        selector->addChangeListener (&changes);
    }

    void TearDown() override
    {
        // The selector goes before its folder is deleted.
        selector.reset();
        folder.deleteRecursively();
    }

    juce::File addPreset (const juce::String& relativePath)
    {
        const auto file = folder.getChildFile (relativePath);
        // Creates the subfolders that paths such as "Pads/Deep/Low.zvp" need.
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<preset/>"));
        return file;
    }

    /** Delivers the selector's pending change messages and returns how many arrived. */
    int takeChangeMessages()
    {
        // Change messages arrive asynchronously; dispatching them here counts them without running
        // the message loop.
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
    // "notes.txt" has another extension and must not be listed; natural order puts 2 before 10,
    // and ignoring case puts A before b.
    for (const auto* name : { "b.zvp", "A.zvp", "10.zvp", "2.zvp", "notes.txt" })
        addPreset (name);

    selector->rebuildMenu (false);

    // describeMenu writes "id:name" for items and "name[...]" for submenus; "|" is the separator
    // before the open-folder item, whose id is 99999.
    EXPECT_EQ (describeMenu (selector->getMenu()), "1:2 2:10 3:A 4:b | 99999:Open presets folder");
}

TEST_F (ComboboxSubmenuTest, NumbersSubfolderPresetsBeforeTheFolderOwnOnes)
{
    addPreset ("Root.zvp");
    addPreset ("Pads/1.zvp");
    addPreset ("Pads/2.zvp");
    addPreset ("Pads/Deep/Low.zvp");
    // A folder without presets still appears, as an empty submenu.
    folder.getChildFile ("Empty").createDirectory();

    selector->rebuildMenu (false);

    // Subfolders come before files and are numbered first, depth first: Deep's Low gets 1, Pads'
    // own 1.zvp and 2.zvp get 2 and 3, and Root gets 4.
    EXPECT_EQ (describeMenu (selector->getMenu()),
               "Empty[] Pads[Deep[1:Low] 2:1 3:2] 4:Root | 99999:Open presets folder");

    // Item 2 is Pads/1.zvp by the numbering above, not the root's first file.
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
    // BackToRoot points at the presets folder itself, so following it would list the tree again
    // inside itself; the expected menu leaves it out, while Linked, which points outside, is
    // followed.
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(),
                        folder.getChildFile ("Pads/BackToRoot").getFullPathName().toRawUTF8()),
               0);

    selector->rebuildMenu (false);

    EXPECT_EQ (describeMenu (selector->getMenu()), "Linked[1:Far] Pads[2:Near] | 99999:Open presets folder");
    // Only the presets folder is deleted in TearDown, so the outside folder is removed here.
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
    // The menu order is One (1), Three (2), Two (3); forward from 3 wraps round to 1, and backward
    // from 1 wraps round to 3.
    const StepCase cases[] = {
        { 1, true, "Three", 2 }, { 2, true, "Two", 3 },    { 3, true, "One", 1 },
        { 1, false, "Two", 3 },  { 3, false, "Three", 2 }, { 2, false, "One", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.forward ? " forward" : " backward"));
        selector->menuResult (c.from);
        // Drains the message that menuResult sent, so the count below covers only the step.
        takeChangeMessages();

        c.forward ? selector->nextPreset() : selector->previousPreset();

        EXPECT_EQ (selector->getLabelText(), c.expectedName);
        EXPECT_EQ (tickedIds (selector->getMenu()), juce::Array<int>{ c.expectedId });
        EXPECT_EQ (selector->getCurrentPresetPath(),
                   folder.getChildFile (c.expectedName + ".zvp").getFullPathName());
        // Each step sends exactly one change message.
        EXPECT_EQ (takeChangeMessages(), 1);
    }
}

TEST_F (ComboboxSubmenuTest, AnEmptyFolderGivesOnlyTheFolderItemAndEmptySteps)
{
    selector->rebuildMenu (false);
    EXPECT_EQ (describeMenu (selector->getMenu()), "| 99999:Open presets folder");

    for (const bool forward : { true, false })
    {
        // With nothing to step to, a step still sends a change message, with an empty label and an
        // empty path.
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

    // B is written after the selector last scanned the folder.
    addPreset ("B.zvp");
    selector->nextPreset();
    EXPECT_EQ (selector->getLabelText(), "A") << "the step is taken in the menu as it was";
    // The second step reaches B, which only a later scan of the folder can list.
    selector->nextPreset();

    EXPECT_EQ (selector->getLabelText(), "B");
    EXPECT_EQ (selector->getCurrentPresetPath(), folder.getChildFile ("B.zvp").getFullPathName());
}

//==============================================================================
TEST_F (ComboboxSubmenuTest, InitShowsInitAndMakesNoPresetOnDiskCurrent)
{
    addPreset ("Bass.zvp");
    addPreset ("Lead.zvp");

    // Init names no file: the label shows it, nothing is ticked, no path is handed out and no
    // change message is sent.
    selector->setPreset ("Init", false, false);

    EXPECT_EQ (selector->getLabelText(), "Init");
    EXPECT_TRUE (tickedIds (selector->getMenu()).isEmpty());
    EXPECT_EQ (selector->getCurrentPresetPath(), "") << "no file the user did not choose";
    EXPECT_EQ (takeChangeMessages(), 0);

    selector->nextPreset();
    // Stepping forward from Init starts at item 1.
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
    // Each action would land on b (next from a, previous from c, or item 2), which is deleted
    // first; the start preset must stay current and nothing must be sent.
    const Case cases[] = {
        { "next", "a", [] (zarnik::ComboboxSubmenu& s) { s.nextPreset(); }, 1 },
        { "previous", "c", [] (zarnik::ComboboxSubmenu& s) { s.previousPreset(); }, 2 },
        { "menu choice", "a", [] (zarnik::ComboboxSubmenu& s) { s.menuResult (2); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folder is shared by all cases; b is written again each time because the previous
        // case deleted it.
        addPreset ("a.zvp");
        const auto b = addPreset ("b.zvp");
        addPreset ("c.zvp");
        const auto start = folder.getChildFile (juce::String (c.start) + ".zvp");
        selector->setPreset (start.getFullPathName(), false, true);
        // Drains whatever setPreset sent, so the final count covers only the action.
        takeChangeMessages();

        ASSERT_TRUE (b.deleteFile());
        c.act (*selector);

        EXPECT_EQ (selector->getLabelText(), c.start);
        EXPECT_EQ (selector->getCurrentPresetPath(), start.getFullPathName());
        EXPECT_EQ (tickedIds (selector->getMenu()), juce::Array<int>{ c.expectedId });
        EXPECT_EQ (takeChangeMessages(), 0) << "nothing to load";
    }
}

namespace
{

/** Makes a file whose name is these bytes, whatever they are, and writes the name into it. */
void writeFileNamedInBytes (const std::string& folder, const std::string& name)
{
    const auto path = folder + "/" + name;
    // Plain open and write take the name's bytes unchanged, and writing the name as the content
    // lets a read tell which file was actually opened.
    const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << path;
    EXPECT_EQ (::write (fd, name.data(), name.size()), static_cast<ssize_t> (name.size()));
    ::close (fd);
}

std::string readFileNamedInBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

} // namespace

TEST_F (ComboboxSubmenuTest, NamesThatAreNotUtf8AreLeftOutAndNoItemStandsForAnotherFile)
{
    // JUCE reads the Latin-1 "b\351A" (octal escapes: 0xE9, e acute) as "b<tab>A" and takes "vp"
    // for its extension, "caf\351" as "caf<tab>" and the overlong "\301\214" as "L", and compares
    // paths by those readings. Each lies beside a valid preset of the name it is read as, so that an
    // item could show, hand out, load or delete the other file.
    const auto root = folder.getFullPathName().toStdString();
    // A folder whose name is not UTF-8; neither it nor In.zvp inside it may be listed.
    ASSERT_EQ (::mkdir ((root + "/P\351ds").c_str(), 0755), 0);

    const std::string validNames[] = { "b.zvp", "b\tA.zvp", "caf\t.zvp", "L.zvp" };
    const std::string otherNames[] = { "b\351A.zvp", "caf\351.zvp", "\301\214.zvp", "P\351ds/In.zvp" };
    for (const auto& name : validNames)
        writeFileNamedInBytes (root, name);
    for (const auto& name : otherNames)
        writeFileNamedInBytes (root, name);

    const auto isValidName = [&] (const std::string& name)
    { return std::find (std::begin (validNames), std::end (validNames), name) != std::end (validNames); };

    // The file behind the current preset, relative to the presets folder, after checking that the
    // selector shows that file and that it is the file it names.
    const auto checkCurrent = [&]
    {
        const std::string path = selector->getCurrentPresetPath().toRawUTF8();
        // rfind from position 0 is a prefix test: the path must lie inside the presets folder.
        EXPECT_EQ (path.rfind (root + "/", 0), 0u) << path;
        // std::min keeps substr in range even when the prefix test above has failed.
        const auto name = path.substr (std::min (path.size(), root.size() + 1));
        EXPECT_TRUE (isValidName (name)) << "hands out a file whose name is not UTF-8: " << path;
        EXPECT_EQ (readFileNamedInBytes (path), name) << "hands out another file than the one named";
        // The label is the name without ".zvp": "b.zvp" shows "b".
        EXPECT_EQ (std::string (selector->getLabelText().toRawUTF8()), name.substr (0, name.rfind (".zvp")));
        return name;
    };

    selector->rebuildMenu (false);
    std::vector<int> ids;
    // Submenu entries and separators have no positive id, and the open-folder item is no preset,
    // so only preset items are collected.
    for (juce::PopupMenu::MenuItemIterator item (selector->getMenu(), true); item.next();)
        if (item.getItem().itemID > 0 && item.getItem().itemID != zarnik::ComboboxSubmenu::openFolderItemId)
            ids.push_back (item.getItem().itemID);
    // Only the four valid names may have items.
    EXPECT_EQ (ids.size(), std::size (validNames)) << describeMenu (selector->getMenu());

    // The names reached by choosing each item and by stepping through them all must both equal the
    // valid names: each is reachable, and no other file is.
    std::set<std::string> chosen, stepped;
    for (const auto id : ids)
    {
        SCOPED_TRACE ("item " + std::to_string (id));
        selector->menuResult (id);
        chosen.insert (checkCurrent());
    }

    selector->setPreset ("Init", false, false);
    // From Init, one step per item starts at item 1; the check below needs every valid name to be
    // reached among these steps.
    for (size_t step = 0; step < ids.size(); ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        selector->nextPreset();
        stepped.insert (checkCurrent());
    }

    const std::set<std::string> expected (std::begin (validNames), std::end (validNames));
    EXPECT_EQ (chosen, expected);
    EXPECT_EQ (stepped, expected);

    std::error_code error;
    // std::filesystem removes by bytes, the non-UTF-8 names included; the error_code overload
    // reports a failure instead of throwing.
    std::filesystem::remove_all (root, error);
}

TEST (ComboboxSubmenuPaths, WindowsPathsLoseSeparatorsAndDrivePrefixes)
{
    struct PathCase
    {
        const char* given;
        const char* expected;
    };
    // By these cases, the drive prefixes C: and Z: are dropped, while A: and a lower-case c: are
    // kept with only their backslashes turned into slashes; a POSIX path is left as it is.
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

    // The preset is given in a Windows form, with a drive prefix and backslashes, but must still
    // be found as the listed file.
    selector->setPreset ("D:" + bass.getFullPathName().replace ("/", "\\"), false, false);

    EXPECT_EQ (selector->getLabelText(), "Bass");
    EXPECT_EQ (selector->getCurrentPresetPath(), bass.getFullPathName());
}

TEST_F (ComboboxSubmenuTest, ShowsPathsItCannotFindOrDoesNotList)
{
    const auto bass = addPreset ("Bass.zvp");
    const auto outside = juce::File (makeTemporaryFolder ("orvane-outside-preset")).getChildFile ("Far.zvp");
    ASSERT_TRUE (outside.replaceWithText ("<preset/>"));
    // Bass becomes the current preset, item 1; the cases below show only text and leave it ticked.
    selector->setPreset (bass.getFullPathName(), false, true);

    struct ShowCase
    {
        juce::String path;
        bool textOnly;
        juce::String expectedText;
        juce::Array<int> expectedTicks;
    };
    // Paths that name no listed file show their name without extension and keep Bass ticked;
    // textOnly shows the text unchanged; a file outside the folder shows its name but ticks
    // nothing.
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
    // After the last case, the outside file is the one shown, and no path is handed out for it.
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
    // A deferred rebuild keeps the old items but ticks none and hands out no path until its timer
    // has run.
    selector->rebuildMenu (true);

    EXPECT_TRUE (selector->getMenu().containsAnyActiveItems());
    EXPECT_TRUE (tickedIds (selector->getMenu()).isEmpty());
    EXPECT_EQ (describeMenu (selector->getMenu()), "1:A 2:B | 99999:Open presets folder");
    EXPECT_EQ (selector->getCurrentPresetPath(), "");
    EXPECT_EQ (selector->getTimerInterval(), zarnik::ComboboxSubmenu::deferredRebuildMs);

    // The timer callback is called directly rather than waited for; it stops the timer and lists
    // C.
    selector->timerCallback();

    EXPECT_FALSE (selector->isTimerRunning());
    EXPECT_EQ (describeMenu (selector->getMenu()), "1:A 2:B 3:C | 99999:Open presets folder");
}

TEST_F (ComboboxSubmenuTest, MenuResults)
{
    addPreset ("A.zvp");
    addPreset ("B.zvp");
    selector->setPreset ("Init", false, false);

    // Item id 0 is what a dismissed menu returns: nothing changes and no message is sent.
    selector->menuResult (0);
    EXPECT_EQ (selector->getLabelText(), "Init");
    EXPECT_EQ (takeChangeMessages(), 0);

    // The open-folder item hands the presets folder to openFolder and leaves the preset and the
    // label as they were.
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
        // The click opens the preset menu as a modal component, which the ASSERT below counts.
        selector->mouseDown (makeMouseDown (*selector, { 5, 5 }));

        ASSERT_EQ (openModalCount(), 1);
        // The menu window is taken to be the parent's last child; the ASSERT_NE makes sure that
        // child is not the selector itself.
        auto* menuWindow = parent.getChildComponent (parent.getNumChildComponents() - 1);
        ASSERT_NE (menuWindow, selector.get());
        // Two downs move the highlight onto the second item, B; return picks it, and the choice
        // reaches the selector later through the message loop.
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void TearDown() override
    {
        // Closes any menu still open and waits until no modal component remains, before the
        // selector and the look-and-feel go.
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

    // The choice arrives asynchronously, so the test runs the message loop until the label shows
    // it.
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
    // The rescan numbers 0 as 1, A as 2 and B as 3; the pending choice must still select B, not
    // the preset now at the id B had.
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
    // The selector goes while the menu's choice is still pending.
    selector.reset();

    EXPECT_TRUE (dispatchMessagesUntil ([] { return openModalCount() == 0; }));
    // Running the message loop a little longer delivers anything left over from the choice; the
    // test expects none of it to reach the destroyed selector.
    dispatchMessagesFor (20);
}

} // namespace

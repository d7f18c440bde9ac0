// The options menu: its items and ticks, and what each item does to the processor, the engines,
// the controls, the settings files, the frame and the pictures.

#include "tests/editor/EditorTestFixture.h"

#include "framework/core/GlobalSettings.h"
#include "framework/core/SharedData.h"

namespace
{

using orvane::test::EditorTest;
using zarnik::GlobalSettings;

class WindowOptionsTest : public EditorTest
{
protected:
    // Pictures are reset only when either value is off zero, and before the base TearDown while
    // the processor still exists.
    void TearDown() override
    {
        // The pictures are shared by the whole process: leave them as the other tests expect them.
        if (processor->sharedData->getBrightness() != 0.0f || processor->sharedData->getContrast() != 0.0f)
        {
            processor->sharedData->renderNow (0.0f, 0.0f);
        }
        EditorTest::TearDown();
    }

    /** The menu item reached through the given texts (submenus first), or null. */
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::StringArray& path,
                                                  int depth = 0)
    {
        // At each depth only the first non-separator item whose text equals path[depth] is
        // followed; a later item with the same text is never tried, and a match without a submenu
        // above the last depth gives null.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator || item.text != path[depth])
                continue;
            if (depth == path.size() - 1)
                return &item;
            return item.subMenu != nullptr ? findItem (*item.subMenu, path, depth + 1) : nullptr;
        }
        return nullptr;
    }

    // The menu is rebuilt first, so ticks and actions reflect the processor as it is now. A
    // missing path records a non-fatal failure and returns a default item with no action, no
    // submenu and no tick, so the caller can go on.
    const juce::PopupMenu::Item& item (const juce::StringArray& path)
    {
        window().initMorePopupMenu();
        const auto* found = findItem (window().moreMenu, path);
        if (found == nullptr)
        {
            ADD_FAILURE() << "no item " << path.joinIntoString (" > ");
            static const juce::PopupMenu::Item none;
            return none;
        }
        return *found;
    }

    bool isTicked (const juce::StringArray& path) { return item (path).isTicked; }

    /** Rebuilds the menu and runs an item's action, as choosing it does. */
    void choose (const juce::StringArray& path)
    {
        const auto& chosen = item (path);
        ASSERT_TRUE (chosen.action != nullptr) << path.joinIntoString (" > ");
        // The std::function is copied before it is called, because the action may rebuild moreMenu
        // and destroy the item that chosen refers to.
        const auto action = chosen.action; // the action may rebuild the menu
        action();
    }

    /** The texts of the ticked items of a submenu. */
    juce::StringArray tickedIn (const juce::StringArray& submenu)
    {
        juce::StringArray ticked;
        // An item without a submenu, including the default item returned for a missing path,
        // yields an empty list.
        const auto* menu = item (submenu).subMenu.get();
        if (menu == nullptr)
            return ticked;
        for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        return ticked;
    }

    static juce::XmlElement& productFile()
    {
        // Constructed once per process with the same names the processor uses, then reused by
        // every later read of the product file.
        static GlobalSettings store ("Orvane", "Zentrova");
        return store.loadProductSettings (true);
    }

    static juce::XmlElement& makerFile()
    {
        // Same pattern as productFile, but reads the maker-wide file that the left-handed mouse,
        // notification and OpenGL switches write.
        static GlobalSettings store ("Orvane", "Zentrova");
        return store.loadGlobalSettings (true);
    }
};

// Nine powers of two from 32 to 8192, in the order the submenu lists them after "Auto" and its
// separator.
const juce::StringArray tailSizeTexts{ "32", "64", "128", "256", "512", "1024", "2048", "4096", "8192" };

//==============================================================================
TEST_F (WindowOptionsTest, TheMenuHoldsItsItemsInOrder)
{
    window().initMorePopupMenu();
    EXPECT_EQ (
        orvane::test::menuTexts (window().moreMenu),
        "Tail Block Size|Case Sound|-|Clipboard|-|Show Notifications|Left-Handed Mouse|-|OpenGL Drawing|"
        "Graphics|Window Size|-|Visit Website|About");
    EXPECT_EQ (orvane::test::menuTexts (*item ({ "Tail Block Size" }).subMenu),
               "Auto|-|" + tailSizeTexts.joinIntoString ("|"));
    EXPECT_EQ (orvane::test::menuTexts (*item ({ "Graphics" }).subMenu), "Brightness|Contrast|-|Reset");
    const auto steps = "-30%|-25%|-20%|-15%|-10%|-5%|0%|+5%|+10%|+15%|+20%|+25%|+30%";
    EXPECT_EQ (orvane::test::menuTexts (*item ({ "Graphics", "Brightness" }).subMenu), steps);
    EXPECT_EQ (orvane::test::menuTexts (*item ({ "Graphics", "Contrast" }).subMenu), steps);
    EXPECT_EQ (orvane::test::menuTexts (*item ({ "Window Size" }).subMenu), "Small|Normal|Large");
    EXPECT_EQ (orvane::test::menuTexts (*item ({ "Clipboard" }).subMenu), "Copy Settings|Paste Settings");

    // Rebuilding does not pile up items.
    window().initMorePopupMenu();
    // Three builds in total; 10 is the count of non-separator top-level items from the expected
    // texts above, so any duplication would raise it.
    window().initMorePopupMenu();
    EXPECT_EQ (window().moreMenu.getNumItems(), 10) << "separators not counted";
}

TEST_F (WindowOptionsTest, TheTailBlockSizeTickFollowsTheProcessor)
{
    struct Case
    {
        int size;
        juce::StringArray ticked;
    };
    // Zero ticks "Auto" and exact sizes tick their own text. 100 and -1 match no item, so nothing
    // is ticked.
    for (const auto& c : { Case{ 0, { "Auto" } }, Case{ 32, { "32" } }, Case{ 512, { "512" } },
                           Case{ 8192, { "8192" } }, Case{ 100, {} }, Case{ -1, {} } })
    {
        SCOPED_TRACE (c.size);
        processor->tailBlockSize = c.size;
        EXPECT_EQ (tickedIn ({ "Tail Block Size" }), c.ticked);
    }
}

TEST_F (WindowOptionsTest, ATailBlockSizeGoesToAllEnginesAndReloadsTheLoSet)
{
    struct Case
    {
        const char* text;
        int stored, engineSize;
    };
    // "Auto" stores 0 in the processor and the product file, yet the engines receive 8192.
    for (const auto& c : { Case{ "512", 512, 512 }, Case{ "Auto", 0, 8192 } })
    {
        SCOPED_TRACE (c.text);
        choose ({ "Tail Block Size", c.text });

        EXPECT_EQ (processor->tailBlockSize, c.stored);
        EXPECT_EQ (productFile().getIntAttribute (GlobalSettings::tailBlockSizeKey, -99), c.stored);
        for (size_t path = 0; path < 3; ++path)
        {
            SCOPED_TRACE (path);
            for (auto& engine : processor->engines[path])
                EXPECT_EQ (engine.getTailBlockSize(), c.engineSize);

            auto& lo = processor->engines[path][0];
            EXPECT_TRUE (lo.isPrepared()) << "the Lo set is loaded at once";
            // The Lo tail is never shorter than twice the head: a tail block of 512 with a head of
            // 512 gives max(512, 1024) = 1024.
            EXPECT_EQ (lo.getTailSize(), std::max (c.engineSize, 2 * lo.getHeadSize()));
            EXPECT_FALSE (processor->engines[path][1].isPrepared()) << "the Hi set waits for its next load";
        }
    }
}

TEST_F (WindowOptionsTest, WithHiPlayingATailBlockSizeReloadsTheHiSetAlone)
{
    // "Dynamic" at "Hi": the "Hi" set plays and the "Lo" set holds nothing. A new tail block size
    // reaches the engines that play at once, and the idle set stays unloaded.
    setFromHost (*processor->dynamic, 1.0f);
    // With "Dynamic" at 1, preparing at 48 kHz and 512 samples leaves set 1 active. The ASSERT
    // stops the test if setup does not reach that state.
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    ASSERT_EQ (processor->activeSet.load(), 1);

    choose ({ "Tail Block Size", "2048" });

    EXPECT_EQ (processor->activeSet.load(), 1);
    for (size_t path = 0; path < 3; ++path)
    {
        SCOPED_TRACE (path);
        auto& hi = processor->engines[path][1];
        EXPECT_TRUE (hi.isPrepared());
        EXPECT_EQ (hi.getHeadSize(), 512);
        EXPECT_EQ (hi.getTailSize(), 2048) << "the playing set keeps its old tail block size";

        auto& lo = processor->engines[path][0];
        EXPECT_EQ (lo.getTailBlockSize(), 2048) << "for its next load";
        EXPECT_FALSE (lo.isPrepared());
        EXPECT_EQ (lo.getLoadedResponse().getNumSamples(), 0) << "the idle set holds its response";
    }
}

TEST_F (WindowOptionsTest, CaseSoundTogglesAndIsWritten)
{
    // Starting from a known true means the first loop pass expects a tick; each choice then flips
    // the value. Trace: true is ticked, choosing writes false and 0; the next pass expects no
    // tick, choosing writes true and 1.
    processor->caseSound = true; // whatever an earlier test left in the settings file
    for (const bool expected : { false, true, false })
    {
        EXPECT_EQ (isTicked ({ "Case Sound" }), !expected);
        choose ({ "Case Sound" });
        EXPECT_EQ (processor->caseSound, expected);
        EXPECT_EQ (productFile().getIntAttribute (GlobalSettings::caseSoundKey, -1), expected ? 1 : 0);
    }
}

TEST_F (WindowOptionsTest, LeftHandedMouseReachesEveryControlAtOnce)
{
    auto& w = window();
    processor->leftHandedMouse = false; // whatever an earlier test left in the maker-wide file
    for (const bool expected : { true, false })
    {
        SCOPED_TRACE (expected);
        choose ({ "Left-Handed Mouse" });
        EXPECT_EQ (processor->leftHandedMouse, expected);
        EXPECT_EQ (makerFile().getIntAttribute (GlobalSettings::leftHandedMouseKey, -1), expected ? 1 : 0);
        // The counts are asserted so the loops below cannot pass over an empty or short list of
        // controls.
        ASSERT_EQ (w.knobs.size(), 10);
        ASSERT_GE (w.switches.size(), 11);
        for (auto* knob : w.knobs)
            EXPECT_EQ (knob->leftHandedMouse, expected);
        for (auto* button : w.switches)
            EXPECT_EQ (button->leftHandedMouse, expected);
        EXPECT_EQ (isTicked ({ "Left-Handed Mouse" }), expected);
    }
}

TEST_F (WindowOptionsTest, TheMakerWideSwitchesFollowTheFileWhenTheMenuOpens)
{
    // Another instance writes the maker-wide file; this menu reads it when it is built.
    GlobalSettings other ("Orvane", "Zentrova");
    struct Case
    {
        int notifications, openGL;
    };
    // The four pairs cover each switch both on and off while the other is in both states, so a
    // menu that read one key for both would fail.
    for (const auto& c : { Case{ 0, 1 }, Case{ 1, 0 }, Case{ 1, 1 }, Case{ 0, 0 } })
    {
        SCOPED_TRACE (juce::String (c.notifications) + " " + juce::String (c.openGL));
        // A separate GlobalSettings plays the other instance. isTicked rebuilds the menu, which
        // rereads the file, and processor->useOpenGL is expected to follow that read too.
        other.loadGlobalSettings (true);
        other.setGlobalInt (GlobalSettings::notificationsEnabledKey, c.notifications, false);
        other.setGlobalInt (GlobalSettings::accelerateGuiKey, c.openGL, true);

        EXPECT_EQ (isTicked ({ "Show Notifications" }), c.notifications == 1);
        EXPECT_EQ (isTicked ({ "OpenGL Drawing" }), c.openGL == 1);
        EXPECT_EQ (processor->useOpenGL, c.openGL == 1);
    }
}

TEST_F (WindowOptionsTest, TheNotificationsSwitchWritesTheOppositeOfItsTick)
{
    GlobalSettings other ("Orvane", "Zentrova");
    other.loadGlobalSettings (true);
    other.setGlobalInt (GlobalSettings::notificationsEnabledKey, 1, true);

    // The file starts at 1, so the first choice writes 0, the next 1, then 0 again; each write
    // negates what the tick showed.
    for (const int expected : { 0, 1, 0 })
    {
        choose ({ "Show Notifications" });
        EXPECT_EQ (makerFile().getIntAttribute (GlobalSettings::notificationsEnabledKey, -1), expected);
    }
}

TEST_F (WindowOptionsTest, TurningOpenGLOffDetachesAndIsWritten)
{
    GlobalSettings other ("Orvane", "Zentrova");
    other.loadGlobalSettings (true);
    // OpenGL starts on in the file, so a single choice must turn it off, detach the context and
    // write 0.
    other.setGlobalInt (GlobalSettings::accelerateGuiKey, 1, true);

    choose ({ "OpenGL Drawing" });
    EXPECT_FALSE (processor->useOpenGL);
    EXPECT_FALSE (window().openGLContext.isAttached());
    EXPECT_EQ (makerFile().getIntAttribute (GlobalSettings::accelerateGuiKey, -1), 0);
}

TEST_F (WindowOptionsTest, TheWindowSizeTickFollowsTheScale)
{
    struct Case
    {
        double scale;
        juce::StringArray ticked;
    };
    // The bands the cases fix: Small from 0.5 to below 0.99, Normal from 0.99 to 1.01, Large above
    // 1.01 up to 2.0, and no tick below 0.5 or above 2.0. The pairs 0.9899/0.99 and 1.01/1.0101
    // sit on either side of each edge.
    for (const auto& c :
         { Case{ 0.5, { "Small" } }, Case{ 0.75, { "Small" } }, Case{ 0.9899, { "Small" } },
           Case{ 0.99, { "Normal" } }, Case{ 1.01, { "Normal" } }, Case{ 1.0101, { "Large" } },
           Case{ 2.0, { "Large" } }, Case{ 0.49, {} }, Case{ 2.01, {} } })
    {
        SCOPED_TRACE (c.scale);
        processor->windowScale = c.scale;
        EXPECT_EQ (tickedIn ({ "Window Size" }), c.ticked);
    }
}

TEST_F (WindowOptionsTest, AWindowSizeResizesTheFrameAndIsWrittenAtOnce)
{
    // The stored scale is one the frame reopens at this size from: 474 / 633 would give 474 x 509.
    struct Case
    {
        const char* text;
        int width, height;
        double scale;
    };
    // Large stores 791 / 633, about 1.2496, rather than a rounded value, so the frame reopens at
    // exactly 791 wide.
    for (const auto& c : { Case{ "Large", 791, 850, 791.0 / 633.0 }, Case{ "Small", 474, 510, 0.75 },
                           Case{ "Normal", 633, 680, 1.0 } })
    {
        SCOPED_TRACE (c.text);
        // Running the timer first flushes any pending save, so a timer found pending afterwards
        // was set by this choice.
        editor->timerCallback(); // no save pending before the choice
        choose ({ "Window Size", c.text });

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_DOUBLE_EQ (processor->windowScale, c.scale);
        EXPECT_NEAR (productFile().getDoubleAttribute (GlobalSettings::windowSizeKey), c.scale, 1.0e-9);
        // Besides the immediate write, a delayed save of saveDelayMs is also expected to be
        // scheduled.
        EXPECT_EQ (editor->getPendingTimerMs(), OrvaneProcessorEditor::saveDelayMs) << "and again later";
    }
}

TEST_F (WindowOptionsTest, BrightnessAndContrastRenderThenRebuild)
{
    auto& w = window();
    auto& shared = *processor->sharedData;

    struct Case
    {
        juce::StringArray path;
        float brightness, contrast;
        const char *brightnessText, *contrastText;
    };
    // The second "+10%" repeats an unchanged value to check that it still renders and rebuilds.
    // Contrast leaves brightness at 0.1, and "Reset" returns both to zero.
    const Case cases[] = {
        { { "Graphics", "Brightness", "+10%" }, 0.1f, 0.0f, "+10%", "0%" },
        { { "Graphics", "Brightness", "+10%" }, 0.1f, 0.0f, "+10%", "0%" }, // renders again
        { { "Graphics", "Contrast", "-25%" }, 0.1f, -0.25f, "+10%", "-25%" },
        { { "Graphics", "Reset" }, 0.0f, 0.0f, "0%", "0%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.joinIntoString (" > "));
        choose (c.path);

        EXPECT_EQ (processor->brightness, c.brightness);
        EXPECT_EQ (processor->contrast, c.contrast);
        EXPECT_FLOAT_EQ (
            static_cast<float> (productFile().getDoubleAttribute (GlobalSettings::brightnessKey)),
            c.brightness);
        EXPECT_FLOAT_EQ (static_cast<float> (productFile().getDoubleAttribute (GlobalSettings::contrastKey)),
                         c.contrast);
        // While rendering runs, the overlay is shown and its timer runs. The ASSERT below stops
        // the case if the overlay never hides.
        EXPECT_TRUE (w.loadingOverlay.isVisible());
        EXPECT_TRUE (w.loadingOverlay.isTimerRunning());

        ASSERT_TRUE (orvane::test::dispatchMessagesUntil ([&] { return !w.loadingOverlay.isVisible(); }));
        EXPECT_FALSE (w.loadingOverlay.isTimerRunning());
        EXPECT_FALSE (shared.hasPendingCompletion (&w));
        EXPECT_EQ (shared.getBrightness(), c.brightness);
        EXPECT_EQ (shared.getContrast(), c.contrast);

        // Rebuilt with the new pictures, once.
        EXPECT_EQ (w.knobs.size(), 10);
        EXPECT_TRUE (w.casePicture.getImage() ==
                     shared.images[static_cast<size_t> (SharedData::firstPhotograph + w.shownPictureIndex)]);
        // The lock-restore timer check is skipped where window timers may fire before the test can
        // observe them.
        if (!orvane::test::windowTimersMayOutrunTests)
        {
            EXPECT_TRUE (w.isTimerRunning (OrvanePluginWindow::lockRestoreTimer));
        }

        // The "Graphics" submenu holds only submenus and "Reset", so none of its own items is
        // ticked.
        EXPECT_TRUE (tickedIn ({ "Graphics" }).isEmpty());
        EXPECT_EQ (tickedIn ({ "Graphics", "Brightness" }), juce::StringArray (c.brightnessText));
        EXPECT_EQ (tickedIn ({ "Graphics", "Contrast" }), juce::StringArray (c.contrastText));
    }
}

TEST_F (WindowOptionsTest, ABrightnessReadFromTheFileOffTheStepsTicksNone)
{
    // 0.12 is not one of the 5% steps, so no brightness item is ticked, while -0.05 matches the
    // "-5%" contrast step exactly.
    processor->brightness = 0.12f;
    processor->contrast = -0.05f;
    EXPECT_TRUE (tickedIn ({ "Graphics", "Brightness" }).isEmpty());
    EXPECT_TRUE (item ({ "Graphics", "Contrast", "-5%" }).isTicked);
}

TEST_F (WindowOptionsTest, CopyAndPasteCarryTheStateThroughTheClipboard)
{
    // Values are copied at drive 0.3 and chain1 1.0, changed to 0.9 and 0.0, and the paste must
    // restore the copied pair.
    setFromHost (*processor->drive, 0.3f);
    setFromHost (*processor->chain1, 1.0f);
    choose ({ "Clipboard", "Copy Settings" });
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("Drive"));

    setFromHost (*processor->drive, 0.9f);
    setFromHost (*processor->chain1, 0.0f);
    choose ({ "Clipboard", "Paste Settings" });
    EXPECT_FLOAT_EQ (processor->drive->getValue(), 0.3f);
    EXPECT_FLOAT_EQ (processor->chain1->getValue(), 1.0f);
}

TEST_F (WindowOptionsTest, AboutShowsThePanel)
{
    EXPECT_FALSE (window().aboutWindow.isVisible());
    choose ({ "About" });
    EXPECT_TRUE (window().aboutWindow.isVisible());
}

TEST_F (WindowOptionsTest, AnItemChosenAsTheWindowClosesDoesNothing)
{
    // What an action could change: the processor's settings and both settings files.
    const auto state = [this]
    {
        // The snapshot joins the processor's settings with the text of both settings files, so any
        // change made by a late action shows up as a difference.
        const auto& p = *processor;
        return juce::StringArray{ juce::String (p.caseSound ? 1 : 0),
                                  juce::String (p.tailBlockSize),
                                  juce::String (p.brightness),
                                  juce::String (p.contrast),
                                  juce::String (p.windowScale),
                                  juce::String (p.leftHandedMouse ? 1 : 0),
                                  juce::String (p.useOpenGL ? 1 : 0),
                                  productFile().toString(),
                                  makerFile().toString() }
            .joinIntoString ("\n");
    };

    const juce::StringArray paths[] = {
        { "Tail Block Size", "512" },
        { "Tail Block Size", "Auto" },
        { "Case Sound" },
        { "Clipboard", "Copy Settings" },
        { "Show Notifications" },
        { "Left-Handed Mouse" },
        { "OpenGL Drawing" },
        { "Graphics", "Brightness", "+10%" },
        { "Graphics", "Contrast", "-25%" },
        { "Graphics", "Reset" },
        { "Window Size", "Large" },
        { "About" },
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.joinIntoString (" > "));
        // Each pass closes the editor at its end, so the window is reopened before the next item
        // is looked up.
        if (editor == nullptr)
            openEditor();

        // As the menu does once an item is chosen: the action waits in the message queue.
        const auto action = item (path).action;
        ASSERT_TRUE (action != nullptr);
        const auto before = state();
        // The action is queued as the menu queues it, then the window closes before messages run.
        // After 50 ms of dispatching, the snapshot must match the one taken before.
        juce::MessageManager::callAsync (action);

        closeEditor();
        orvane::test::dispatchMessagesFor (50);
        EXPECT_EQ (state(), before);
    }
}

} // namespace

// The window's display refresh and lock restore, its clicks on the photograph and the hidden spot,
// the lock messages of its controls and the preset selector's change message.

#include "tests/editor/EditorTestFixture.h"

#include "framework/core/SharedData.h"
#include "framework/ui/ControlMenu.h"

namespace
{

using orvane::test::EditorTest;

// Drives the window's handlers directly. tick calls the refresh timer's callback itself, so each
// refresh runs at a known point instead of whenever the real timer fires.
class WindowEventsTest : public EditorTest
{
protected:
    void tick() { window().timerCallback (OrvanePluginWindow::refreshTimer); }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }

    // Builds a mouse-down event at window coordinates and hands it straight to the window's
    // mouseDown.
    void click (int x, int y) { window().mouseDown (orvane::test::makeMouseDown (window(), { x, y })); }

    /** The top bar puts the "Bypass" switch first in the list, always locked and without a lock
        menu; where the top bar has not done so, the test does it the same way. */
    void ensureBypassSwitch()
    {
        auto& w = window();
        // Returns early so the switch is never inserted twice.
        if (w.switches.contains (&w.bypassSwitch))
            return;
        const auto& image = processor->sharedData->images[SharedData::bypassOn];
        // Bypass goes first among the switches, which is why it leads the switch part of every
        // lock list, for example "Drive|Mono|Bypass|Chain 1".
        w.switches.insert (0, &w.bypassSwitch);
        w.bypassSwitch.setup (processor->bypass, image, image, 597, 15);
        // Bypass is always locked and cannot be unlocked, so both lock all and unlock all leave it
        // in the list.
        w.bypassSwitch.lockable = false;
        w.bypassSwitch.locked = true;
    }

    /** Loads set 0 and brings each of its engines to a pending rebuild, which holds until the next
        block: the engine counts as loading for the window. */
    void makeSetZeroLoading()
    {
        processor->loadImpulseResponses (0);
        juce::AudioBuffer<float> block (2, 256);
        for (auto& path : processor->engines)
        {
            auto& engine = path[0];
            ASSERT_TRUE (engine.isPrepared());
            // Passing true to setParameters asks the engine to rebuild with its current settings.
            // Silent blocks are then processed until the state leaves steady, at most 1000 times,
            // and it must then read requested.
            engine.setParameters (engine.getSettings(), true);
            for (int i = 0; i < 1000 && engine.getSwitchState() == zarnik::ConvolverEngine::steady; ++i)
            {
                // Cleared every pass, so each block enters the engine silent.
                block.clear();
                engine.process (block, block.getNumSamples());
            }
            ASSERT_EQ (engine.getSwitchState(), zarnik::ConvolverEngine::requested);
        }
    }

    // Joins names with "|", the separator parameterLockText uses, so lists compare as text.
    static juce::String lockText (const juce::StringArray& names) { return names.joinIntoString ("|"); }
};

/** The parameter names in the window's walking order: knobs, then switches. */
const juce::StringArray knobNames{ "Drive", "Mono",  "Stereo",     "Resonate",   "Dry",
                                   "Wet",   "Pitch", "Modulation", "Trip Speed", "Trip Spread" };
// The order matters: lock-all text is expected to be every knob name and then every switch name,
// joined in this order.
const juce::StringArray switchNames{ "Bypass",    "Mono Enable", "Stereo Enable", "Resonate Enable",
                                     "Soft Clip", "Chain 1",     "Chain 2",       "Pillow",
                                     "Dynamic",   "Howl",        "Trip Sync",     "Trip Enable" };

//==============================================================================
TEST_F (WindowEventsTest, KnobsFollowTheHostButNotWhileDragged)
{
    auto& knobs = window().knobs;
    ASSERT_EQ (knobs.size(), knobNames.size());

    for (int held = 0; held < knobs.size(); ++held)
    {
        SCOPED_TRACE (knobNames[held]);
        // Even knobs set everything to 1 and hold, odd knobs set 0, so the held knob's old value
        // is always 1 - value.
        const float value = held % 2 == 0 ? 1.0f : 0.0f;
        // All knobs first move to the opposite value and a tick shows it. A change made while held
        // is then visible as a difference.
        for (auto* knob : knobs)
            setFromHost (*knob->getParameter(), held % 2 == 0 ? 0.0f : 1.0f);
        tick();

        knobs[held]->mouseIsDown = true;
        for (auto* knob : knobs)
            setFromHost (*knob->getParameter(), value);
        tick();

        for (int k = 0; k < knobs.size(); ++k)
        {
            auto& knob = *knobs[k];
            const auto shown = knob.getValue();
            if (k == held)
                EXPECT_DOUBLE_EQ (shown, 1.0 - value) << "a dragged knob stays where the mouse has it";
            else
            {
                EXPECT_NEAR (shown, value, 1.0e-6) << knobNames[k];
                // The value label is refreshed with the value, using the knob's own text
                // conversion.
                EXPECT_EQ (knob.getValueLabel().getText(), knob.getTextFromValue (shown)) << knobNames[k];
            }
        }

        knobs[held]->mouseIsDown = false;
        // Once released, the next tick alone brings the knob to the host's value.
        tick();
        EXPECT_NEAR (knobs[held]->getValue(), value, 1.0e-6) << "catches up after the release";
    }
}

TEST_F (WindowEventsTest, SwitchesFollowTheirParameters)
{
    // A switch is on only above 0.5, so 0.7 turns it on and 0.3 turns it off.
    for (const float value : { 1.0f, 0.0f, 0.7f, 0.3f })
    {
        SCOPED_TRACE (value);
        for (auto* button : window().switches)
            setFromHost (*button->getParameter(), value);
        tick();
        for (auto* button : window().switches)
            EXPECT_EQ (button->getToggleState(), value > 0.5f) << button->getParameter()->getName (50);
    }
}

TEST_F (WindowEventsTest, TripEnableShowsThePathGainsOnTheLevelKnobs)
{
    auto& w = window();
    // The gains published by the processor per path. While trip is enabled these are what the
    // level knobs display.
    const std::array<float, 3> gains{ 0.125f, 0.5f, 0.875f };
    for (size_t k = 0; k < gains.size(); ++k)
        processor->publishedPathGains[k].store (gains[k]);
    for (auto* parameter : { processor->mono, processor->stereo, processor->resonate })
        setFromHost (*parameter, 0.25f);

    // The stereo knob is held, yet it still shows its path gain instead of staying put.
    w.stereoKnob.mouseIsDown = true; // even a dragged level knob shows the modulated level
    setFromHost (*processor->tripEnable, 1.0f);
    tick();

    zarnik::ZarnikKnob* const levelKnobs[] = { &w.monoKnob, &w.stereoKnob, &w.resonateKnob };
    for (size_t k = 0; k < gains.size(); ++k)
        EXPECT_NEAR (levelKnobs[k]->getValue(), gains[k], 1.0e-6) << k;
    EXPECT_FLOAT_EQ (processor->mono->getValue(), 0.25f) << "the parameters keep their values";

    w.stereoKnob.mouseIsDown = false;
    setFromHost (*processor->tripEnable, 0.0f);
    tick();
    // With trip off again, every level knob shows its parameter's 0.25, the held one included once
    // it is released.
    for (auto* knob : levelKnobs)
        EXPECT_NEAR (knob->getValue(), 0.25, 1.0e-6);
}

TEST_F (WindowEventsTest, TripSyncSetsTheSpeedStepOnTheNextTick)
{
    auto& w = window();
    // Free running uses one parameter step as the knob interval.
    const auto freeStep = 1.0 / processor->tripSpeed->getNumSteps();
    EXPECT_DOUBLE_EQ (w.tripSpeedKnob.getInterval(), freeStep);

    setFromHost (*processor->tripSync, 1.0f);
    EXPECT_DOUBLE_EQ (w.tripSpeedKnob.getInterval(), freeStep) << "nothing changes before the tick";
    tick();
    EXPECT_TRUE (w.shownTripSync);
    // Synced, the trip speed knob moves in steps of 0.05. The step only changes on a tick, never
    // directly on the parameter change.
    EXPECT_DOUBLE_EQ (w.tripSpeedKnob.getInterval(), 0.05);

    setFromHost (*processor->tripSync, 0.0f);
    tick();
    EXPECT_FALSE (w.shownTripSync);
    EXPECT_DOUBLE_EQ (w.tripSpeedKnob.getInterval(), freeStep);
}

TEST_F (WindowEventsTest, TheDriveLampShowsInputLevelAndDrive)
{
    auto& follower = processor->inputFollower;
    // The follower's output gain settles at 1 after 44 level reads, one per tick.
    ticks (50);

    struct Case
    {
        float input, drive;
    };
    for (const auto& c : { Case{ 0.0f, 0.0f }, Case{ 0.0f, 0.25f }, Case{ 0.0f, 0.5f }, Case{ 0.0f, 0.75f },
                           Case{ 0.0f, 1.0f }, Case{ 0.05f, 0.5f }, Case{ 0.05f, 1.0f }, Case{ 0.2f, 1.0f } })
    {
        SCOPED_TRACE (juce::String (c.input) + " " + juce::String (c.drive));
        // One second of constant input per channel at 44.1 kHz, run through the follower in a
        // single block.
        juce::AudioBuffer<float> input (2, 44100);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), c.input, input.getNumSamples());
        follower.processBlock (input.getNumSamples(), input.getArrayOfReadPointers(), false);
        setFromHost (*processor->drive, c.drive);

        // The expected level is the mean of the two envelopes, capped at 1.
        const auto level =
            std::min (1.0, (follower.getEnvelope (0) + follower.getEnvelope (1)) / 2.0); // output gain 1
        // Expected lamp value: s = 9·level·drive + 0.2·drive; below 0.1 it is 0, otherwise (s -
        // 0.1)·1.25 clamped to 0..1. For example, with no input, drive 0.5 gives s = 0.1 and a
        // lamp of 0, while drive 1 gives s = 0.2 and a lamp of 0.125.
        const auto s = 9.0 * level * c.drive + 0.2 * c.drive;
        const auto expected = juce::jlimit (0.0, 1.0, s < 0.1 ? 0.0 : (s - 0.1) * 1.25);
        // The lamp may round to its own interval, so it is allowed half an interval of error.
        tick();
        // The lamp's slider keeps its value on its own step.
        EXPECT_NEAR (window().driveLamp.getValue(), expected, window().driveLamp.getInterval() / 2 + 1.0e-6);
    }
}

TEST_F (WindowEventsTest, ThePhotographFollowsThePictureIndex)
{
    for (const int index : { 3, 7, 0, 5, 1 })
    {
        SCOPED_TRACE (index);
        // Only the stored index changes. The tick has to pick it up and show photograph
        // firstPhotograph + index.
        processor->pictureIndex.store (index);
        tick();
        EXPECT_EQ (window().shownPictureIndex, index);
        EXPECT_TRUE (
            window().casePicture.getImage() ==
            processor->sharedData->images[static_cast<size_t> (SharedData::firstPhotograph + index)]);
    }
}

TEST_F (WindowEventsTest, OnePositionCaptionOfEachControlIsActive)
{
    auto& w = window();
    struct Case
    {
        juce::AudioProcessorParameter* parameter;
        float value;
        std::vector<ZarnikLabel*> captions;
        size_t active;
    };
    // Exactly one caption per control takes the active colour. For pitch, 0 lights Lo, 0.5 lights
    // Off and 1 lights Hi.
    const std::vector<Case> cases{
        { processor->dynamic, 1.0f, { w.dynamicLoCaption, w.dynamicHiCaption }, 1 },
        { processor->dynamic, 0.0f, { w.dynamicLoCaption, w.dynamicHiCaption }, 0 },
        { processor->pitch, 0.0f, { w.pitchLoCaption, w.pitchOffCaption, w.pitchHiCaption }, 0 },
        { processor->pitch, 1.0f, { w.pitchLoCaption, w.pitchOffCaption, w.pitchHiCaption }, 2 },
        { processor->pitch, 0.5f, { w.pitchLoCaption, w.pitchOffCaption, w.pitchHiCaption }, 1 },
        { processor->howl, 1.0f, { w.howlOffCaption, w.howlOnCaption }, 1 },
        { processor->howl, 0.0f, { w.howlOffCaption, w.howlOnCaption }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter->getName (50) + " " + juce::String (c.value));
        setFromHost (*c.parameter, c.value);
        tick();
        for (size_t i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ (c.captions[i]->findColour (juce::Label::textColourId),
                       i == c.active ? w.activeCaptionColour : w.inactiveCaptionColour)
                << i;
    }
}

TEST_F (WindowEventsTest, TheLoadingBarCountsReadyPathsAndCreeps)
{
    auto& w = window();
    auto& p = *processor;

    // No engine is busy: full bar, no creep.
    p.loadingProgressCreep = 0.3;
    // With no engine loading, the bar is full and the tick resets the creep to 0.
    tick();
    EXPECT_DOUBLE_EQ (w.loadingBar.value, 1.0);
    EXPECT_DOUBLE_EQ (p.loadingProgressCreep, 0.0);

    makeSetZeroLoading();

    struct Case
    {
        std::array<float, 3> enables;
        double base, creepPerTick;
    };
    // Each disabled path counts as ready. Zero to three ready paths give a base of 0.25, 0.5, 0.75
    // and 1. Creep is 0.0021 per tick with none ready, 0.0016 with one, and nothing with two or
    // more.
    for (const auto& c : { Case{ { 1, 1, 1 }, 0.25, 0.0021 }, Case{ { 0, 1, 1 }, 0.5, 0.0016 },
                           Case{ { 0, 0, 1 }, 0.75, 0.0 }, Case{ { 0, 0, 0 }, 1.0, 0.0 } })
    {
        SCOPED_TRACE (c.base);
        setFromHost (*p.monoEnable, c.enables[0]);
        setFromHost (*p.stereoEnable, c.enables[1]);
        setFromHost (*p.resonateEnable, c.enables[2]);
        // The creep is zeroed before each case so that tick n reads base + n·creepPerTick.
        p.loadingProgressCreep = 0.0;
        for (int n = 1; n <= 10; ++n)
        {
            tick();
            EXPECT_NEAR (w.loadingBar.value, c.base + n * c.creepPerTick, 1.0e-6) << n;
        }
    }

    // With nothing ready the creep restarts once the bar would pass its end.
    for (auto* enable : { p.monoEnable, p.stereoEnable, p.resonateEnable })
        setFromHost (*enable, 1.0f);
    // 0.25 + 0.7485 + 0.0021 = 1.0006 would overshoot, so this tick shows a full bar and restarts
    // the creep at 0.
    p.loadingProgressCreep = 0.7485;
    tick();
    EXPECT_DOUBLE_EQ (w.loadingBar.value, 1.0);
    EXPECT_DOUBLE_EQ (p.loadingProgressCreep, 0.0);
    tick();
    // On the next tick the creep starts over: 0.25 + 0.0021 = 0.2521.
    EXPECT_NEAR (w.loadingBar.value, 0.2521, 1.0e-6);
}

TEST_F (WindowEventsTest, TheBellIsLitWhileTheNotificationListIsOpen)
{
    auto& w = window();
    for (const bool open : { true, false, true })
    {
        // The bell's toggle follows the list's visibility on the next tick, whichever way it
        // changes.
        w.notificationWindow.setVisible (open);
        tick();
        EXPECT_EQ (w.notificationsButton.getToggleState(), open);
    }
}

//==============================================================================
TEST_F (WindowEventsTest, AClickOnThePhotographRequestsACaseHit)
{
    struct Case
    {
        int x, y;
        bool caseSound, hit;
        float gain, extraRate;
    };
    // Clicks hit the photograph for x from 51 to 381; 50, 382, and y of 105 or 448 miss. The inner
    // area, x 117 to 315 and y 188 to 362, gives gain 2 with extra rate 1. Anywhere else in the
    // photograph gives gain 1 with none. With caseSound off, no click hits.
    const Case cases[] = {
        { 50, 200, true, false, 0, 0 },   { 51, 200, true, true, 1, 0 },   { 116, 200, true, true, 1, 0 },
        { 117, 200, true, true, 2, 1 },   { 315, 362, true, true, 2, 1 },  { 316, 362, true, true, 1, 0 },
        { 200, 187, true, true, 1, 0 },   { 200, 363, true, true, 1, 0 },  { 381, 447, true, true, 1, 0 },
        { 382, 300, true, false, 0, 0 },  { 200, 105, true, false, 0, 0 }, { 200, 448, true, false, 0, 0 },
        { 200, 250, false, false, 0, 0 }, { 200, 250, true, true, 2, 1 },  { 60, 120, true, true, 1, 0 },
    };

    int expectedSlap = processor->slapIndex.load();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        processor->caseSound = c.caseSound;
        // The -1 sentinels show whether a click wrote anything at all.
        processor->caseHitGain.store (-1.0f);
        processor->caseHitExtraRate.store (-1.0f);
        processor->caseHitJitter.store (-1.0);

        click (c.x, c.y);

        if (c.hit)
        {
            // Every hit advances the slap index through 0 to 5 and back to 0. Misses leave it
            // alone.
            expectedSlap = expectedSlap >= 5 ? 0 : expectedSlap + 1;
            EXPECT_FLOAT_EQ (processor->caseHitGain.load(), c.gain);
            EXPECT_FLOAT_EQ (processor->caseHitExtraRate.load(), c.extraRate);
            // The jitter of each hit lies in [0, 0.5).
            EXPECT_GE (processor->caseHitJitter.load(), 0.0);
            EXPECT_LT (processor->caseHitJitter.load(), 0.5);
        }
        else
        {
            EXPECT_FLOAT_EQ (processor->caseHitGain.load(), -1.0f) << "no hit";
        }
        EXPECT_EQ (processor->slapIndex.load(), expectedSlap);
    }
}

TEST_F (WindowEventsTest, EveryThirdClickInTheHiddenSpotStartsTheHiddenSample)
{
    // Sound on the photograph is off, so clicks outside the spot request no case hit.
    processor->caseSound = false;
    // Clicks: in the spot (corners included), or elsewhere, which neither counts nor resets.
    struct Click
    {
        int x, y;
        bool starts;
    };
    // The spot spans x 463 to 595 and y 432 to 462, corners included. Only counted clicks advance
    // the count. The 6th click is the 3rd counted and starts the sample, and the count then
    // restarts, so the 11th click starts it again.
    const Click clicks[] = {
        { 463, 432, false }, { 10, 10, false },   { 462, 440, false }, { 595, 462, false },
        { 300, 300, false }, { 500, 450, true },  { 500, 463, false }, { 596, 450, false },
        { 500, 450, false }, { 470, 440, false }, { 590, 460, true },
    };
    for (size_t i = 0; i < std::size (clicks); ++i)
    {
        SCOPED_TRACE (i);
        processor->hiddenSampleTrigger.store (false);
        click (clicks[i].x, clicks[i].y);
        EXPECT_EQ (processor->hiddenSampleTrigger.load(), clicks[i].starts);
    }
}

TEST_F (WindowEventsTest, AClickOnTheWindowClosesOpenValueEditors)
{
    auto& knob = window().driveKnob;
    knob.valueEditable = true;
    knob.openValueEditor();
    auto* valueEditor = knob.getValueEditor();
    ASSERT_NE (valueEditor, nullptr);
    ASSERT_TRUE (valueEditor->isVisible());
    // The editor's timer is stopped first, so the restart observed after the click can only come
    // from the click.
    valueEditor->stopTimer();

    click (600, 300);
    // The window closes open editors by starting their timer at 100 ms, not by hiding them at
    // once.
    EXPECT_TRUE (valueEditor->isTimerRunning());
    EXPECT_EQ (valueEditor->getTimerInterval(), 100);
}

//==============================================================================
TEST_F (WindowEventsTest, LockAllAndUnlockAllLeaveOnlyBypass)
{
    ensureBypassSwitch();
    auto& w = window();

    w.actionListenerCallback (zarnik::ControlMenu::lockAllMessage);
    // Lock all puts every name in the list, knobs first and then switches.
    EXPECT_EQ (processor->parameterLockText, lockText (knobNames) + "|" + lockText (switchNames));
    EXPECT_EQ (lockText (processor->lockedParameterNames), processor->parameterLockText);
    for (auto* knob : w.knobs)
    {
        EXPECT_TRUE (knob->locked && knob->randomLocked);
        EXPECT_TRUE (knob->lockIcon.isVisible());
    }
    // Only the non-lockable bypass switch shows no lock icon.
    for (auto* button : w.switches)
        EXPECT_EQ (button->lockIcon.isVisible(), button != &w.bypassSwitch);

    // Unlock all clears everything except Bypass, which stays locked.
    w.actionListenerCallback (zarnik::ControlMenu::unlockAllMessage);
    EXPECT_EQ (processor->parameterLockText, "Bypass");
    EXPECT_EQ (processor->lockedParameterNames, juce::StringArray ("Bypass"));
    for (auto* knob : w.knobs)
        EXPECT_FALSE (knob->locked || knob->randomLocked || knob->lockIcon.isVisible());
    for (auto* button : w.switches)
        EXPECT_FALSE (button->lockIcon.isVisible());

    // Any other action message leaves the lock list as it is.
    w.actionListenerCallback (zarnik::ZarnikKnob::mouseEnterMessage);
    EXPECT_EQ (processor->parameterLockText, "Bypass") << "other messages change nothing";
}

TEST_F (WindowEventsTest, ALockFromAControlsMenuUpdatesTheLockList)
{
    ensureBypassSwitch();
    auto& w = window();

    // Menu results update the list asynchronously, so messages are dispatched until the text
    // matches. Knobs come before switches, with Bypass first among the switches.
    w.pillowSwitch.contextMenuResult (zarnik::ControlMenu::lockItem);
    w.wetKnob.contextMenuResult (zarnik::ControlMenu::lockItem);
    ASSERT_TRUE (orvane::test::dispatchMessagesUntil (
        [this] { return processor->parameterLockText == "Wet|Bypass|Pillow"; }, 20000))
        << processor->parameterLockText;

    w.wetKnob.contextMenuResult (zarnik::ControlMenu::unlockItem);
    ASSERT_TRUE (orvane::test::dispatchMessagesUntil (
        [this] { return processor->parameterLockText == "Bypass|Pillow"; }, 20000))
        << processor->parameterLockText;
}

TEST_F (WindowEventsTest, TheLockRestoreLocksTheNamedControlsOnce)
{
    ensureBypassSwitch();
    auto& w = window();
    // The restore only adds locks: a control the user locked stays locked even if its name is not
    // in the list.
    w.monoKnob.locked = true; // locked by the user, not named below: stays locked
    // Names are matched with their case, so "trip speed" finds no control, and an unknown name is
    // skipped.
    processor->lockedParameterNames = juce::StringArray{ "Drive", "Chain 1", "trip speed", "No Such" };

    // The guard is there because the restore timer may already have fired before this check runs.
    if (!orvane::test::windowTimersMayOutrunTests)
    {
        EXPECT_TRUE (w.isTimerRunning (OrvanePluginWindow::lockRestoreTimer));
    }
    // One callback does the restore and stops the timer, so it runs once only.
    w.timerCallback (OrvanePluginWindow::lockRestoreTimer);
    EXPECT_FALSE (w.isTimerRunning (OrvanePluginWindow::lockRestoreTimer));

    EXPECT_TRUE (w.driveKnob.locked && w.driveKnob.randomLocked && w.driveKnob.lockIcon.isVisible());
    EXPECT_TRUE (w.chain1Switch.locked && w.chain1Switch.lockIcon.isVisible());
    EXPECT_FALSE (w.tripSpeedKnob.locked) << "names match with their letter case";
    EXPECT_TRUE (w.monoKnob.locked);
    EXPECT_FALSE (w.stereoKnob.locked || w.chain2Switch.locked);

    w.storeParameterLocks();
    // Storing walks the controls in order, so the list reads knobs and then switches, whatever
    // order the names came in.
    EXPECT_EQ (processor->parameterLockText, "Drive|Mono|Bypass|Chain 1");
}

TEST_F (WindowEventsTest, ALockSavedInTheHostStateShowsAfterTheRestore)
{
    processor->lockedParameterNames = juce::StringArray{ "Drive" };
    processor->parameterLockText = "Drive";
    juce::MemoryBlock state;
    // The locks travel in the saved host state.
    processor->getStateInformation (state);

    // The editor is closed before its processor is replaced, in the same order TearDown uses.
    closeEditor();
    processor = std::make_unique<OrvaneAudioProcessor>();
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    openEditor();
    ensureBypassSwitch();

    // The window restores the saved locks a moment after it is built, by its timer.
    if (!orvane::test::windowTimersMayOutrunTests)
    {
        EXPECT_FALSE (window().driveKnob.locked) << "locked before the restore";
    }
    ASSERT_TRUE (orvane::test::dispatchMessagesUntil ([this] { return window().driveKnob.locked; }));
    EXPECT_FALSE (window().isTimerRunning (OrvanePluginWindow::lockRestoreTimer)) << "restored once";

    // A lock update message writes the current locks back, with Bypass among them.
    window().actionListenerCallback (zarnik::ControlMenu::lockUpdateMessage);
    EXPECT_EQ (processor->parameterLockText, "Drive|Bypass");
}

//==============================================================================
TEST_F (WindowEventsTest, AChosenPresetIsLoadedAndShown)
{
    auto& w = window();
    setFromHost (*processor->drive, 0.8f);
    setFromHost (*processor->wet, 0.6f);
    setFromHost (*processor->chain2, 1.0f);
    const auto file = processor->getPresetFileForName ("Window Events");
    ASSERT_TRUE (processor->savePresetFile (file).wasOk());

    setFromHost (*processor->drive, 0.1f);
    setFromHost (*processor->wet, 0.1f);
    setFromHost (*processor->chain2, 0.0f);
    // The tick makes the knobs show the changed values before the preset loads.
    tick();
    w.wetKnob.mouseIsDown = true;

    // The selector is given the saved file, and its change message is then delivered by hand.
    w.presetSelector.setPreset (file.getFullPathName(), false, true);
    w.changeListenerCallback (&w.presetSelector);

    EXPECT_FLOAT_EQ (processor->drive->getValue(), 0.8f);
    EXPECT_NEAR (w.driveKnob.getValue(), 0.8, 1.0e-6);
    EXPECT_TRUE (w.chain2Switch.getToggleState());
    EXPECT_FLOAT_EQ (processor->wet->getValue(), 0.6f);
    // The held wet knob keeps showing 0.1, even though the parameter is now 0.6.
    EXPECT_NEAR (w.wetKnob.getValue(), 0.1, 1.0e-6) << "a dragged knob is left alone";

    // Another source's message (an engine's) changes nothing.
    setFromHost (*processor->drive, 0.3f);
    // A change message from another broadcaster does not refresh anything, so the drive knob keeps
    // 0.8 even though the host has since set 0.3.
    w.changeListenerCallback (&processor->engines[0][0]);
    EXPECT_NEAR (w.driveKnob.getValue(), 0.8, 1.0e-6);
}

} // namespace

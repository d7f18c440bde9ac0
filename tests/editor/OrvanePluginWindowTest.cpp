// The plug-in window: its panels and OpenGL context, the layout and binding of its controls, the
// position captions, and the teardown with menus open.

#include "tests/editor/EditorTestFixture.h"

#include <set>

namespace
{

using orvane::test::EditorTest;
using namespace orvane::test;

/** Records the change gestures and values that reach the host. */
class HostRecorder : public juce::AudioProcessorListener
{
public:
    // Stores the value with three decimals, so a switch turned on shows up as "set <index> 1.000",
    // and the tests build the same text to compare against.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("set " + juce::String (index) + " " + juce::String (value, 3));
    }
    // Structural changes to the processor are ignored: only gestures and parameter values are
    // recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end entries bracket the set entries of one gesture, and the tests check that
    // order.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }

    // Entries are kept in arrival order. The tests read them from index 0, so the recorder must be
    // added before the action it records.
    juce::StringArray events;
};

// Each of the three panels must be a direct child of the window, hidden until something shows it,
// and as large as the whole 633 × 680 window.
TEST_F (EditorTest, ThePanelsExistHiddenAndCoverTheWholeWindow)
{
    for (juce::Component* panel : { static_cast<juce::Component*> (&window().aboutWindow),
                                    static_cast<juce::Component*> (&window().notificationWindow),
                                    static_cast<juce::Component*> (&window().loadingOverlay) })
    {
        EXPECT_EQ (panel->getParentComponent(), &window());
        EXPECT_FALSE (panel->isVisible());
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 633, 680));
    }
    // The loading overlay must stay above every other child, so it can cover the controls while a
    // rendering runs.
    EXPECT_TRUE (window().loadingOverlay.isAlwaysOnTop());
    EXPECT_EQ (&window().getLookAndFeel(), &processor->getLookAndFeel());
}

// The fixture never turns the acceleration setting on, so the OpenGL context must stay detached.
TEST_F (EditorTest, WithoutTheAccelerationSettingTheWindowPaintsWithoutOpenGL)
{
    EXPECT_FALSE (window().openGLContext.isAttached());
}

TEST_F (EditorTest, ControlsSitWhereTheLayoutPutsThem)
{
    // Each entry pairs a control with its expected bounds and with the name its bound parameter
    // must report.
    struct Place
    {
        const char* name;
        juce::Component* control;
        juce::Rectangle<int> bounds;
    };
    auto& w = window();
    const Place places[] = {
        { "Drive", &w.driveKnob, { 20, 569, 94, 94 } },
        { "Mono", &w.monoKnob, { 122, 569, 94, 94 } },
        { "Stereo", &w.stereoKnob, { 224, 569, 94, 94 } },
        { "Resonate", &w.resonateKnob, { 326, 569, 94, 94 } },
        { "Dry", &w.dryKnob, { 440, 569, 94, 94 } },
        { "Wet", &w.wetKnob, { 535, 569, 94, 94 } },
        { "Pitch", &w.pitchKnob, { 546, 106, 53, 22 } },
        { "Modulation", &w.modulationKnob, { 456, 156, 58, 58 } },
        { "Trip Speed", &w.tripSpeedKnob, { 440, 309, 87, 87 } },
        { "Trip Spread", &w.tripSpreadKnob, { 536, 309, 87, 87 } },
        { "drive lamp", &w.driveLamp, { 55, 535, 23, 23 } },
        { "Mono Enable", &w.monoEnableSwitch, { 148, 527, 40, 44 } },
        { "Stereo Enable", &w.stereoEnableSwitch, { 250, 527, 40, 44 } },
        { "Resonate Enable", &w.resonateEnableSwitch, { 352, 527, 40, 44 } },
        { "Soft Clip", &w.softClipSwitch, { 561, 527, 40, 44 } },
        { "Chain 1", &w.chain1Switch, { 110, 55, 36, 42 } },
        { "Chain 2", &w.chain2Switch, { 200, 55, 36, 42 } },
        { "Pillow", &w.pillowSwitch, { 290, 55, 36, 42 } },
        { "Dynamic", &w.dynamicSwitch, { 464, 106, 39, 22 } },
        { "Howl", &w.howlSwitch, { 554, 176, 39, 22 } },
        { "Trip Sync", &w.tripSyncSwitch, { 440, 294, 20, 20 } },
        { "Trip Enable", &w.tripEnableSwitch, { 542, 262, 20, 20 } },
        { "photograph", &w.casePicture, { 4, 50, 423, 435 } },
        { "loading bar", &w.loadingBar, { 445, 235, 169, 8 } },
    };

    // Every control is checked for bounds and visibility. The name check runs only when a knob or
    // button has a parameter. The photograph and the loading bar are neither, and the drive lamp
    // has no parameter, so their names are never compared.
    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        EXPECT_EQ (place.control->getBounds(), place.bounds);
        EXPECT_TRUE (place.control->isVisible());
        juce::AudioProcessorParameter* bound = nullptr;
        if (auto* knob = dynamic_cast<zarnik::ZarnikKnob*> (place.control))
            bound = knob->getParameter();
        else if (auto* button = dynamic_cast<zarnik::ZarnikButton*> (place.control))
            bound = button->getParameter();
        if (bound != nullptr)
        {
            // getName (50) limits the name to 50 characters; every name here is shorter.
            EXPECT_EQ (bound->getName (50), place.name);
        }
    }
}

// The list sizes are taken before a rebuild made by initTopBar followed by initUI, and must be the
// same after it.
TEST_F (EditorTest, TheControlListsHoldEveryParameterControlOnceAndSurviveARebuild)
{
    auto& w = window();
    const auto countBefore = std::pair (w.knobs.size(), w.switches.size());
    EXPECT_EQ (w.knobs.size(), 10);
    // The drive lamp is a knob but carries no parameter, so it stays off the list. The ten knobs
    // are the ones from Drive to Trip Spread in the layout above.
    EXPECT_FALSE (w.knobs.contains (&w.driveLamp));

    w.initTopBar();
    w.initUI();
    EXPECT_EQ (std::pair (w.knobs.size(), w.switches.size()), countBefore);
    std::set<juce::Component*> unique (w.knobs.begin(), w.knobs.end());
    // Knobs and switches go into one set. Its size equals the two list sizes added up only if no
    // control appears twice, whether within one list or across both.
    unique.insert (w.switches.begin(), w.switches.end());
    EXPECT_EQ (static_cast<int> (unique.size()), w.knobs.size() + w.switches.size());
    // The caption count stays seven after the rebuild, which shows the old captions are replaced
    // rather than added to.
    EXPECT_EQ (w.positionCaptions.size(), 7) << "captions are made afresh, not added again";
}

// Every knob shares the same bubble settings, and only the pitch knob hides its bubble.
TEST_F (EditorTest, KnobsShowFadingBubblesInTheWindowAndThePitchBubbleIsHidden)
{
    for (auto* knob : window().knobs)
    {
        SCOPED_TRACE (knob->getParameter()->getName (50));
        EXPECT_EQ (knob->displayMode, 2);
        EXPECT_EQ (knob->bubbleParent, &window());
        EXPECT_EQ (knob->scaleDivisor, 2);
        EXPECT_TRUE (knob->lockable && knob->valueEditable && knob->randomLockable);
        EXPECT_EQ (knob->bubbleHidden, knob == &window().pitchKnob);
    }
    // The vertical bubble offsets differ from knob to knob; three of them are checked.
    EXPECT_FLOAT_EQ (window().modulationKnob.bubbleOffsetY, -90.0f);
    EXPECT_FLOAT_EQ (window().tripSpeedKnob.bubbleOffsetY, -120.0f);
    EXPECT_FLOAT_EQ (window().driveKnob.bubbleOffsetY, -125.0f);
}

// The lamp is disabled and has no parameter, so the mouse cannot reach it, and it offers neither
// locking, value editing nor random locking.
TEST_F (EditorTest, TheDriveLampNeverReactsToTheMouse)
{
    auto& lamp = window().driveLamp;
    EXPECT_FALSE (lamp.isEnabled());
    EXPECT_EQ (lamp.getParameter(), nullptr);
    EXPECT_FALSE (lamp.lockable || lamp.valueEditable || lamp.randomLockable);
    EXPECT_EQ (lamp.displayMode, 3);
}

// A click on a caption must set the caption's parameter to a fixed normalised value, wrapped in a
// begin, set and end sequence the host can see.
TEST_F (EditorTest, PositionCaptionsSetTheirParameterInsideAGesture)
{
    HostRecorder recorder;
    processor->addListener (&recorder);
    const int pitchIndex = processor->pitch->getParameterIndex();

    struct CaptionCase
    {
        ZarnikLabel* caption;
        juce::AudioProcessorParameter* parameter;
        float expected;
    };
    auto& w = window();
    const CaptionCase cases[] = {
        { w.pitchOffCaption, processor->pitch, 0.5f }, // 0.501 selects "Normal"
        { w.pitchHiCaption, processor->pitch, 1.0f },     { w.pitchLoCaption, processor->pitch, 0.0f },
        { w.dynamicHiCaption, processor->dynamic, 1.0f }, { w.howlOnCaption, processor->howl, 1.0f },
        { w.howlOffCaption, processor->howl, 0.0f },
    };
    // The cases run in order, so the last pitch caption clicked is the low one. That leaves pitch
    // at 0.0, which the text check below reads as "Low".
    for (const auto& c : cases)
    {
        ASSERT_NE (c.caption, nullptr);
        SCOPED_TRACE (c.caption->getText());
        // A mouse-down two pixels inside the caption is enough to act; no mouse-up is sent.
        c.caption->mouseDown (makeMouseDown (*c.caption, { 2, 2 }));
        EXPECT_FLOAT_EQ (c.parameter->getValue(), c.expected);
    }
    EXPECT_EQ (processor->pitch->getText (processor->pitch->getValue(), 50), "Low");

    // Only the first three events are checked. They come from the first caption, the pitch off
    // caption, and form one complete gesture.
    EXPECT_EQ (recorder.events[0], "begin " + juce::String (pitchIndex));
    EXPECT_TRUE (recorder.events[1].startsWith ("set " + juce::String (pitchIndex)));
    EXPECT_EQ (recorder.events[2], "end " + juce::String (pitchIndex));
    processor->removeListener (&recorder);
}

// The drag goes from (40, 40) straight up to (40, 0), forty pixels. The values set along the way
// are not fixed, so only the first event, the last event and the final value are checked.
TEST_F (EditorTest, TurningAKnobAndFlippingASwitchReachTheHostInGestures)
{
    HostRecorder recorder;
    processor->addListener (&recorder);
    auto& knob = window().driveKnob;
    const int driveIndex = processor->drive->getParameterIndex();

    knob.mouseDown (makeMouseDown (knob, { 40, 40 }));
    knob.mouseDrag (makeMouseDrag (knob, { 40, 40 }, { 40, 0 }));
    // The release uses the drag event, so the gesture ends where the drag ended.
    knob.mouseUp (makeMouseDrag (knob, { 40, 40 }, { 40, 0 }));
    EXPECT_EQ (recorder.events[0], "begin " + juce::String (driveIndex));
    EXPECT_EQ (recorder.events.strings.getLast(), "end " + juce::String (driveIndex));
    EXPECT_FLOAT_EQ (processor->drive->getValue(), static_cast<float> (knob.getValue()));

    recorder.events.clear();
    auto& pillow = window().pillowSwitch;
    // The click flips the switch from its current state. For example, if it was off, the expected
    // set entry reads "1.000", formatted like the recorder's entries.
    const bool before = processor->pillow->getValue() > 0.5f;
    pillow.mouseDown (makeMouseDown (pillow, { 5, 5 }));
    pillow.mouseUp (makeMouseDown (pillow, { 5, 5 }));
    const int pillowIndex = processor->pillow->getParameterIndex();
    EXPECT_EQ (recorder.events.joinIntoString ("|"),
               "begin " + juce::String (pillowIndex) + "|set " + juce::String (pillowIndex) + " " +
                   juce::String (before ? 0.0f : 1.0f, 3) + "|end " + juce::String (pillowIndex));
    processor->removeListener (&recorder);
}

// The step is read when the editor is built, so the editor is closed and reopened after each sync
// change. Unsynced, the step is one parameter step (1 / getNumSteps()); synced, it is 0.05.
TEST_F (EditorTest, TheTripSpeedStepFollowsTheSyncSwitchAtBuild)
{
    for (const bool synced : { false, true })
    {
        SCOPED_TRACE (synced);
        processor->tripSync->setValueNotifyingHost (synced ? 1.0f : 0.0f);
        closeEditor();
        openEditor();
        EXPECT_DOUBLE_EQ (window().tripSpeedKnob.getInterval(),
                          synced ? 0.05 : 1.0 / processor->tripSpeed->getNumSteps());
    }
}

// The links menu opens asynchronously, so the test waits up to 20000 ms for it to become modal.
// After the close, 100 ms of messages let any pending dismissal finish.
TEST_F (EditorTest, ClosingTheEditorClosesAnOpenMenuFirst)
{
    auto* modal = juce::ModalComponentManager::getInstance();
    window().showLinksMenu();
    ASSERT_TRUE (dispatchMessagesUntil ([modal] { return modal->getNumModalComponents() > 0; }, 20000));
    closeEditor();
    dispatchMessagesFor (100);
    EXPECT_EQ (modal->getNumModalComponents(), 0) << "no menu outlives the window";
}

// Every engine in every path sends a synchronous change message, and the window's rendering must
// stay pixel for pixel the same.
TEST_F (EditorTest, TheEnginesChangeMessagesReachTheWindowHarmlessly)
{
    const auto before = renderComponent (window());
    for (auto& path : processor->engines)
        for (auto& engine : path)
            engine.sendSynchronousChangeMessage();
    EXPECT_TRUE (sameImages (renderComponent (window()), before));
}

} // namespace

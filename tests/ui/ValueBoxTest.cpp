// The value box: the list and what a choice does, the wheel, the lock menu and the reading of
// presses.

#include "framework/ui/ValueBox.h"
#include "framework/ui/ControlMenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;
namespace ControlMenu = zarnik::ControlMenu;
using zarnik::ValueBox;

// The round limit handed to dispatchMessagesUntil when waiting on popup menus and action messages.
constexpr int idleRounds = 2000;

int openModalCount()
{
    // An open popup menu counts as one modal component, so this tells whether a press opened
    // anything.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** A wheel event on component; every call gets a later time, as the slider drops repeated events. */
juce::MouseEvent wheelEvent (juce::Component& component)
{
    // Each call advances the event time by 1000 ms, so no two wheel events share a time.
    static juce::int64 serial = 0;
    const juce::Time time (++serial * 1000);
    const auto base = makeMouseDown (component, { 5, 5 }, {});
    // Copies the made-up press but with no modifier keys, the new time as both event and press
    // time, one click and no drag.
    return { base.source,
             base.position,
             {},
             base.pressure,
             base.orientation,
             base.rotation,
             base.tiltX,
             base.tiltY,
             &component,
             &component,
             time,
             base.mouseDownPosition,
             time,
             1,
             false };
}

/** A wheel turn large enough to move the slider by more than half its range. */
const juce::MouseWheelDetails wheelDown{ 0.0f, -4.0f, false, false, false };

struct ChangeCounter : juce::ChangeListener
{
    // Counts change messages from the box; the tests reset it between checks.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

//==============================================================================
TEST (ValueBox, AChoiceFromTheListShowsItsNameAndSetsTheValue)
{
    struct ChoiceCase
    {
        int result;
        const char* expectedText;
        double expectedValue;
    };
    // Values run from 1.0 for the first item down to 0.0 for the last, in steps of 0.5 for three
    // items; result 7, past the end, lands on the last item.
    const ChoiceCase cases[] = {
        { 3, "Third", 0.0 }, { 1, "First", 1.0 }, { 2, "Second", 0.5 }, { 7, "Third", 0.0 }
    };

    ValueBox box;
    ChangeCounter changes;
    box.addChangeListener (&changes);
    // The third list puts a separator before index 2, which shows as the "|" before 3:Third in the
    // menu.
    box.setItems ({ "First", "Second", "Third" }, { -1 }, { 2 });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        box.listMenuResult (c.result);
        EXPECT_EQ (box.getText(), c.expectedText);
        EXPECT_DOUBLE_EQ (box.getValue(), c.expectedValue);
        box.dispatchPendingMessages();
        // std::exchange reads the count and resets it, so each choice must send exactly one change
        // message.
        EXPECT_EQ (std::exchange (changes.count, 0), 1);
    }
    // Menu ids start at 1 and the current item carries a "*".
    EXPECT_EQ (describeMenu (box.getListMenu()), "1:First 2:Second | 3:Third*");

    // Result 0 is a dismissed list: no change message and the text keeps the last choice.
    box.listMenuResult (0);
    box.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0) << "a dismissed list changes nothing";
    EXPECT_EQ (box.getText(), "Third");
}

TEST (ValueBox, ItemIdsNameTheValueEachItemStandsFor)
{
    ValueBox box;
    // The ids place each name at a value slot: Mid at slot 1, Low at slot 0, High at slot 2; the
    // menu shows each id plus one.
    box.setItems ({ "Mid", "Low", "High" }, { 1, 0, 2 });
    EXPECT_EQ (describeMenu (box.getListMenu()), "2:Mid 1:Low 3:High");

    // Result 1 is menu id 1, Low at slot 0, so the value is 1.0, the top of the range.
    box.listMenuResult (1);
    EXPECT_EQ (box.getText(), "Low");
    EXPECT_EQ (box.getSelectedIndex(), 1);
    EXPECT_DOUBLE_EQ (box.getValue(), 1.0);
    EXPECT_EQ (describeMenu (box.getListMenu()), "2:Mid 1:Low* 3:High");

    // Ends the hold that the list choice started, so the wheel takes effect; one turn down moves
    // from slot 0 to slot 1, Mid at 0.5.
    box.timerCallback();
    box.mouseWheelMove (wheelEvent (box), wheelDown);
    EXPECT_EQ (box.getText(), "Mid") << "the wheel moves on to the next value, not the next position";
    EXPECT_DOUBLE_EQ (box.getValue(), 0.5);
}

TEST (ValueBox, FewItems)
{
    ValueBox box;
    box.setItems ({ "Only" });
    // With a single item the only choice sits at value 1.0.
    box.listMenuResult (1);
    EXPECT_EQ (box.getText(), "Only");
    EXPECT_DOUBLE_EQ (box.getValue(), 1.0);

    box.setItems ({});
    EXPECT_EQ (describeMenu (box.getListMenu()), "");
    // With no items, selecting index 0 shows "x"; the wheel afterwards leaves the selection at -1.
    box.setSelectedItem (0, juce::dontSendNotification);
    EXPECT_EQ (box.getText(), "x");
    box.mouseWheelMove (wheelEvent (box), wheelDown);
    EXPECT_EQ (box.getSelectedIndex(), -1);

    // Names with an empty id list give no list menu at all.
    box.setItems ({ "A", "B" }, {});
    EXPECT_EQ (describeMenu (box.getListMenu()), "") << "no ids, no list";
}

TEST (ValueBox, TheWheelWaitsAMomentAfterAChoiceFromTheList)
{
    ValueBox box;
    ChangeCounter changes;
    box.addChangeListener (&changes);
    box.setItems ({ "First", "Second", "Third" });

    box.listMenuResult (1);
    box.dispatchPendingMessages();
    changes.count = 0;
    // A list choice starts the hold timer at 1000 / listHoldHz ms.
    EXPECT_EQ (box.getTimerInterval(), 1000 / ValueBox::listHoldHz);

    // While held, a wheel turn neither changes the text nor sends a change message.
    box.mouseWheelMove (wheelEvent (box), wheelDown);
    EXPECT_EQ (box.getText(), "First");
    box.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);

    // Running the tick by hand ends the hold and stops the timer.
    box.timerCallback();
    EXPECT_FALSE (box.isTimerRunning());
    box.mouseWheelMove (wheelEvent (box), wheelDown);
    // The held first turn was kept by the slider, so the second turn goes two steps from First to
    // Third, value 0.0, with one message.
    EXPECT_EQ (box.getText(), "Third") << "the slider kept the first turn and adds the second";
    EXPECT_DOUBLE_EQ (box.getValue(), 0.0);
    box.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1);
}

//==============================================================================
TEST (ValueBox, LockMenuIsASubmenu)
{
    ValueBox box;
    // One submenu; its toggle item is Lock (id 5) or Unlock (id 6) according to the box's state,
    // and Lock All and Unlock All follow a separator.
    EXPECT_EQ (describeMenu (box.buildLockMenu()), "Parameter Lock[5:Lock+icon | 7:Lock All 8:Unlock All]");
    // After locking, the toggle shows Unlock with id 6.
    box.lockMenuResult (ControlMenu::boxLockItem);
    EXPECT_EQ (describeMenu (box.buildLockMenu()), "Parameter Lock[6:Unlock+icon | 7:Lock All 8:Unlock All]");
}

TEST (ValueBox, LockMenuResults)
{
    struct ResultCase
    {
        bool lockable;
        bool randomLockable;
        int result;
        bool expectedLocked;
        bool expectedRandomLocked;
        const char* expectedMessage;
    };
    // Lock sets locked only when lockable and randomLocked only when randomLockable; on a fresh
    // box, Unlock and both "All" items leave both false and differ only in the message sent.
    const ResultCase cases[] = {
        { true, false, ControlMenu::boxLockItem, true, false, "LockParameterUpdate" },
        { true, true, ControlMenu::boxLockItem, true, true, "LockParameterUpdate" },
        { false, true, ControlMenu::boxLockItem, false, true, "LockParameterUpdate" },
        { true, true, ControlMenu::boxUnlockItem, false, false, "LockParameterUpdate" },
        { true, true, ControlMenu::boxLockAllItem, false, false, "LockParameterAll" },
        { true, true, ControlMenu::boxUnlockAllItem, false, false, "unLockParameterAll" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.result) + (c.lockable ? " lockable" : "") +
                      (c.randomLockable ? " random-lockable" : ""));
        // A new box per case, so no lock state carries between cases.
        ValueBox box;
        box.lockable = c.lockable;
        box.randomLockable = c.randomLockable;
        MessageRecorder log;
        box.addActionListener (&log);

        box.lockMenuResult (c.result);

        EXPECT_EQ (box.locked, c.expectedLocked);
        EXPECT_EQ (box.randomLocked, c.expectedRandomLocked);
        EXPECT_EQ (box.getLockMark().isVisible(), c.expectedLocked);
        // Action messages arrive asynchronously, so the test dispatches until one is logged before
        // comparing.
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return !log.messages.isEmpty(); }, idleRounds));
        EXPECT_EQ (log.messages, juce::StringArray (c.expectedMessage));
    }
}

TEST (ValueBox, PressesByButtonAndHand)
{
    enum class Opens
    {
        list,
        lockMenu,
        nothing
    };
    struct PressCase
    {
        const char* name;
        int modifiers;
        bool leftHanded;
        bool lockable;
        Opens expected;
    };
    const int left = juce::ModifierKeys::leftButtonModifier;
    const int right = juce::ModifierKeys::rightButtonModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // Left-handed use swaps the buttons: its right press opens the list, its left or middle press
    // the lock menu; Ctrl with a left press also opens the lock menu, and a box that is not
    // lockable opens nothing on a right press.
    const PressCase cases[] = {
        { "left press", left, false, true, Opens::list },
        { "right press", right, false, true, Opens::lockMenu },
        { "ctrl press", left | ctrl, false, true, Opens::lockMenu },
        { "right press, not lockable", right, false, false, Opens::nothing },
        { "left-handed right press", right, true, true, Opens::list },
        { "left-handed left press", left, true, true, Opens::lockMenu },
        { "left-handed middle press", juce::ModifierKeys::middleButtonModifier, true, true, Opens::lockMenu },
    };

    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component parent;
    // The box is pressed inside a sized parent that carries the custom look and feel.
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (300, 200);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared inside the loop, so each case starts from a fresh box.
        ValueBox box;
        box.setItems ({ "First", "Second" });
        box.setBounds (10, 10, 120, 24);
        parent.addAndMakeVisible (box);
        box.leftHandedMouse = c.leftHanded;
        box.lockable = c.lockable;

        box.mouseDown (makeMouseDown (box, { 5, 5 }, juce::ModifierKeys (c.modifiers)));
        // A press that opens a list or lock menu shows one modal component; Opens::nothing shows
        // none.
        EXPECT_EQ (openModalCount(), c.expected == Opens::nothing ? 0 : 1);

        // Dismissing the list, unlike the lock menu, holds the wheel back.
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissal is asynchronous, so the test dispatches until no modal component is left.
        EXPECT_TRUE (dispatchMessagesUntil ([] { return openModalCount() == 0; }, idleRounds));
        if (c.expected == Opens::list)
        {
            // Only a dismissed list starts the hold timer; after the lock menu it must still be
            // stopped a few rounds later.
            EXPECT_TRUE (dispatchMessagesUntil ([&box] { return box.isTimerRunning(); }, idleRounds));
        }
        else
        {
            dispatchMessagesFor (5);
            EXPECT_FALSE (box.isTimerRunning());
        }
    }
    // The parent drops the look and feel before it goes out of scope.
    parent.setLookAndFeel (nullptr);
}

} // namespace

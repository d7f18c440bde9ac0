// The choice box: arrow steps, the pace of quick steps, following the parameter, the lock menu and
// the reading of presses.

#include "framework/ui/ZarnikBox.h"
#include "framework/ui/ControlMenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;
namespace ControlMenu = zarnik::ControlMenu;
using zarnik::ZarnikBox;

constexpr int boxWidth = 100;
constexpr int boxHeight = 24;
// Both points lie at the vertical middle of the 24-pixel box, 10 pixels in from either end. With
// makeBox's two-half arrows, a press at leftHalf steps back and one at rightHalf steps forward.
constexpr juce::Point<int> leftHalf{ 10, 12 };
constexpr juce::Point<int> rightHalf{ 90, 12 };

// ctrlLeftButton is a left press with Ctrl held, which the press test expects to open the lock
// menu just as a right press does.
const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys ctrlLeftButton{ juce::ModifierKeys::leftButtonModifier |
                                         juce::ModifierKeys::ctrlModifier };

/** Rounds without a message after which a wait gives up (a millisecond each). */
constexpr int idleRounds = 2000;

// The press test expects one modal component while the lock menu is open and none when the list
// opens.
int openModalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// Messages are dispatched first so that menus still queued for showing exist when
// dismissAllActiveMenus runs. The wait then lets the dismissal finish, giving up after idleRounds.
void closeAllMenus()
{
    dispatchMessagesFor (5);
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchMessagesUntil ([] { return openModalCount() == 0; }, idleRounds);
}

// Records the selected index at each change notification; the pacing test reads only the last
// entry.
struct ChangeLog : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox* box) override { selections.add (box->getSelectedItemIndex()); }
    juce::Array<int> selections;
};

// True when the component or any child takes mouse clicks. The lock-mark test expects false, so
// presses over the mark are not taken by it.
bool interceptsClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self || children;
}

/** Boxes inside a parent window drawn with the kit's look and feel, so that their menus open inside
    it. */
class ZarnikBoxTest : public ::testing::Test
{
protected:
    ZarnikBoxTest()
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (300, 200);
    }

    ~ZarnikBoxTest() override
    {
        closeAllMenus();
        boxes.clear();
        parent.setLookAndFeel (nullptr);
    }

    /** A box with items A, B, C (ids 1 to 3) and arrows over its two halves. */
    ZarnikBox& makeBox (bool excludeLast = false, const juce::Array<juce::Image>& images = {})
    {
        // The OwnedArray keeps every box alive and a child of parent until the fixture ends, so a
        // loop can make a fresh box per case.
        auto& box = *boxes.add (std::make_unique<ZarnikBox>());
        const juce::StringArray names{ "A", "B", "C" };
        // Every item gets the same excludeLast flag. With no images given, images[i] is out of
        // range and juce::Array returns an empty Image.
        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], i + 1, images[i], excludeLast);
        box.setup (nullptr, 0, 0, boxWidth, boxHeight);
        box.setArrows (true, false, -1);
        parent.addAndMakeVisible (box);
        return box;
    }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::OwnedArray<ZarnikBox> boxes;
};

void click (ZarnikBox& box, juce::Point<int> where, juce::ModifierKeys modifiers = leftButton)
{
    box.mouseDown (makeMouseDown (box, where, modifiers));
}

//==============================================================================
TEST_F (ZarnikBoxTest, ArrowsStepToTheNextEnabledItemAndWrap)
{
    struct StepCase
    {
        const char* name;
        int from;
        juce::Point<int> where;
        bool excludeLast;
        int disabledId; // 0: none
        int expected;
    };
    // Worked case: in "wrapping skips a disabled item" the box is at C (index 2) and id 1 is
    // disabled, so a forward step wraps past A to B, index 1. With excludeLast, stepping never
    // lands on C, so backward from A wraps to B.
    const StepCase cases[] = {
        { "forward from the last wraps to the first", 2, rightHalf, false, 0, 0 },
        { "backward from the first wraps to the last", 0, leftHalf, false, 0, 2 },
        { "forward", 0, rightHalf, false, 0, 1 },
        { "backward", 2, leftHalf, false, 0, 1 },
        { "excluded last: forward from B goes to A", 1, rightHalf, true, 0, 0 },
        { "excluded last: backward from A goes to B", 0, leftHalf, true, 0, 1 },
        { "excluded last: forward from C goes to A", 2, rightHalf, true, 0, 0 },
        { "forward skips a disabled item", 0, rightHalf, false, 2, 2 },
        { "backward skips a disabled item", 2, leftHalf, false, 2, 0 },
        { "wrapping skips a disabled item", 2, rightHalf, false, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* box = &makeBox (c.excludeLast);
        box->setSelectedItemIndex (c.from, juce::dontSendNotification);
        if (c.disabledId != 0)
            box->setItemEnabled (c.disabledId, false);

        click (*box, c.where);

        EXPECT_EQ (box->getSelectedItemIndex(), c.expected);
        EXPECT_FALSE (box->isPopupActive());
    }
}

TEST_F (ZarnikBoxTest, ThreeZonesStepInTheOuterFifthsAndOpenTheListBetween)
{
    struct ZoneCase
    {
        int x;
        int expectedIndex; // -1: the list opens and the selection stays
    };
    // With setArrows (true, true, 16) the 100-pixel box splits into outer fifths. From B, x 0 to
    // 20 steps back to A, x 80 to 99 steps forward to C, and x 21 to 79 opens the list; the cases
    // probe both sides of each edge.
    const ZoneCase cases[] = {
        { 0, 0 }, { 20, 0 }, { 21, -1 }, { 50, -1 }, { 79, -1 }, { 80, 2 }, { 99, 2 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        auto* box = &makeBox();
        box->setArrows (true, true, 16);
        box->setSelectedItemIndex (1, juce::dontSendNotification);

        click (*box, { c.x, 12 });

        EXPECT_EQ (box->isPopupActive(), c.expectedIndex < 0);
        EXPECT_EQ (box->getSelectedItemIndex(), c.expectedIndex < 0 ? 1 : c.expectedIndex);
        EXPECT_EQ (box->isTimerRunning (ZarnikBox::listOpenTimer), c.expectedIndex < 0);
        closeAllMenus();
    }
}

TEST_F (ZarnikBoxTest, AStepTooSoonAfterAnotherIsAppliedWhenThePauseIsOver)
{
    auto* box = &makeBox();
    ChangeLog listener;
    box->attach (&listener, nullptr);
    box->setSelectedItemIndex (0, juce::dontSendNotification);

    // The first step applies at once and starts stepAppliedTimer. A second step while that timer
    // runs is held on pendingStepTimer, set to stepIntervalMs.
    click (*box, rightHalf);
    EXPECT_EQ (box->getSelectedItemIndex(), 1);
    EXPECT_TRUE (box->isTimerRunning (ZarnikBox::stepAppliedTimer));

    click (*box, rightHalf);
    EXPECT_EQ (box->getSelectedItemIndex(), 1) << "held back while the first step is recent";
    EXPECT_EQ (box->getTimerInterval (ZarnikBox::pendingStepTimer), ZarnikBox::stepIntervalMs);

    // Calling the callback directly applies the held step without waiting: B moves to C, the
    // pending timer stops and stepAppliedTimer restarts.
    box->timerCallback (ZarnikBox::pendingStepTimer);
    EXPECT_EQ (box->getSelectedItemIndex(), 2);
    EXPECT_FALSE (box->isTimerRunning (ZarnikBox::pendingStepTimer));
    EXPECT_TRUE (box->isTimerRunning (ZarnikBox::stepAppliedTimer));

    // Both selections were announced asynchronously; the listener hears of the last one.
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return !listener.selections.isEmpty(); }, idleRounds));
    EXPECT_EQ (listener.selections.getLast(), 2);
    // The listener is a local, so it is removed before it goes out of scope while the box lives on
    // in the fixture.
    box->removeListener (&listener);
}

TEST_F (ZarnikBoxTest, FollowsItsParameterUnlessAStepIsRecent)
{
    // Three choices map to normalised 0, 0.5 and 1; this box stands alone, outside the fixture's
    // parent.
    zarnik::ZarnikParameterChoice parameter ({ "Mode", 1 }, 0.0f, nullptr, { "X", "Y", "Z" }, true);
    ZarnikBox box;
    for (const auto* name : { "X", "Y", "Z" })
        box.addItem (name, box.getNumItems() + 1);
    box.setup (&parameter, 0, 0, boxWidth, boxHeight);
    box.setArrows (true, false, 16);
    EXPECT_EQ (box.getSelectedId(), 1);

    parameter.setValue (1.0f);
    // With false the box follows because no step has happened yet, moving to Z (id 3).
    box.updateFromParameter (false);
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_FLOAT_EQ (box.getNormalisedValue(), 1.0f);

    // A left-half press steps back from Z to Y and writes the parameter: index 1 of 3 choices
    // gives 1 / 2 = 0.5.
    click (box, leftHalf);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_FLOAT_EQ (box.getNormalisedValue(), 0.5f);

    parameter.setValue (0.0f);
    box.updateFromParameter (false);
    EXPECT_EQ (box.getSelectedId(), 2) << "held back after a step";

    // Passing true makes the box follow despite the recent step.
    box.updateFromParameter (true);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (box.getNormalisedValue(), 0.0f);
}

TEST_F (ZarnikBoxTest, ShowsThePictureOfTheSelectedItem)
{
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };
    juce::Array<juce::Image> images;
    for (const auto colour : colours)
    {
        juce::Image image (juce::Image::ARGB, boxWidth, boxHeight, true);
        image.clear (image.getBounds(), colour);
        images.add (image);
    }
    auto* box = &makeBox (false, images);
    // Each picture fills the whole box, so the middle pixel of a snapshot shows the selected
    // item's colour.
    const auto centreColour = [&box]
    { return box->createComponentSnapshot (box->getLocalBounds()).getPixelAt (boxWidth / 2, boxHeight / 2); };

    box->setSelectedItemIndex (0, juce::dontSendNotification);
    click (*box, rightHalf);
    EXPECT_TRUE (isCloseTo (centreColour(), colours[1]));

    // This step comes right after the first, so it is held. The pending callback applies it and
    // A's red shows again.
    click (*box, leftHalf);
    box->timerCallback (ZarnikBox::pendingStepTimer);
    EXPECT_TRUE (isCloseTo (centreColour(), colours[0]));
}

//==============================================================================
TEST_F (ZarnikBoxTest, LockMenuShowsTheCurrentStateDirectly)
{
    auto* box = &makeBox();
    // describeMenu gives id, text and "+icon" per item, with " | " for a separator. Only the
    // current state, Lock or Unlock, is offered, followed by the two all-items entries.
    EXPECT_EQ (describeMenu (box->buildContextMenu()), "5:Lock+icon | 7:Lock All 8:Unlock All");
    box->locked = true;
    EXPECT_EQ (describeMenu (box->buildContextMenu()), "6:Unlock+icon | 7:Lock All 8:Unlock All");
}

TEST_F (ZarnikBoxTest, LockMenuResults)
{
    struct ResultCase
    {
        bool lockable;
        int result;
        bool expectedLocked;
        const char* expectedMessage;
    };
    // A box that is not lockable stays unlocked after Lock yet still sends LockParameterUpdate.
    // Lock All and Unlock All send their own messages and leave this box's flags unset.
    const ResultCase cases[] = {
        { true, ControlMenu::boxLockItem, true, "LockParameterUpdate" },
        { true, ControlMenu::boxUnlockItem, false, "LockParameterUpdate" },
        { false, ControlMenu::boxLockItem, false, "LockParameterUpdate" },
        { true, ControlMenu::boxLockAllItem, false, "LockParameterAll" },
        { true, ControlMenu::boxUnlockAllItem, false, "unLockParameterAll" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        auto* box = &makeBox();
        // The mark shows only while the box is visible, so the box is shown before the mark is
        // checked.
        box->setVisible (true);
        box->lockable = c.lockable;
        // For Unlock the box is locked first, before the recorder is attached, so only the message
        // of the result under test is logged.
        if (c.result == ControlMenu::boxUnlockItem)
            box->contextMenuResult (ControlMenu::boxLockItem);
        MessageRecorder log;
        box->attach (nullptr, &log);

        box->contextMenuResult (c.result);

        EXPECT_EQ (box->locked, c.expectedLocked);
        EXPECT_EQ (box->randomLocked, c.expectedLocked);
        EXPECT_EQ (box->getLockMark().isVisible(), c.expectedLocked);
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return !log.messages.isEmpty(); }, idleRounds));
        EXPECT_EQ (log.messages, juce::StringArray (c.expectedMessage));
        box->removeActionListener (&log);
    }
}

TEST_F (ZarnikBoxTest, TheLockMarkShowsWhileTheBoxIsVisibleAndLocked)
{
    auto* box = &makeBox();
    box->setVisible (true);
    box->contextMenuResult (ControlMenu::boxLockItem);
    const auto& mark = box->getLockMark();
    EXPECT_TRUE (mark.isVisible());
    // The mark is 13 pixels square, 2 pixels in from the corner, and takes no clicks.
    EXPECT_EQ (mark.getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_FALSE (interceptsClicks (mark));

    box->setVisible (false);
    EXPECT_FALSE (mark.isVisible());
    box->setVisible (true);
    EXPECT_TRUE (mark.isVisible());
}

//==============================================================================
TEST_F (ZarnikBoxTest, PressesByButtonAndHand)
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
        juce::ModifierKeys modifiers;
        bool leftHanded;
        bool lockable;
        Opens expected;
    };
    // Right-handed, a left press opens the list and a right or Ctrl-left press opens the lock
    // menu; left-handed, the buttons swap. A box that is not lockable opens nothing for the lock
    // gesture.
    const PressCase cases[] = {
        { "left press", leftButton, false, true, Opens::list },
        { "right press", rightButton, false, true, Opens::lockMenu },
        { "ctrl press", ctrlLeftButton, false, true, Opens::lockMenu },
        { "right press, not lockable", rightButton, false, false, Opens::nothing },
        { "left-handed right press", rightButton, true, true, Opens::list },
        { "left-handed left press", leftButton, true, true, Opens::lockMenu },
        { "left-handed left press, not lockable", leftButton, true, false, Opens::nothing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* box = &makeBox();
        // With both arrows off, the press at x 50 is read only by button and hand.
        box->setArrows (false, false, 0);
        box->leftHandedMouse = c.leftHanded;
        box->lockable = c.lockable;

        click (*box, { 50, 12 }, c.modifiers);

        EXPECT_EQ (box->isPopupActive(), c.expected == Opens::list);
        EXPECT_EQ (openModalCount(), c.expected == Opens::lockMenu ? 1 : 0);
        closeAllMenus();
    }
}

} // namespace

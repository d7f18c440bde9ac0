// The image box: the picture and value of a choice, the wheel, and its lock menu, which it offers
// only when asked to.

#include "framework/ui/ImageBox.h"
#include "framework/ui/ControlMenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvane::test;
namespace ControlMenu = zarnik::ControlMenu;
using zarnik::ImageBox;

// Round limit handed to dispatchMessagesUntil while a dismissed menu leaves the modal stack.
constexpr int idleRounds = 2000;

// Open popup menus register as modal components with JUCE's ModalComponentManager, so this count
// shows whether a menu is open.
int openModalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// An 8 by 8 picture of a single colour, so each item's picture can be told apart by comparison.
juce::Image solidImage (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Counts change messages. ChangeBroadcaster delivers them asynchronously, so the tests flush them
// with dispatchPendingMessages before reading the count.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class ImageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto colour : { juce::Colours::red, juce::Colours::lime, juce::Colours::blue })
            pictures.add (solidImage (colour));
        // Three items, each with its own picture; the box is watched for changes from the start of
        // every test.
        box.setItems ({ "Red", "Green", "Blue" }, pictures);
        box.addChangeListener (&changes);
    }

    zarnik::ZarnikLookAndFeel lookAndFeel; // outlives the box, whose menus may use it
    juce::Component parent;
    juce::Array<juce::Image> pictures;
    ImageBox box;
    ChangeCounter changes;
};

TEST_F (ImageBoxTest, AChoiceShowsItsPictureAndSetsTheValue)
{
    struct ChoiceCase
    {
        int result;
        int expectedIndex;
        double expectedValue;
    };
    // Results are 1-based menu ids: result 3 selects index 2, result 1 selects index 0 and result
    // 2 selects index 1. The value falls in equal steps from 1 at the first item to 0 at the last,
    // which gives 0.5 for the middle of three.
    const ChoiceCase cases[] = { { 3, 2, 0.0 }, { 1, 0, 1.0 }, { 2, 1, 0.5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        box.listMenuResult (c.result);
        EXPECT_EQ (box.getSelectedIndex(), c.expectedIndex);
        EXPECT_EQ (box.getShownImage(), pictures[c.expectedIndex]);
        EXPECT_DOUBLE_EQ (box.getValue(), c.expectedValue);
        box.dispatchPendingMessages();
        // Each choice sends exactly one change message; the count is reset for the next case.
        EXPECT_EQ (std::exchange (changes.count, 0), 1);
    }

    // With hideImage set, the selection still changes but the shown picture stays the one from
    // before.
    box.hideImage = true;
    box.listMenuResult (3);
    EXPECT_EQ (box.getSelectedIndex(), 2);
    EXPECT_EQ (box.getShownImage(), pictures[1]) << "the picture stays while hidden";
}

TEST_F (ImageBoxTest, TheWheelSelectsAfterTheHoldOfAListChoice)
{
    box.listMenuResult (1);
    const auto base = makeMouseDown (box, { 2, 2 }, {});
    const juce::MouseWheelDetails down{ 0.0f, -4.0f, false, false, false };
    // Builds a wheel event at a chosen time, serial × 1000 ms, so the event and mouse-down times
    // the box compares are set by the test.
    const auto wheel = [&] (int serial)
    {
        const juce::Time time (serial * 1000);
        box.mouseWheelMove (juce::MouseEvent (base.source, base.position, {}, base.pressure, base.orientation,
                                              base.rotation, base.tiltX, base.tiltY, &box, &box, time,
                                              base.mouseDownPosition, time, 1, false),
                            down);
    };

    // Right after a list choice the wheel is held off, so the selection stays at index 0.
    wheel (1);
    EXPECT_EQ (box.getSelectedIndex(), 0);

    // Calling timerCallback directly ends the hold without waiting for the timer. A downward wheel
    // of −4 then moves the selection from the first item to the last.
    box.timerCallback();
    wheel (2);
    EXPECT_EQ (box.getSelectedIndex(), 2);
    EXPECT_EQ (box.getShownImage(), pictures[2]);
}

TEST_F (ImageBoxTest, OffersTheLockMenuOnlyWhenLockable)
{
    // The box sits in a visible parent that has the look and feel, so the right click has
    // somewhere to show its menu.
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (200, 200);
    box.setBounds (0, 0, 40, 40);
    parent.addAndMakeVisible (box);

    for (const bool randomLockable : { false, true })
    {
        SCOPED_TRACE (randomLockable ? "random-lockable" : "not lockable");
        box.randomLockable = randomLockable;
        box.mouseDown (makeMouseDown (box, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (openModalCount(), randomLockable ? 1 : 0);
        // Dismissal finishes on later messages. Waiting until no component is modal keeps the next
        // round from counting this round's menu.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (dispatchMessagesUntil ([] { return openModalCount() == 0; }, idleRounds));
    }

    // The box-lock result sets randomLocked and leaves locked untouched.
    box.lockMenuResult (ControlMenu::boxLockItem);
    EXPECT_FALSE (box.locked) << "not lockable";
    EXPECT_TRUE (box.randomLocked);
}

} // namespace

// The picture button in its two roles: a parameter switch with a lock menu, and a top-bar push
// button that glows briefly after the release.

#include "framework/ui/ZarnikButton.h"
#include "framework/core/ZarnikParameterBool.h"
#include "framework/ui/ControlMenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

using namespace orvane::test;
using zarnik::ZarnikButton;

constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

// A square picture of one colour; switches use the default 100 pixels, the push button 40.
juce::Image makePicture (juce::Colour colour, int size = 100)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

const juce::Colour offColour = juce::Colours::darkred;
const juce::Colour onColour = juce::Colours::limegreen;

// Records the toggle state at each click notification, which for a switch is the state the click
// produced.
class Clicks : public juce::Button::Listener
{
public:
    void buttonClicked (juce::Button* button) override { states.push_back (button->getToggleState()); }
    std::vector<bool> states;
};

class ZarnikButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (400, 400);
        window.addAndMakeVisible (button);
    }

    // Any menu a test left open is dismissed before the window drops the look and feel.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.setLookAndFeel (nullptr);
    }

    /** A switch bound to the parameter, at half scale. */
    void makeSwitch()
    {
        // The divisor is set before setup, which uses it for the size: 100-pixel pictures give a
        // 50 by 50 switch at (30, 40).
        button.scaleDivisor = 2;
        button.setup (&parameter, makePicture (offColour), makePicture (onColour), 30, 40);
        button.attach (&clicks, nullptr);
    }

    void makePushButton()
    {
        // The push button takes its listener here rather than through attach and is bound to no
        // parameter; the glow test expects it not to be lockable.
        button.setupImages (makePicture (offColour, 40), makePicture (onColour, 40), 5, 5, &clicks);
    }

    void press (juce::ModifierKeys modifiers)
    {
        button.mouseDown (makeMouseDown (button, { 5, 5 }, modifiers));
    }
    void release (juce::ModifierKeys modifiers)
    {
        // The release reuses makeMouseDown at the same point, so it is a release with no movement.
        button.mouseUp (makeMouseDown (button, { 5, 5 }, modifiers));
    }
    void click (juce::ModifierKeys modifiers)
    {
        press (modifiers);
        release (modifiers);
    }

    juce::Colour shownColour()
    {
        // Paints the button into an image of its own size and samples the centre, so the shown
        // picture is checked without the window being on screen.
        return renderImage (button.getWidth(), button.getHeight(),
                            [this] (juce::Graphics& g) { button.paintButton (g, false, false); })
            .getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
    }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component window;
    zarnik::ZarnikParameterBool parameter{
        juce::ParameterID{ "Pillow", 1 }, false, nullptr, { "Off", "On" }
    };
    ZarnikButton button;
    Clicks clicks;
};

//==============================================================================
TEST_F (ZarnikButtonTest, ASwitchTakesItsSizeFromThePictureAndItsStateFromTheParameter)
{
    // Set before makeSwitch so that setup reads the on state from the parameter.
    parameter.setValue (1.0f);
    makeSwitch();

    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (30, 40, 50, 50));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (button.lockable);
    EXPECT_EQ (button.getTitle(), "Pillow");
    EXPECT_EQ (button.lockIcon.getParentComponent(), &window);
    // The lock icon sits in the window, 2 pixels in from the switch's corner at (30, 40), and
    // stays hidden while unlocked.
    EXPECT_EQ (button.lockIcon.getBounds(), juce::Rectangle<int> (32, 42, 13, 13));
    EXPECT_FALSE (button.lockIcon.isVisible());

    parameter.setValue (0.0f);
    button.updateFromParameter();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_TRUE (clicks.states.empty()) << "following the parameter notifies nobody";
}

TEST_F (ZarnikButtonTest, AScaleOutsideOneToThreeCountsAsOne)
{
    // With 90-pixel pictures, 4 and 0 fall back to 1 and give a width of 90, while 3 is kept and
    // gives 30.
    for (const auto& [given, used] : { std::pair{ 4, 1 }, std::pair{ 0, 1 }, std::pair{ 3, 3 } })
    {
        SCOPED_TRACE (given);
        button.scaleDivisor = given;
        button.setup (&parameter, makePicture (offColour, 90), makePicture (onColour, 90), 0, 0);
        EXPECT_EQ (button.scaleDivisor, used);
        EXPECT_EQ (button.getWidth(), 90 / used);
    }
}

TEST_F (ZarnikButtonTest, OnlyTheToggleStateChoosesThePicture)
{
    makeSwitch();
    EXPECT_TRUE (isCloseTo (shownColour(), offColour));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isCloseTo (shownColour(), onColour));
    // The current image is the on picture itself, not only what paintButton draws.
    EXPECT_TRUE (button.getCurrentImage().getPixelAt (0, 0) == onColour);
}

TEST_F (ZarnikButtonTest, AClickFlipsASwitchAtOnce)
{
    makeSwitch();
    press (left);
    // The click fires on the press; the release adds nothing, and the next full click turns the
    // switch off again.
    EXPECT_EQ (clicks.states, std::vector<bool> ({ true })) << "triggered on the press";
    release (left);
    click (left);
    EXPECT_EQ (clicks.states, std::vector<bool> ({ true, false }));
}

TEST_F (ZarnikButtonTest, CtrlOrTheRightButtonOpenTheLockMenuInsteadOfFlipping)
{
    makeSwitch();
    for (const auto modifiers :
         { juce::ModifierKeys (right), juce::ModifierKeys (left | juce::ModifierKeys::ctrlModifier) })
    {
        // Neither gesture flips the switch; each builds a lock menu, which is dismissed before the
        // next gesture.
        click (modifiers);
        EXPECT_TRUE (clicks.states.empty());
        EXPECT_GT (button.getContextMenu().getNumItems(), 0);
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

TEST_F (ZarnikButtonTest, TheLeftHandedMouseSwapsTheButtons)
{
    makeSwitch();
    button.leftHandedMouse = true;
    click (left);
    EXPECT_TRUE (clicks.states.empty());
    EXPECT_GT (button.getContextMenu().getNumItems(), 0) << "a left click opens the lock menu";
    juce::PopupMenu::dismissAllActiveMenus();
    click (right);
    EXPECT_EQ (clicks.states, std::vector<bool> ({ true })) << "a right click flips it";

    // A push button on the left-handed mouse: a left press does nothing and builds no menu, while
    // a right press fires it and lights it.
    ZarnikButton push;
    window.addAndMakeVisible (push);
    Clicks pushClicks;
    push.setupImages (makePicture (offColour), makePicture (onColour), 0, 0, &pushClicks);
    push.leftHandedMouse = true;
    push.mouseDown (makeMouseDown (push, { 5, 5 }, left));
    push.mouseUp (makeMouseDown (push, { 5, 5 }, left));
    EXPECT_TRUE (pushClicks.states.empty()) << "a left click on a push button does nothing";
    EXPECT_EQ (push.getContextMenu().getNumItems(), 0);
    push.mouseDown (makeMouseDown (push, { 5, 5 }, right));
    EXPECT_EQ (pushClicks.states.size(), 1u) << "a right click presses it";
    EXPECT_TRUE (push.getToggleState());
    push.mouseUp (makeMouseDown (push, { 5, 5 }, right));
    // The glow ends later, on the message loop after the release.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return !push.getToggleState(); })) << "and it stops glowing";
}

TEST_F (ZarnikButtonTest, APushButtonGlowsWhilePressedAndBrieflyAfter)
{
    makePushButton();
    press (left);
    EXPECT_EQ (clicks.states.size(), 1u);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (isCloseTo (shownColour(), onColour));

    release (left);
    // Still on right after the release; the change back to off comes through the message loop and
    // is not announced.
    EXPECT_TRUE (button.getToggleState());
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return !button.getToggleState(); }));
    EXPECT_EQ (clicks.states.size(), 1u) << "going dark notifies nobody";
    EXPECT_FALSE (button.lockable);
}

TEST_F (ZarnikButtonTest, TheWheelTurnsTheSwitchOnOrOffBeyondASmallThreshold)
{
    makeSwitch();
    struct WheelCase
    {
        float deltaY, deltaX;
        bool before;
        std::optional<bool> clicked; // the state the listener saw, or no click
    };
    // Each axis must exceed 0.01 in size: 0.01 does nothing, 0.011 turns the switch on. Positive
    // deltaY turns on and negative off, while deltaX works the other way round. A wheel asking for
    // the state already set sends nothing, and the last case has neither axis beyond 0.01.
    const WheelCase cases[] = {
        { 0.01f, 0.0f, false, std::nullopt },  { 0.011f, 0.0f, false, true },
        { 0.5f, 0.0f, true, std::nullopt },    { -0.011f, 0.0f, true, false },
        { 0.0f, -0.02f, false, true },         { 0.0f, 0.02f, true, false },
        { -0.01f, 0.01f, true, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deltaY) + ", " + juce::String (c.deltaX));
        // The state is set silently and the record cleared, so only the wheel's click is counted.
        button.setToggleState (c.before, juce::dontSendNotification);
        clicks.states.clear();
        button.mouseWheelMove (makeMouseDown (button, { 5, 5 }), makeWheel (c.deltaY, c.deltaX));
        const auto expected =
            c.clicked.has_value() ? std::vector<bool> ({ *c.clicked }) : std::vector<bool>();
        EXPECT_EQ (clicks.states, expected);
    }
}

TEST_F (ZarnikButtonTest, TheWheelOverAPushButtonClicksItAndLeavesItsPictureSet)
{
    makePushButton();
    // Positive and negative wheels fire clicks with state on and off, and the picture stays at
    // that state.
    button.mouseWheelMove (makeMouseDown (button, { 5, 5 }), makeWheel (1.0f));
    EXPECT_EQ (clicks.states, std::vector<bool> ({ true }));
    EXPECT_TRUE (isCloseTo (shownColour(), onColour));
    button.mouseWheelMove (makeMouseDown (button, { 5, 5 }), makeWheel (-1.0f));
    EXPECT_EQ (clicks.states, std::vector<bool> ({ true, false }));
    EXPECT_TRUE (isCloseTo (shownColour(), offColour));
}

TEST_F (ZarnikButtonTest, TheLockMenuShowsTheStateAndLockingShowsTheMark)
{
    makeSwitch();
    MessageRecorder listener;
    button.addActionListener (&listener);

    // The menu is built and read back without any click.
    button.buildContextMenu();
    EXPECT_EQ (menuTexts (button.getContextMenu()), "Lock|-|Lock All|Unlock All");

    // Locking sets the flag and shows the icon; the next build offers Unlock in place of Lock.
    button.contextMenuResult (zarnik::ControlMenu::lockItem);
    EXPECT_TRUE (button.locked);
    EXPECT_TRUE (button.lockIcon.isVisible());
    button.buildContextMenu();
    EXPECT_EQ (menuTexts (button.getContextMenu()), "Unlock|-|Lock All|Unlock All");

    button.contextMenuResult (zarnik::ControlMenu::unlockItem);
    EXPECT_FALSE (button.lockIcon.isVisible());
    button.contextMenuResult (zarnik::ControlMenu::lockAllItem);
    button.contextMenuResult (zarnik::ControlMenu::unlockAllItem);
    // Each of the four results sends one message asynchronously, and the recorder sees them in
    // order.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return listener.messages.size() == 4; }));
    EXPECT_EQ (listener.messages.joinIntoString ("|"),
               "LockParameterUpdate|LockParameterUpdate|LockParameterAll|unLockParameterAll");
    button.removeActionListener (&listener);
}

TEST_F (ZarnikButtonTest, AHiddenSwitchKeepsItsLockMarkHiddenUntilShown)
{
    makeSwitch();
    // The switch is hidden before locking, so the icon stays hidden until the switch is shown.
    button.setVisible (false);
    button.contextMenuResult (zarnik::ControlMenu::lockItem);
    EXPECT_FALSE (button.lockIcon.isVisible());
    button.setVisible (true);
    EXPECT_TRUE (button.lockIcon.isVisible());
}

TEST_F (ZarnikButtonTest, WithoutAParameterASwitchOffersNoMenu)
{
    // With no parameter, a right click builds an empty menu and updateFromParameter leaves the
    // switch off.
    button.setup (nullptr, makePicture (offColour), makePicture (onColour), 0, 0);
    click (right);
    EXPECT_EQ (button.getContextMenu().getNumItems(), 0);
    button.updateFromParameter();
    EXPECT_FALSE (button.getToggleState());
}

} // namespace

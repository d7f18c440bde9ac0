// The filmstrip knob with its bubbles, inline value editor and lock menu. The knob sits in a small
// window on the (virtual) desktop that also hosts its bubbles, as in the plug-in window.

#include "framework/ui/ZarnikKnob.h"
#include "framework/core/ZarnikParameterBool.h"
#include "framework/core/ZarnikParameterChoice.h"
#include "framework/core/ZarnikParameterFloat.h"
#include "framework/ui/ControlMenu.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

using namespace orvane::test;
using zarnik::ZarnikKnob;

constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

/** A strip of frameCount frames, each frameSize square, frame i filled with grey level i. */
juce::Image makeStrip (int frameCount, int frameSize)
{
    // Grey level i / 255 makes a frame's red channel equal its number for up to 256 frames, which
    // the frame test reads back. Full alpha keeps the colour exact.
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * frameCount, true);
    juce::Graphics g (strip);
    for (int i = 0; i < frameCount; ++i)
    {
        g.setColour (juce::Colour::greyLevel (static_cast<float> (i) / 255.0f).withAlpha (1.0f));
        g.fillRect (0, i * frameSize, frameSize, frameSize);
    }
    return strip;
}

// The range is 0 to 1, so the normalised default, the knob value and the typed values all
// coincide.
std::unique_ptr<zarnik::ZarnikParameterFloat> makeFloat (float normalisedDefault)
{
    return std::make_unique<zarnik::ZarnikParameterFloat> (juce::ParameterID{ "Drive", 1 }, normalisedDefault,
                                                           juce::NormalisableRange<float> (0.0f, 1.0f),
                                                           nullptr, nullptr, nullptr, false);
}

/** Shown at the bubble opacity (which a component keeps in steps of 1/255) with no fade running. */
bool isFadedIn (ZarnikKnob::ZarnikBubbleKnob& bubble)
{
    return !bubble.animator.isAnimating() && bubble.isVisible() &&
           std::abs (bubble.getAlpha() - bubble.targetAlpha) < 1.0f / 255.0f;
}

/** Counts what the knob tells its listeners. */
class Listener : public juce::Slider::Listener, public juce::ActionListener
{
public:
    void sliderValueChanged (juce::Slider*) override { ++valueChanges; }
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    int valueChanges = 0;
    juce::StringArray messages;
};

class ZarnikKnobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        // On the desktop at (100, 100), 300 pixels square, the window can take keyboard focus and
        // host bubbles and editors as children.
        window.setBounds (100, 100, 300, 300);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // The knob is deleted first, while the window is still on the desktop and holds the look
        // and feel.
        knob.reset();
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    /** A knob in the window bound to parameter (or none), with a 129-frame strip of 40-pixel frames
        shown at half size. */
    ZarnikKnob& makeKnob (juce::AudioProcessorParameter* parameter, int displayMode = 2)
    {
        // Each call replaces the previous knob and deletes it, so a reference from an earlier call
        // must not be used afterwards.
        knob = std::make_unique<ZarnikKnob> ("knob");
        window.addAndMakeVisible (*knob);
        // Mode 2 is the one the fading-bubble tests use; mode 1 gives the pointing display and
        // mode 0 the label. The tests pair mode 3 with no parameter.
        knob->displayMode = displayMode;
        knob->scaleDivisor = 2;
        // Bubbles and the value editor are placed in the window, which the tests check through
        // their parent.
        knob->bubbleParent = &window;
        knob->addListener (&listener);
        knob->addActionListener (&listener);
        // 129 frames of 40 pixels at divisor 2 give a 20 by 20 knob at (50, 60).
        knob->attach (parameter, makeStrip (129, 40), 129, 50, 60);
        return *knob;
    }

    void press (juce::ModifierKeys modifiers)
    {
        // (10, 10) is the middle of the 20-pixel knob.
        knob->mouseDown (makeMouseDown (*knob, { 10, 10 }, modifiers));
    }

    void dragUp (int pixels, juce::ModifierKeys modifiers = left)
    {
        // The drag starts at the press point and ends the given number of pixels higher, so
        // positive values turn the knob up.
        knob->mouseDrag (makeMouseDrag (*knob, { 10, 10 }, { 10, 10 - pixels }, modifiers));
    }

    void release (juce::ModifierKeys modifiers = left)
    {
        knob->mouseUp (makeMouseDrag (*knob, { 10, 10 }, { 10, 10 }, modifiers));
    }

    /** A way for the user to open the value editor of the current knob. */
    struct OpeningWay
    {
        const char* name;
        std::function<void()> open;
    };

    /** Both ways: a Shift-click and the "Edit Value" menu item. */
    std::vector<OpeningWay> waysToOpenTheEditor()
    {
        // The menu way calls contextMenuResult directly, as choosing Edit Value would, without
        // showing a menu.
        return { { "shift-click", [this] { press (left | juce::ModifierKeys::shiftModifier); } },
                 { "Edit Value", [this] { knob->contextMenuResult (zarnik::ControlMenu::editValueItem); } } };
    }

    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component window;
    Listener listener;
    std::unique_ptr<ZarnikKnob> knob;
};

//==============================================================================
TEST_F (ZarnikKnobTest, AttachBindsTheParameterAndPlacesTheKnob)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());

    EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (50, 60, 20, 20));
    EXPECT_NEAR (k.getValue(), 0.25, 1e-6);
    EXPECT_EQ (k.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE (k.valueEditable && k.lockable && k.randomLockable);
    EXPECT_EQ (k.getTitle(), "Drive");
    // Bound to a parameter, the knob shows the parameter's own text, cut to 4 characters.
    EXPECT_EQ (k.getTextFromValue (0.5), parameter->getText (0.5f, 4));

    // Without a parameter the knob sits at 0.5, offers no editing or locking, shows "na" and reads
    // any text as 0.
    auto& plain = makeKnob (nullptr, 3);
    EXPECT_DOUBLE_EQ (plain.getValue(), 0.5);
    EXPECT_FALSE (plain.valueEditable || plain.lockable || plain.randomLockable);
    EXPECT_EQ (plain.getTextFromValue (0.3), "na");
    EXPECT_DOUBLE_EQ (plain.getParameterValueForText ("0.7"), 0.0);
}

TEST_F (ZarnikKnobTest, TheFrameFollowsTheValueByTruncation)
{
    auto& k = makeKnob (nullptr);
    // The frame is the value times 128, truncated: 0.999 gives 127.87 and so frame 127, while 1.0
    // reaches the last frame, 128.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 1.0, 128 }, { 0.5, 64 }, { 0.999, 127 } };

    for (const auto& [value, frame] : cases)
    {
        SCOPED_TRACE (value);
        k.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (k.getCurrentFrame(), frame);

        // The frame's grey level is its number: the painted picture shows that frame.
        const auto image = renderComponent (k);
        // The centre pixel's red channel is the frame number, since makeStrip painted frame i at
        // grey level i.
        EXPECT_EQ (image.getPixelAt (10, 10).getRed(), frame);
    }
}

TEST_F (ZarnikKnobTest, AltClickReturnsToTheDefault)
{
    auto parameter = makeFloat (0.25f);
    for (auto* bound : { static_cast<juce::AudioProcessorParameter*> (parameter.get()),
                         static_cast<juce::AudioProcessorParameter*> (nullptr) })
    {
        SCOPED_TRACE (bound != nullptr ? "bound" : "no parameter");
        auto& k = makeKnob (bound);
        k.setValue (0.9, juce::sendNotificationSync);
        // Alt-click returns a bound knob to its parameter's default, 0.25, and a knob without a
        // parameter to 0.5.
        press (left | juce::ModifierKeys::altModifier);
        EXPECT_NEAR (k.getValue(), bound != nullptr ? 0.25 : 0.5, 1e-6);
    }
}

TEST_F (ZarnikKnobTest, APlainPressAndDragTurnsTheKnobAndTellsTheListeners)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());

    for (const auto modifiers :
         { juce::ModifierKeys (left), juce::ModifierKeys (left | juce::ModifierKeys::ctrlModifier) })
    {
        k.setValue (0.25, juce::dontSendNotification);
        listener.valueChanges = 0;
        press (modifiers);
        EXPECT_TRUE (k.mouseIsDown);
        dragUp (40, modifiers);
        // Ctrl with the left button still turns the knob, unlike on the button and the box, where
        // it opens the lock menu.
        EXPECT_GT (k.getValue(), 0.25) << "Ctrl: " << modifiers.isCtrlDown();
        EXPECT_GT (listener.valueChanges, 0);
        EXPECT_EQ (k.getContextMenu().getNumItems(), 0) << "only the right button opens the menu";
        release (modifiers);
        EXPECT_FALSE (k.mouseIsDown);
    }
}

TEST_F (ZarnikKnobTest, TheLeftHandedMouseSwapsTheButtons)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    k.leftHandedMouse = true;

    press (left);
    EXPECT_GT (k.getContextMenu().getNumItems(), 0) << "a left click opens the menu";
    EXPECT_NEAR (k.getValue(), 0.25, 1e-6);
    juce::PopupMenu::dismissAllActiveMenus();
    release();

    // A second knob on the same parameter, also left-handed, turns under a right drag and builds
    // no menu; press and dragUp now act on it.
    auto& other = makeKnob (parameter.get());
    other.leftHandedMouse = true;
    press (right);
    dragUp (40, right);
    EXPECT_GT (other.getValue(), 0.25) << "a right drag turns the knob";
    EXPECT_EQ (other.getContextMenu().getNumItems(), 0);
}

TEST_F (ZarnikKnobTest, ARightClickOnAKnobWithoutParameterOrFlagsShowsNoMenu)
{
    // Mode 3 with no parameter leaves every menu flag off, so a right press builds nothing.
    auto& k = makeKnob (nullptr, 3);
    press (right);
    EXPECT_EQ (k.getContextMenu().getNumItems(), 0);
}

TEST_F (ZarnikKnobTest, TheMenuOffersEditValueAndTheLockStateItIsIn)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());

    for (const bool isLocked : { false, true })
    {
        SCOPED_TRACE (isLocked);
        k.locked = isLocked;
        k.buildContextMenu();

        juce::StringArray top, lockItems;
        juce::Array<int> lockIds;
        // The top level holds Edit Value, a separator and the Parameter Lock submenu. In the
        // submenu the lock-state item comes first, id 1 for Lock and 2 for Unlock, and it must
        // carry an icon.
        for (juce::PopupMenu::MenuItemIterator it (k.getContextMenu()); it.next();)
        {
            const auto& item = it.getItem();
            top.add (item.isSeparator ? "-" : item.text);
            if (item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                {
                    lockItems.add (sub.getItem().isSeparator ? "-" : sub.getItem().text);
                    lockIds.add (sub.getItem().itemID);
                    if (!sub.getItem().isSeparator && sub.getItem().itemID <= 2)
                    {
                        EXPECT_NE (sub.getItem().image, nullptr) << "the lock state has its icon";
                    }
                }
        }
        EXPECT_EQ (top.joinIntoString ("|"), "Edit Value|-|Parameter Lock");
        EXPECT_EQ (lockItems.joinIntoString ("|"),
                   isLocked ? "Unlock|-|Lock All|Unlock All" : "Lock|-|Lock All|Unlock All");
        EXPECT_EQ (lockIds.getFirst(), isLocked ? 2 : 1);
    }
}

TEST_F (ZarnikKnobTest, LockingSetsBothFlagsAndSendsOneMessage)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    // The test adds the mark to the window itself before locking.
    window.addChildComponent (k.lockIcon);

    k.contextMenuResult (zarnik::ControlMenu::lockItem);
    EXPECT_TRUE (k.locked && k.randomLocked);
    EXPECT_TRUE (k.lockIcon.isVisible());

    k.contextMenuResult (zarnik::ControlMenu::unlockItem);
    EXPECT_FALSE (k.locked || k.randomLocked) << "the randomizer moves the knob again";
    EXPECT_FALSE (k.lockIcon.isVisible());

    k.contextMenuResult (zarnik::ControlMenu::lockAllItem);
    k.contextMenuResult (zarnik::ControlMenu::unlockAllItem);
    // The four results each send one message asynchronously; Lock All and Unlock All change no
    // flag on the knob.
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return listener.messages.size() >= 4; }));
    EXPECT_EQ (listener.messages.joinIntoString ("|"),
               "LockParameterUpdate|LockParameterUpdate|LockParameterAll|unLockParameterAll");
    EXPECT_FALSE (k.locked) << "the window sets the flags for all";
}

TEST_F (ZarnikKnobTest, AHiddenKnobKeepsItsLockMarkHiddenUntilShown)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    window.addChildComponent (k.lockIcon);
    k.setVisible (false);

    // Locking a hidden knob leaves the mark hidden; showing and hiding the knob then show and hide
    // the mark.
    k.contextMenuResult (zarnik::ControlMenu::lockItem);
    EXPECT_FALSE (k.lockIcon.isVisible());
    k.setVisible (true);
    EXPECT_TRUE (k.lockIcon.isVisible());
    k.setVisible (false);
    EXPECT_FALSE (k.lockIcon.isVisible());
}

TEST_F (ZarnikKnobTest, TheWheelCyclesThroughTheChoicesOfADiscreteParameter)
{
    zarnik::ZarnikParameterChoice pitch (juce::ParameterID{ "Pitch", 1 }, 0.0f, nullptr,
                                         { "Low", "Mid", "High" }, true);
    auto& k = makeKnob (&pitch);
    // The choice knob runs from 0 to 1 in steps of 0.5, one step per choice.
    k.setKnobRange (0.0, 1.0, 0.5);

    struct WheelCase
    {
        double from;
        float deltaY;
        double to;
    };
    // Any upward wheel moves one step up and any downward wheel one step down, however small, so
    // -0.2 from 0.5 gives 0.0. Past either end it wraps: 1.0 up gives 0.0, and 0.0 down gives 1.0.
    const WheelCase cases[] = {
        { 1.0, 1.0f, 0.0 }, { 0.0, -1.0f, 1.0 }, { 0.0, 1.0f, 0.5 }, { 0.5, 1.0f, 1.0 }, { 0.5, -0.2f, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " by " + juce::String (c.deltaY));
        k.setValue (c.from, juce::dontSendNotification);
        k.mouseWheelMove (makeMouseDown (k, { 5, 5 }), makeWheel (c.deltaY));
        EXPECT_DOUBLE_EQ (k.getValue(), c.to);
    }

    // A reversed wheel turns the other way.
    auto reversed = makeWheel (1.0f);
    reversed.isReversed = true;
    k.setValue (0.5, juce::dontSendNotification);
    // With isReversed, an upward delta steps down, from 0.5 to 0.0.
    k.mouseWheelMove (makeMouseDown (k, { 5, 5 }), reversed);
    EXPECT_DOUBLE_EQ (k.getValue(), 0.0);
}

//==============================================================================
TEST_F (ZarnikKnobTest, ShiftClickOpensTheEditorOnlyOnAnEditableKnob)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    press (left | juce::ModifierKeys::shiftModifier);
    ASSERT_NE (k.getValueEditor(), nullptr);
    EXPECT_TRUE (k.getValueEditor()->isVisible());
    // The editor opens on the parameter's text of up to 12 characters, placed inside the window.
    EXPECT_EQ (k.getValueEditor()->editor.getText(), parameter->getText (0.25f, 12));
    EXPECT_EQ (k.getValueEditor()->getParentComponent(), &window);

    auto& plain = makeKnob (nullptr, 3);
    press (left | juce::ModifierKeys::shiftModifier);
    // A knob that is not value-editable gets no editor, and the Shift press is handled as a plain
    // press.
    EXPECT_EQ (plain.getValueEditor(), nullptr);
    EXPECT_TRUE (plain.mouseIsDown) << "a plain press";
}

TEST_F (ZarnikKnobTest, ANarrowKnobGetsAFiftyPixelEditorCentredUnderIt)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    // The fractional parts of the offsets are dropped: 3.7 adds 3 and -2.0 adds -2 to the editor
    // position.
    k.bubbleOffsetX = 3.7f;
    k.bubbleOffsetY = -2.0f;
    k.openValueEditor();

    // The knob is 20 wide at (50, 60): the editor is 50 wide, 15 further left, 5 below the knob.
    EXPECT_EQ (k.getValueEditor()->getBounds(), juce::Rectangle<int> (3 + 50 - 15, -2 + 60 + 20 + 5, 50, 28));
}

TEST_F (ZarnikKnobTest, ReturnSetsTheParameterAndKeepsTheEditorOpenWithTheTextSelected)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    k.openValueEditor();
    auto& editor = *k.getValueEditor();

    // Two values in a row check that the editor stays usable after the first Return.
    for (const auto* typed : { "0.75", "0.5" })
    {
        SCOPED_TRACE (typed);
        // setText with false sends no change message, so only Return applies the text.
        editor.editor.setText (typed, false);
        editor.textEditorReturnKeyPressed (editor.editor);
        EXPECT_FLOAT_EQ (parameter->getValue(), juce::String (typed).getFloatValue());
        // After Return the text is rewritten from the parameter and fully selected, so typing
        // replaces it at once.
        EXPECT_EQ (editor.editor.getText(), parameter->getText (parameter->getValue(), 12));
        EXPECT_EQ (editor.editor.getHighlightedRegion(),
                   juce::Range<int> (0, editor.editor.getTotalNumChars()));
        EXPECT_TRUE (editor.isVisible());
    }
}

TEST_F (ZarnikKnobTest, EscapeClosesTheEditorAfterAMoment)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    k.openValueEditor();
    auto& editor = *k.getValueEditor();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor.getAlpha() > 0.9f; }));

    // Escape starts the close but does not hide the editor at once; the wait then sees it hidden.
    editor.textEditorEscapeKeyPressed (editor.editor);
    EXPECT_TRUE (editor.isVisible());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return !editor.isVisible(); }));
}

TEST_F (ZarnikKnobTest, OpeningTheEditorDuringItsFadeOutShowsItAgainWithTheFocus)
{
    for (const auto& c : waysToOpenTheEditor())
    {
        SCOPED_TRACE (c.name);
        auto parameter = makeFloat (0.25f);
        auto& k = makeKnob (parameter.get());
        k.openValueEditor();
        auto& editor = *k.getValueEditor();
        // The fade-in must finish first, so that hideNow starts a real fade-out from near full
        // opacity.
        ASSERT_TRUE (dispatchMessagesUntil (
            [&] { return !editor.animator.isAnimating() && editor.getAlpha() > 0.9f; }));

        // hideNow makes the editor invisible at once and starts the fade, so the reopening meets
        // it mid fade-out.
        editor.hideNow(); // the fade-out runs now
        ASSERT_TRUE (editor.animator.isAnimating());
        ASSERT_FALSE (editor.isVisible());

        // Either way reuses the same editor, shows it from below its target alpha and gives its
        // text field the focus.
        c.open();
        ASSERT_TRUE (editor.isVisible());
        EXPECT_LT (editor.getAlpha(), editor.targetAlpha) << "fades in again from transparent";
        EXPECT_TRUE (editor.editor.hasKeyboardFocus (false));
        ASSERT_TRUE (dispatchMessagesUntil (
            [&] { return !editor.animator.isAnimating() && editor.getAlpha() > 0.9f; }));
        EXPECT_TRUE (editor.isVisible());
        EXPECT_EQ (k.getValueEditor(), &editor) << "the same editor, shown again";
    }
}

TEST_F (ZarnikKnobTest, AnEditorReopenedBeforeItsFocusLossArrivesStaysOpen)
{
    // The editor learns of its focus loss from a message; a host that handles a drag and the
    // reopening click in one go reopens it before that message arrives.
    for (const auto& c : waysToOpenTheEditor())
    {
        SCOPED_TRACE (c.name);
        auto parameter = makeFloat (0.25f);
        auto& k = makeKnob (parameter.get());
        ASSERT_TRUE (waitUntilOnScreen (window)) << "a window off screen gets no focus";
        k.openValueEditor();
        auto& editor = *k.getValueEditor();
        // The editor must be fully faded in and hold the keyboard focus before the knob is turned;
        // the wait allows 5000 rounds.
        ASSERT_TRUE (dispatchMessagesUntil (
            [&]
            {
                return !editor.animator.isAnimating() && editor.getAlpha() > 0.9f &&
                       editor.editor.hasKeyboardFocus (false);
            },
            5000));

        // The press and drag close the editor; reopening it at once comes before the editor has
        // handled the notice of its focus loss.
        press (left);
        dragUp (10);
        release();
        ASSERT_FALSE (editor.isVisible()) << "turning the knob closed the editor";
        c.open();
        ASSERT_TRUE (editor.isVisible());
        ASSERT_TRUE (editor.editor.hasKeyboardFocus (false));

        // Longer than the wait after a focus loss: the late notice of the loss closes nothing.
        dispatchMessagesFor (600);
        EXPECT_TRUE (editor.isVisible());
        EXPECT_TRUE (editor.editor.hasKeyboardFocus (false));
        EXPECT_FALSE (editor.isTimerRunning()) << "no hide pending";
    }
}

TEST_F (ZarnikKnobTest, AnEditorThatGetsTheFocusBackBeforeItsHideStaysOpen)
{
    // A click elsewhere takes the focus from the editor, which then closes after a moment. A click
    // back into it within that moment gives it the focus again, and it stays open; an editor still
    // without the focus closes.
    struct Case
    {
        const char* name;
        bool focusBack;
    };
    for (const auto& c : { Case{ "focus back", true }, Case{ "focus elsewhere", false } })
    {
        SCOPED_TRACE (c.name);
        auto parameter = makeFloat (0.25f);
        auto& k = makeKnob (parameter.get());
        juce::Component elsewhere;
        // A second focusable component to take the focus away, as a click there would.
        elsewhere.setWantsKeyboardFocus (true);
        elsewhere.setBounds (200, 200, 50, 50);
        window.addAndMakeVisible (elsewhere);
        ASSERT_TRUE (waitUntilOnScreen (window)) << "a window off screen gets no focus";
        k.openValueEditor();
        auto& editor = *k.getValueEditor();
        ASSERT_TRUE (dispatchMessagesUntil (
            [&]
            {
                return !editor.animator.isAnimating() && editor.getAlpha() > 0.9f &&
                       editor.editor.hasKeyboardFocus (false);
            },
            5000));

        elsewhere.grabKeyboardFocus(); // what a click there does
        // The focus loss shows as the editor's timer running, which is its pending hide.
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor.isTimerRunning(); }, 5000))
            << "the focus loss set no hide going";
        if (c.focusBack)
            editor.editor.grabKeyboardFocus(); // what a click into the editor does

        // Longer than the wait after a focus loss.
        dispatchMessagesFor (700);
        // After the wait, the editor is open exactly when it got the focus back, and in neither
        // case is a hide still pending.
        EXPECT_EQ (editor.isVisible(), c.focusBack);
        EXPECT_EQ (editor.editor.hasKeyboardFocus (false), c.focusBack);
        EXPECT_FALSE (editor.isTimerRunning()) << "no hide pending";
        // The extra component is removed so the next case starts without it.
        window.removeChildComponent (&elsewhere);
    }
}

TEST_F (ZarnikKnobTest, TurningTheKnobClosesTheEditorAtOnce)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    k.openValueEditor();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return k.getValueEditor()->getAlpha() > 0.9f; }));

    press (left);
    dragUp (10);
    // The editor closes during the drag itself, without waiting for a release or the message loop.
    EXPECT_FALSE (k.getValueEditor()->isVisible());
}

TEST_F (ZarnikKnobTest, TheFadingBubbleShowsTheValueUnderTheKnobAndFadesAfterTheRelease)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());

    press (left);
    auto* bubble = k.getBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    // The bubble shows the parameter's text of up to 4 characters and sits 5 pixels below the
    // knob's bottom edge at y 80.
    EXPECT_EQ (bubble->text, parameter->getText (0.25f, 4));
    EXPECT_EQ (bubble->getY(), 60 + 20 + 5);
    EXPECT_EQ (bubble->getParentComponent(), &window);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return isFadedIn (*bubble); }));

    release();
    // After the release the bubble fades out and ends hidden.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return !bubble->isVisible(); }));
}

TEST_F (ZarnikKnobTest, PressingDuringAFadeOutFadesTheBubbleInAgainFromTransparent)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    press (left);
    auto* bubble = k.getBubble();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return isFadedIn (*bubble); }));
    release();
    // hideNow starts the fade-out at once, so the next press meets a fading bubble.
    bubble->hideNow(); // the fade-out runs now
    ASSERT_TRUE (bubble->animator.isAnimating());

    press (left);
    EXPECT_TRUE (bubble->isVisible());
    // The new press shows the bubble again, starting below bubbleAlpha, and fades it back in.
    EXPECT_LT (bubble->getAlpha(), k.bubbleAlpha);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return isFadedIn (*bubble); }));
    EXPECT_TRUE (bubble->isVisible());
}

TEST_F (ZarnikKnobTest, AHiddenBubbleIsMadeAndShownButPaintsNothing)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    // With bubbleHidden the bubble is still made and shown but renders blank; clearing the flag
    // makes it paint again without another press.
    k.bubbleHidden = true;
    press (left);

    auto* bubble = k.getBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (isBlank (renderComponent (*bubble)));

    k.bubbleHidden = false;
    EXPECT_FALSE (isBlank (renderComponent (*bubble)));
}

TEST_F (ZarnikKnobTest, ThePointingBubbleLivesUntilItsTimerEndsIt)
{
    auto parameter = makeFloat (0.25f);
    // Mode 1 uses the pointing display, which is deleted, not just hidden, once its timer ends
    // after the release.
    auto& k = makeKnob (parameter.get(), 1);

    press (left);
    ASSERT_NE (k.getPopupDisplay(), nullptr);
    EXPECT_TRUE (k.getPopupDisplay()->isVisible());
    EXPECT_EQ (k.getPopupDisplay()->text, parameter->getText (0.25f, 4));
    release();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return k.getPopupDisplay() == nullptr; }));
}

TEST_F (ZarnikKnobTest, EnteringTheKnobTellsTheWindow)
{
    auto parameter = makeFloat (0.25f);
    auto& k = makeKnob (parameter.get());
    // Entering sends mouseEnterMessage to the action listeners through the message loop.
    k.mouseEnter (makeMouseDown (k, { 1, 1 }));
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return !listener.messages.isEmpty(); }));
    EXPECT_EQ (listener.messages[0], ZarnikKnob::mouseEnterMessage);
}

TEST_F (ZarnikKnobTest, InLabelModeTheLabelShowsTheNameWhenIdleAndTheValueWhileTurning)
{
    auto parameter = makeFloat (0.25f);
    // Built by hand rather than by makeKnob: mode 0 with showNameWhenIdle, no scaleDivisor set, 10
    // frames of 40 pixels at (10, 10), and no listeners or bubble parent.
    knob = std::make_unique<ZarnikKnob> ("knob");
    window.addAndMakeVisible (*knob);
    knob->displayMode = 0;
    knob->showNameWhenIdle = true;
    knob->attach (parameter.get(), makeStrip (10, 40), 10, 10, 10);

    // The test expects a height of (10 + 40) / 1 + 16 = 66.
    EXPECT_EQ (knob->getHeight(), static_cast<int> ((10.0f + 40.0f) / 1.0f + 16.0f));
    EXPECT_TRUE (knob->getValueLabel().isVisible());
    EXPECT_EQ (knob->getValueLabel().getText(), "Drive");

    press (left);
    dragUp (20);
    // While the knob turns, the label shows the value; after the release and the mouse leaving,
    // the name returns through the message loop.
    EXPECT_NE (knob->getValueLabel().getText(), "Drive");
    release();
    knob->mouseExit (makeMouseDown (*knob, { 1, 1 }));
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return knob->getValueLabel().getText() == "Drive"; }));
}

} // namespace

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane::test
{

/** Dispatches the message thread's messages (the test's main thread is JUCE's message thread) until
    the condition holds; false when it still does not after maxIdleRounds rounds without a message
    (each sleeps a millisecond). */
bool dispatchMessagesUntil (const std::function<bool()>& condition, int maxIdleRounds = 600000);

/** True in a build that runs the window several times slower than a user's (the sanitizer builds):
    there a window's timers of a second or so can fire while a test opens or rebuilds it, so a test
    cannot check that such a timer is still waiting. */
constexpr bool windowTimersMayOutrunTests =
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

/** Dispatches whatever messages arrive for about the given time. */
void dispatchMessagesFor (int milliseconds);

/** Waits, dispatching messages, until the window of a component on the desktop is on screen: mapped
    and, where a window manager runs, taken over by it (reparented into its frame). A window manager
    answers the map with a configure event of the size the window had then; a test that resizes the
    window before that answer has arrived would see its size put back. False after about five seconds. */
bool waitUntilOnScreen (juce::Component& topLevel);

/** A mouse-down event as JUCE delivers it to eventComponent, at position in that component's
    coordinates. */
juce::MouseEvent makeMouseDown (juce::Component& eventComponent, juce::Point<int> position,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** A mouse event of a drag from `from` to `to` (in eventComponent's coordinates), as JUCE delivers
    it to mouseDrag and mouseUp. */
juce::MouseEvent makeMouseDrag (juce::Component& eventComponent, juce::Point<int> from, juce::Point<int> to,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** A vertical wheel movement (positive is up). */
juce::MouseWheelDetails makeWheel (float deltaY, float deltaX = 0.0f);

/** The texts of a menu's items, "-" for a separator, joined with "|" (submenus not entered). */
juce::String menuTexts (const juce::PopupMenu& menu);

/** The menu as text, items separated by blanks: "id:name" for an item ("*" when ticked, "+icon" with
    an icon), "name[...]" for a submenu, "|" for a separator. */
juce::String describeMenu (const juce::PopupMenu& menu);

/** Records the action messages a broadcaster sends. */
class MessageRecorder : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

/** Draws into a new transparent ARGB image of the given size. */
juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw);

/** The component (without its children) painted into a new transparent image of its size. */
juce::Image renderComponent (juce::Component& component);

bool isBlank (const juce::Image& image);
bool sameImages (const juce::Image& a, const juce::Image& b);
juce::uint8 highestAlpha (const juce::Image& image);

/** True when every channel of a and b differs by at most tolerance (images store premultiplied
    colours, so a colour read back from one may be off by a step). */
bool isCloseTo (juce::Colour a, juce::Colour b, int tolerance = 2);

/** How many pixels satisfy the predicate. */
int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate);

} // namespace orvane::test

/*
 * Helpers for UI tests that run on JUCE's message thread under Linux and X11. They pump that
 * thread's messages until a condition holds, for a fixed time, or until a top-level window has
 * been mapped and framed. They also build synthetic mouse and wheel events and render menus as
 * text. The image helpers paint into fresh transparent images and compare or count their pixels
 * one by one.
 */
#include "tests/support/UiTestSupport.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace juce
{
// JUCE's own dispatcher of one message on Linux (juce_linux_Messaging.cpp), used because the build
// forbids modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvane::test
{

// Only rounds that find no pending message count as idle. With the default of 600,000 rounds, the
// wait is therefore at least about ten minutes of idleness before giving up.
bool dispatchMessagesUntil (const std::function<bool()>& condition, int maxIdleRounds)
{
    for (int idle = 0; idle < maxIdleRounds;)
    {
        if (condition())
            return true;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
        {
            ++idle;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
    // The condition is checked once more after the last idle round, so a message dispatched in
    // that round still counts.
    return condition();
}

void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

bool waitUntilOnScreen (juce::Component& topLevel)
{
    // A connection of the test's own: window ids are the server's, whoever asks.
    static Display* const display = XOpenDisplay (nullptr);
    auto* peer = topLevel.getPeer();
    if (peer == nullptr || display == nullptr)
        return false;

    const auto window = reinterpret_cast<::Window> (peer->getNativeHandle());
    // A window manager that follows EWMH sets _NET_SUPPORTING_WM_CHECK on the root window. Because
    // the atom is looked up with only_if_exists True, a None result means no client ever created
    // it.
    const auto managerRuns = []
    {
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False,
                                                AnyPropertyType, &type, &format, &count, &remaining, &data);
        if (data != nullptr)
            XFree (data);
        // A count above zero means the property holds a window id, which is taken as a sign that a
        // manager is running.
        return status == Success && count > 0;
    }();

    const auto onScreen = [&]
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;
        if (!managerRuns)
            return true;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int numChildren = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        // A window whose parent is no longer the root has been reparented into the manager's
        // frame. Without a manager, being mapped and viewable is enough.
        return parent != root;
    };

    // The deadline is five seconds, checked between 5 ms bursts of message dispatching.
    const auto end = juce::Time::getMillisecondCounter() + 5000u;
    while (!onScreen())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        dispatchMessagesFor (5);
    }
    // The manager's configure events for the map come right after it: let them arrive first.
    XSync (display, False);
    dispatchMessagesFor (20);
    return true;
}

namespace
{
juce::MouseEvent makeEvent (juce::Component& eventComponent, juce::Point<int> downAt, juce::Point<int> at,
                            juce::ModifierKeys modifiers, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event component and the originator. The down time and the event
    // time are the same instant, with a click count of 1.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at.toFloat(),
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &eventComponent,
             &eventComponent,
             now,
             downAt.toFloat(),
             now,
             1,
             dragged };
}
} // namespace

juce::MouseEvent makeMouseDown (juce::Component& eventComponent, juce::Point<int> position,
                                juce::ModifierKeys modifiers)
{
    // For a press, the down position and the current position coincide.
    return makeEvent (eventComponent, position, position, modifiers, false);
}

juce::MouseEvent makeMouseDrag (juce::Component& eventComponent, juce::Point<int> from, juce::Point<int> to,
                                juce::ModifierKeys modifiers)
{
    return makeEvent (eventComponent, from, to, modifiers, true);
}

juce::MouseWheelDetails makeWheel (float deltaY, float deltaX)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    // Every flag is false, so a receiver uses deltaY and deltaX exactly as given.
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

juce::String menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
    return texts.joinIntoString ("|");
}

juce::String describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add ("|");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "[" + describeMenu (*item.subMenu) + "]");
        else
            parts.add (juce::String (item.itemID) + ":" + item.text + (item.isTicked ? "*" : "") +
                       (item.image != nullptr ? "+icon" : ""));
    }
    return parts.joinIntoString (" ");
}

juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    // A zero or negative size becomes one pixel, so a component that has not been laid out still
    // yields an image. The true argument clears the image to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

juce::Image renderComponent (juce::Component& component)
{
    return renderImage (component.getWidth(), component.getHeight(),
                        [&] (juce::Graphics& g) { component.paint (g); });
}

bool isBlank (const juce::Image& image)
{
    // An image is blank when no pixel has a non-zero alpha.
    return countPixels (image, [] (juce::Colour pixel) { return pixel.getAlpha() != 0; }) == 0;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // The bounds of an image always start at 0,0, so this compares the sizes.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::uint8 highestAlpha (const juce::Image& image)
{
    juce::uint8 highest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            highest = std::max (highest, image.getPixelAt (x, y).getAlpha());
    // The result is 0 for a blank image.
    return highest;
}

bool isCloseTo (juce::Colour a, juce::Colour b, int tolerance)
{
    auto near = [tolerance] (juce::uint8 x, juce::uint8 y)
    { return std::abs (int (x) - int (y)) <= tolerance; };
    // With the default tolerance of 2, a channel of 0x80 matches 0x82 but not 0x83.
    return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) &&
           near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

} // namespace orvane::test

/*
 * Drives a real X display for the window tests: opens a connection, creates a borderless top-level
 * window for the plug-in to embed into, and answers questions about its direct children by asking
 * the server. Pointer input is faked through the XTest extension with the Connection's moveTo and
 * button, each of which syncs and then pauses so the plug-in sees the steps in order. capture
 * reads a viewable window's pixels as 24-bit RGB values for countColours and countDifferences to
 * compare.
 */
#include "tests/integration/clapwindow/X11HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace orvane::test
{

namespace
{

void pause (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}

} // namespace

struct X11HostWindow::Connection
{
    Display* display = nullptr;
    Window window = 0;

    // The window is destroyed before the display is closed, since its id is only usable on that
    // connection; a display that never opened leaves nothing to free.
    ~Connection()
    {
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    /** Moves the pointer to (@p x, @p y) of the window. */
    void moveTo (Point at) const
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // XTest moves the pointer in root coordinates, so the point in the host window is
        // translated first; the child output is not used.
        XTranslateCoordinates (display, window, DefaultRootWindow (display), at.x, at.y, &rootX, &rootY,
                               &child);
        XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
        // Syncing and sleeping briefly gives the plug-in's loop time to handle each event before
        // the next one arrives.
        XSync (display, False);
        pause (15);
    }

    void button (bool down) const
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
        pause (15);
    }
};

X11HostWindow::X11HostWindow (int width, int height)
    : connection (std::make_unique<Connection>())
{
    auto& c = *connection;
    c.display = XOpenDisplay (nullptr);
    // Each early return leaves window at 0, which isOpen reports as false.
    if (c.display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without XTest, drag and doubleClick could not send input, so no window is made.
    if (!XTestQueryExtension (c.display, &eventBase, &errorBase, &major, &minor))
        return;

    const auto screen = DefaultScreen (c.display);
    XSetWindowAttributes attributes{};
    // override_redirect keeps a window manager from reparenting or moving the window, so it stays
    // at 0,0 with the size given.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel (c.display, screen);
    attributes.event_mask = StructureNotifyMask;
    c.window = XCreateWindow (c.display, RootWindow (c.display, screen), 0, 0, static_cast<unsigned> (width),
                              static_cast<unsigned> (height), 0, CopyFromParent, InputOutput, nullptr,
                              CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised (c.display, c.window);

    XEvent event;
    // Waits for MapNotify, delivered through the StructureNotifyMask set above, so the window is
    // on screen before anything embeds in it.
    do
        XWindowEvent (c.display, c.window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSync (c.display, False);
}

X11HostWindow::~X11HostWindow() = default;

bool X11HostWindow::isOpen() const noexcept
{
    return connection->display != nullptr && connection->window != 0;
}

unsigned long X11HostWindow::getId() const noexcept
{
    return connection->window;
}

std::vector<unsigned long> X11HostWindow::getChildren() const
{
    auto& c = *connection;
    XSync (c.display, False);

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> result;
    if (XQueryTree (c.display, c.window, &root, &parent, &children, &count) != 0)
    {
        result.assign (children, children + count);
        if (children != nullptr)
            XFree (children);
    }
    return result;
}

X11HostWindow::State X11HostWindow::describe (unsigned long window) const
{
    auto& c = *connection;
    XSync (c.display, False);

    const auto children = getChildren();
    State state;
    // Only direct children of the host window are described; any other id gives the default State.
    if (std::find (children.begin(), children.end(), window) == children.end())
        return state;

    XWindowAttributes attributes{};
    if (XGetWindowAttributes (c.display, window, &attributes) == 0)
        return state;

    state.exists = true;
    state.mapped = attributes.map_state != IsUnmapped;
    state.x = attributes.x;
    state.y = attributes.y;
    state.width = attributes.width;
    state.height = attributes.height;
    return state;
}

std::vector<uint32_t> X11HostWindow::capture (unsigned long window) const
{
    auto& c = *connection;
    XSync (c.display, False);

    XWindowAttributes attributes{};
    // XGetImage needs a viewable window, so an unmapped or hidden one yields an empty vector.
    if (XGetWindowAttributes (c.display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    auto* image = XGetImage (c.display, window, 0, 0, static_cast<unsigned> (attributes.width),
                             static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    std::vector<uint32_t> pixels;
    pixels.reserve (static_cast<size_t> (attributes.width) * static_cast<size_t> (attributes.height));
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels.push_back (static_cast<uint32_t> (XGetPixel (image, x, y) & 0xffffff));
    XDestroyImage (image);
    return pixels;
}

void X11HostWindow::drag (Point start, const std::vector<Point>& path)
{
    auto& c = *connection;
    // Raising the host window above others lets the faked pointer events land on it.
    XRaiseWindow (c.display, c.window);
    c.moveTo (start);
    c.button (true);
    for (const auto& point : path)
        c.moveTo (point);
    c.button (false);
}

void X11HostWindow::doubleClick (Point at)
{
    auto& c = *connection;
    XRaiseWindow (c.display, c.window);
    c.moveTo (at);
    for (int click = 0; click < 2; ++click)
    {
        c.button (true);
        c.button (false);
    }
}

size_t countColours (const std::vector<uint32_t>& pixels)
{
    return std::unordered_set<uint32_t> (pixels.begin(), pixels.end()).size();
}

size_t countDifferences (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // Captures of different sizes count as wholly different, giving the larger size.
    if (a.size() != b.size())
        return std::max (a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1u : 0u;
    return count;
}

} // namespace orvane::test

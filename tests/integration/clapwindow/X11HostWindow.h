#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::test
{

/**
    The window a test host gives a plug-in's gui, made on the X server through the test's own
    connection, and what the test reads back about the windows the plug-in puts inside it.

    The window covers the screen from its top left corner and is not managed by the window manager
    (override-redirect), so that pointer input the test sends at a place reaches the plug-in's window
    there. Tests that send pointer input must not share the display with other windows (the suite
    runs them alone).
*/
class X11HostWindow
{
public:
    /** Opens a connection to $DISPLAY and maps the window, @p width x @p height pixels. */
    X11HostWindow (int width, int height);
    ~X11HostWindow();

    X11HostWindow (const X11HostWindow&) = delete;
    X11HostWindow& operator= (const X11HostWindow&) = delete;

    /** False when there is no display or the window could not be made. */
    bool isOpen() const noexcept;

    /** The window's X11 id, for clap_window::x11. */
    unsigned long getId() const noexcept;

    /** The windows directly inside this one, bottom first. */
    std::vector<unsigned long> getChildren() const;

    struct State
    {
        bool exists = false;
        /** Mapped (shown) by its owner. */
        bool mapped = false;
        int x = 0, y = 0, width = 0, height = 0;
    };

    /** What the server knows of @p window now. */
    State describe (unsigned long window) const;

    /** The pixels of @p window (0xRRGGBB, row by row); empty when it is not viewable. */
    std::vector<uint32_t> capture (unsigned long window) const;

    /** Presses the left button at (@p x, @p y) of this window, moves to each point of @p path in
        turn and releases it there; with an empty path, it is a click. */
    struct Point
    {
        int x, y;
    };
    void drag (Point start, const std::vector<Point>& path);

    /** Two clicks at (@p x, @p y) of this window in quick succession. */
    void doubleClick (Point at);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

/** The number of different colours among @p pixels. */
size_t countColours (const std::vector<uint32_t>& pixels);

/** The number of places where @p a and @p b differ (all of them when their sizes differ). */
size_t countDifferences (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

} // namespace orvane::test

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test
{

/**
    Counts the X protocol errors that the X server sends to any connection of this process: the test
    host's JUCE, a loaded plug-in's JUCE and the tests' own connections alike.

    Error handlers cannot do this: each JUCE in the process installs its own handler, which swallows
    errors, and puts back the one it found when it shuts down. The monitor watches at the server
    instead, through the RECORD extension, and keeps the errors whose connection belongs to this
    process (X-Resource reports each connection's process id), so tests running in parallel on the
    same display do not see each other's errors. A BadWindow or BadDrawable about a window of another
    process is not kept: that window went while this process looked at it, which no program can prevent.
*/
class XErrorMonitor
{
public:
    /** Starts watching $DISPLAY; nullptr without a display or without the two extensions. */
    static std::unique_ptr<XErrorMonitor> start();

    ~XErrorMonitor();

    XErrorMonitor (const XErrorMonitor&) = delete;
    XErrorMonitor& operator= (const XErrorMonitor&) = delete;

    /** Waits until the errors the server has already sent are counted. */
    void settle();

    /** The errors counted since the last call, described ("BadWindow for request 12 on 0x400005"). */
    std::vector<std::string> takeErrors();

private:
    struct State;
    explicit XErrorMonitor (std::unique_ptr<State>);
    std::unique_ptr<State> state;
};

/** Installs a GoogleTest listener that fails each test during which this process received an X
    protocol error, naming the errors. Does nothing when @p monitor is null. */
void failTestsOnXErrors (XErrorMonitor* monitor);

} // namespace orvane::test

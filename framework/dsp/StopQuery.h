#pragma once

#include <functional>

namespace zarnik
{

/**
    How a long computation learns that its result is no longer wanted: the owner of the thread that
    runs it (usually a juce::Thread asked to exit) answers true. The computation asks between its
    steps and every few tens of thousands of samples inside its long loops, on its own thread, so
    the answer must be cheap and must not block. An empty query never stops anything.
*/
using StopQuery = std::function<bool()>;

/** True when query is set and asks to stop. */
inline bool isStopRequested (const StopQuery& query)
{
    return query && query();
}

} // namespace zarnik

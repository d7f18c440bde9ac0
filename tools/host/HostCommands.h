#pragma once

#include "tools/host/HostCommandLine.h"

#include <juce_core/juce_core.h>

namespace orvane::host
{

/**
    Carries out a parsed orvane-host command: loads the plug-in, loads a state, sets parameters,
    prints the report or renders, saves a state; in that order.

    Exit codes: 0 success, 1 a failure while running (file, plug-in, unknown parameter), 2 a usage
    error found by the caller.

    Threads: the message thread, with JUCE's GUI support initialised (a ScopedJuceInitialiser_GUI).
*/
class HostCommands
{
public:
    static constexpr int exitSuccess = 0;
    static constexpr int exitFailure = 1;
    static constexpr int exitUsage = 2;

    /** Runs the command, writing its report to out and its errors to err. */
    static int run (const HostCommandLine::Options& options, juce::OutputStream& out,
                    juce::OutputStream& err);
};

} // namespace orvane::host

#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace orvane::clap
{

/**
    Lets the host's main loop run JUCE's message loop inside the plug-in.

    JUCE's messages, timers and window events arrive on file descriptors that JUCE's own loop would
    poll. A plug-in has no loop of its own, so this class registers those descriptors with the host's
    posix-fd-support extension and, when the host reports one ready, lets JUCE handle it on the main
    thread. It follows the descriptors JUCE adds and removes while it exists.

    Without the host extension it does nothing (messages then wait until a host offers the loop).
    Main thread only.
*/
class ClapEventLoopBridge
{
public:
    /** Starts forwarding, when @p host offers posix-fd-support. */
    explicit ClapEventLoopBridge (const clap_host_t& host);

    /** Unregisters every descriptor from the host. */
    ~ClapEventLoopBridge();

    ClapEventLoopBridge (const ClapEventLoopBridge&) = delete;
    ClapEventLoopBridge& operator= (const ClapEventLoopBridge&) = delete;

    /** True when the host took over JUCE's descriptors. */
    bool isForwarding() const noexcept { return hostFds != nullptr; }

    /** Handles the host's report that @p fd is ready. */
    void onFd (int fd);

private:
    struct Listener;

    /** Registers new descriptors with the host and unregisters vanished ones. */
    void synchronise();

    const clap_host_t& host;
    const clap_host_posix_fd_support_t* hostFds = nullptr;
    std::vector<int> registered;
    std::unique_ptr<Listener> listener;
};

} // namespace orvane::clap

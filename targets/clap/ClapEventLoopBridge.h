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
    poll. A plug-in has no loop of its own, so this class hands those descriptors to the host:

    - with the host's posix-fd-support, each descriptor is registered with the host and, when the
      host reports one ready, JUCE handles it on the main thread; the registrations follow the
      descriptors JUCE adds and removes while the bridge exists;
    - otherwise, with the host's timer-support, one periodic host timer polls JUCE's descriptors
      without waiting and lets JUCE handle the ready ones.

    Posix-fd-support is preferred: it wakes the plug-in only when there is something to do. Without
    either extension nothing runs JUCE's messages (isPumping is false), and the plug-in must not show
    a window, which would never draw or answer. Main thread only.
*/
class ClapEventLoopBridge
{
public:
    /** The period asked of a host timer: about 60 times a second, so that drawing and dragging stay
        smooth. */
    static constexpr uint32_t kTimerPeriodMs = 16;

    /** Starts forwarding, when @p host offers posix-fd-support or timer-support. */
    explicit ClapEventLoopBridge (const clap_host_t& host);

    /** Unregisters every descriptor and the timer from the host. */
    ~ClapEventLoopBridge();

    ClapEventLoopBridge (const ClapEventLoopBridge&) = delete;
    ClapEventLoopBridge& operator= (const ClapEventLoopBridge&) = delete;

    /** True when the host took over JUCE's descriptors. */
    bool isForwarding() const noexcept { return hostFds != nullptr; }

    /** True when the host's loop runs JUCE's messages, through descriptors or a timer. */
    bool isPumping() const noexcept { return hostFds != nullptr || timerId != kClapInvalidId; }

    /** Handles the host's report that @p fd is ready. */
    void onFd (int fd);

    /** Handles the host's timer @p id: JUCE handles every descriptor that is ready now. */
    void onTimer (clap_id_t id);

private:
    struct Listener;

    /** Registers new descriptors with the host and unregisters vanished ones. */
    void synchronise();

    const clap_host_t& host;
    const clap_host_posix_fd_support_t* hostFds = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    clap_id_t timerId = kClapInvalidId;
    std::vector<int> registered;
    std::unique_ptr<Listener> listener;
};

} // namespace orvane::clap

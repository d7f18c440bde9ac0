/*
 * Connects JUCE's Linux event loop to a CLAP host's main loop. The constructor asks the host for
 * posix-fd-support first; when that table has both register and unregister functions, a Listener
 * hooks into JUCE so that each change to JUCE's descriptor set calls synchronise, which mirrors
 * the set into host registrations kept in `registered`. Otherwise it falls back to one periodic
 * host timer, and onTimer turns each tick into a zero-timeout poll of JUCE's descriptors. onFd and
 * onTimer both end in JUCE's per-descriptor callback. The destructor drops the listener before
 * undoing the host registrations.
 */
#include "targets/clap/ClapEventLoopBridge.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <algorithm>

namespace orvane::clap
{

// Ties the bridge to JUCE's descriptor changes for exactly the listener's lifetime: it registers
// in the constructor and deregisters in the destructor.
struct ClapEventLoopBridge::Listener final : juce::LinuxEventLoopInternal::Listener
{
    explicit Listener (ClapEventLoopBridge& ownerIn)
        : owner (ownerIn)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~Listener() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    // JUCE calls this whenever it adds or removes a descriptor callback; the bridge then
    // re-mirrors the whole set rather than tracking single changes.
    void fdCallbacksChanged() override { owner.synchronise(); }

    ClapEventLoopBridge& owner;
};

ClapEventLoopBridge::ClapEventLoopBridge (const clap_host_t& hostIn)
    : host (hostIn)
{
    // get_extension may be missing from the host table; then both extension pointers stay null and
    // the bridge pumps nothing.
    if (host.get_extension != nullptr)
        hostFds = static_cast<const clap_host_posix_fd_support_t*> (
            host.get_extension (&host, kClapExtPosixFdSupport));

    // The descriptor path is taken only when the host offers both functions, since synchronise and
    // the destructor call both.
    if (hostFds != nullptr && hostFds->register_fd != nullptr && hostFds->unregister_fd != nullptr)
    {
        // The listener exists before the first synchronise, so every later change to JUCE's set
        // triggers a resync; the call right after registers the descriptors JUCE already has.
        listener = std::make_unique<Listener> (*this);
        synchronise();
        return;
    }
    // Clearing hostFds makes isForwarding false and turns synchronise and the destructor's
    // unregister loop into no-ops.
    hostFds = nullptr;

    if (host.get_extension != nullptr)
        hostTimers =
            static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, kClapExtTimerSupport));

    // If the host refuses the timer, the bridge has neither path; timerId goes back to the invalid
    // id so isPumping reports false and onTimer ignores every tick.
    if (hostTimers == nullptr || hostTimers->register_timer == nullptr ||
        hostTimers->unregister_timer == nullptr ||
        !hostTimers->register_timer (&host, kTimerPeriodMs, &timerId))
    {
        hostTimers = nullptr;
        timerId = kClapInvalidId;
    }
}

ClapEventLoopBridge::~ClapEventLoopBridge()
{
    // The listener goes first, so JUCE cannot call synchronise while the host registrations are
    // being removed below.
    listener.reset();

    if (hostFds != nullptr)
        for (const auto fd : registered)
            hostFds->unregister_fd (&host, fd);

    if (hostTimers != nullptr && timerId != kClapInvalidId)
        hostTimers->unregister_timer (&host, timerId);
}

void ClapEventLoopBridge::onFd (int fd)
{
    // Only descriptors the bridge has registered are forwarded; a late report for one that
    // synchronise already unregistered is dropped.
    if (std::find (registered.begin(), registered.end(), fd) != registered.end())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void ClapEventLoopBridge::onTimer (clap_id_t id)
{
    // Ticks of any other timer id are ignored, as are all ticks when no timer was registered.
    if (id != timerId || timerId == kClapInvalidId)
        return;

    std::vector<pollfd> ready;
    // The set is read fresh on each tick, so descriptors JUCE adds or removes need no bookkeeping
    // on this path.
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        ready.push_back ({ fd, POLLIN, 0 });

    // A zero timeout makes poll return at once; 0 means nothing is ready and -1 an error, and in
    // both cases no callback runs.
    if (ready.empty() || poll (ready.data(), static_cast<nfds_t> (ready.size()), 0) <= 0)
        return;

    // Any non-zero revents counts, so error and hang-up results reach JUCE's callback as well as
    // readable data.
    for (const auto& entry : ready)
        if (entry.revents != 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (entry.fd);
}

void ClapEventLoopBridge::synchronise()
{
    if (hostFds == nullptr)
        return;

    // Sorted once so each previously registered descriptor can be checked with a binary search.
    // Example: registered {5, 9}, JUCE now has {9, 12}: 5 is unregistered, 9 is kept without a new
    // host call, 12 is registered.
    auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (current.begin(), current.end());

    for (const auto fd : registered)
        if (!std::binary_search (current.begin(), current.end(), fd))
            hostFds->unregister_fd (&host, fd);

    std::vector<int> nowRegistered;
    for (const auto fd : current)
    {
        const bool known = std::find (registered.begin(), registered.end(), fd) != registered.end();
        // A descriptor the host refuses is left out of nowRegistered, so onFd ignores it and the
        // next synchronise tries to register it again.
        if (known || hostFds->register_fd (&host, fd, kClapPosixFdRead | kClapPosixFdError))
            nowRegistered.push_back (fd);
    }

    // The list now holds exactly the descriptors the host accepted, in sorted order.
    registered = std::move (nowRegistered);
}

} // namespace orvane::clap

#include "targets/clap/ClapEventLoopBridge.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>

namespace orvane::clap
{

struct ClapEventLoopBridge::Listener final : juce::LinuxEventLoopInternal::Listener
{
    explicit Listener (ClapEventLoopBridge& ownerIn)
        : owner (ownerIn)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~Listener() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    void fdCallbacksChanged() override { owner.synchronise(); }

    ClapEventLoopBridge& owner;
};

ClapEventLoopBridge::ClapEventLoopBridge (const clap_host_t& hostIn)
    : host (hostIn)
{
    if (host.get_extension != nullptr)
        hostFds = static_cast<const clap_host_posix_fd_support_t*> (
            host.get_extension (&host, kClapExtPosixFdSupport));

    if (hostFds == nullptr || hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr)
    {
        hostFds = nullptr;
        return;
    }

    listener = std::make_unique<Listener> (*this);
    synchronise();
}

ClapEventLoopBridge::~ClapEventLoopBridge()
{
    listener.reset();

    if (hostFds != nullptr)
        for (const auto fd : registered)
            hostFds->unregister_fd (&host, fd);
}

void ClapEventLoopBridge::onFd (int fd)
{
    if (std::find (registered.begin(), registered.end(), fd) != registered.end())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void ClapEventLoopBridge::synchronise()
{
    if (hostFds == nullptr)
        return;

    auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (current.begin(), current.end());

    for (const auto fd : registered)
        if (!std::binary_search (current.begin(), current.end(), fd))
            hostFds->unregister_fd (&host, fd);

    std::vector<int> nowRegistered;
    for (const auto fd : current)
    {
        const bool known = std::find (registered.begin(), registered.end(), fd) != registered.end();
        if (known || hostFds->register_fd (&host, fd, kClapPosixFdRead | kClapPosixFdError))
            nowRegistered.push_back (fd);
    }

    registered = std::move (nowRegistered);
}

} // namespace orvane::clap

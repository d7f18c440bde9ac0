#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <string>
#include <vector>

namespace orvane::test
{

/**
    A minimal CLAP host table for tests that drive a plug-in directly: it offers thread-check, log
    and params and records what the plug-in asks for.

    Thread roles are set by the test: the calling thread is the main thread unless an AudioScope is
    alive, then it is the audio thread.
*/
class ClapTestHost
{
public:
    ClapTestHost();

    ClapTestHost (const ClapTestHost&) = delete;
    ClapTestHost& operator= (const ClapTestHost&) = delete;

    const orvane::clap::clap_host_t* get() const noexcept { return &table; }

    /** Makes the current thread the audio thread while alive. */
    struct AudioScope
    {
        AudioScope() noexcept;
        ~AudioScope();
        AudioScope (const AudioScope&) = delete;
        AudioScope& operator= (const AudioScope&) = delete;
        const bool previous;
    };

    int flushRequests = 0;
    int callbackRequests = 0;
    int restartRequests = 0;
    int rescans = 0;
    uint32_t lastRescanFlags = 0;
    std::vector<std::string> logMessages;
    /** Thread-rule violations the plug-in could have seen: main-thread checks made on the audio
        thread and the other way round are not detectable here, so the plug-in's own assertions are
        what catch them; this counts thread-check calls to show the plug-in used the extension. */
    int threadChecks = 0;

private:
    orvane::clap::clap_host_t table{};
};

} // namespace orvane::test

/*
 * Implements ClapTestHost's callbacks as free functions that reach the instance through host_data.
 * They count calls and store arguments in public fields, so tests can assert what the plug-in
 * asked for. Thread role comes from a thread_local flag that AudioScope sets and restores.
 * getExtension hands out static tables for thread-check, log and params, and returns null for any
 * other id.
 */
#include "tests/integration/clap/support/ClapTestHost.h"

#include <cstring>

namespace orvane::test
{

using namespace orvane::clap;

namespace
{

// Being thread_local, an AudioScope on one thread does not change the role another thread reports.
thread_local bool onAudioThread = false;

ClapTestHost& self (const clap_host_t* host)
{
    return *static_cast<ClapTestHost*> (host->host_data);
}

bool isMainThread (const clap_host_t* host)
{
    ++self (host).threadChecks;
    return !onAudioThread;
}

bool isAudioThread (const clap_host_t* host)
{
    ++self (host).threadChecks;
    return onAudioThread;
}

void log (const clap_host_t* host, int32_t, const char* message)
{
    // A null message is recorded as an empty string, so each log call still adds one entry.
    self (host).logMessages.emplace_back (message != nullptr ? message : "");
}

void rescan (const clap_host_t* host, uint32_t flags)
{
    ++self (host).rescans;
    self (host).lastRescanFlags = flags;
}

// Parameter clear requests are accepted and ignored; nothing records them.
void clear (const clap_host_t*, clap_id_t, uint32_t) {}

void requestFlush (const clap_host_t* host)
{
    ++self (host).flushRequests;
}

// These tables have static storage, so the pointers getExtension returns stay valid and are shared
// by every host instance.
constexpr clap_host_thread_check_t kThreadCheck{ isMainThread, isAudioThread };
constexpr clap_host_log_t kLog{ log };
constexpr clap_host_params_t kParams{ rescan, clear, requestFlush };

const void* getExtension (const clap_host_t*, const char* id)
{
    if (std::strcmp (id, kClapExtThreadCheck) == 0)
        return &kThreadCheck;
    if (std::strcmp (id, kClapExtLog) == 0)
        return &kLog;
    if (std::strcmp (id, kClapExtParams) == 0)
        return &kParams;
    return nullptr;
}

void requestRestart (const clap_host_t* host)
{
    ++self (host).restartRequests;
}

void requestProcess (const clap_host_t*) {}

void requestCallback (const clap_host_t* host)
{
    ++self (host).callbackRequests;
}

} // namespace

ClapTestHost::ClapTestHost()
{
    table.clap_version = kClapVersion;
    table.host_data = this;
    table.name = "Orvane CLAP tests";
    table.vendor = "Zentrova";
    table.url = "";
    table.version = "1.0.0";
    table.get_extension = getExtension;
    table.request_restart = requestRestart;
    table.request_process = requestProcess;
    table.request_callback = requestCallback;
}

// The saved flag lets nested scopes restore the outer role when they end.
ClapTestHost::AudioScope::AudioScope() noexcept
    : previous (onAudioThread)
{
    onAudioThread = true;
}

ClapTestHost::AudioScope::~AudioScope()
{
    onAudioThread = previous;
}

} // namespace orvane::test

#include "framework/dsp/SharedResponses.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace zarnik
{

LoadedResponse::LoadedResponse (int numChannels, int numSamples, double rate)
    : sampleRate (rate)
{
    storage.reserve (juce::jmax (1, numSamples));
    samples = storage.view (juce::jlimit (1, MappedChannels::maximumChannels, numChannels), numSamples);
}

namespace SharedResponses
{
namespace
{
struct Entry
{
    Key key;
    std::weak_ptr<const LoadedResponse> response;
};

struct Table
{
    std::mutex lock;
    std::vector<Entry> entries;

    /** Drops the entries whose responses have gone. Called with the lock held. */
    void forgetExpired()
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [] (const Entry& entry) { return entry.response.expired(); }),
                       entries.end());
    }
};

/** Made when the library is loaded, before any thread of ours starts: the library's exit stops the
    threads that load responses before it destroys this (zarnik::ExitGuard). */
Table sharedTable;

Table& table()
{
    return sharedTable;
}
} // namespace

Key makeKey (const void* data, std::size_t sizeBytes, float normaliseGain, int fadeInSamples) noexcept
{
    // FNV-1a over every byte: a file that differs anywhere gets its own response.
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (std::size_t i = 0; bytes != nullptr && i < sizeBytes; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;

    return { sizeBytes, hash, normaliseGain, fadeInSamples };
}

std::shared_ptr<const LoadedResponse> find (const Key& key)
{
    auto& shared = table();
    const std::lock_guard<std::mutex> guard (shared.lock);
    shared.forgetExpired();
    for (const auto& entry : shared.entries)
        if (entry.key == key)
            return entry.response.lock();
    return nullptr;
}

std::shared_ptr<const LoadedResponse> publish (const Key& key, std::shared_ptr<const LoadedResponse> response)
{
    auto& shared = table();
    const std::lock_guard<std::mutex> guard (shared.lock);
    shared.forgetExpired();
    for (const auto& entry : shared.entries)
        if (entry.key == key)
            if (auto existing = entry.response.lock())
                return existing;

    shared.entries.push_back ({ key, response });
    return response;
}
} // namespace SharedResponses

} // namespace zarnik

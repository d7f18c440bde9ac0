#pragma once

#include "framework/dsp/MappedChannels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zarnik
{

/**
    A response as a convolver engine loads it: decoded, levelled and faded in, at its file's rate,
    one or two channels, in a mapping of its own (so that its storage goes back to the system when
    the last holder lets go). Written only by its maker before it is shared; read-only afterwards,
    from any thread.
*/
class LoadedResponse
{
public:
    /** numChannels (1 or 2) channels of numSamples zeros. Throws std::bad_alloc. */
    LoadedResponse (int numChannels, int numSamples, double sampleRate);

    const juce::AudioBuffer<float>& getSamples() const noexcept { return samples; }
    /** For the maker only, before the response is shared. */
    juce::AudioBuffer<float>& getSamplesToWrite() noexcept { return samples; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    MappedChannels storage;
    juce::AudioBuffer<float> samples;
    double sampleRate;

    JUCE_DECLARE_NON_COPYABLE (LoadedResponse)
};

/**
    The loaded responses of this process, one per audio file and level: every engine that loads the
    same bytes with the same level settings (the embedded gong responses, in every instance) holds
    the same LoadedResponse. The table holds them weakly: a response goes with the last engine that
    holds it.

    Thread-safe (a lock of its own, taken by loads only, never on the audio thread).
*/
namespace SharedResponses
{
/** What makes two loads give the same response: the file's bytes (length and a 64-bit hash of the
    content), the gain or normalisation, and the fade-in. */
struct Key
{
    std::size_t sizeBytes = 0;
    std::uint64_t contentHash = 0;
    float normaliseGain = 0.0f;
    int fadeInSamples = 0;

    bool operator== (const Key& other) const noexcept
    {
        return sizeBytes == other.sizeBytes && contentHash == other.contentHash &&
               normaliseGain == other.normaliseGain && fadeInSamples == other.fadeInSamples;
    }
};

/** The key of a load of sizeBytes bytes at data with these level settings. */
Key makeKey (const void* data, std::size_t sizeBytes, float normaliseGain, int fadeInSamples) noexcept;

/** The response loaded with this key that some engine still holds, or null. */
std::shared_ptr<const LoadedResponse> find (const Key& key);

/** Shares response under key, unless another load published one first: returns the one that is
    shared from now on. */
std::shared_ptr<const LoadedResponse> publish (const Key& key,
                                               std::shared_ptr<const LoadedResponse> response);
} // namespace SharedResponses

} // namespace zarnik

#pragma once

#include "framework/dsp/PageMemory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <new>

namespace zarnik
{

/**
    Up to two channels of float samples in one mapping of their own (PageMemory), handed out as
    juce::AudioBuffer objects that refer to it. Sized once for the longest use with reserve();
    discard() gives the pages back to the system while keeping the mapping, and release() unmaps it.

    A view must not be resized (setSize or makeCopyOf on it would allocate storage of its own) and
    is valid until the next reserve() or release(). Not for the audio thread. One owner at a time.
*/
class MappedChannels
{
public:
    static constexpr int maximumChannels = 2;

    MappedChannels() = default;
    ~MappedChannels() { release(); }

    MappedChannels (const MappedChannels&) = delete;
    MappedChannels& operator= (const MappedChannels&) = delete;

    /** Makes room for numSamples samples per channel; maps anew (contents lost) only when that is
        more than the capacity. Throws std::bad_alloc when the system refuses. */
    void reserve (int numSamples)
    {
        if (numSamples <= capacity)
            return;

        release();
        const auto bytes = bytesFor (numSamples);
        block = static_cast<float*> (PageMemory::map (bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        capacity = numSamples;
    }

    /** The first numSamples (at most the capacity) of numChannels (1 or 2) channels. Samples read
        as zero after reserve() or discard(), otherwise as last written. */
    juce::AudioBuffer<float> view (int numChannels, int numSamples) noexcept
    {
        jassert (numSamples <= capacity && numChannels >= 1 && numChannels <= maximumChannels);
        float* channels[maximumChannels] = { block, block + capacity };
        return juce::AudioBuffer<float> (channels, juce::jlimit (1, maximumChannels, numChannels),
                                         juce::jmin (numSamples, capacity));
    }

    /** Gives every page back to the system: nothing of the block stays resident. */
    void discard() noexcept { PageMemory::discardPages (block, 0, bytesFor (capacity)); }

    /** Unmaps the block. */
    void release() noexcept
    {
        PageMemory::unmap (block, bytesFor (capacity));
        block = nullptr;
        capacity = 0;
    }

    int getCapacity() const noexcept { return capacity; }

private:
    static std::size_t bytesFor (int numSamples) noexcept
    {
        return (std::size_t)maximumChannels * (std::size_t)juce::jmax (0, numSamples) * sizeof (float);
    }

    float* block = nullptr;
    int capacity = 0;
};

} // namespace zarnik

#pragma once

#include "framework/dsp/PageMemory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace zarnik
{

/**
    A zero-initialised array of floats whose storage is aligned to a cache line, for the vector loops
    of the FFT and the convolvers.

    Storage: a buffer of fewer than PageMemory::mappingThresholdBytes comes from the heap; a larger
    one (a convolver's spectra) lives in a mapping of its own (PageMemory), so that freeing it hands
    it back to the system at once. Storage is reused: resize() to a size within the capacity keeps it
    (a mapping gives the pages beyond the new size back to the system), and reserve() sizes it once
    for the largest size to come.

    resize(), reserve() and the constructor allocate; clear(), copyFrom() and the accessors do not.
    Two buffers exchange their storage with swap() in constant time without allocating, which is how
    the two-stage convolver hands a finished tail block from the filling side to the playing side.
    Not thread-safe: one owner at a time.
*/
template <typename Sample>
class Buffer
{
    static_assert (std::is_trivially_copyable_v<Sample>, "Buffer holds plain samples only");

public:
    /** Storage alignment in bytes: a cache line, enough for every SIMD width we compile for. */
    static constexpr std::size_t alignmentBytes = 64;

    Buffer() noexcept = default;

    /** Allocates count zeroed samples. */
    explicit Buffer (std::size_t count) { resize (count); }

    virtual ~Buffer() { release(); }

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    Buffer (Buffer&& other) noexcept { swap (other); }

    Buffer& operator= (Buffer&& other) noexcept
    {
        if (this != &other)
        {
            release();
            swap (other);
        }
        return *this;
    }

    /** Makes the buffer hold count samples, all zero. Keeps the storage when count fits in the
        capacity of a mapping, or equals the capacity of heap storage; otherwise allocates anew.
        Throws std::bad_alloc when the memory cannot be had. Not for the audio thread. */
    void resize (std::size_t count)
    {
        resizeForOverwrite (count);
        clear();
    }

    /** As resize(), but the samples are left unspecified: for an owner that writes every sample
        before it reads one, and may then spread the writing (and the first touch of new pages) over
        steps of its own. Not for the audio thread. */
    void resizeForOverwrite (std::size_t count)
    {
        if (count != size)
        {
            if (mapped && count > 0 && count <= capacity)
            {
                // Pages past the new end go back to the system (they read as zero if used again).
                if (count < size)
                    PageMemory::discardPages (data, count * sizeof (Sample), capacity * sizeof (Sample));
                size = count;
            }
            else if (!mapped && count > 0 && count == capacity)
            {
                size = count;
            }
            else
            {
                release();
                allocate (count);
            }
        }
    }

    /** Makes room for count samples without changing the size or the samples held, so that later
        resizes up to count keep the storage. A capacity that needs a mapping reserves address space
        only. Not for the audio thread. */
    void reserve (std::size_t count)
    {
        if (count <= capacity)
            return;

        Buffer larger;
        larger.allocate (count);
        if (size > 0)
            std::memcpy (larger.data, data, size * sizeof (Sample));
        larger.size = size;
        swap (larger);
    }

    /** Sets every sample to zero. Real-time safe. */
    void clear() noexcept
    {
        if (size > 0)
            std::memset (data, 0, size * sizeof (Sample));
    }

    /** Copies count samples from source into the start of the buffer (count is cut to the size).
        Real-time safe. */
    void copyFrom (const Sample* source, std::size_t count) noexcept
    {
        if (count > size)
            count = size;
        if (count > 0)
            std::memcpy (data, source, count * sizeof (Sample));
    }

    /** Exchanges storage and size with another buffer without copying. Real-time safe. */
    void swap (Buffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (size, other.size);
        std::swap (capacity, other.capacity);
        std::swap (mapped, other.mapped);
    }

    /** Frees the storage; the buffer is then empty. */
    void release() noexcept
    {
        if (mapped)
            PageMemory::unmap (data, capacity * sizeof (Sample));
        else
            std::free (data);
        data = nullptr;
        size = capacity = 0;
        mapped = false;
    }

    Sample* get() noexcept { return data; }
    const Sample* get() const noexcept { return data; }
    Sample& operator[] (std::size_t index) noexcept { return data[index]; }
    const Sample& operator[] (std::size_t index) const noexcept { return data[index]; }

    /** Number of samples held. */
    std::size_t getSize() const noexcept { return size; }
    bool isEmpty() const noexcept { return size == 0; }

    /** Number of samples the storage has room for. */
    std::size_t getCapacity() const noexcept { return capacity; }

private:
    static std::size_t roundUpToAlignment (std::size_t bytes) noexcept
    {
        return (bytes + alignmentBytes - 1) / alignmentBytes * alignmentBytes;
    }

    /** New storage for count samples on an empty buffer (zeroed only when mapped). */
    void allocate (std::size_t count)
    {
        if (count == 0)
            return;

        const auto bytes = roundUpToAlignment (count * sizeof (Sample));
        void* memory = nullptr;
        if (bytes >= PageMemory::mappingThresholdBytes)
        {
            memory = PageMemory::map (bytes);
            mapped = memory != nullptr;
        }
        else
        {
            memory = std::aligned_alloc (alignmentBytes, bytes);
        }

        if (memory == nullptr)
            throw std::bad_alloc();
        data = static_cast<Sample*> (memory);
        size = capacity = count;
    }

    Sample* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool mapped = false;
};

} // namespace zarnik

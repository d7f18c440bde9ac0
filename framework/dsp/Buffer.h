#pragma once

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

    resize() and the constructor allocate; clear(), copyFrom() and the accessors do not. Two buffers
    exchange their storage with swap() in constant time without allocating, which is how the
    two-stage convolver hands a finished tail block from the filling side to the playing side. Not
    thread-safe: one owner at a time.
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

    /** Makes the buffer hold count samples, all zero. Reallocates only when the count changes;
        throws std::bad_alloc when the memory cannot be had. Not for the audio thread. */
    void resize (std::size_t count)
    {
        if (count != size)
        {
            release();

            if (count > 0)
            {
                const auto bytes = roundUpToAlignment (count * sizeof (Sample));
                void* memory = std::aligned_alloc (alignmentBytes, bytes);
                if (memory == nullptr)
                    throw std::bad_alloc();
                data = static_cast<Sample*> (memory);
                size = count;
            }
        }

        clear();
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
    }

    /** Frees the storage; the buffer is then empty. */
    void release() noexcept
    {
        std::free (data);
        data = nullptr;
        size = 0;
    }

    Sample* get() noexcept { return data; }
    const Sample* get() const noexcept { return data; }
    Sample& operator[] (std::size_t index) noexcept { return data[index]; }
    const Sample& operator[] (std::size_t index) const noexcept { return data[index]; }

    /** Number of samples held. */
    std::size_t getSize() const noexcept { return size; }
    bool isEmpty() const noexcept { return size == 0; }

private:
    static std::size_t roundUpToAlignment (std::size_t bytes) noexcept
    {
        return (bytes + alignmentBytes - 1) / alignmentBytes * alignmentBytes;
    }

    Sample* data = nullptr;
    std::size_t size = 0;
};

} // namespace zarnik

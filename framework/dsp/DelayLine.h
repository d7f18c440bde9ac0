#pragma once

#include <cstddef>
#include <vector>

namespace zarnik
{

/**
    Ring of float samples for 4-point interpolated reads: length entries plus 3 that mirror entries 0 to
    2, so that a read of four consecutive entries never wraps.

    Value type. setSize allocates (call it while audio is stopped); push, readAt and the entry access
    allocate nothing and take no lock.
*/
class DelayLine
{
public:
    /** Entries beyond the ring that mirror its first entries. */
    static constexpr int guardEntries = 3;

    /** An empty ring; call setSize before use. */
    DelayLine() = default;

    /** A ring of length samples (at least 1), cleared. */
    explicit DelayLine (int length);

    /** Resizes to length samples (at least 1) plus the guard entries, all cleared; the write index
        returns to 0. Allocates. */
    void setSize (int newLength);

    /** Sets every entry to 0. */
    void clear() noexcept;

    /** Writes x at the write index (and into its mirror) and advances the index. */
    void push (float x) noexcept;

    /** The sample written delay pushes ago (1 = the latest), delay wrapped into the ring. */
    float readAt (int delay) const noexcept;

    /** Entry i of the storage, 0 <= i < length + 3. */
    float entry (int i) const noexcept { return buffer[static_cast<std::size_t> (i)]; }

    /** Next slot to write. */
    int getWriteIndex() const noexcept { return writeIndex; }

    /** Ring size in samples. */
    int getLength() const noexcept { return length; }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int length = 0;
};

} // namespace zarnik

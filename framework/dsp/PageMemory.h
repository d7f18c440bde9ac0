#pragma once

#include <cstddef>

namespace zarnik
{

/**
    Large blocks of memory in private anonymous mappings of their own, for the storage that
    responses and their spectra need (megabytes per convolver).

    The process allocator keeps freed blocks and may never hand them back to the system, and a
    block freed on one worker thread is not reused by an allocation on another; a block held in a
    mapping of its own goes back to the system the moment it is unmapped, and its pages can be given
    back while the mapping stays (discardPages), so that storage sized once for the longest response
    holds only the pages of the response in use. A mapping reserves address space only: a page
    counts as resident once it has been written.

    Not for the audio thread: every call is a system call.
*/
namespace PageMemory
{
/** Blocks of this many bytes or more go into mappings of their own. */
constexpr std::size_t mappingThresholdBytes = std::size_t (128) * 1024;

/** The system's page size. */
std::size_t pageSize() noexcept;

/** bytes rounded up to whole pages. */
std::size_t roundUpToPages (std::size_t bytes) noexcept;

/** Maps bytes (rounded up to whole pages) of zeroed memory, page-aligned; nullptr when the system
    refuses. No page is resident until written. */
void* map (std::size_t bytes) noexcept;

/** Unmaps a block from map() with the size it was mapped with. Null does nothing. */
void unmap (void* block, std::size_t bytes) noexcept;

/** Hands the whole pages inside [from, to) bytes of a mapped block back to the system; they read as
    zero afterwards and become resident again only when written. */
void discardPages (void* block, std::size_t fromBytes, std::size_t toBytes) noexcept;

/** Gives the free pages of the process heap back to the system (the allocator keeps them otherwise,
    however long they stay unused). Takes the allocator's locks: not for the audio thread. */
void returnFreeHeapPages() noexcept;
} // namespace PageMemory

/**
    Marks the lifetime of one user of process-wide memory (one effect instance). When the last one
    ends, the process heap's free pages go back to the system: the pictures and responses the
    instances shared and freed on their way out would otherwise stay with the host as free heap.
    Declare it as the owner's first member, so that it ends after everything else the owner holds.
*/
class ProcessMemoryUser
{
public:
    ProcessMemoryUser() noexcept;
    ~ProcessMemoryUser();

    ProcessMemoryUser (const ProcessMemoryUser&) = delete;
    ProcessMemoryUser& operator= (const ProcessMemoryUser&) = delete;
};

} // namespace zarnik

/*
 * These are thin wrappers over mmap, munmap, madvise and glibc's malloc_trim, all sized in whole
 * pages. ProcessMemoryUser counts live instances in one atomic counter, and the instance that
 * takes the count to zero trims the heap.
 */
#include "framework/dsp/PageMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

namespace zarnik::PageMemory
{

std::size_t pageSize() noexcept
{
    // The function-local static is initialised once, and that initialisation is thread-safe.
    static const auto size = (std::size_t)sysconf (_SC_PAGESIZE);
    return size;
}

std::size_t roundUpToPages (std::size_t bytes) noexcept
{
    const auto page = pageSize();
    // With 4096-byte pages, 5000 bytes rounds up to 8192.
    return (bytes + page - 1) / page * page;
}

void* map (std::size_t bytes) noexcept
{
    if (bytes == 0)
        return nullptr;

    // No swap reservation: most of a block sized for the longest response is never written.
    void* block = mmap (nullptr, roundUpToPages (bytes), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void unmap (void* block, std::size_t bytes) noexcept
{
    if (block != nullptr)
        munmap (block, roundUpToPages (bytes));
}

void discardPages (void* block, std::size_t fromBytes, std::size_t toBytes) noexcept
{
    if (block == nullptr)
        return;

    const auto first = roundUpToPages (fromBytes);
    // The start is rounded up and the end rounded down, so only pages lying wholly in the range
    // are dropped: 100 to 9000 drops [4096, 8192).
    const auto end = toBytes / pageSize() * pageSize();
    if (end > first)
        madvise (static_cast<char*> (block) + first, end - first, MADV_DONTNEED);
}

void returnFreeHeapPages() noexcept
{
#if defined(__GLIBC__)
    // On other C libraries this does nothing.
    malloc_trim (0);
#endif
}

} // namespace zarnik::PageMemory

namespace zarnik
{

namespace
{
std::atomic<int> processMemoryUsers{ 0 };
}

ProcessMemoryUser::ProcessMemoryUser() noexcept
{
    processMemoryUsers.fetch_add (1);
}

ProcessMemoryUser::~ProcessMemoryUser()
{
    // fetch_sub returns the previous count, so 1 means this was the last user.
    if (processMemoryUsers.fetch_sub (1) == 1)
        PageMemory::returnFreeHeapPages();
}

} // namespace zarnik

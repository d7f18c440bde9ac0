/*
 * Counts heap allocations per thread by replacing the global operator new and delete, and outside
 * sanitizer builds also malloc, calloc, realloc and the aligned C allocators. Every operator new
 * ends in malloc or aligned_alloc, so when the C functions are replaced the count is taken there
 * alone; in sanitizer builds those functions are left alone and operator new counts itself.
 * AllocationCounter raises a thread-local nesting count while alive and reports the growth of a
 * thread-local total since its construction; frees are never counted.
 */
#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_COUNT_MALLOC 0
#else
// Outside sanitizer builds the C allocation functions are replaced too, so that memory taken
// with malloc (JUCE's HeapBlock, AudioBuffer and MemoryBlock, C libraries) is counted as well.
#define ORVANE_COUNT_MALLOC 1
#endif

namespace
{

// Nonzero while any counter on this thread is alive; nested counters each add one.
thread_local int activeCounters = 0;
// Never reset, only compared against each counter's starting snapshot, so nested counters each see
// their own interval.
thread_local std::size_t allocationCount = 0;

inline void countAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationCount;
}

void* allocate (std::size_t size)
{
#if !ORVANE_COUNT_MALLOC
    countAllocation();
#endif

    // A zero-size request still takes a byte, so each call returns a distinct pointer.
    if (size == 0)
        size = 1;

    for (;;)
    {
        if (auto* p = std::malloc (size))
            return p;

        // Follows the operator new rule of calling the installed new handler and retrying,
        // throwing bad_alloc only when no handler is set.
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
#if !ORVANE_COUNT_MALLOC
    countAllocation();
#endif

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up:
    // 10 bytes at alignment 64 becomes (10 + 63) / 64 · 64 = 64, and 0 is treated as 1.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}

} // namespace

namespace orvane::test
{

AllocationCounter::AllocationCounter() noexcept
    : start (allocationCount)
{
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

std::size_t AllocationCounter::getCount() const noexcept
{
    return allocationCount - start;
}

} // namespace orvane::test

// Replacements of the global allocation functions for the test executables.
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Turns a bad_alloc, or anything thrown by a new handler, into the nullptr the nothrow form
    // returns.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t align)
{
    return allocateAligned (size, align);
}
void* operator new[] (std::size_t size, std::align_val_t align)
{
    return allocateAligned (size, align);
}

void operator delete (void* p) noexcept
{
    // Every replacement new takes its memory from malloc or aligned_alloc, so each delete form
    // releases it with free.
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

#if ORVANE_COUNT_MALLOC
// glibc's own allocator entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        countAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        countAllocation();
        // An alignment below pointer size or not a power of two is rejected with EINVAL, leaving
        // result untouched.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void free (void* p)
    {
        __libc_free (p);
    }
}
#endif

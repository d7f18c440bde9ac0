#include "tests/support/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_COUNT_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANE_COUNT_LOCKS 0
#endif
#endif

#ifndef ORVANE_COUNT_LOCKS
#define ORVANE_COUNT_LOCKS 1
#endif

namespace
{

constexpr std::size_t maxRecorded = 16;

thread_local bool counting = false;
thread_local std::size_t lockCount = 0;
thread_local std::size_t waitCount = 0;
thread_local std::array<orvane::test::LockCounter::Lock, maxRecorded> recorded{};
thread_local std::size_t numRecorded = 0;

[[maybe_unused]] inline void noteLock (const void* lock, const void* caller) noexcept
{
    if (!counting)
        return;

    ++lockCount;
    const auto end = recorded.begin() + static_cast<std::ptrdiff_t> (numRecorded);
    const auto known =
        std::find_if (recorded.begin(), end, [lock] (const auto& r) { return r.address == lock; });
    if (known == end && numRecorded < maxRecorded)
        recorded[numRecorded++] = { lock, caller };
}

} // namespace

namespace orvane::test
{

LockCounter::LockCounter() noexcept
{
    assert (!counting); // one counter per thread at a time
    lockCount = 0;
    waitCount = 0;
    numRecorded = 0;
    counting = true;
}

LockCounter::~LockCounter()
{
    counting = false;
}

bool LockCounter::isAvailable() noexcept
{
    return ORVANE_COUNT_LOCKS != 0;
}

std::size_t LockCounter::getCount() const noexcept
{
    return lockCount;
}

std::size_t LockCounter::getWaitCount() const noexcept
{
    return waitCount;
}

std::vector<LockCounter::Lock> LockCounter::getLocks() const
{
    return std::vector<Lock> (recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t> (numRecorded));
}

} // namespace orvane::test

#if ORVANE_COUNT_LOCKS
// Replacements of pthread's lock entry points for the test executables. Each forwards to the next
// definition, glibc's, found on first use. The executable exports them (default visibility here and
// the test support library's link options), so a plug-in library loaded at run time binds to them
// too.
namespace
{

template <typename Function>
Function* findNext (std::atomic<Function*>& next, const char* name) noexcept
{
    auto* function = next.load (std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
        next.store (function, std::memory_order_relaxed);
    }
    return function;
}

template <typename Lock>
int forward (Lock* lock, const void* caller, std::atomic<int (*) (Lock*)>& next, const char* name) noexcept
{
    noteLock (lock, caller);
    return findNext (next, name) (lock);
}

} // namespace

// A counted blocking lock first tries the mutex: when that fails, another thread holds it, and this
// one has to wait for it.
extern "C" __attribute__ ((visibility ("default"))) int pthread_mutex_lock (pthread_mutex_t* lock) noexcept
{
    static std::atomic<int (*) (pthread_mutex_t*)> nextLock{ nullptr };
    static std::atomic<int (*) (pthread_mutex_t*)> nextTryLock{ nullptr };

    noteLock (lock, __builtin_return_address (0));
    if (counting)
    {
        if (findNext (nextTryLock, "pthread_mutex_trylock") (lock) == 0)
            return 0;
        ++waitCount;
    }
    return findNext (nextLock, "pthread_mutex_lock") (lock);
}

#define ORVANE_COUNTED_LOCK_FUNCTION(function, LockType)                                                     \
    extern "C" __attribute__ ((visibility ("default"))) int function (LockType* lock) noexcept               \
    {                                                                                                        \
        static std::atomic<int (*) (LockType*)> next{ nullptr };                                             \
        return forward (lock, __builtin_return_address (0), next, #function);                                \
    }

ORVANE_COUNTED_LOCK_FUNCTION (pthread_mutex_trylock, pthread_mutex_t)
ORVANE_COUNTED_LOCK_FUNCTION (pthread_rwlock_rdlock, pthread_rwlock_t)
ORVANE_COUNTED_LOCK_FUNCTION (pthread_rwlock_wrlock, pthread_rwlock_t)
ORVANE_COUNTED_LOCK_FUNCTION (pthread_rwlock_tryrdlock, pthread_rwlock_t)
ORVANE_COUNTED_LOCK_FUNCTION (pthread_rwlock_trywrlock, pthread_rwlock_t)
#endif

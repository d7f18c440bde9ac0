#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <cstdlib>

#include <memory>
#include <thread>
#include <vector>

using orvane::test::AllocationCounter;

TEST (AllocationCounter, CountsOnlyThisThreadsAllocationsWhileAlive)
{
    auto before = std::make_unique<int> (1);

    AllocationCounter counter;
    EXPECT_EQ (counter.getCount(), 0u);

    std::thread other ([] { std::vector<int> v (100); });
    other.join();
    const auto afterThread = counter.getCount(); // std::thread itself allocates its state here

    std::vector<float> data (64);
    EXPECT_EQ (counter.getCount(), afterThread + 1);
}

TEST (AllocationCounter, CountsMemoryTakenWithMallocToo)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds count operator new only";
#else
    // Called through a volatile pointer, so that an optimiser cannot drop the unused allocation.
    void* (*volatile allocateWith) (std::size_t) = std::malloc;

    AllocationCounter counter;
    auto* memory = allocateWith (256);
    EXPECT_EQ (counter.getCount(), 1u);
    std::free (memory);
#endif
}

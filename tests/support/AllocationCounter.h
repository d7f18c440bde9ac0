#pragma once

#include <cstddef>

namespace orvane::test
{

/**
    Counts heap allocations made by the current thread while an instance is alive.

    The test executables replace the global operator new; every allocation of a thread that holds a
    live AllocationCounter is counted (malloc calls made directly by C code are not). Use it around
    code that must not allocate:

        AllocationCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0u);

    Counters may nest; each sees the allocations made during its own lifetime.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations made by this thread since this counter was created. */
    std::size_t getCount() const noexcept;

private:
    std::size_t start;
};

} // namespace orvane::test

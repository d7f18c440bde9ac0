#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvane::clap
{

/** One parameter change travelling between threads: a new value or a gesture edge. */
struct ParameterChange
{
    enum class Kind : uint8_t
    {
        value,
        gestureBegin,
        gestureEnd
    };

    Kind kind = Kind::value;
    /** Index of the parameter in its owner's parameter list. */
    int index = 0;
    /** The new value for Kind::value (normalised or plain, as the owner defines); unused otherwise. */
    double value = 0.0;
};

/**
    A fixed-capacity queue of parameter changes that any number of threads may push to and pop from
    without locks or allocation.

    It is the bounded multi-producer multi-consumer ring of D. Vyukov ("Bounded MPMC queue",
    1024cores.net): every cell carries a sequence number that tells producers and consumers whether
    the cell is free for the lap they are on, so a push or pop claims its position with one
    compare-and-swap and publishes the cell with one store. All atomics use sequentially consistent
    ordering.

    The constructor allocates; push and pop never do and may run on the audio thread.
*/
class ParameterChangeQueue
{
public:
    /** Creates a queue for at least @p minimumCapacity changes (rounded up to a power of two). */
    explicit ParameterChangeQueue (std::size_t minimumCapacity);

    ParameterChangeQueue (const ParameterChangeQueue&) = delete;
    ParameterChangeQueue& operator= (const ParameterChangeQueue&) = delete;

    /** Appends a change. Returns false, leaving the queue unchanged, when it is full. Any thread. */
    bool push (const ParameterChange& change) noexcept;

    /** Removes the oldest change into @p change. Returns false when the queue is empty. Any thread. */
    bool pop (ParameterChange& change) noexcept;

    /** The number of changes the queue holds when full. */
    std::size_t getCapacity() const noexcept { return mask + 1; }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence{ 0 };
        ParameterChange change;
    };

    std::unique_ptr<Cell[]> cells;
    std::size_t mask = 0;
    std::atomic<std::size_t> enqueuePosition{ 0 };
    std::atomic<std::size_t> dequeuePosition{ 0 };
};

} // namespace orvane::clap

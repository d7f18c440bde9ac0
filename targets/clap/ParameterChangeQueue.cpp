/*
 * Implements the bounded lock-free ring. The constructor sizes the cell array to a power of two
 * and seeds each cell's sequence with its index. push and pop then compare a cell's sequence with
 * their position to tell free, filled and lapped cells apart.
 */
#include "targets/clap/ParameterChangeQueue.h"

namespace orvane::clap
{

namespace
{

// Inputs of 0 and 1 give 1, and 5 gives 8.
std::size_t roundUpToPowerOfTwo (std::size_t n) noexcept
{
    std::size_t result = 1;
    while (result < n)
        result <<= 1;
    return result;
}

} // namespace

ParameterChangeQueue::ParameterChangeQueue (std::size_t minimumCapacity)
{
    // There are always at least two cells, so 0 becomes 2 and 100 becomes 128.
    const auto capacity = roundUpToPowerOfTwo (minimumCapacity < 2 ? 2 : minimumCapacity);
    cells = std::make_unique<Cell[]> (capacity);
    // With capacity 8 the mask is 7, so position 13 maps to cell 5.
    mask = capacity - 1;

    for (std::size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i);
}

bool ParameterChangeQueue::push (const ParameterChange& change) noexcept
{
    auto position = enqueuePosition.load();

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load();
        const auto difference = static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position);

        // A sequence equal to the position means the cell is free on this lap; a failed
        // compare_exchange_weak reloads position and retries.
        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1))
            {
                cell.change = change;
                // Storing position + 1 publishes the cell to the pop that expects exactly that
                // value.
                cell.sequence.store (position + 1);
                return true;
            }
        }
        else if (difference < 0)
        {
            // A sequence behind the position means the cell still holds a change from the previous
            // lap, so the queue is full.
            return false;
        }
        else
        {
            // Another producer has already claimed this position, so the loop starts over from the
            // current one.
            position = enqueuePosition.load();
        }
    }
}

bool ParameterChangeQueue::pop (ParameterChange& change) noexcept
{
    auto position = dequeuePosition.load();

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load();
        const auto difference =
            static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position + 1);

        if (difference == 0)
        {
            if (dequeuePosition.compare_exchange_weak (position, position + 1))
            {
                change = cell.change;
                // Adding the capacity frees the cell for the producer on the next lap.
                cell.sequence.store (position + mask + 1);
                return true;
            }
        }
        else if (difference < 0)
        {
            // The cell is not yet filled for this position, so the queue is empty.
            return false;
        }
        else
        {
            position = dequeuePosition.load();
        }
    }
}

} // namespace orvane::clap

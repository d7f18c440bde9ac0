/*
 * Tests ParameterChangeQueue for four properties: how its capacity is rounded, first-in-first-out
 * order with refusal when full across many wraps of the ring, push and pop without heap
 * allocation, and lossless delivery from several producer threads to one consumer. Each test
 * builds its own queue, so no state is shared between them.
 */
#include "targets/clap/ParameterChangeQueue.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{

using orvane::clap::ParameterChange;
using orvane::clap::ParameterChangeQueue;

TEST (ParameterChangeQueueTest, CapacityIsRoundedUpToAPowerOfTwo)
{
    // Requests of 0 and 1 both give 2, so 2 is the smallest capacity checked; 3 becomes 4 and 1000
    // becomes 1024, while an exact power of two such as 1024 stays as it is.
    const std::pair<size_t, size_t> cases[] = { { 0, 2 }, { 1, 2 },       { 2, 2 },
                                                { 3, 4 }, { 1000, 1024 }, { 1024, 1024 } };
    for (const auto& [requested, expected] : cases)
    {
        SCOPED_TRACE (requested);
        EXPECT_EQ (ParameterChangeQueue (requested).getCapacity(), expected);
    }
}

TEST (ParameterChangeQueueTest, KeepsOrderAndRefusesWhenFullOverManyLaps)
{
    ParameterChangeQueue queue (8);
    int nextIn = 0;
    int nextOut = 0;

    // Fill and drain unevenly for many laps of the ring.
    for (int round = 0; round < 100; ++round)
    {
        // The loop pushes until the queue refuses. With capacity 8, exactly 8 items must then be
        // in flight, so every slot is usable and none more.
        while (queue.push ({ ParameterChange::Kind::value, nextIn, nextIn * 0.5 }))
            ++nextIn;
        EXPECT_EQ (nextIn - nextOut, 8);

        // The number taken each round cycles through 1 to 8 (round 9 takes 2), so the read and
        // write positions drift against each other and cross the ring's end at varying offsets.
        const auto take = 1 + round % 8;
        for (int i = 0; i < take; ++i)
        {
            ParameterChange change;
            ASSERT_TRUE (queue.pop (change));
            EXPECT_EQ (change.index, nextOut);
            EXPECT_DOUBLE_EQ (change.value, nextOut * 0.5);
            ++nextOut;
        }
    }

    ParameterChange change;
    while (queue.pop (change))
        EXPECT_EQ (change.index, nextOut++);
    // After the final drain, every pushed item has been popped exactly once, and a pop on the
    // empty queue returns false.
    EXPECT_EQ (nextOut, nextIn);
    EXPECT_FALSE (queue.pop (change));
}

TEST (ParameterChangeQueueTest, PushAndPopDoNotAllocate)
{
    ParameterChangeQueue queue (16);
    // The counter is created after the queue, so only the push and pop loop falls within what it
    // measures.
    orvane::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        queue.push ({ ParameterChange::Kind::gestureBegin, i, 0.0 });
        ParameterChange change;
        queue.pop (change);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

TEST (ParameterChangeQueueTest, ManyProducersOneConsumerLoseNothing)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 20000;
    // Capacity 64 is far below the 80000 items sent, so producers often meet a full queue and must
    // yield and retry.
    ParameterChangeQueue queue (64);

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back (
            [&queue, p]
            {
                // The index field carries the producer number and the value carries its sequence
                // number, which lets the consumer check each producer's order separately.
                for (int i = 0; i < kPerProducer; ++i)
                    while (!queue.push ({ ParameterChange::Kind::value, p, static_cast<double> (i) }))
                        std::this_thread::yield();
            });

    // Each producer's values must arrive complete and in its own order.
    std::vector<int> expectedNext (kProducers, 0);
    int received = 0;
    while (received < kProducers * kPerProducer)
    {
        ParameterChange change;
        if (!queue.pop (change))
        {
            std::this_thread::yield();
            continue;
        }
        // Only per-producer order is checked; items from different producers may interleave in any
        // way.
        ASSERT_EQ (change.value, static_cast<double> (expectedNext[static_cast<size_t> (change.index)]));
        ++expectedNext[static_cast<size_t> (change.index)];
        ++received;
    }

    for (auto& t : producers)
        t.join();
    EXPECT_TRUE (
        std::all_of (expectedNext.begin(), expectedNext.end(), [] (int n) { return n == kPerProducer; }));
}

} // namespace

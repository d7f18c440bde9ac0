/*
 * Tests a two-stage convolver, set up from a head block size and a tail block size, by comparing
 * its output with direct convolution over random call lengths, after reset and after a second
 * init. Other tests check which stages a response length creates and how silent or near-silent
 * responses are trimmed. They also check an exactly delayed unit response, that process and reset
 * allocate nothing, and where the tail block boundary falls for a given block phase. Two
 * subclasses override the job hooks: one counts starts and waits while still running the tail job
 * inline, and the other defers each job until its result is waited for.
 */
#include "framework/dsp/DoubleConvolver.h"

#include "tests/dsp/ConvolutionReference.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

using namespace orvane::test;

namespace
{

/** Runs the tail job inline like the base class and counts the hook calls. */
class CountingConvolver final : public zarnik::DoubleConvolver
{
public:
    int started = 0;
    int waited = 0;

protected:
    // Counts each start and still calls the base hook, so the tail work is done at once.
    void startTailJob() noexcept override
    {
        ++started;
        zarnik::DoubleConvolver::startTailJob();
    }
    // Only counts: the job already ran inside startTailJob, so there is nothing left to wait on.
    void waitForTailJob() noexcept override { ++waited; }
};

// Wraps process in the (in, out, n) callback that runInCalls takes, so each test can cut its input
// by a list of call lengths and get the whole output back as one vector.
std::vector<float> convolveInCalls (zarnik::DoubleConvolver& convolver, const std::vector<float>& x,
                                    const std::vector<int>& callLengths)
{
    return runInCalls (x, callLengths,
                       [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
}

// One table row; the two call bounds are passed on to randomCallLengths.
struct TwoStageCase
{
    int headSize, tailSize, responseLength, shortestCall, longestCall;
};

class DoubleConvolverMatchesDirectConvolution : public ::testing::TestWithParam<TwoStageCase>
{
};

} // namespace

TEST_P (DoubleConvolverMatchesDirectConvolution, ForRandomCallLengthsAndAfterReset)
{
    const auto c = GetParam();
    // Seeding by the response length gives each row its own response.
    const auto h = randomSignal ((std::size_t)c.responseLength, 100u + (unsigned)c.responseLength);
    const auto x = randomSignal (24000, 9u);
    const auto expected = directConvolution (x, h);

    zarnik::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (c.headSize, c.tailSize, h.data(), (int)h.size()));
    ASSERT_TRUE (convolver.isReady());

    const auto y =
        convolveInCalls (convolver, x, randomCallLengths ((int)x.size(), c.shortestCall, c.longestCall, 6u));
    // The block-wise output must match the reference within a relative error of 1e-5.
    EXPECT_LT (relativeMaxError (y, expected), 1.0e-5);

    // Mid-stream reset: the output then depends on the later input only.
    convolver.reset();
    const auto later = randomSignal (9000, 10u);
    const auto z = convolveInCalls (convolver, later,
                                    randomCallLengths ((int)later.size(), c.shortestCall, c.longestCall, 7u));
    EXPECT_LT (relativeMaxError (z, directConvolution (later, h)), 1.0e-5);
}

// Each row gives head size, tail size, response length and the shortest and longest call; the
// trailing notes say which stages the length reaches.
INSTANTIATE_TEST_SUITE_P (
    Table, DoubleConvolverMatchesDirectConvolution,
    ::testing::Values (TwoStageCase{ 64, 256, 200, 1, 4096 },   // head only
                       TwoStageCase{ 64, 256, 1000, 1, 4096 },  // head and tail
                       TwoStageCase{ 32, 1024, 6000, 1, 4096 }, // three first-tail stages
                       TwoStageCase{ 64, 8192, 20000, 1, 4096 },
                       TwoStageCase{ 64, 512, 5000, 1, 3 }, // tiny calls
                       TwoStageCase{ 512, 1024, 7000, 500, 600 }, TwoStageCase{ 1, 32, 900, 1, 70 }));

TEST (DoubleConvolver, StagesFollowTheResponseLength)
{
    struct Case
    {
        int length;
        bool ready, firstTail, tail;
    };
    // H = 64, T = 256: the head reaches 2T = 512 on its own, the tail stage begins there.
    const Case cases[] = { { 200, true, false, false },
                           { 512, true, false, false },
                           { 1000, true, false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto h = randomSignal ((std::size_t)c.length, 3u);
        zarnik::DoubleConvolver convolver;
        ASSERT_TRUE (convolver.init (64, 256, h.data(), c.length));
        EXPECT_EQ (convolver.isReady(), c.ready);
        // An empty size list means no first-tail stage was made.
        EXPECT_EQ (!convolver.getFirstTailPartitionSizes().empty(), c.firstTail);
        EXPECT_EQ (convolver.hasTailStage(), c.tail);
    }

    // H = 64, T = 8192: first-tail stages of 256, 1024 and 4096 cover the response up to 16384.
    const auto h = randomSignal (20000, 5u);
    zarnik::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, 8192, h.data(), 20000));
    // The expected sizes grow fourfold from 4 × 64 = 256, and the tail stage is still present for
    // the samples past 16384.
    EXPECT_EQ (convolver.getFirstTailPartitionSizes(), (std::vector<int>{ 256, 1024, 4096 }));
    EXPECT_TRUE (convolver.hasTailStage());
}

// A single 1 at index 700 lies past 2 × 256, so the tail stage carries it; the output must equal
// the input delayed by 700 samples for calls of 1, 64, 300 and 4096 samples.
TEST (DoubleConvolver, ADelayedUnitResponseDelaysExactlyForAnyCallLength)
{
    std::vector<float> h (701, 0.0f);
    h[700] = 1.0f;
    const auto x = randomSignal (5000, 77u);

    for (int callLength : { 1, 300, 64, 4096 })
    {
        SCOPED_TRACE (callLength);
        zarnik::DoubleConvolver convolver;
        ASSERT_TRUE (convolver.init (64, 256, h.data(), (int)h.size()));
        // Equal lower and upper bounds give calls of one fixed length.
        const auto y =
            convolveInCalls (convolver, x, randomCallLengths ((int)x.size(), callLength, callLength, 1u));
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], i >= 700 ? x[i - 700] : 0.0f, 1.0e-6) << i;
    }
}

// A response whose only nonzero sample is 1e-7 still initialises but is not ready, and process
// then leaves the output as it was: the 3.0 fill survives instead of being overwritten.
TEST (DoubleConvolver, SilentResponseLeavesTheOutputUntouched)
{
    std::vector<float> h (3000, 0.0f);
    h[10] = 1.0e-7f;
    zarnik::DoubleConvolver convolver;
    EXPECT_TRUE (convolver.init (64, 256, h.data(), (int)h.size()));
    EXPECT_FALSE (convolver.isReady());

    std::vector<float> in (100, 1.0f), out (100, 3.0f);
    convolver.process (in.data(), out.data(), 100);
    EXPECT_EQ (out, std::vector<float> (100, 3.0f));
}

// The trailing 1e-7 samples are cut before the head/tail split, so 400 samples remain, under the
// 512 the head covers alone, and no tail stage is built.
TEST (DoubleConvolver, TrailingNearSilenceShortensTheResponseBeforeTheSplit)
{
    std::vector<float> h (3000, 1.0e-7f);
    for (int i = 0; i < 400; ++i)
        h[(std::size_t)i] = 0.25f;
    zarnik::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, 256, h.data(), (int)h.size()));
    EXPECT_EQ (convolver.getResponseLength(), 400);
    EXPECT_FALSE (convolver.hasTailStage());
}

// The 2660 input samples hold ten whole 256-sample tail blocks, so ten jobs start and each start
// is matched by one wait; waits made during init are subtracted first.
TEST (DoubleConvolver, TailJobRunsOncePerTailBlockAfterWaitingForThePreviousOne)
{
    const auto h = randomSignal (3000, 12u);
    const auto x = randomSignal (256 * 10 + 100, 13u);

    CountingConvolver convolver;
    ASSERT_TRUE (convolver.init (64, 256, h.data(), (int)h.size()));
    const int waitsAfterInit = convolver.waited;

    convolveInCalls (convolver, x, randomCallLengths ((int)x.size(), 1, 500, 4u));
    EXPECT_EQ (convolver.started, 10);
    EXPECT_EQ (convolver.waited - waitsAfterInit, 10);
}

TEST (DoubleConvolver, ProcessAllocatesNothing)
{
    const auto h = randomSignal (20000, 14u);
    const auto x = randomSignal (20000, 15u);
    std::vector<float> y (x.size());

    zarnik::DoubleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, 1024, h.data(), (int)h.size()));

    // The counter spans only the block loop and reset; init may allocate.
    AllocationCounter counter;
    // Stops at the last whole 64-sample block, leaving any remainder unprocessed.
    for (std::size_t start = 0; start + 64 <= x.size(); start += 64)
        convolver.process (x.data() + start, y.data() + start, 64);
    convolver.reset();
    EXPECT_EQ (counter.getCount(), 0u);
}

namespace
{

/** Runs every job only when its result is waited for, the latest moment the convolver allows, and
    counts the stage jobs. */
class LateJobConvolver final : public zarnik::DoubleConvolver
{
public:
    // Counts startStageJob calls, so a test can tell whether any stage ran as a job.
    int stageJobsStarted = 0;

protected:
    // Defers the tail job: it only marks it pending.
    void startTailJob() noexcept override { tailPending = true; }
    // std::exchange clears the flag and returns its old value, so the job runs on the first wait
    // only and later waits do nothing.
    void waitForTailJob() noexcept override
    {
        if (std::exchange (tailPending, false))
            runTailJob();
    }
    // The same deferral for each stage, indexed by stage number.
    void startStageJob (int stage) noexcept override
    {
        ++stageJobsStarted;
        stagePending[(std::size_t)stage] = true;
    }
    void waitForStageJob (int stage) noexcept override
    {
        if (std::exchange (stagePending[(std::size_t)stage], false))
            runStageJob (stage);
    }

private:
    bool tailPending = false;
    // One flag per possible first-tail stage, all false after value-initialisation.
    std::array<bool, maxFirstTailStages> stagePending{};
};

struct LateJobCase
{
    // stageJobs is how many first-tail stages init is expected to hand to jobs; blockPhase shifts
    // the tail block boundary.
    int headSize, tailSize, responseLength, blockPhase, shortestCall, longestCall, stageJobs;
};

class JobsDueOneStageBlockLater : public ::testing::TestWithParam<LateJobCase>
{
};

} // namespace

TEST_P (JobsDueOneStageBlockLater, GiveTheDirectConvolutionForAnyPhaseAndAfterReset)
{
    const auto c = GetParam();
    const auto h = randomSignal ((std::size_t)c.responseLength, 200u + (unsigned)c.responseLength);
    const auto x = randomSignal (40000, 19u);

    LateJobConvolver convolver;
    // The fifth argument is the block phase.
    ASSERT_TRUE (convolver.init (c.headSize, c.tailSize, h.data(), (int)h.size(), c.blockPhase));
    EXPECT_EQ (convolver.getStageJobCount(), c.stageJobs);

    const auto y =
        convolveInCalls (convolver, x, randomCallLengths ((int)x.size(), c.shortestCall, c.longestCall, 8u));
    EXPECT_LT (relativeMaxError (y, directConvolution (x, h)), 1.0e-5);
    // Stage jobs must start if and only if the row expects some.
    EXPECT_EQ (convolver.stageJobsStarted > 0, c.stageJobs > 0);

    // A reset while every job is outstanding: their results must not reach the later output.
    convolver.reset();
    const auto later = randomSignal (30000, 20u);
    const auto z = convolveInCalls (convolver, later,
                                    randomCallLengths ((int)later.size(), c.shortestCall, c.longestCall, 9u));
    EXPECT_LT (relativeMaxError (z, directConvolution (later, h)), 1.0e-5);
}

TEST_P (JobsDueOneStageBlockLater, ReinitialisedWithJobsOutstandingGiveOnlyTheNewResponse)
{
    const auto c = GetParam();
    const auto first = randomSignal ((std::size_t)c.responseLength, 300u + (unsigned)c.responseLength);
    const auto second = randomSignal ((std::size_t)c.responseLength, 400u + (unsigned)c.responseLength);
    const auto x = randomSignal (30000, 21u);

    // The stages of the first response are kept by the second init; the jobs and the reset pending
    // on them must leave nothing behind.
    LateJobConvolver convolver;
    ASSERT_TRUE (convolver.init (c.headSize, c.tailSize, first.data(), (int)first.size(), c.blockPhase));
    (void)convolveInCalls (convolver, x,
                           randomCallLengths ((int)x.size(), c.shortestCall, c.longestCall, 10u));
    convolver.reset();
    // The second init is given a phase moved on by one head block.
    ASSERT_TRUE (convolver.init (c.headSize, c.tailSize, second.data(), (int)second.size(),
                                 c.blockPhase + c.headSize));

    const auto later = randomSignal (30000, 22u);
    const auto y = convolveInCalls (
        convolver, later, randomCallLengths ((int)later.size(), c.shortestCall, c.longestCall, 11u));
    EXPECT_LT (relativeMaxError (y, directConvolution (later, second)), 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (
    Table, JobsDueOneStageBlockLater,
    ::testing::Values (LateJobCase{ 64, 8192, 20000, 0, 1, 4096, 2 },    // stages of 1024 and 4096 as jobs
                       LateJobCase{ 64, 8192, 20000, 4933, 1, 4096, 2 }, // any phase
                       LateJobCase{ 64, 8192, 12000, 8191, 64, 64, 2 },  // response ends in the last stage
                       LateJobCase{ 32, 1024, 6000, 96, 1, 700, 1 },
                       LateJobCase{ 1, 256, 3000, 37, 1, 70, 2 },
                       LateJobCase{ 64, 512, 3000, 300, 1, 600, 0 }, // one first-tail stage: no jobs
                       LateJobCase{ 64, 256, 1000, 255, 1, 300, 0 }));

// For each phase the first tail job must start on exactly the sample where the boundary falls:
// none after boundary − 1 samples, one after the next.
TEST (DoubleConvolver, ABlockPhaseMovesTheTailBlockBoundary)
{
    const auto h = randomSignal (3000, 12u);
    const auto x = randomSignal (256, 13u);
    std::vector<float> y (x.size());

    for (int phase : { 0, 1, 100, 255, 256 + 100, -56 })
    {
        SCOPED_TRACE (phase);
        CountingConvolver convolver;
        ASSERT_TRUE (convolver.init (64, 256, h.data(), (int)h.size(), phase));
        // Maps the phase into 0..255 even when negative, then counts the samples left to the
        // boundary: phase 100 or 356 gives 156, phase −56 gives 56, phase 255 gives 1 and phase 0
        // a full 256.
        const int boundary = 256 - ((phase % 256) + 256) % 256;
        convolver.process (x.data(), y.data(), boundary - 1);
        EXPECT_EQ (convolver.started, 0);
        convolver.process (x.data(), y.data(), 1);
        EXPECT_EQ (convolver.started, 1);
    }
}

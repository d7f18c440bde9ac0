/*
 * Tests a partitioned convolver against direct convolution from the shared reference helpers.
 * Input is fed in calls of chosen or random lengths, so results must not depend on where call
 * boundaries fall. Further cases cover unit and delay responses, how partition size and count
 * follow the response and trimming, an all-silent response, reset, and that processing allocates
 * nothing and may run in place.
 */
#include "framework/dsp/SingleConvolver.h"

#include "tests/dsp/ConvolutionReference.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace orvane::test;

namespace
{

// Feeds x through the convolver in calls of the given lengths and returns the joined output.
std::vector<float> convolveInCalls (zarnik::SingleConvolver& convolver, const std::vector<float>& x,
                                    const std::vector<int>& callLengths)
{
    return runInCalls (x, callLengths,
                       [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
}

// One table row: partition size, response length and the longest call length drawn for the input.
struct UniformCase
{
    int partitionSize;
    int responseLength;
    int longestCall;
};

class SingleConvolverMatchesDirectConvolution : public ::testing::TestWithParam<UniformCase>
{
};

} // namespace

TEST_P (SingleConvolverMatchesDirectConvolution, ForRandomCallLengths)
{
    const auto c = GetParam();
    // The seed depends on the length so each row gets its own response.
    const auto h = randomSignal ((std::size_t)c.responseLength, 11u + (unsigned)c.responseLength);
    const auto x = randomSignal (6000, 5u);
    const auto expected = directConvolution (x, h);

    zarnik::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (c.partitionSize, h.data(), (int)h.size(), false));

    // Call lengths fall between 1 and longestCall; the row with longestCall 1 feeds one sample at
    // a time.
    const auto y = convolveInCalls (convolver, x, randomCallLengths ((int)x.size(), 1, c.longestCall, 3u));
    EXPECT_LT (relativeMaxError (y, expected), 1.0e-5);
}

// Rows cover a one-sample partition, a response of exactly one partition and one sample more, a
// response one sample short of a partition, single-sample calls and calls far longer than a
// partition.
INSTANTIATE_TEST_SUITE_P (Table, SingleConvolverMatchesDirectConvolution,
                          ::testing::Values (UniformCase{ 1, 40, 7 }, UniformCase{ 16, 16, 50 },
                                             UniformCase{ 16, 17, 50 }, UniformCase{ 64, 1000, 1 },
                                             UniformCase{ 64, 1000, 300 }, UniformCase{ 128, 2500, 4096 },
                                             UniformCase{ 256, 255, 700 }));

TEST (SingleConvolver, UnitResponsePassesTheInputAndAOneSampleDelayDelays)
{
    const auto x = randomSignal (500, 1u);
    const std::vector<float> unit{ 1.0f };
    const std::vector<float> delay{ 0.0f, 1.0f };

    zarnik::SingleConvolver identity, delayed;
    ASSERT_TRUE (identity.init (64, unit.data(), 1, false));
    ASSERT_TRUE (delayed.init (64, delay.data(), 2, false));

    const auto calls = randomCallLengths (500, 1, 90, 2u);
    const auto same = convolveInCalls (identity, x, calls);
    const auto shifted = convolveInCalls (delayed, x, calls);

    // The delayed output starts at zero, then each sample equals the input one step earlier.
    EXPECT_NEAR (shifted[0], 0.0f, 1.0e-6);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_NEAR (same[i], x[i], 1.0e-6);
        if (i > 0)
        {
            EXPECT_NEAR (shifted[i], x[i - 1], 1.0e-6);
        }
    }
}

TEST (SingleConvolver, ShortAndLongCallsGiveTheSameOutput)
{
    const auto h = randomSignal (300, 4u);
    const auto x = randomSignal (3000, 8u);

    zarnik::SingleConvolver single, block;
    ASSERT_TRUE (single.init (64, h.data(), (int)h.size(), false));
    ASSERT_TRUE (block.init (64, h.data(), (int)h.size(), false));

    // The same response fed one sample per call and in three calls of 1000 must agree sample by
    // sample.
    const auto a = convolveInCalls (single, x, std::vector<int> (3000, 1));
    const auto b = convolveInCalls (block, x, { 1000, 1000, 1000 });
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (a[i], b[i], 1.0e-5);
}

TEST (SingleConvolver, PartitionCountAndSizeFollowTheResponse)
{
    struct Case
    {
        int partitionSize, length;
        bool trim;
        int expectedSize, expectedCount;
    };
    // Samples 60 to 99 sit below the trim threshold; from 100 on the values are 0.5 again but lie
    // past every tested length.
    std::vector<float> response (200, 0.5f);
    for (int i = 60; i < 100; ++i)
        response[(std::size_t)i] = 5.0e-7f; // below the silence threshold

    // With B = 16 and length 100, ceil(100/16) = 7 partitions; trimming the quiet tail leaves 60
    // and ceil(60/16) = 4. A request of 100 rounds to 128, one partition for 50 samples.
    const Case cases[] = {
        { 64, 65, false, 64, 2 },  // B + 1 samples
        { 64, 64, false, 64, 1 },  // B samples
        { 100, 50, true, 128, 1 }, // rounded up to a power of two
        { 16, 100, false, 16, 7 }, // trailing near-silence kept without trimming
        { 16, 100, true, 16, 4 },  // and dropped with it: 60 samples remain
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        zarnik::SingleConvolver convolver;
        ASSERT_TRUE (convolver.init (c.partitionSize, response.data(), c.length, c.trim));
        EXPECT_EQ (convolver.getPartitionSize(), c.expectedSize);
        EXPECT_EQ (convolver.getPartitionCount(), c.expectedCount);
    }
}

TEST (SingleConvolver, SilentResponseWithTrimmingLeavesItUninitialisedAndTheOutputUntouched)
{
    const std::vector<float> silent (100, 0.0f);
    zarnik::SingleConvolver convolver;
    // init still reports success for an all-silent trimmed response, yet the convolver stays not
    // ready and process leaves the output buffer as it was.
    EXPECT_TRUE (convolver.init (64, silent.data(), 100, true));
    EXPECT_FALSE (convolver.isReady());

    std::vector<float> in (32, 1.0f), out (32, 7.0f);
    convolver.process (in.data(), out.data(), 32);
    EXPECT_EQ (out, std::vector<float> (32, 7.0f));
}

TEST (SingleConvolver, AfterResetTheOutputDependsOnlyOnLaterInput)
{
    const auto h = randomSignal (500, 21u);
    const auto before = randomSignal (777, 22u);
    const auto after = randomSignal (2000, 23u);

    zarnik::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, h.data(), (int)h.size(), false));
    // This output is discarded; after reset the later output must match direct convolution of the
    // later input alone, as from a fresh start.
    convolveInCalls (convolver, before, randomCallLengths ((int)before.size(), 1, 100, 1u));
    convolver.reset();

    const auto y = convolveInCalls (convolver, after, randomCallLengths ((int)after.size(), 1, 100, 2u));
    EXPECT_LT (relativeMaxError (y, directConvolution (after, h)), 1.0e-5);
}

TEST (SingleConvolver, ProcessAllocatesNothingAndWorksInPlace)
{
    const auto h = randomSignal (1000, 31u);
    auto x = randomSignal (1024, 32u);
    const auto expected = directConvolution (x, h);

    zarnik::SingleConvolver convolver;
    ASSERT_TRUE (convolver.init (64, h.data(), (int)h.size(), false));

    // Created after init and the reference convolution, so only allocations inside the processing
    // loop are counted.
    AllocationCounter counter;
    for (int start = 0; start < 1024; start += 100)
        convolver.process (x.data() + start, x.data() + start, std::min (100, 1024 - start));
    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_LT (relativeMaxError (x, expected), 1.0e-5);
}

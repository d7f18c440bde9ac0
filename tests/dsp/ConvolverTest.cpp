/*
 * Checks that zarnik::Convolver, whose tail and stage work runs as background jobs, gives the same
 * output as a direct convolution computed by the reference helpers. Each test feeds the input
 * through process() in calls of random lengths, so the results must not depend on how the calls
 * are split. The tests also interrupt the jobs with reset(), a second init() or destruction, and
 * then check the output again within a relative error of 1e-5.
 */
#include "framework/dsp/Convolver.h"

#include "tests/dsp/ConvolutionReference.h"

#include <gtest/gtest.h>

using namespace orvane::test;

TEST (Convolver, BackgroundTailThreadGivesTheDirectConvolution)
{
    const auto h = decayingResponse (30000, 41u);
    const auto x = randomSignal (40000, 42u);
    const auto expected = directConvolution (x, h);

    zarnik::Convolver convolver;
    // A 30000-sample response with a 1024 tail size leaves work beyond the head, which the next
    // assertion requires as a tail stage.
    ASSERT_TRUE (convolver.init (64, 1024, h.data(), (int)h.size()));
    ASSERT_TRUE (convolver.hasTailStage());

    // Call lengths from 1 to 4096 land both inside and across the 1024-sample tail blocks.
    const auto y = runInCalls (x, randomCallLengths ((int)x.size(), 1, 4096, 43u),
                               [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
    EXPECT_LT (relativeMaxError (y, expected), 1.0e-5);
}

TEST (Convolver, ResetWhileATailJobIsOutstandingAndReinitialisation)
{
    const auto h = decayingResponse (5000, 51u);
    const auto x = randomSignal (8000, 52u);

    zarnik::Convolver convolver;
    ASSERT_TRUE (convolver.init (64, 256, h.data(), (int)h.size()));

    std::vector<float> y (x.size());
    // 256 samples complete a tail block and leave its job running while reset() comes in.
    convolver.process (x.data(), y.data(), 256);
    convolver.reset();
    // The input is fed again from its start, so matching the direct convolution shows reset() left
    // nothing of the first 256 samples in the output.
    y = runInCalls (x, randomCallLengths ((int)x.size(), 1, 700, 53u),
                    [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
    EXPECT_LT (relativeMaxError (y, directConvolution (x, h)), 1.0e-5);

    const auto other = decayingResponse (2000, 54u);
    // Reinitialising the same object with a shorter response must replace the old one completely.
    ASSERT_TRUE (convolver.init (64, 256, other.data(), (int)other.size()));
    y = runInCalls (x, randomCallLengths ((int)x.size(), 1, 700, 55u),
                    [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
    EXPECT_LT (relativeMaxError (y, directConvolution (x, other)), 1.0e-5);
}

TEST (Convolver, DestroyingWithAJobOutstandingJoinsTheThread)
{
    const auto h = decayingResponse (9000, 61u);
    const auto x = randomSignal (1024, 62u);
    std::vector<float> y (x.size());

    // Repeating the build-process-destroy cycle ten times gives the destructor several chances to
    // meet a job that is still running; the test passes when none of them crashes or hangs.
    for (int i = 0; i < 10; ++i)
    {
        zarnik::Convolver convolver;
        ASSERT_TRUE (convolver.init (64, 512, h.data(), (int)h.size()));
        convolver.process (x.data(), y.data(), 1024);
    }
    SUCCEED();
}

TEST (Convolver, StageJobsOnTheBackgroundThreadGiveTheDirectConvolutionAcrossAResetAndReinit)
{
    struct Case
    {
        int headSize, tailSize, blockPhase, longestCall;
    };
    // First-tail stages of 1024 and 4096 run as jobs next to the tail job.
    const Case cases[] = { { 64, 8192, 0, 64 }, { 64, 8192, 3 * 64 + 1, 4096 }, { 32, 2048, 1000, 300 } };
    const auto h = decayingResponse (30000, 71u);
    const auto x = randomSignal (30000, 72u);
    const auto expected = directConvolution (x, h);
    const std::vector<float> shorter (h.begin(), h.begin() + 20000);
    const auto expectedShorter = directConvolution (x, shorter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockPhase);
        zarnik::Convolver convolver;
        ASSERT_TRUE (convolver.init (c.headSize, c.tailSize, h.data(), (int)h.size(), c.blockPhase));
        ASSERT_GT (convolver.getStageJobCount(), 0);
        const auto run = [&] (const std::vector<float>& input, unsigned seed)
        {
            return runInCalls (input, randomCallLengths ((int)input.size(), 1, c.longestCall, seed),
                               [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
        };

        EXPECT_LT (relativeMaxError (run (x, 73u), expected), 1.0e-5);

        // Stop right after a boundary of every stage, with all their jobs just started.
        convolver.reset();
        std::vector<float> y (8192);
        // The count subtracts the block phase, so the stop falls where that phase puts the 8192
        // boundary rather than at 8192 itself.
        convolver.process (x.data(), y.data(), 8192 - convolver.getBlockPhase());
        convolver.reset();
        EXPECT_LT (relativeMaxError (run (x, 74u), expected), 1.0e-5);

        // The new phase and the 20000-sample length both differ from the first init, and the
        // output must follow the shorter response.
        ASSERT_TRUE (convolver.init (c.headSize, c.tailSize, h.data(), 20000, c.blockPhase + 5));
        EXPECT_LT (relativeMaxError (run (x, 75u), expectedShorter), 1.0e-5);
    }
}

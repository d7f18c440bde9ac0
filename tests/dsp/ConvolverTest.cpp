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
    ASSERT_TRUE (convolver.init (64, 1024, h.data(), (int)h.size()));
    ASSERT_TRUE (convolver.hasTailStage());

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
    y = runInCalls (x, randomCallLengths ((int)x.size(), 1, 700, 53u),
                    [&] (const float* in, float* out, int n) { convolver.process (in, out, n); });
    EXPECT_LT (relativeMaxError (y, directConvolution (x, h)), 1.0e-5);

    const auto other = decayingResponse (2000, 54u);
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

    for (int i = 0; i < 10; ++i)
    {
        zarnik::Convolver convolver;
        ASSERT_TRUE (convolver.init (64, 512, h.data(), (int)h.size()));
        convolver.process (x.data(), y.data(), 1024);
    }
    SUCCEED();
}

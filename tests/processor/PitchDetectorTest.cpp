/*
 * Checks PitchDetector on generated sine blocks; each test prepares a detector with a sample rate
 * and block size, then calls detectPitch. Results fall into three kinds: a frequency within a
 * per-case tolerance, -1 when the block shows no clear period, and 0 when the detector is
 * unprepared, disabled by a block size that is not a power of two, or given a null pointer.
 */
#include "plugin/processor/PitchDetector.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Sample i is amplitude * sin(2π·hz·i/sampleRate), starting at phase zero; at 441 Hz and 44100 Hz
// one period is exactly 100 samples.
std::vector<float> sine (double hz, float amplitude, int length, double sampleRate = 44100.0)
{
    std::vector<float> samples (static_cast<size_t> (length));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz *
                                                               static_cast<double> (i) / sampleRate));
    return samples;
}

} // namespace

TEST (PitchDetector, FindsTheFundamentalOfSinesAcrossItsRange)
{
    struct Case
    {
        double hz;
        float amplitude;
        int blockSize;
        float expectedHz;
        float tolerance;
    };

    // The correlation is not normalised, so its peaks lean towards shorter lags: the estimate is
    // close once a few periods fit into the block, and parabolic refinement leaves it slightly sharp.
    const Case cases[] = {
        { 441.0, 1.0f, 512, 442.0f, 1.5f },   { 441.0, 0.05f, 512, 442.0f, 1.5f },
        { 110.0, 0.5f, 2048, 110.0f, 1.0f },  { 220.0, 0.8f, 512, 220.0f, 3.0f },
        { 1000.0, 0.5f, 512, 1000.0f, 8.0f }, { 2500.0, 0.5f, 256, 2500.0f, 40.0f },
        { 60.0, 0.5f, 4096, 60.0f, 0.5f },
    };

    // Block sizes grow as the pitch falls so that several periods fit: 60 Hz in 4096 samples is
    // about 5.6 periods. At 2500 Hz the period is about 17.6 samples, and whole lags 17 and 18
    // give about 2594 and 2450 Hz, hence the wide tolerance there.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz in " + juce::String (c.blockSize));
        PitchDetector detector;
        detector.prepare (44100.0, c.blockSize);
        const auto block = sine (c.hz, c.amplitude, c.blockSize);
        EXPECT_NEAR (detector.detectPitch (block.data(), c.blockSize), c.expectedHz, c.tolerance);
    }
}

TEST (PitchDetector, ReturnsMinusOneWithoutAClearPeriod)
{
    PitchDetector detector;
    detector.prepare (44100.0, 512);

    const std::vector<float> silence (512, 0.0f);
    EXPECT_EQ (detector.detectPitch (silence.data(), 512), -1.0f);

    // At amplitude 0.01 the same 441 Hz tone that is found at 0.05 gives -1, so a level threshold
    // lies between the two.
    const auto quiet = sine (441.0, 0.01f, 512);
    EXPECT_EQ (detector.detectPitch (quiet.data(), 512), -1.0f);

    const auto slow = sine (10.0, 1.0f, 512); // no full period in the frame
    EXPECT_EQ (detector.detectPitch (slow.data(), 512), -1.0f);
}

TEST (PitchDetector, IsDisabledByBlockSizesThatAreNotPowersOfTwo)
{
    PitchDetector detector;
    const auto block = sine (441.0, 1.0f, 512);

    EXPECT_EQ (detector.detectPitch (block.data(), 512), 0.0f); // not prepared

    detector.prepare (44100.0, 500);
    EXPECT_FALSE (detector.isEnabled());
    EXPECT_EQ (detector.detectPitch (block.data(), 500), 0.0f);

    detector.prepare (44100.0, 256);
    EXPECT_TRUE (detector.isEnabled());
    EXPECT_EQ (detector.detectPitch (nullptr, 256), 0.0f);

    // A block size of 1 is a power of two, so the detector is enabled, yet one sample holds no
    // period and the result is -1 rather than 0.
    detector.prepare (44100.0, 1);
    EXPECT_TRUE (detector.isEnabled());
    EXPECT_EQ (detector.detectPitch (block.data(), 1), -1.0f);
}

TEST (PitchDetector, NeverReturnsAPitchBetweenZeroAndTwenty)
{
    PitchDetector detector;
    detector.prepare (44100.0, 4096);

    for (double hz : { 12.0, 15.0, 19.0, 21.5, 30.0 })
    {
        SCOPED_TRACE (hz);
        // 12 Hz in 4096 samples is only about 1.1 periods; whatever the detector makes of such
        // frames, the result must be -1 or strictly above lowestPitchHz.
        const auto block = sine (hz, 1.0f, 4096);
        const auto pitch = detector.detectPitch (block.data(), 4096);
        EXPECT_TRUE (pitch == -1.0f || pitch > PitchDetector::lowestPitchHz) << pitch;
    }
}

TEST (PitchDetector, ReadsOnlyTheSamplesOfAShortBlockAndAllocatesNothing)
{
    PitchDetector detector;
    detector.prepare (44100.0, 1024);

    // A short block followed by garbage that must not be read: the result must equal that of the
    // same short block followed by zeros.
    auto withGarbage = sine (441.0, 0.5f, 1024);
    // Samples from 300 on alternate between +1e6 and -1e6, which would dominate any sum they
    // entered; the first 300 samples hold exactly three 100-sample periods of the 441 Hz tone.
    for (size_t i = 300; i < withGarbage.size(); ++i)
        withGarbage[i] = (i % 2 == 0) ? 1.0e6f : -1.0e6f;
    auto withZeros = withGarbage;
    std::fill (withZeros.begin() + 300, withZeros.end(), 0.0f);

    // The counter is created after prepare, so only the two detectPitch calls are counted.
    orvane::test::AllocationCounter counter;
    const auto fromShortBlock = detector.detectPitch (withGarbage.data(), 300);
    const auto fromPadded = detector.detectPitch (withZeros.data(), 1024);
    EXPECT_EQ (counter.getCount(), 0u);

    EXPECT_EQ (fromShortBlock, fromPadded);
    EXPECT_NEAR (fromShortBlock, 441.0f, 3.0f);
}

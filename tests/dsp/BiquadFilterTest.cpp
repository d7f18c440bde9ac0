/*
 * Checks the stereo biquad against closed-form analogue prototypes mapped through the bilinear
 * transform, comparing the measured sine gain of each response with the prototype's magnitude at
 * the warped frequency. Further tests pin down the setter clamps and the cutoff limit that follows
 * the sample rate. They cover the step-by-step glide of cutoff and Q after prepare, and the
 * immediate recomputation through setType and applyTargets. They also check that per-sample and
 * block filtering agree bit for bit, and that filtering and retuning allocate nothing.
 */
#include "framework/dsp/BiquadFilter.h"

#include "tests/dsp/SineMeasurement.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <vector>

using zarnik::BiquadFilter;
using Type = BiquadFilter::Type;

namespace
{

constexpr double sampleRate = 48000.0;
constexpr double cutoffHz = 1000.0;
constexpr double quality = 0.8;

/** The analogue prototype of each response, normalised to a cutoff of 1 rad/s, evaluated at s. */
std::complex<double> prototype (Type type, std::complex<double> s, double q, double gainDb)
{
    // v is the linear gain for |gainDb|, so 6 dB gives about 1.995; a cut is the boost's transfer
    // function for that magnitude, inverted.
    const auto v = std::pow (10.0, std::abs (gainDb) / 20.0);
    const auto boost = gainDb >= 0.0;
    // Denominator of the resonant responses; the shelves use the fixed Butterworth denominator
    // instead, so q does not affect them.
    const auto secondOrder = s * s + s / q + 1.0;
    const auto butterworth = s * s + std::sqrt (2.0) * s + 1.0;

    switch (type)
    {
    case Type::lowPass:
        return 1.0 / secondOrder;
    case Type::highPass:
        return s * s / secondOrder;
    case Type::bandPass:
        return (s / q) / secondOrder;
    case Type::notch:
        return (s * s + 1.0) / secondOrder;
    case Type::peak:
    {
        // At s = j this gives |H| = v for a boost and 1 / v for a cut, so the peak's centre sits
        // at the cutoff with the full gain.
        const auto wide = s * s + s * v / q + 1.0;
        return boost ? wide / secondOrder : secondOrder / wide;
    }
    case Type::lowShelf:
    {
        // The low shelf tends to v as s → 0 and to 1 as s → ∞; the high shelf below swaps these
        // ends by putting v on s².
        const auto shelf = s * s + std::sqrt (2.0 * v) * s + v;
        return boost ? shelf / butterworth : butterworth / shelf;
    }
    case Type::highShelf:
    {
        const auto shelf = v * s * s + std::sqrt (2.0 * v) * s + 1.0;
        return boost ? shelf / butterworth : butterworth / shelf;
    }
    default:
        return 1.0;
    }
}

/** Expected magnitude of the digital filter: the prototype at the frequency warped by the bilinear
    transform, s = j tan (pi f / fs) / tan (pi fc / fs). */
double analyticMagnitude (Type type, double frequencyHz, double q, double gainDb)
{
    // The bilinear transform maps a digital frequency f to tan(π f / fs); dividing by the same
    // value at the cutoff puts the cutoff on s = j, so f = 1000 gives warped = 1.
    const auto warped = std::tan (orvane::test::pi * frequencyHz / sampleRate) /
                        std::tan (orvane::test::pi * cutoffHz / sampleRate);
    return std::abs (prototype (type, { 0.0, warped }, q, gainDb));
}

BiquadFilter makeFilter (Type type, double gainDb)
{
    BiquadFilter filter;
    filter.setType (type);
    filter.setCutoff (cutoffHz); // before prepare: the limit is 22000 Hz
    filter.setQ (quality);
    filter.setGain (gainDb);
    // Preparing after the setters starts the filter on these targets with no glide; 0.01 at 44100
    // Hz corresponds to the 441 advances in the glide test.
    filter.prepare (sampleRate, 0.01f);
    return filter;
}

// One instantiation of the response test: a type, its gain in dB (only peak and shelves use it),
// and the name gtest prints.
struct ResponseCase
{
    Type type;
    double gainDb;
    const char* name;
};

void PrintTo (const ResponseCase& responseCase, std::ostream* stream)
{
    *stream << responseCase.name;
}

class BiquadResponse : public ::testing::TestWithParam<ResponseCase>
{
};

} // namespace

TEST_P (BiquadResponse, MatchesTheAnalyticMagnitudeAtSeveralFrequencies)
{
    const auto& param = GetParam();
    // Frequencies with a whole number of periods in the 4800-sample measuring window.
    for (const auto frequency : { 100.0, 500.0, 1000.0, 3000.0, 8000.0, 16000.0 })
    {
        SCOPED_TRACE (frequency);
        // A fresh filter for each frequency keeps the previous tone's state out of the
        // measurement.
        auto filter = makeFilter (param.type, param.gainDb);

        const auto measured = orvane::test::measureGain (
            [&filter] (std::vector<float>& signal)
            {
                // Feeding the right channel a copy and comparing afterwards checks that both
                // channels are filtered identically.
                std::vector<float> right (signal);
                filter.process (signal.data(), right.data(), static_cast<int> (signal.size()));
                ASSERT_EQ (signal, right);
            },
            frequency, sampleRate, 48000, 4800);

        const auto expected = analyticMagnitude (param.type, frequency, quality, param.gainDb);
        // The tolerance is 1e-4 absolute plus 1e-4 relative, so a gain near zero, such as the
        // notch at 1000 Hz, still has a finite window.
        EXPECT_NEAR (measured, expected, 1.0e-4 + 1.0e-4 * expected);
    }
}

INSTANTIATE_TEST_SUITE_P (AllResponses, BiquadResponse,
                          ::testing::Values (ResponseCase{ Type::lowPass, 0.0, "lowPass" },
                                             ResponseCase{ Type::highPass, 0.0, "highPass" },
                                             ResponseCase{ Type::bandPass, 0.0, "bandPass" },
                                             ResponseCase{ Type::notch, 0.0, "notch" },
                                             ResponseCase{ Type::peak, 6.0, "peakBoost" },
                                             ResponseCase{ Type::peak, -9.0, "peakCut" },
                                             ResponseCase{ Type::lowShelf, 6.0, "lowShelfBoost" },
                                             ResponseCase{ Type::lowShelf, -9.0, "lowShelfCut" },
                                             ResponseCase{ Type::highShelf, 6.0, "highShelfBoost" },
                                             ResponseCase{ Type::highShelf, -9.0, "highShelfCut" }),
                          [] (const ::testing::TestParamInfo<ResponseCase>& caseInfo)
                          { return std::string (caseInfo.param.name); });

// Without prepare or any setter, the output equals the input exactly, for block and single-sample
// calls alike.
TEST (BiquadFilter, AConstructedFilterPassesItsInputUnchanged)
{
    BiquadFilter filter;
    auto left = orvane::test::makeSine (440.0, 44100.0, 256);
    auto right = orvane::test::makeSine (1234.0, 44100.0, 256);
    const auto originalLeft = left;
    const auto originalRight = right;

    filter.process (left.data(), right.data(), 256);

    EXPECT_EQ (left, originalLeft);
    EXPECT_EQ (right, originalRight);
    EXPECT_EQ (filter.processSample (0.25), 0.25);
}

TEST (BiquadFilter, CutoffLimitFollowsTheSampleRate)
{
    // The limits fit min(22000, rate / 2 − 2): 32000 gives 15998 and 22050 gives 11023, while
    // 44100 and 48000 hit the 22000 cap.
    const struct
    {
        double rate;
        double limit;
    } cases[]{ { 44100.0, 22000.0 }, { 32000.0, 15998.0 }, { 48000.0, 22000.0 }, { 22050.0, 11023.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        BiquadFilter filter;
        filter.prepare (c.rate, 0.01f);
        EXPECT_EQ (filter.getMaxCutoff(), c.limit);
    }
}

TEST (BiquadFilter, SettersClampTheirValues)
{
    BiquadFilter filter;
    filter.prepare (32000.0, 0.01f);

    // At 32000 Hz the cutoff is clamped to [1, 15998] and Q to [0.1, 10]; a gain of −40 dB passes
    // unchanged.
    filter.setCutoff (0.5);
    EXPECT_EQ (filter.getCutoffHz(), 1.0);
    filter.setCutoff (20000.0);
    EXPECT_EQ (filter.getCutoffHz(), 15998.0);

    filter.setQ (0.05);
    EXPECT_EQ (filter.getQSetting(), 0.1);
    filter.setQ (12.0);
    EXPECT_EQ (filter.getQSetting(), 10.0);

    filter.setGain (-40.0);
    EXPECT_EQ (filter.getGainSetting(), -40.0);
}

TEST (BiquadFilter, APeakCutUndoesTheSameBoost)
{
    BiquadFilter boost, cut;
    for (auto* filter : { &boost, &cut })
    {
        filter->setType (Type::peak);
        filter->setCutoff (700.0);
        filter->setQ (2.0);
    }
    boost.setGain (6.0);
    cut.setGain (-6.0);
    boost.prepare (44100.0, 0.01f);
    cut.prepare (44100.0, 0.01f);

    juce::Random random (7);
    std::vector<float> left (2048), right (2048);
    for (auto& x : left)
        x = random.nextFloat() * 2.0f - 1.0f;
    right = left;
    const auto original = left;

    // Because the cut's response is the reciprocal of the boost's, running both in series returns
    // the input to within 1e-5; only the left channel is compared.
    boost.process (left.data(), right.data(), 2048);
    cut.process (left.data(), right.data(), 2048);

    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (left[i], original[i], 1.0e-5) << i;
}

TEST (BiquadFilter, ASmoothedCutoffLandsExactlyOnTheLastStep)
{
    BiquadFilter filter;
    filter.setType (Type::bandPass);
    filter.setCutoff (1000.0);
    filter.prepare (44100.0, 0.01f);
    ASSERT_FALSE (filter.isSmoothing());

    // A glide of 0.01 at 44100 Hz lasts 441 steps. The first 440 advances must still be gliding
    // and off the target, and the 441st must land exactly on 2000 / 44100 and stop.
    filter.setCutoff (2000.0);
    const auto target = 2000.0 / 44100.0;

    for (int step = 1; step < 441; ++step)
    {
        filter.advance();
        ASSERT_TRUE (filter.isSmoothing()) << step;
        ASSERT_NE (filter.getNormalisedCutoff(), target) << step;
    }

    filter.advance();
    EXPECT_EQ (filter.getNormalisedCutoff(), target);
    EXPECT_FALSE (filter.isSmoothing());
}

TEST (BiquadFilter, AnUnchangedSettingDoesNotRestartTheGlide)
{
    BiquadFilter filter;
    filter.prepare (44100.0, 0.01f);
    // Setting Q after prepare starts a 441-step glide. Setting the same Q again 100 steps in must
    // not restart it, so 341 more advances (441 in all) reach exactly 2.0.
    filter.setQ (2.0);
    for (int i = 0; i < 100; ++i)
        filter.advance();
    const auto halfway = filter.getQ();

    filter.setQ (2.0);
    for (int i = 0; i < 341; ++i)
        filter.advance();

    EXPECT_GT (halfway, 0.707);
    EXPECT_EQ (filter.getQ(), 2.0);
}

TEST (BiquadFilter, SetTypeRecomputesAtOnceAndApplyTargetsSkipsTheGlide)
{
    BiquadFilter filter;
    // With the long glide prepared here, only an immediate update can make the coefficients match
    // right after the setters.
    filter.prepare (48000.0, 1.0f);
    filter.setCutoff (cutoffHz);
    filter.setQ (quality);
    filter.applyTargets();
    filter.setType (Type::highPass);

    const auto coefficients = filter.getCoefficients (0);
    // With k = tan(π fc / fs) the first two high-pass coefficients must be n = 1 / (1 + k / Q +
    // k²) and −2n, and getCoefficients(1) must return the same set as getCoefficients(0).
    const auto k = std::tan (orvane::test::pi * cutoffHz / 48000.0);
    const auto n = 1.0 / (1.0 + k / quality + k * k);
    EXPECT_DOUBLE_EQ (coefficients[0], n);
    EXPECT_DOUBLE_EQ (coefficients[1], -2.0 * n);
    EXPECT_EQ (filter.getCoefficients (1), coefficients);
}

TEST (BiquadFilter, SampleBySampleFilteringMatchesTheBlockForm)
{
    auto block = makeFilter (Type::bandPass, 0.0);
    auto single = makeFilter (Type::bandPass, 0.0);
    auto left = orvane::test::makeSine (900.0, sampleRate, 512);
    auto right = left;

    // The reference path rounds each double result to float, so exact equality means the block
    // path produces the same float for every sample.
    std::vector<double> expected;
    for (auto x : left)
        expected.push_back (
            static_cast<double> (static_cast<float> (single.processSample (static_cast<double> (x)))));
    block.process (left.data(), right.data(), 512);

    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ (static_cast<double> (left[i]), expected[i]) << i;
}

TEST (BiquadFilter, AnUnknownResponseKeepsTheCoefficients)
{
    auto filter = makeFilter (Type::lowPass, 0.0);
    const auto before = filter.getCoefficients (0);

    // A type value with no matching response must leave the previous low-pass coefficients in
    // place, even after a new cutoff is applied.
    filter.setType (static_cast<Type> (7u));
    filter.setCutoff (5000.0);
    filter.applyTargets();

    EXPECT_EQ (filter.getCoefficients (0), before);
}

TEST (BiquadFilter, FilteringAllocatesNothing)
{
    auto filter = makeFilter (Type::peak, -6.0);
    std::vector<float> left (512, 0.5f), right (512, -0.5f);

    // The counter is created after the buffers and filter exist. From here, block processing, a
    // new cutoff target on each of 64 steps, advancing and per-sample processing must make no
    // allocation.
    orvane::test::AllocationCounter counter;
    filter.process (left.data(), right.data(), 512);
    for (int i = 0; i < 64; ++i)
    {
        filter.setCutoff (1000.0 + i);
        filter.advance();
        filter.processSample (0.1);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

/*
 * Tests a state-variable filter whose output is chosen by type. Each output's measured sine gain
 * is compared with its analogue prototype at a prewarped frequency. Other cases cover the values
 * prepare leaves, the cutoff limit per sample rate, clamping in the setters, reset taking the
 * smoothers' targets, silence for an unknown type while states still run, separate per-channel
 * states, and a cutoff smoother that lands on its target.
 */
#include "framework/dsp/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;

/** Steady-state gain of the filter for a sine at frequencyHz, measured by projecting the last part
    of the output onto sine and cosine. */
double measuredGain (zarnik::StateVariableFilter& filter, double sampleRate, double frequencyHz)
{
    // Half a second lets transients die before 0.2 s is measured; at 48 kHz each tested frequency
    // fits a whole number of periods in that window, so the projection is exact.
    const int settle = (int)(sampleRate * 0.5);
    const int measure = (int)(sampleRate * 0.2);
    double sumSin = 0.0, sumCos = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const double phase = 2.0 * pi * frequencyHz * i / sampleRate;
        // Only channel 0 is used.
        const float y = filter.processSample ((float)std::sin (phase), 0);
        if (i >= settle)
        {
            sumSin += y * std::sin (phase);
            sumCos += y * std::cos (phase);
        }
    }
    return 2.0 * std::hypot (sumSin, sumCos) / measure;
}

/** |H| of the prototype H(s) behind each output, with s = j w prewarped to the cutoff. */
double prototypeGain (int type, double w, double r, double shelfGain)
{
    // s = jw on the normalised axis where w = 1 at the cutoff; d is the shared denominator s^2 +
    // 2rs + 1.
    const std::complex<double> s (0.0, w);
    const auto d = s * s + 2.0 * r * s + 1.0;
    switch (type)
    {
    case zarnik::StateVariableFilter::lowPass:
        return std::abs (1.0 / d);
    case zarnik::StateVariableFilter::bandPass:
        return std::abs (s / d);
    case zarnik::StateVariableFilter::highPass:
        return std::abs (s * s / d);
    case zarnik::StateVariableFilter::unitGainBandPass:
        // Scaling by 2r makes the peak at w = 1 exactly 1, since d = 2rj there.
        return std::abs (2.0 * r * s / d);
    case zarnik::StateVariableFilter::bandShelf:
        // The unit-gain band-pass is added to the input scaled by shelfGain, so at the cutoff the
        // gain is 1 + shelfGain, here 3.
        return std::abs (1.0 + shelfGain * 2.0 * r * s / d);
    case zarnik::StateVariableFilter::notch:
        return std::abs ((s * s + 1.0) / d);
    case zarnik::StateVariableFilter::allPass:
        return std::abs ((s * s - 2.0 * r * s + 1.0) / d);
    case zarnik::StateVariableFilter::peak:
        // At w = 1 the numerator is 2 and d is 2rj, so the peak gain is 1/r, about 1.43 for r =
        // 0.7.
        return std::abs ((1.0 - s * s) / d);
    default:
        return 0.0;
    }
}

} // namespace

TEST (StateVariableFilter, EveryOutputFollowsItsAnaloguePrototype)
{
    constexpr double rate = 48000.0;
    constexpr float cutoff = 1000.0f;
    constexpr float resonance = 0.3f;

    // Every type from 0 to 7 is compared at frequencies below, at and above the 1 kHz cutoff.
    for (int type = 0; type <= 7; ++type)
        for (double frequency : { 100.0, 700.0, 1000.0, 1500.0, 6000.0 })
        {
            SCOPED_TRACE (::testing::Message() << "type " << type << " at " << frequency << " Hz");
            zarnik::StateVariableFilter filter;
            filter.prepare (rate);
            filter.reset (false);
            int t = type;
            filter.setType (t);
            filter.setCutoff (false, cutoff);
            filter.setResonance (false, resonance);
            filter.setGainSmoothed (2.0f);
            filter.reset (false); // takes the gain from its smoother
            // reset also put cutoff and resonance back to their smoothers' targets, so they are
            // set again and the coefficients recomputed after it.
            filter.setCutoff (false, cutoff);
            filter.setResonance (false, resonance);
            filter.updateCoefficients();

            // Bilinear prewarping: tan(pi f / fs) over the same at the cutoff, so w is exactly 1
            // at 1000 Hz.
            const double w = std::tan (pi * frequency / rate) / std::tan (pi * cutoff / rate);
            // Q = 1/((1 - resonance) * 2) and r = 1/(2Q) reduces to 1 - resonance, here 0.7.
            const double r = 1.0 / (2.0 * (1.0 / ((1.0 - resonance) * 2.0)));
            EXPECT_NEAR (measuredGain (filter, rate, frequency), prototypeGain (type, w, r, 2.0), 2.0e-3);
        }
}

TEST (StateVariableFilter, PreparingAtTheCurrentRateChangesNothing)
{
    zarnik::StateVariableFilter filter;
    double rate = 44100.0;
    filter.prepare (rate);

    // g = 1 is not what 1000 Hz at 44.1 kHz would give, so prepare leaves the constructed values
    // and computes no coefficients.
    EXPECT_EQ (filter.getCutoff(), 1000.0f);
    EXPECT_EQ (filter.getResonance(), 0.5f);
    EXPECT_EQ (filter.getQ(), 1.0f);
    EXPECT_EQ (filter.getG(), 1.0f);
    EXPECT_EQ (filter.getR(), 1.0f);
    EXPECT_EQ (filter.getMaxCutoff(), 22000.0f);
}

TEST (StateVariableFilter, CutoffLimitFollowsTheRate)
{
    // Below 44 kHz the limit is half the rate less 1 Hz (32000 gives 15999); at 48 kHz that would
    // be 23999, so the 22 kHz ceiling holds.
    const struct
    {
        double rate;
        float limit;
    } cases[] = { { 48000.0, 22000.0f }, { 32000.0, 15999.0f }, { 8000.0, 3999.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        zarnik::StateVariableFilter filter;
        EXPECT_EQ (filter.getMaxCutoff(), 22000.0f);
        filter.prepare (c.rate);
        EXPECT_EQ (filter.getMaxCutoff(), c.limit);
    }
}

TEST (StateVariableFilter, SettersClampAndResetTakesTheSmoothersTargets)
{
    zarnik::StateVariableFilter filter;
    filter.prepare (48000.0);
    filter.reset (false);
    EXPECT_FLOAT_EQ (filter.getCutoff(), 0.01f); // the smoother's initial target

    // The cutoff clamps to 1 Hz below and the maximum cutoff above.
    filter.setCutoff (false, 0.5f);
    EXPECT_EQ (filter.getCutoff(), 1.0f);
    filter.setCutoff (false, 30000.0f);
    EXPECT_EQ (filter.getCutoff(), 22000.0f);

    // Resonance 1 makes r = 1 - 1 = 0.
    filter.setResonance (false, 1.0f);
    filter.updateCoefficients();
    EXPECT_EQ (filter.getR(), 0.0f);

    // Resonance below 0 clamps to 0, so Q = 1/((1 - 0) * 2) = 0.5.
    filter.setResonance (true, -1.0f);
    EXPECT_EQ (filter.getResonance(), 0.0f);
    EXPECT_EQ (filter.getQ(), 0.5f);

    // The cutoff returns as 22000, so the clamped setCutoff also moved the smoother's target.
    filter.reset (false);
    EXPECT_EQ (filter.getG(), 1.0f);
    EXPECT_EQ (filter.getR(), 1.0f);
    EXPECT_EQ (filter.getCutoff(), 22000.0f);
}

TEST (StateVariableFilter, UnknownTypeIsSilentWhileTheStatesAdvance)
{
    zarnik::StateVariableFilter silent, reference;
    for (auto* filter : { &silent, &reference })
    {
        filter->prepare (48000.0);
        filter->reset (false);
        filter->setCutoff (false, 2000.0f);
        filter->setResonance (false, 0.2f);
        filter->updateCoefficients();
    }
    // Type 9 matches no output, so processSample returns 0 while the filter states keep running.
    int unknown = 9, lowPass = zarnik::StateVariableFilter::lowPass;
    silent.setType (unknown);

    for (int i = 0; i < 100; ++i)
    {
        const float x = (float)std::sin (0.1 * i);
        EXPECT_EQ (silent.processSample (x, 0), 0.0f);
        reference.processSample (x, 0);
    }

    // After switching to low-pass the output must equal a filter that ran low-pass all along,
    // which holds only if the states advanced during the silence.
    silent.setType (lowPass);
    for (int i = 100; i < 120; ++i)
    {
        const float x = (float)std::sin (0.1 * i);
        EXPECT_EQ (silent.processSample (x, 0), reference.processSample (x, 0));
    }
}

TEST (StateVariableFilter, ChannelsKeepSeparateStates)
{
    zarnik::StateVariableFilter filter;
    filter.prepare (48000.0);
    filter.reset (false);
    // Channel 1 processes the same impulse after channel 0; a shared state would make its output
    // differ.
    filter.setCutoff (true, 500.0f);

    const float impulse = 1.0f, zero = 0.0f;
    const float first = filter.processSample (impulse, 0);
    EXPECT_EQ (filter.processSample (impulse, 1), first);
    const float leftNext = filter.processSample (zero, 0);
    EXPECT_EQ (filter.processSample (zero, 1), leftNext);
}

TEST (StateVariableFilter, SmoothedCutoffReachesItsTargetOnTheLastStep)
{
    zarnik::StateVariableFilter filter;
    filter.prepare (44100.5); // another rate: 441 smoother steps of 10 ms
    filter.reset (true);
    filter.setCutoff (true, 1000.0f);

    filter.setCutoffSmoothed (2000.0f);
    // 440 smoothed steps leave the cutoff short of 2000; the 441st lands on it exactly instead of
    // creeping toward it.
    for (int i = 0; i < 440; ++i)
        filter.processSampleSmoothed (0.0f, 0);
    EXPECT_LT (filter.getCutoff(), 2000.0f);
    filter.processSampleSmoothed (0.0f, 0);
    EXPECT_EQ (filter.getCutoff(), 2000.0f);
}

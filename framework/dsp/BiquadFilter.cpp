/*
 * Computes and runs a two-channel biquad whose cutoff, Q and gain reach the coefficients by two
 * routes. The smoothed route stores settings and ramp targets, and advance() or applyTargets()
 * then copies ramp values into normalisedCutoff, q and gainDb before updateCoefficients() turns
 * them into the b and a arrays. The direct route (the Direct setters, configure, setAll) writes
 * those three inputs itself. process() and processSample() read only the coefficient and state
 * arrays, so a setting is heard only after a recompute. Until prepare() runs, a 44.1 kHz rate and
 * a 22000 Hz limit apply.
 */
#include "framework/dsp/BiquadFilter.h"

#include "framework/dsp/detail/RampUtilities.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
// The upper bound stays just below 0.5 so that tan (pi * fc) in updateCoefficients stays finite;
// at exactly 0.5 its argument would be pi / 2.
constexpr double minNormalisedCutoff = 4.0e-8;
constexpr double maxNormalisedCutoff = 0.49999999;
constexpr double minConfiguredCutoff = 4.0e-6;
constexpr double minQ = 0.1;
constexpr double maxQ = 10.0;
// Lowest cutoff setCutoff accepts; the highest, maxCutoff, is derived from the next two in
// prepare().
constexpr double minCutoffHz = 1.0;
constexpr double cutoffLimitHz = 22000.0;
constexpr double cutoffMarginHz = 4.0;
constexpr double sqrt2 = 1.4142135623730951;
constexpr double pi = 3.141592653589793;
constexpr double defaultSampleRate = 44100.0;
constexpr double defaultNormalisedCutoff = 0.4999;
constexpr double defaultQ = 0.707;
constexpr double defaultCutoffHz = 20000.0;
// Values the direct setters' last* fields take after prepare() and reset() (0.01, 0.1) and after
// configure() (0.42, 4.2, 4.2); a direct call with any other value then recomputes.
constexpr double preparedMarkerCutoff = 0.01;
constexpr double preparedMarkerQ = 0.1;
constexpr double constructedMarkerCutoff = 0.42;
constexpr double constructedMarkerQ = 4.2;
constexpr double constructedMarkerGainDb = 4.2;
} // namespace

BiquadFilter::BiquadFilter() noexcept
{
    detail::setImmediately (cutoffRamp, defaultNormalisedCutoff);
    detail::setImmediately (qRamp, defaultQ);
    detail::setImmediately (gainRamp, 0.0);
}

void BiquadFilter::prepare (double newSampleRate, float rampSeconds) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    lastNormalisedCutoff = preparedMarkerCutoff;
    lastQ = preparedMarkerQ;
    lastGainDb = 0.0;
    // State is cleared so no sample filtered at the old rate feeds the new one; the coefficients
    // are recomputed at the end.
    setPassThrough();
    clearState();
    // At 48 kHz this is min (23998, 22000) = 22000 Hz; at 32 kHz it is 15998 Hz.
    maxCutoff = std::min ((newSampleRate - cutoffMarginHz) * 0.5, cutoffLimitHz);

    // The length is taken in single precision, so that 0.01 s gives 441 steps at 44.1 kHz.
    const auto steps = static_cast<int> (std::floor (rampSeconds * static_cast<float> (newSampleRate)));
    // Snapping to the stored Hz settings keeps the cutoff in Hz across rates: 20000 Hz becomes
    // 0.4535 at 44.1 kHz and 0.4167 at 48 kHz. The lower clamp bound here is 0, not 1 Hz.
    detail::setImmediately (cutoffRamp, std::clamp (cutoffHz, 0.0, maxCutoff) / newSampleRate);
    detail::setImmediately (qRamp, qSetting);
    detail::setImmediately (gainRamp, gainSetting);
    detail::prepareSteps (cutoffRamp, newSampleRate, steps);
    detail::prepareSteps (qRamp, newSampleRate, steps);
    detail::prepareSteps (gainRamp, newSampleRate, steps);

    normalisedCutoff = cutoffRamp.target;
    q = qRamp.target;
    gainDb = gainRamp.target;
    updateCoefficients();
}

void BiquadFilter::setType (Type newType) noexcept
{
    type = newType;
    updateCoefficients();
}

void BiquadFilter::setCutoff (double hz) noexcept
{
    // NaN or infinity is dropped and the previous setting kept; std::clamp would pass a NaN
    // through unchanged.
    if (!std::isfinite (hz))
        return;

    // The target is a fraction of the rate, e.g. 1000 Hz at 48 kHz gives 0.020833.
    cutoffHz = std::clamp (hz, minCutoffHz, maxCutoff);
    cutoffRamp.setTarget (cutoffHz / sampleRate);
}

void BiquadFilter::setQ (double newQ) noexcept
{
    if (!std::isfinite (newQ))
        return;

    qSetting = std::clamp (newQ, minQ, maxQ);
    qRamp.setTarget (qSetting);
}

void BiquadFilter::setGain (double newGainDb) noexcept
{
    if (!std::isfinite (newGainDb))
        return;

    // Any finite dB value is kept; updateCoefficients() uses its magnitude for v and its sign to
    // choose the boost or cut formulas.
    gainSetting = newGainDb;
    gainRamp.setTarget (newGainDb);
}

void BiquadFilter::applyTargets() noexcept
{
    normalisedCutoff = cutoffRamp.target;
    q = qRamp.target;
    gainDb = gainRamp.target;
    updateCoefficients();
}

void BiquadFilter::advance() noexcept
{
    // Each call steps all three ramps and recomputes, so a per-sample call costs one tan and one
    // pow each time.
    normalisedCutoff = cutoffRamp.getNext();
    q = qRamp.getNext();
    gainDb = gainRamp.getNext();
    updateCoefficients();
}

bool BiquadFilter::isSmoothing() const noexcept
{
    return detail::isRamping (cutoffRamp) || detail::isRamping (qRamp) || detail::isRamping (gainRamp);
}

void BiquadFilter::updateCoefficients() noexcept
{
    normalisedCutoff = std::clamp (normalisedCutoff, minNormalisedCutoff, maxNormalisedCutoff);
    q = std::clamp (q, minQ, maxQ);

    // Pre-warped frequency: at fc = 0.25 (a quarter of the rate) k = tan (pi / 4) = 1 and kk = 1.
    const auto k = std::tan (pi * normalisedCutoff);
    const auto kk = k * k;
    // v is the linear amplitude of |gainDb| (6 dB gives about 1.995); the boost branches put it in
    // the numerator and the cut branches in the denominator, so a cut inverts the equal boost.
    const auto v = std::pow (10.0, std::abs (gainDb) / 20.0);
    const auto boost = gainDb >= 0.0;

    double nb0 = 1.0, nb1 = 0.0, nb2 = 0.0, na1 = 0.0, na2 = 0.0;

    switch (type)
    {
    case Type::lowPass:
    {
        // With k = 1 and q = 0.707: n = 1 / 3.4144 = 0.2929, giving b = 0.2929, 0.5858, 0.2929, a1
        // = 0 and a2 = 0.1716; (b0 + b1 + b2) / (1 + a1 + a2) = 1.1716 / 1.1716 = 1, unity gain at
        // DC.
        const auto n = 1.0 / (1.0 + k / q + kk);
        nb0 = kk * n;
        nb1 = 2.0 * nb0;
        nb2 = nb0;
        na1 = 2.0 * (kk - 1.0) * n;
        na2 = (1.0 - k / q + kk) * n;
        break;
    }
    case Type::highPass:
    {
        const auto n = 1.0 / (1.0 + k / q + kk);
        nb0 = n;
        nb1 = -2.0 * n;
        nb2 = n;
        na1 = 2.0 * (kk - 1.0) * n;
        na2 = (1.0 - k / q + kk) * n;
        break;
    }
    case Type::bandPass:
    {
        const auto n = 1.0 / (1.0 + k / q + kk);
        nb0 = k / q * n;
        nb1 = 0.0;
        nb2 = -nb0;
        na1 = 2.0 * (kk - 1.0) * n;
        na2 = (1.0 - k / q + kk) * n;
        break;
    }
    case Type::notch:
    {
        const auto n = 1.0 / (1.0 + k / q + kk);
        nb0 = (1.0 + kk) * n;
        nb1 = 2.0 * (kk - 1.0) * n;
        nb2 = nb0;
        na1 = nb1;
        na2 = (1.0 - k / q + kk) * n;
        break;
    }
    case Type::peak:
    {
        // At 0 dB v = 1, and the boost formulas make every b equal to its a, a pass-through at any
        // Q.
        if (boost)
        {
            const auto n = 1.0 / (1.0 + k / q + kk);
            nb0 = (1.0 + v * k / q + kk) * n;
            nb1 = 2.0 * (kk - 1.0) * n;
            nb2 = (1.0 - v * k / q + kk) * n;
            na1 = nb1;
            na2 = (1.0 - k / q + kk) * n;
        }
        else
        {
            const auto n = 1.0 / (1.0 + v * k / q + kk);
            nb0 = (1.0 + k / q + kk) * n;
            nb1 = 2.0 * (kk - 1.0) * n;
            nb2 = (1.0 - k / q + kk) * n;
            na1 = nb1;
            na2 = (1.0 - v * k / q + kk) * n;
        }
        break;
    }
    case Type::lowShelf:
    {
        // The shelves use sqrt2 (a Butterworth slope) where the other responses use 1 / q, so Q
        // has no effect; sqrt (2v) sets the shelf's gain, and a cut swaps numerator and
        // denominator.
        const auto root2v = std::sqrt (2.0 * v);
        if (boost)
        {
            const auto n = 1.0 / (1.0 + sqrt2 * k + kk);
            nb0 = (1.0 + root2v * k + v * kk) * n;
            nb1 = 2.0 * (v * kk - 1.0) * n;
            nb2 = (1.0 - root2v * k + v * kk) * n;
            na1 = 2.0 * (kk - 1.0) * n;
            na2 = (1.0 - sqrt2 * k + kk) * n;
        }
        else
        {
            const auto n = 1.0 / (1.0 + root2v * k + v * kk);
            nb0 = (1.0 + sqrt2 * k + kk) * n;
            nb1 = 2.0 * (kk - 1.0) * n;
            nb2 = (1.0 - sqrt2 * k + kk) * n;
            na1 = 2.0 * (v * kk - 1.0) * n;
            na2 = (1.0 - root2v * k + v * kk) * n;
        }
        break;
    }
    case Type::highShelf:
    {
        const auto root2v = std::sqrt (2.0 * v);
        if (boost)
        {
            const auto n = 1.0 / (1.0 + sqrt2 * k + kk);
            nb0 = (v + root2v * k + kk) * n;
            nb1 = 2.0 * (kk - v) * n;
            nb2 = (v - root2v * k + kk) * n;
            na1 = 2.0 * (kk - 1.0) * n;
            na2 = (1.0 - sqrt2 * k + kk) * n;
        }
        else
        {
            const auto n = 1.0 / (v + root2v * k + kk);
            nb0 = (1.0 + sqrt2 * k + kk) * n;
            nb1 = 2.0 * (kk - 1.0) * n;
            nb2 = (1.0 - sqrt2 * k + kk) * n;
            na1 = 2.0 * (kk - v) * n;
            na2 = (v - root2v * k + kk) * n;
        }
        break;
    }
    default:
        return;
    }

    b0.fill (nb0);
    b1.fill (nb1);
    b2.fill (nb2);
    a1.fill (na1);
    a2.fill (na2);
}

void BiquadFilter::process (float* left, float* right, int numSamples) noexcept
{
    // A null pointer skips that channel and leaves its state as it was, so the channel resumes
    // there on a later call.
    float* const channels[numChannels]{ left, right };

    for (std::size_t c = 0; c < numChannels; ++c)
    {
        auto* samples = channels[c];
        if (samples == nullptr)
            continue;

        const auto cb0 = b0[c], cb1 = b1[c], cb2 = b2[c], ca1 = a1[c], ca2 = a2[c];
        // State is copied into locals for the loop and written back once; with numSamples <= 0 it
        // is stored back unchanged.
        auto z1 = s1[c];
        auto z2 = s2[c];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = static_cast<double> (samples[i]);
            // Transposed direct form II: these three lines give y = b0 x + b1 x[-1] + b2 x[-2] -
            // a1 y[-1] - a2 y[-2].
            const auto y = cb0 * x + z1;
            z1 = z2 + cb1 * x - ca1 * y;
            z2 = cb2 * x - ca2 * y;
            samples[i] = static_cast<float> (y);
        }

        s1[c] = z1;
        s2[c] = z2;
    }
}

double BiquadFilter::processSample (double x) noexcept
{
    const auto y = b0[0] * x + s1[0];
    s1[0] = s2[0] + b1[0] * x - a1[0] * y;
    s2[0] = b2[0] * x - a2[0] * y;
    return y;
}

void BiquadFilter::clear() noexcept
{
    setPassThrough();
    clearState();
}

void BiquadFilter::reset() noexcept
{
    // The recompute uses the stored type, normalisedCutoff, q and gainDb, so the response returns
    // with cleared state and the markers at 0.01, 0.1 and 0.
    clear();
    lastGainDb = 0.0;
    lastNormalisedCutoff = preparedMarkerCutoff;
    lastQ = preparedMarkerQ;
    updateCoefficients();
}

void BiquadFilter::configure (Type newType, double newNormalisedCutoff, double newQ,
                              double newGainDb) noexcept
{
    sampleRate = defaultSampleRate;
    maxCutoff = cutoffLimitHz;
    cutoffHz = defaultCutoffHz;
    qSetting = defaultQ;
    gainSetting = 0.0;
    lastNormalisedCutoff = constructedMarkerCutoff;
    lastQ = constructedMarkerQ;
    lastGainDb = constructedMarkerGainDb;
    cutoffRamp = {};
    qRamp = {};
    gainRamp = {};

    type = newType;
    normalisedCutoff = std::max (newNormalisedCutoff, minConfiguredCutoff);
    q = std::clamp (newQ, minQ, maxQ);
    // Only the gain ramp's target changes; gainDb keeps its old value. advance() and
    // applyTargets() would read the ramps and also replace the cutoff and Q stored here, so
    // updateCoefficients() is the recompute that keeps them.
    gainRamp.setTarget (newGainDb);
    clearState();
}

void BiquadFilter::setAll (Type newType, double newNormalisedCutoff, double newQ, double newGainDb) noexcept
{
    type = newType;
    // Cutoff and Q are stored unclamped; updateCoefficients() clamps them when it next runs.
    normalisedCutoff = newNormalisedCutoff;
    q = newQ;
    gainRamp.setTarget (newGainDb);
}

void BiquadFilter::setNormalisedCutoffDirect (double value) noexcept
{
    value = std::clamp (value, minNormalisedCutoff, maxNormalisedCutoff);
    // Exact comparison with the last value given here, after clamping; values reached through the
    // ramps do not update the marker.
    if (value == lastNormalisedCutoff)
        return;

    lastNormalisedCutoff = value;
    normalisedCutoff = value;
    updateCoefficients();
}

void BiquadFilter::setQDirect (double value) noexcept
{
    value = std::clamp (value, minQ, maxQ);
    if (value == lastQ)
        return;

    lastQ = value;
    q = value;
    updateCoefficients();
}

void BiquadFilter::setGainDirect (double valueDb) noexcept
{
    if (valueDb == lastGainDb)
        return;

    lastGainDb = valueDb;
    gainDb = valueDb;
    updateCoefficients();
}

std::array<double, 5> BiquadFilter::getCoefficients (int channel) const noexcept
{
    // Out-of-range channels are clamped: -1 reads channel 0 and 5 reads channel 1.
    const auto c = static_cast<std::size_t> (std::clamp (channel, 0, numChannels - 1));
    return { b0[c], b1[c], b2[c], a1[c], a2[c] };
}

void BiquadFilter::setPassThrough() noexcept
{
    b0.fill (1.0);
    b1.fill (0.0);
    b2.fill (0.0);
    a1.fill (0.0);
    a2.fill (0.0);
}

void BiquadFilter::clearState() noexcept
{
    s1.fill (0.0);
    s2.fill (0.0);
}

} // namespace zarnik

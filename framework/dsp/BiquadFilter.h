#pragma once

#include "framework/core/LinearRamp.h"

#include <array>
#include <cstdint>

namespace zarnik
{

/**
    Two-channel second-order filter with seven responses, double-precision coefficients and state, and
    smoothed cutoff, Q and gain.

    The coefficients come from the bilinear transform of the analogue prototypes with a pre-warped
    cutoff (K = tan (pi * fc / fs)); the shelves use a fixed Butterworth slope and ignore Q, and peak and
    shelf gains are symmetric in dB (a cut of -x dB undoes a boost of +x dB). The recursion is the
    transposed direct form II.

    Plain value type: no allocation, no lock. Every function runs on the thread that owns the filter's
    current job (construction, prepare or the audio thread).
*/
class BiquadFilter
{
public:
    /** Response of the filter. Values outside this list leave the coefficients as they were. */
    enum class Type : std::uint32_t
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3,
        peak = 4,
        lowShelf = 5,
        highShelf = 6
    };

    static constexpr int numChannels = 2;

    /** A pass-through low-pass at 0.4999 x the sample rate, Q 0.707, 0 dB, with 441-step smoothers. */
    BiquadFilter() noexcept;

    /** Stores the rate, makes the filter a pass-through with cleared state, sets the cutoff limit to
        min ((sampleRate - 4) / 2, 22000) Hz, gives the three smoothers floor (rampSeconds * sampleRate)
        steps, snaps them to the settings last given (cutoff clamped to the limit) and recomputes the
        coefficients. Allocates nothing. */
    void prepare (double newSampleRate, float rampSeconds) noexcept;

    /** Stores the response and recomputes the coefficients at once. */
    void setType (Type newType) noexcept;

    /** Clamps hz to [1, the cutoff limit] and makes it the cutoff smoother's target (as a fraction of
        the sample rate). An unchanged target does nothing. */
    void setCutoff (double hz) noexcept;

    /** Clamps the quality factor to [0.1, 10] and makes it the Q smoother's target. */
    void setQ (double newQ) noexcept;

    /** Makes the gain in dB (peak and shelves only, not clamped) the gain smoother's target. */
    void setGain (double newGainDb) noexcept;

    /** Takes the three smoothers' targets as the coefficient inputs and recomputes the coefficients. */
    void applyTargets() noexcept;

    /** Steps each smoother once, takes their values as the coefficient inputs and recomputes the
        coefficients. Call it before a sample filtered with processSample while the settings move. */
    void advance() noexcept;

    /** True while at least one of the three smoothers is still moving. */
    bool isSmoothing() const noexcept;

    /** Recomputes the coefficients from the response, normalisedCutoff, q and gainDb, after clamping
        the cutoff to [4e-8, 0.49999999] of the sample rate and Q to [0.1, 10]. */
    void updateCoefficients() noexcept;

    /** Filters two channel buffers in place (either pointer may be null to skip that channel).
        Arithmetic in double precision; each output is rounded back to float. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** One step on channel 0's state only, in double precision; returns the output. */
    double processSample (double x) noexcept;

    /** Pass-through coefficients and cleared state, without an update. */
    void clear() noexcept;

    /** As clear(), also resets the change markers of the direct setters, then recomputes. */
    void reset() noexcept;

    /** Returns rate, cutoff limit, stored settings, change markers and smoothers to their constructed
        defaults (the smoothers at 0.01, 441 steps, idle), then stores the response, the normalised
        cutoff (no lower than 4e-6) and Q (clamped to [0.1, 10]) directly, makes the gain the gain
        smoother's target and clears the state. The coefficients are not recomputed. */
    void configure (Type newType, double newNormalisedCutoff, double newQ, double newGainDb) noexcept;

    /** Stores response, normalised cutoff and Q directly and makes the gain the gain smoother's target.
        The coefficients are not recomputed. */
    void setAll (Type newType, double newNormalisedCutoff, double newQ, double newGainDb) noexcept;

    /** Sets the normalised cutoff (clamped to [4e-8, 0.49999999]) at once and recomputes; a value equal
        to the last one given here does nothing. */
    void setNormalisedCutoffDirect (double value) noexcept;

    /** Sets Q (clamped to [0.1, 10]) at once and recomputes; a repeated value does nothing. */
    void setQDirect (double value) noexcept;

    /** Sets the gain in dB at once and recomputes; a repeated value does nothing. */
    void setGainDirect (double valueDb) noexcept;

    /** Highest cutoff setCutoff accepts, in Hz. */
    double getMaxCutoff() const noexcept { return maxCutoff; }
    /** Cutoff as last set, in Hz (after clamping). */
    double getCutoffHz() const noexcept { return cutoffHz; }
    /** Q as last set (after clamping). */
    double getQSetting() const noexcept { return qSetting; }
    /** Gain as last set, in dB. */
    double getGainSetting() const noexcept { return gainSetting; }
    /** Normalised cutoff the current coefficients were computed from. */
    double getNormalisedCutoff() const noexcept { return normalisedCutoff; }
    /** Q the current coefficients were computed from. */
    double getQ() const noexcept { return q; }
    /** Gain in dB the current coefficients were computed from. */
    double getGainDb() const noexcept { return gainDb; }
    /** Response. */
    Type getType() const noexcept { return type; }

    /** Normalised coefficients (a0 = 1) of one channel: b0, b1, b2, a1, a2. */
    std::array<double, 5> getCoefficients (int channel) const noexcept;

private:
    void setPassThrough() noexcept;
    void clearState() noexcept;

    Type type = Type::lowPass;
    std::array<double, numChannels> b0{ 1.0, 1.0 };
    std::array<double, numChannels> b1{};
    std::array<double, numChannels> b2{};
    std::array<double, numChannels> a1{};
    std::array<double, numChannels> a2{};
    double normalisedCutoff = 0.4999;
    double q = 0.707;
    double gainDb = 0.0;
    std::array<double, numChannels> s1{};
    std::array<double, numChannels> s2{};
    double lastNormalisedCutoff = 0.42;
    double lastQ = 4.2;
    double lastGainDb = 4.2;
    double cutoffHz = 20000.0;
    double qSetting = 0.707;
    double gainSetting = 0.0;
    LinearRamp<double> cutoffRamp;
    LinearRamp<double> qRamp;
    LinearRamp<double> gainRamp;
    double maxCutoff = 22000.0;
    double sampleRate = 44100.0;
};

} // namespace zarnik

#pragma once

#include <cstdint>

namespace zarnik
{

/**
    Two-channel topology-preserving-transform (trapezoidal) state-variable filter with eight
    selectable outputs, in single precision.

    One step computes the high-pass, band-pass and low-pass responses of the prototype
    H(s) = 1 / (s^2 + 2 r s + 1) with the bilinear transform prewarped at the cutoff
    (g = tan (pi cutoff / sampleRate), damping r = 1 / (2 q)); the Type selects what is returned.
    The two channels keep separate integrator states and share the coefficients.

    Cutoff, resonance and gain have linear smoothers for the smoothed operations; the direct setters
    snap them. Plain value type: no allocation, no lock; all operations on one thread at a time.
*/
class StateVariableFilter
{
public:
    enum Type : int
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2,
        unitGainBandPass = 3,
        bandShelf = 4,
        notch = 5,
        allPass = 6,
        peak = 7
    };

    static constexpr int numChannels = 2;
    /** Highest cutoff at any rate, in Hz. */
    static constexpr float cutoffCeilingHz = 22000.0f;
    /** Lowest cutoff the setters accept, in Hz. */
    static constexpr float minimumCutoffHz = 1.0f;

    StateVariableFilter() = default;

    /** Takes a new sample rate (Hz). Does nothing when it equals the current one; otherwise sets
        the cutoff limit, gives the smoothers the rate and snaps them, takes cutoff (clamped),
        resonance and gain from the smoothers' targets and recomputes the coefficients. The
        integrator states are kept. */
    void prepare (const double& newSampleRate) noexcept;

    /** Clears the integrator states and snaps the smoothers; cutoff, resonance and gain come from
        the smoothers' targets (a cutoff target outside 0 .. limit is replaced by the clamped value).
        With recompute the coefficients follow, otherwise they stay g = 1, r = 1 until
        updateCoefficients(). */
    void reset (bool recompute) noexcept;

    /** Selects the output (a Type; other values give silence). Coefficients are not touched. */
    void setType (const int& newType) noexcept { type = newType; }

    /** Sets the cutoff in Hz, clamped to 1 .. limit, and snaps its smoother to it. */
    void setCutoff (bool recompute, float hz) noexcept;

    /** Sets the resonance 0 .. 1 (clamped) and snaps its smoother; q = 1 / (2 (1 - resonance)),
        so 0 gives q = 0.5 and 1 an undamped filter. */
    void setResonance (bool recompute, float value) noexcept;

    /** g = tan (pi cutoff / sampleRate), r = 1 / (2 q), gain coefficient = gain. */
    void updateCoefficients() noexcept;

    /** One step on one channel (0 or 1); returns the selected output. */
    float processSample (const float& sample, const int& channel) noexcept;

    /** As processSample(); on channel 0 first advances the running smoothers and recomputes the
        coefficients from them. */
    float processSampleSmoothed (float sample, int channel) noexcept;

    /** In place on one channel through processSampleSmoothed(). */
    void processBlock (float* samples, int count, int channel) noexcept;

    /** In place on both channels, advancing the smoothers once per sample pair. */
    void processBlockStereo (float* left, float* right, int count) noexcept;

    /** Smoothed setters: each sets its smoother's target (cutoff clamped to 1 .. limit, resonance
        to 0 .. 1, gain unclamped); a change starts a ramp of the configured length. */
    void setCutoffSmoothed (float hz) noexcept;
    void setResonanceSmoothed (float value) noexcept;
    void setGainSmoothed (float value) noexcept;

    /** Cutoff from a MIDI note number, 440 Hz at note 69, unclamped; recomputes. */
    void setCutoffFromNote (float note) noexcept;

    /** Sets q directly (resonance unchanged) and recomputes g and r. */
    void setQ (float newQ) noexcept;

    /** Type, cutoff, q from resonance and gain at once, then recomputes. */
    void setParameters (int newType, float hz, float newResonance, float newGain) noexcept;

    /** Smoother length in seconds; snaps the smoothers. */
    void setRampSeconds (float seconds) noexcept;

    /** Magnitude in dB of the low-pass or high-pass response at frequencyHz (analogue prototype
        with prewarped frequencies); -100 for other types or when at or below -100 dB. */
    float getMagnitudeDb (float frequencyHz) const noexcept;

    int getType() const noexcept { return type; }
    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    float getQ() const noexcept { return q; }
    float getGain() const noexcept { return gain; }
    float getG() const noexcept { return g; }
    float getR() const noexcept { return r; }
    float getMaxCutoff() const noexcept { return maxCutoff; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    /** Linear smoother: a full-length ramp to each new target, one step per sample. */
    struct Ramp
    {
        static constexpr float initialValue = 0.01f;
        static constexpr std::int32_t defaultSteps = 441;

        float current = initialValue;
        float target = initialValue;
        float step = 0.0f;
        std::int32_t countdown = -1;
        std::int32_t steps = defaultSteps;

        void prepare (double rate, double seconds) noexcept;
        void snapTo (float value) noexcept;
        void setTarget (float value) noexcept;
        float getNext() noexcept;
        bool isRunning() const noexcept { return countdown > 0; }
    };

    void prepareRamps() noexcept;
    float step (float x, int channel) noexcept;

    int type = lowPass;
    float cutoff = 1000.0f;
    float resonance = 0.5f;
    float q = 1.0f;
    float gain = 0.0f;
    double sampleRate = 44100.0;
    float g = 1.0f;
    float r = 1.0f;
    float gainCoefficient = 0.0f;
    float s1[numChannels]{};
    float s2[numChannels]{};
    Ramp cutoffRamp, resonanceRamp, gainRamp;
    float maxCutoff = cutoffCeilingHz;
    float rampSeconds = 0.01f;
};

} // namespace zarnik

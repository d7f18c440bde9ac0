/*
 * Two-channel trapezoidal state-variable filter whose cutoff, resonance and gain can either be set
 * at once or glide linearly, one step per sample. Each step solves the zero-delay feedback loop
 * for the high-pass output, then derives band-pass and low-pass from two integrator states per
 * channel. The coefficients g, r and the gain coefficient are shared by both channels. The
 * smoothed path advances the ramps and recomputes these coefficients only on channel 0, so channel
 * 0 must be processed before channel 1 for each sample. prepare() sets the rate-dependent cutoff
 * limit and ramp lengths.
 */
#include "framework/dsp/StateVariableFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace zarnik
{

namespace
{

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float referenceNote = 69.0f;
constexpr float referenceHz = 440.0f;
constexpr float semitonesPerOctave = 12.0f;
constexpr float floorDb = -100.0f;

// Because r = 1 / (2 q), this makes r = 1 - resonance. For example, resonance 0.5 gives q = 1 and
// r = 0.5, and resonance 0 gives q = 0.5 and r = 1.
float qFromResonance (float resonance) noexcept
{
    return 1.0f / ((1.0f - resonance) * 2.0f);
}

} // namespace

void StateVariableFilter::Ramp::prepare (double rate, double seconds) noexcept
{
    // The ramp length is rounded down to whole samples and capped at the int32 maximum. For
    // example, 0.01 s at 44100 Hz gives 441 steps. Zero or negative lengths give 0 steps, so
    // setTarget() then jumps straight to the new value.
    const double length = std::floor (seconds * rate);
    steps = length > 0.0 ? (std::int32_t)juce::jmin (length, (double)std::numeric_limits<std::int32_t>::max())
                         : 0;
    // Preparing ends any running ramp by snapping the current value to its target.
    current = target;
    countdown = -1;
}

void StateVariableFilter::Ramp::snapTo (float value) noexcept
{
    current = target = value;
    countdown = -1;
}

void StateVariableFilter::Ramp::setTarget (float value) noexcept
{
    // An unchanged target returns early, so repeating the same value does not restart the ramp.
    if (value == target)
        return;

    target = value;
    countdown = steps;
    // The ramp starts from the current value, which may be mid-ramp. For example, going from 0.01
    // to 1.0 over 441 steps gives a step of about 0.002245.
    if (steps > 0)
        step = (value - current) / (float)steps;
    else
        current = value;
}

float StateVariableFilter::Ramp::getNext() noexcept
{
    if (countdown <= 0)
        return target;

    --countdown;
    // The last step lands exactly on the target, so accumulated rounding in the step sum cannot
    // leave it off by a little.
    current = countdown == 0 ? target : current + step;
    return current;
}

void StateVariableFilter::prepareRamps() noexcept
{
    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &gainRamp })
        ramp->prepare (sampleRate, (double)rampSeconds);
}

void StateVariableFilter::prepare (const double& newSampleRate) noexcept
{
    // When the rate is the same, this returns early, so running ramps are not snapped.
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    // The limit is (rate - 2) / 2, capped at 22 kHz. At 32000 Hz this gives 15999 Hz; at 44100 Hz
    // it gives 22049, which is capped to 22000.
    maxCutoff = juce::jmin (((float)newSampleRate - 2.0f) * 0.5f, cutoffCeilingHz);
    prepareRamps();

    cutoff = juce::jlimit (0.0f, maxCutoff, cutoffRamp.target);
    resonance = resonanceRamp.target;
    gain = gainRamp.target;
    q = qFromResonance (resonance);
    updateCoefficients();
}

void StateVariableFilter::reset (bool recompute) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        s1[c] = s2[c] = 0.0f;
    // Until updateCoefficients() runs, the filter uses g = 1, r = 1 and a zero gain coefficient.
    g = 1.0f;
    r = 1.0f;
    gainCoefficient = 0.0f;

    prepareRamps();

    const float clamped = juce::jlimit (0.0f, maxCutoff, cutoffRamp.target);
    // Only a target outside 0 .. maxCutoff is replaced. The cutoff itself takes the clamped value
    // at once.
    if (clamped != cutoffRamp.target)
        cutoffRamp.setTarget (clamped);
    cutoff = clamped;
    resonance = resonanceRamp.target;
    q = qFromResonance (resonance);
    gain = gainRamp.target;

    if (recompute)
        updateCoefficients();
}

void StateVariableFilter::setCutoff (bool recompute, float hz) noexcept
{
    cutoff = juce::jlimit (minimumCutoffHz, maxCutoff, hz);
    cutoffRamp.snapTo (cutoff);
    if (recompute)
        updateCoefficients();
}

void StateVariableFilter::setResonance (bool recompute, float value) noexcept
{
    resonance = juce::jlimit (0.0f, 1.0f, value);
    resonanceRamp.snapTo (resonance);
    q = qFromResonance (resonance);
    if (recompute)
        updateCoefficients();
}

void StateVariableFilter::updateCoefficients() noexcept
{
    // This reduces to tan(pi cutoff / rate). For example, 1000 Hz at 44100 Hz gives g ≈ 0.0714.
    g = std::tan (((2.0f * cutoff) * pi) * (float)(1.0 / sampleRate) * 0.5f);
    gainCoefficient = gain;
    r = 1.0f / (2.0f * q);
}

float StateVariableFilter::step (float x, int channel) noexcept
{
    float& state1 = s1[channel];
    float& state2 = s2[channel];

    // This is the closed-form solution of the implicit trapezoidal loop; the denominator 1 + 2 r g
    // + g^2 resolves the zero-delay feedback. Each state update equals 2 * output - old state,
    // which is the trapezoidal integrator.
    const float hp = (x - (2.0f * r + g) * state1 - state2) / (2.0f * r * g + 1.0f + g * g);
    const float bp = g * hp + state1;
    state1 = g * hp + bp;
    const float lp = g * bp + state2;
    state2 = g * bp + lp;

    // Values outside the Type enum fall to the default case and give silence.
    switch (type)
    {
    case lowPass:
        return lp;
    case bandPass:
        return bp;
    case highPass:
        return hp;
    case unitGainBandPass:
        return 2.0f * r * bp;
    case bandShelf:
        return x + gainCoefficient * 2.0f * r * bp;
    case notch:
        return x - 2.0f * r * bp;
    case allPass:
        return x - 4.0f * r * bp;
    case peak:
        return lp - hp;
    default:
        return 0.0f;
    }
}

float StateVariableFilter::processSample (const float& sample, const int& channel) noexcept
{
    jassert (channel >= 0 && channel < numChannels);
    return step (sample, channel);
}

float StateVariableFilter::processSampleSmoothed (float sample, int channel) noexcept
{
    // Only channel 0 advances the ramps, so a caller that only processes channel 1 never moves
    // them. All three ramps step together, because getNext() on an idle ramp just returns its
    // target.
    if (channel == 0 && (cutoffRamp.isRunning() || resonanceRamp.isRunning() || gainRamp.isRunning()))
    {
        cutoff = cutoffRamp.getNext();
        resonance = resonanceRamp.getNext();
        q = qFromResonance (resonance);
        gain = gainRamp.getNext();
        updateCoefficients();
    }
    return processSample (sample, channel);
}

void StateVariableFilter::processBlock (float* samples, int count, int channel) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = processSampleSmoothed (samples[i], channel);
}

void StateVariableFilter::processBlockStereo (float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        left[i] = processSampleSmoothed (left[i], 0);
        // The right channel calls step() directly and reuses the coefficients that the left sample
        // of the same index has just updated.
        right[i] = step (right[i], 1);
    }
}

void StateVariableFilter::setCutoffSmoothed (float hz) noexcept
{
    cutoffRamp.setTarget (juce::jlimit (minimumCutoffHz, maxCutoff, hz));
}

void StateVariableFilter::setResonanceSmoothed (float value) noexcept
{
    resonanceRamp.setTarget (juce::jlimit (0.0f, 1.0f, value));
}

void StateVariableFilter::setGainSmoothed (float value) noexcept
{
    gainRamp.setTarget (value);
}

void StateVariableFilter::setCutoffFromNote (float note) noexcept
{
    // This sets the cutoff with no clamping, and it leaves the ramp and maxCutoff untouched. For
    // example, note 81 gives 880 Hz and note 57 gives 220 Hz.
    cutoff = referenceHz * std::pow (2.0f, (note - referenceNote) / semitonesPerOctave);
    updateCoefficients();
}

void StateVariableFilter::setQ (float newQ) noexcept
{
    // A later setResonance() or resonance ramp step recomputes q and overwrites this value.
    q = newQ;
    updateCoefficients();
}

void StateVariableFilter::setParameters (int newType, float hz, float newResonance, float newGain) noexcept
{
    // Unlike the individual setters, this neither clamps the values nor snaps the ramps.
    type = newType;
    cutoff = hz;
    resonance = newResonance;
    q = qFromResonance (newResonance);
    gain = newGain;
    updateCoefficients();
}

void StateVariableFilter::setRampSeconds (float seconds) noexcept
{
    rampSeconds = seconds;
    prepareRamps();
}

float StateVariableFilter::getMagnitudeDb (float frequencyHz) const noexcept
{
    if (type != lowPass && type != highPass)
        return floorDb;

    const double rate = sampleRate;
    // This uses the ramp's target, not the current cutoff, with both frequencies prewarped. At
    // frequencyHz equal to the cutoff, the ratio is 0.5, which gives about -6.02 dB.
    const double wc = 2.0 * rate * std::tan ((double)pi * (double)cutoffRamp.target / rate);
    const double wf = 2.0 * rate * std::tan ((double)pi * (double)frequencyHz / rate);
    const double ratio = type == lowPass ? wc / (wf + wc) : wf / (wf + wc);
    // The negated comparison also catches a NaN ratio.
    if (!(ratio > 0.0))
        return floorDb;

    const auto db = (float)(20.0 * std::log10 (ratio));
    return db > floorDb ? db : floorDb;
}

} // namespace zarnik

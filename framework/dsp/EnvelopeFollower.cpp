/*
 * Follows per-channel peak envelopes: processBlock and processSample feed each channel's atomic
 * envelope through detectorStep, and the level getters scale those envelopes by the LinearRamp
 * output gain that nextGain steps. prepare and setGain pack a gain and a ramp length into one
 * 64-bit atomic and then bump a counter. nextGain runs on the level-reading thread and unpacks a
 * request only when that counter differs from appliedGainRequests.
 */
#include "framework/dsp/EnvelopeFollower.h"

#include "framework/dsp/detail/RampUtilities.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarnik
{

namespace
{
constexpr double settleFraction = 0.01; // the times are the time to come within 1 % of a step
constexpr double minTimeMs = 0.01;
constexpr double gainGlideSeconds = 0.001;
constexpr int constructedGainSteps = 44;
constexpr float constructedGainTarget = 1.0f;
constexpr float levelCeiling = 1.0f;
constexpr double levelDbOffset = 3.0;
constexpr double levelDbFloor = -97.0;
constexpr double silenceDb = -100.0;
// The step count sits in the high 32 bits and the gain's bit pattern in the low 32.
constexpr int gainStepsShift = 32;
constexpr std::uint64_t lowWordMask = 0xffffffffu;

double validTime (double ms) noexcept
{
    // Zero, negatives and NaN (which fails > 0) all become 0.01 ms, so coefficientFor's divisor is
    // never built from a zero time.
    return ms > 0.0 ? ms : minTimeMs;
}

std::uint64_t packGainRequest (float gain, int steps) noexcept
{
    std::uint32_t gainBits = 0;
    std::memcpy (&gainBits, &gain, sizeof (gainBits));
    // A negative count such as setGain's -1 wraps to all bits set, and unpackGainRequest turns it
    // back into -1.
    const auto stepBits = static_cast<std::uint32_t> (steps);
    return (static_cast<std::uint64_t> (stepBits) << gainStepsShift) | gainBits;
}

void unpackGainRequest (std::uint64_t request, float& gain, int& steps) noexcept
{
    const auto gainBits = static_cast<std::uint32_t> (request & lowWordMask);
    std::memcpy (&gain, &gainBits, sizeof (gain));
    const auto stepBits = static_cast<std::uint32_t> (request >> gainStepsShift);
    std::int32_t signedSteps = 0;
    std::memcpy (&signedSteps, &stepBits, sizeof (signedSteps));
    steps = signedSteps;
}
} // namespace

static_assert (std::atomic<double>::is_always_lock_free);
static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

EnvelopeFollower::EnvelopeFollower() noexcept
{
    for (auto& e : envelope)
        e.store (0.0);

    outputGain.steps = constructedGainSteps;
    outputGain.setTarget (constructedGainTarget);
}

void EnvelopeFollower::prepare (double newSampleRate, double newAttackMs, double newReleaseMs,
                                float gain) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    attackMs = validTime (newAttackMs);
    releaseMs = validTime (newReleaseMs);
    attackCoefficient = coefficientFor (attackMs, sampleRate);
    releaseCoefficient = coefficientFor (releaseMs, sampleRate);
    sampleParity = 0;
    // At 48000 Hz the glide is 48 level reads; the reader applies it on its next nextGain call,
    // not here.
    requestGain (gain, static_cast<int> (std::floor (gainGlideSeconds * sampleRate)));
}

void EnvelopeFollower::updateCoefficients() noexcept
{
    for (auto& e : envelope)
        e.store (0.0, std::memory_order_relaxed);

    attackMs = validTime (attackMs);
    releaseMs = validTime (releaseMs);
    attackCoefficient = coefficientFor (attackMs, sampleRate);
    releaseCoefficient = coefficientFor (releaseMs, sampleRate);
}

void EnvelopeFollower::setAttack (double ms) noexcept
{
    attackMs = validTime (ms);
    attackCoefficient = coefficientFor (attackMs, sampleRate);
}

void EnvelopeFollower::setRelease (double ms) noexcept
{
    releaseMs = validTime (ms);
    releaseCoefficient = coefficientFor (releaseMs, sampleRate);
}

void EnvelopeFollower::processBlock (int numSamples, const float* const* channels, bool mono) noexcept
{
    if (numSamples < 1 || channels == nullptr)
        return;

    const auto usedChannels = mono ? 1 : numChannels;
    // Every channel uses the same start parity, so the samples they keep stay aligned.
    const auto startParity = sampleParity;

    for (int c = 0; c < usedChannels; ++c)
    {
        const auto* samples = channels[c];
        jassert (samples != nullptr);
        if (samples == nullptr)
            continue;

        auto& state = envelope[static_cast<std::size_t> (c)];
        auto e = state.load (std::memory_order_relaxed);

        // Example: a 3-sample block from parity 0 uses indices 0 and 2; parity becomes 1, so the
        // next block starts at its index 1, which is stream sample 4.
        for (int i = startParity; i < numSamples; i += 2)
            e = detectorStep (e, static_cast<double> (samples[i]), attackCoefficient, releaseCoefficient);

        state.store (e, std::memory_order_relaxed);
    }

    sampleParity = (startParity + numSamples) & 1;
}

float EnvelopeFollower::processSample (float sample) noexcept
{
    // Uses channel 0 and leaves sampleParity alone, so each call is a full detector step.
    auto& state = envelope[0];
    const auto e = detectorStep (state.load (std::memory_order_relaxed), static_cast<double> (sample),
                                 attackCoefficient, releaseCoefficient);
    state.store (e, std::memory_order_relaxed);
    return static_cast<float> (e);
}

float EnvelopeFollower::processSampleWithGain (float sample) noexcept
{
    const auto e = static_cast<double> (processSample (sample));
    return static_cast<float> (e * static_cast<double> (nextGain()));
}

float EnvelopeFollower::getLevel() noexcept
{
    const auto sum =
        envelope[0].load (std::memory_order_relaxed) + envelope[1].load (std::memory_order_relaxed);
    // After mono blocks channel 1 keeps its last value, and that value still enters this mean.
    const auto level = 0.5 * sum * static_cast<double> (nextGain());
    return static_cast<float> (std::min (static_cast<double> (levelCeiling), level));
}

float EnvelopeFollower::getChannelLevel (int channel) noexcept
{
    const auto level = getEnvelope (channel) * static_cast<double> (nextGain());
    return static_cast<float> (std::min (static_cast<double> (levelCeiling), level));
}

float EnvelopeFollower::getLevelDb (int channel) noexcept
{
    const auto d = static_cast<double> (nextGain()) * getEnvelope (channel);

    if (d > 1.0)
        return static_cast<float> (levelDbOffset);
    // The negated compare sends zero, negatives and NaN to the floor before log10 is reached.
    if (!(d > 0.0))
        return static_cast<float> (levelDbFloor);

    const auto db = 20.0 * std::log10 (d);
    // Example: 0.5 is about -6.02 dB and is returned as -3.02; d at or below 1e-5 (-100 dB)
    // returns -97.
    return static_cast<float> (db <= silenceDb ? levelDbFloor : db + levelDbOffset);
}

void EnvelopeFollower::setGain (float gain) noexcept
{
    // A negative length makes nextGain retarget without snapping or changing the ramp length.
    requestGain (gain, -1);
}

double EnvelopeFollower::getEnvelope (int channel) const noexcept
{
    // Channels outside 0 .. 1 clamp to the nearest one.
    const auto c = static_cast<std::size_t> (std::clamp (channel, 0, numChannels - 1));
    return envelope[c].load (std::memory_order_relaxed);
}

double EnvelopeFollower::detectorStep (double envelopeValue, double input, double attack,
                                       double release) noexcept
{
    const auto c = std::abs (input);
    const auto k = envelopeValue < c ? attack : release;
    // Example: envelope 0, input -0.5 and attack 0.9 give 0.5 + (0 - 0.5) x 0.9 = 0.05; when the
    // values are equal, either coefficient yields the input.
    return c + (envelopeValue - c) * k;
}

double EnvelopeFollower::coefficientFor (double ms, double rate) noexcept
{
    // Raising the result to the power ms x rate / 1000 samples gives back 0.01; 5 ms at 44100 Hz
    // is 220.5 samples, giving a coefficient of about 0.97933.
    return std::pow (settleFraction, 1.0 / (ms * rate / 1000.0));
}

float EnvelopeFollower::nextGain() noexcept
{
    const auto count = gainRequestCount.load();
    if (count != appliedGainRequests)
    {
        appliedGainRequests = count;
        float gain = 0.0f;
        int steps = 0;
        // Only the latest stored request is read, so several requests arriving between reads
        // collapse into the last one.
        unpackGainRequest (gainRequest.load(), gain, steps);

        // A non-negative length runs detail::snapToTarget before the new target is set, so the
        // glide starts from the previous target.
        if (steps >= 0)
        {
            outputGain.steps = steps;
            detail::snapToTarget (outputGain);
        }

        outputGain.setTarget (gain);
    }

    return outputGain.getNext();
}

void EnvelopeFollower::requestGain (float gain, int steps) noexcept
{
    // The request is stored before the count rises, so a reader that sees the new count finds this
    // request or a later one.
    gainRequest.store (packGainRequest (gain, steps));
    gainRequestCount.fetch_add (1);
}

} // namespace zarnik

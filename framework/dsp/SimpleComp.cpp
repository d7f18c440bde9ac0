/*
 * Peak compressor. process keys on the louder of the two channels. applyGain turns that key into
 * dB above the threshold and passes it through the inherited run into envelopeDb. It then scales
 * both channels by the reduction from getGainReductionDb times the next output-gain ramp value.
 */
#include "framework/dsp/SimpleComp.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
constexpr double defaultAttackMs = 0.05;
constexpr double defaultReleaseMs = 500.0;
constexpr double defaultSampleRate = 44100.0;
constexpr double fastDetectorMs = 1.0;
constexpr double gainGlideSeconds = 0.01;
constexpr double minKey = 1.0e-25; // keeps the logarithm finite on silence
} // namespace

SimpleComp::SimpleComp() noexcept
    : AttRelEnvelope (defaultAttackMs, defaultReleaseMs, defaultSampleRate)
    , fastDetector (fastDetectorMs, defaultSampleRate)
{
    // Target and current both start at 1, so output passes at unit gain, with no glide up from
    // zero.
    gainRamp.target = 1.0f;
    gainRamp.current = 1.0f;
}

void SimpleComp::setSampleRate (double hz) noexcept
{
    gainRamp.prepare (hz, gainGlideSeconds);
    AttRelEnvelope::setSampleRate (hz);
}

void SimpleComp::process (double& left, double& right) noexcept
{
    applyGain (std::max (std::abs (left), std::abs (right)), left, right);
}

double SimpleComp::getGainReductionDb() const noexcept
{
    const auto over = std::max (0.0, envelopeDb);
    // Example: envelopeDb 6 and ratio 4 give 6 x (0.25 - 1) = -4.5 dB. Ratio 1 gives 0, and a
    // ratio of 0 or below gives no reduction.
    return ratio > 0.0 ? over * (1.0 / ratio - 1.0) : 0.0;
}

void SimpleComp::applyGain (double key, double& left, double& right) noexcept
{
    const auto keyDb = 20.0 * std::log10 (std::max (key, minKey));
    const auto overDb = std::max (0.0, keyDb - thresholdDb);
    run (overDb + detectorFloor, envelopeDb);

    // The dB reduction becomes a linear factor: -4.5 dB gives about 0.596.
    const auto gain = std::pow (10.0, getGainReductionDb() / 20.0) * static_cast<double> (gainRamp.getNext());
    left *= gain;
    right *= gain;
}

} // namespace zarnik

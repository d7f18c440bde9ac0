/*
 * Passes setter calls to the two detectors: each time goes to one of them, and a new sample rate
 * goes to both so their coefficients stay in step.
 */
#include "framework/dsp/AttRelEnvelope.h"

namespace zarnik
{

AttRelEnvelope::AttRelEnvelope (double attackMs, double releaseMs, double sampleRate) noexcept
    : attack (attackMs, sampleRate)
    , release (releaseMs, sampleRate)
{
}

void AttRelEnvelope::setAttack (double ms) noexcept
{
    attack.setTimeConstant (ms);
}

void AttRelEnvelope::setRelease (double ms) noexcept
{
    release.setTimeConstant (ms);
}

void AttRelEnvelope::setSampleRate (double hz) noexcept
{
    attack.setSampleRate (hz);
    release.setSampleRate (hz);
}

} // namespace zarnik

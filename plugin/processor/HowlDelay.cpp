/*
 * Stores each stereo sample in a backwards-running ring, then reads it back at the ramped delay
 * with linear interpolation between neighbouring samples.
 */
#include "plugin/processor/HowlDelay.h"

#include <cmath>

namespace
{
constexpr double delayGlideSeconds = 0.1;
}

HowlDelay::HowlDelay()
    : buffer (2, ringLength)
{
    buffer.clear();
}

void HowlDelay::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    delay.prepare (newSampleRate, delayGlideSeconds);
}

void HowlDelay::process (float& left, float& right) noexcept
{
    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);

    // Writing backwards puts older samples at higher indices, so writePosition + k is k samples
    // ago.
    --writePosition;
    const auto p = writePosition & mask;
    l[p] = left;
    r[p] = right;

    // The ring is longer than any delay the stage asks for (5.5 ms at 768 kHz is 4224 samples).
    const auto d = juce::jlimit (0.0f, static_cast<float> (ringLength - 2), delay.getNext());
    const auto k = static_cast<std::uint32_t> (d);
    // For d = 3.25: k = 3, f = 0.25, giving 0.75 × x[n−3] + 0.25 × x[n−4].
    const auto f = d - static_cast<float> (k);
    const auto q = (writePosition + k) & mask;
    const auto q1 = (q + 1) & mask;
    left = l[q] * (1.0f - f) + l[q1] * f;
    right = r[q] * (1.0f - f) + r[q1] * f;
}

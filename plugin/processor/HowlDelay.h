#pragma once

#include "framework/core/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/**
    The short modulated delay of the "Howl" stage: a stereo ring of 131072 samples written backwards,
    read with linear interpolation at a smoothed delay in samples (a new delay is reached over
    100 ms). A delay of 0 passes the current sample.

    Audio thread only; allocates only at construction.
*/
struct HowlDelay
{
    static constexpr int ringLength = 131072;

    HowlDelay();

    /** Sets the rate and gives the delay ramp 100 ms, snapped. */
    void prepare (double newSampleRate) noexcept;

    /** Writes one stereo sample and replaces it by the delayed one. */
    void process (float& left, float& right) noexcept;

    juce::AudioBuffer<float> buffer;
    std::uint32_t mask = ringLength - 1;
    /** Runs backwards with unsigned wrap-around; only writePosition & mask is used. */
    std::uint32_t writePosition = ringLength - 1;
    double sampleRate = 44100.0;
    /** Delay in samples. */
    zarnik::LinearRamp<float> delay;
};

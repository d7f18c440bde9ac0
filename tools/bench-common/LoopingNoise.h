#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvane::bench
{

/**
    The input the benchmarks feed: a fixed stretch of stereo noise, uniform in [-amplitude,
    amplitude) from a fixed seed, so that every run and every contender gets the same samples. It is
    handed out block by block and starts again from its beginning when less than a block is left.
    Allocates only in the constructor.
*/
class LoopingNoise
{
public:
    /** Makes lengthSamples of noise per channel, to be handed out blockSize samples at a time. */
    LoopingNoise (int lengthSamples, int blockSize);

    /** Copies the next block of noise into the block buffer and returns that buffer, which the
        caller may process in place; the next call overwrites it. */
    juce::AudioBuffer<float>& next() noexcept;

    static constexpr unsigned seed = 77;
    static constexpr float amplitude = 0.5f;

private:
    int blockSize;
    int position = 0;
    juce::AudioBuffer<float> input, block;

    JUCE_DECLARE_NON_COPYABLE (LoopingNoise)
};

} // namespace orvane::bench

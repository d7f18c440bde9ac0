/*
 * Fills a fixed, seeded buffer of stereo noise once, then hands it out as consecutive block-sized
 * copies that wrap back to the start.
 */
#include "tools/bench-common/LoopingNoise.h"

#include <random>

namespace orvane::bench
{

LoopingNoise::LoopingNoise (int lengthSamples, int blockSizeToUse)
    : blockSize (blockSizeToUse)
    , input (2, lengthSamples)
    , block (2, blockSizeToUse)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-amplitude, amplitude);
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, noise (generator));
}

juce::AudioBuffer<float>& LoopingNoise::next() noexcept
{
    // Wraps as soon as a whole block no longer fits, so a leftover shorter than a block is never
    // handed out; e.g. 48000 samples at block 256 gives 187 blocks (47872 samples) before
    // restarting.
    if (position + blockSize > input.getNumSamples())
        position = 0;
    for (int c = 0; c < block.getNumChannels(); ++c)
        block.copyFrom (c, 0, input, c, position, blockSize);
    position += blockSize;
    return block;
}

} // namespace orvane::bench

#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <cmath>
#include <vector>

namespace orvane::test
{

/**
    Audio for one CLAP process call: one input and one output port with their own sample memory, or
    with the output's first channels sharing the input's memory (in place). The input is filled with
    a deterministic test signal; outputs start at a sentinel so untouched samples show.
*/
class ClapAudioBlock
{
public:
    static constexpr float kSentinel = 12345.0f;

    ClapAudioBlock (int inputChannels, int outputChannels, int framesIn, bool inPlace = false)
        : frames (framesIn)
        , input (static_cast<size_t> (inputChannels), std::vector<float> (static_cast<size_t> (framesIn)))
        , output (static_cast<size_t> (outputChannels),
                  std::vector<float> (static_cast<size_t> (framesIn), kSentinel))
    {
        fillInput ([] (int channel, int frame)
                   { return 0.5f * std::sin (0.01f * static_cast<float> ((channel + 1) * (frame + 1))); });

        for (auto& channel : input)
            inputPointers.push_back (channel.data());
        for (size_t c = 0; c < output.size(); ++c)
            outputPointers.push_back (inPlace && c < input.size() ? input[c].data() : output[c].data());

        inputBuffer.data32 = inputPointers.data();
        inputBuffer.channel_count = static_cast<uint32_t> (input.size());
        outputBuffer.data32 = outputPointers.data();
        outputBuffer.channel_count = static_cast<uint32_t> (output.size());
        outputBuffer.constant_mask = ~uint64_t{ 0 };
    }

    ClapAudioBlock (const ClapAudioBlock&) = delete;
    ClapAudioBlock& operator= (const ClapAudioBlock&) = delete;

    /** Sets every input sample to @p f (channel, frame). */
    template <typename Function>
    void fillInput (Function&& f)
    {
        for (size_t c = 0; c < input.size(); ++c)
            for (int i = 0; i < frames; ++i)
                input[c][static_cast<size_t> (i)] = f (static_cast<int> (c), i);
        inputCopy = input;
    }

    /** The input as it was before processing (in-place processing overwrites it). */
    float in (int channel, int frame) const
    {
        return inputCopy[static_cast<size_t> (channel)][static_cast<size_t> (frame)];
    }

    /** The output sample, wherever the output lives. */
    float out (int channel, int frame) const
    {
        return outputPointers[static_cast<size_t> (channel)][static_cast<size_t> (frame)];
    }

    const int frames;
    std::vector<std::vector<float>> input;
    std::vector<std::vector<float>> inputCopy;
    std::vector<std::vector<float>> output;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    orvane::clap::clap_audio_buffer_t inputBuffer{};
    orvane::clap::clap_audio_buffer_t outputBuffer{};
};

} // namespace orvane::test

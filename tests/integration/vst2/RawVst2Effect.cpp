/*
 * Wraps one VST 2.4 effect of the deliverable for raw-call tests. The library is opened in the
 * initialiser list and the effect is created and opened in the body. close() sends effClose once
 * and clears the pointer, so the destructor does not repeat it. RawStereoBlock holds the buffers
 * and pointer arrays for one process call, and outcomeOf classifies what the plug-in wrote into
 * them.
 */
#include "tests/integration/vst2/RawVst2Effect.h"

#include "tests/integration/vst2/Vst2TestSupport.h"

#include <cmath>
#include <cstring>
#include <random>

namespace orvane::test::vst2
{

namespace
{
// JUCE's VST 2.4 wrapper writes a parameter's name into at most 32 characters.
constexpr int vstNameLength = 32;
constexpr int numChannels = 2;
} // namespace

RawVst2Effect::RawVst2Effect (audioMasterCallback hostCallback)
    : library (pluginFile().getFullPathName().toStdString())
{
    // On failure effect stays nullptr. dispatch and setParameter dereference it unchecked, so
    // callers must check get() first.
    effect = library.createEffect ("VSTPluginMain", hostCallback);
}

RawVst2Effect::~RawVst2Effect()
{
    // Runs before the library member is destroyed, so effClose still reaches mapped code.
    close();
}

std::intptr_t RawVst2Effect::dispatch (int opcode, int index, std::intptr_t value, void* ptr, float opt) const
{
    return RawVst2Library::dispatch (effect, opcode, index, value, ptr, opt);
}

bool RawVst2Effect::setParameter (const char* name, float normalisedValue) const
{
    for (int i = 0; i < effect->numParams; ++i)
    {
        // One byte more than the name limit, zeroed, so the comparison sees a terminated string
        // even when all 32 characters are written.
        char text[vstNameLength + 1] = {};
        dispatch (effGetParamName, i, 0, text);
        if (std::strcmp (text, name) == 0)
        {
            // The first parameter with a matching name is set; later duplicates are never reached.
            effect->setParameter (effect, i, normalisedValue);
            return true;
        }
    }
    return false;
}

void RawVst2Effect::switchOn (float sampleRate, std::intptr_t blockSize) const
{
    dispatch (effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize != 0)
        dispatch (effSetBlockSize, 0, blockSize);
    dispatch (effMainsChanged, 0, 1);
}

void RawVst2Effect::close()
{
    if (effect != nullptr)
        RawVst2Library::closeEffect (effect);
    // Clearing the pointer makes a second close, or the destructor after an explicit close, do
    // nothing.
    effect = nullptr;
}

template <typename Sample>
RawStereoBlock<Sample>::RawStereoBlock (int numSamples, std::uint32_t seed)
    : inputs (numChannels, std::vector<Sample> ((std::size_t)numSamples))
    , outputs (numChannels, std::vector<Sample> ((std::size_t)numSamples, sentinel))
{
    // A fixed seed gives the same noise on every run for the same seed.
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-0.5, 0.5);
    for (auto& channel : inputs)
        for (auto& sample : channel)
            sample = (Sample)noise (random);

    for (int c = 0; c < numChannels; ++c)
    {
        // The pointers are taken after the vectors are sized; the vectors are not resized
        // afterwards, so the pointers stay valid.
        inputPointers.push_back (inputs[(std::size_t)c].data());
        outputPointers.push_back (outputs[(std::size_t)c].data());
    }
}

template <typename Sample>
void RawStereoBlock<Sample>::makeInputsEqual()
{
    inputs[1] = inputs[0];
    // The pointer is refreshed because copy assignment may reallocate the second channel's
    // storage.
    inputPointers[1] = inputs[1].data();
}

template struct RawStereoBlock<float>;
template struct RawStereoBlock<double>;

BlockOutcome outcomeOf (const RawStereoBlock<float>& block)
{
    constexpr double sameSampleTolerance = 1.0e-5;
    bool allSilent = true;
    bool allInput = true;
    for (std::size_t channel = 0; channel < block.outputs.size(); ++channel)
        for (std::size_t i = 0; i < block.outputs[channel].size(); ++i)
        {
            const auto out = (double)block.outputs[channel][i];
            allSilent = allSilent && out == 0.0;
            allInput = allInput && std::abs (out - (double)block.inputs[channel][i]) <= sameSampleTolerance;
        }

    // Pass-through is tested first, so an all-zero input echoed as zeros counts as processed
    // rather than silent.
    return allInput ? BlockOutcome::processed : allSilent ? BlockOutcome::silent : BlockOutcome::neither;
}

} // namespace orvane::test::vst2

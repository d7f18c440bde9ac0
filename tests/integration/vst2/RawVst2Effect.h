#pragma once

#include "tests/integration/vst2/RawVst2Library.h"
#include "tests/integration/vst2/Vst2Abi.h"

#include <cstdint>
#include <vector>

namespace orvane::test::vst2
{

/**
    One effect of the built deliverable, driven by raw VST 2.4 calls as a minimal host makes them
    (RawVst2Library). Closed with effClose when it goes, unless the test closed it.
*/
class RawVst2Effect
{
public:
    /** Loads the deliverable and creates an effect that calls back through @p hostCallback (see
        RawVst2Library::createEffect); see get(). */
    explicit RawVst2Effect (audioMasterCallback hostCallback = nullptr);
    ~RawVst2Effect();

    RawVst2Effect (const RawVst2Effect&) = delete;
    RawVst2Effect& operator= (const RawVst2Effect&) = delete;

    /** The effect, or nullptr when it could not be created (see getError()). */
    AEffect* get() const noexcept { return effect; }
    const std::string& getError() const noexcept { return library.getError(); }

    std::intptr_t dispatch (int opcode, int index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                            float opt = 0.0f) const;

    /** Sets the parameter the host lists under @p name; false when there is none. */
    bool setParameter (const char* name, float normalisedValue) const;

    /** effSetSampleRate, and effSetBlockSize unless @p blockSize is 0, then effMainsChanged 1. */
    void switchOn (float sampleRate, std::intptr_t blockSize) const;

    /** effClose now. */
    void close();

private:
    RawVst2Library library;
    AEffect* effect = nullptr;
};

/**
    Host-side audio for one raw process call: two input and two output channels of their own, with
    the pointer lists a host passes. The inputs hold deterministic noise in -0.5..0.5; the outputs
    start at a sentinel, so samples the plug-in leaves alone show.
*/
template <typename Sample>
struct RawStereoBlock
{
    static constexpr Sample sentinel = Sample (12345);

    RawStereoBlock (int numSamples, std::uint32_t seed);

    /** Makes both input channels the same signal (for a host that gives both outputs one buffer). */
    void makeInputsEqual();

    std::vector<std::vector<Sample>> inputs;
    std::vector<std::vector<Sample>> outputs;
    std::vector<Sample*> inputPointers;
    std::vector<Sample*> outputPointers;
};

extern template struct RawStereoBlock<float>;
extern template struct RawStereoBlock<double>;

/** What the plug-in made of a block: passed the input through (within 1e-5, as the effect does at
    its defaults), wrote silence, or neither (a torn block: part processed, part silenced or left). */
enum class BlockOutcome
{
    processed,
    silent,
    neither
};

BlockOutcome outcomeOf (const RawStereoBlock<float>& block);

} // namespace orvane::test::vst2

#pragma once

#include "framework/dsp/Buffer.h"
#include "framework/dsp/RealFFT.h"
#include "framework/dsp/StopQuery.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarnik
{

/**
    Uniformly partitioned FFT convolution (overlap-add) of a mono stream with a fixed response, with
    no added latency: every call returns as many output samples as it was given, however short.

    The response is cut into P partitions of B samples whose spectra (length 2B transforms, stored
    packed and contiguous, the inverse scale folded in) are computed once by init(). Input is
    gathered into blocks of B samples; the spectra of the last P blocks stay in a ring. Once per
    block the products of partitions 1 .. P-1 with the older blocks are summed; every call then adds
    the product of partition 0 with the block gathered so far and transforms back, so a call costs
    two transforms of 2B plus one spectrum product, and a completed block P - 1 more products (fewer
    in the first P blocks after init() or reset(), while the ring holds fewer blocks).

    Storage: init() keeps the storage of an earlier init() when the sizes allow (see zarnik::Buffer);
    reserve() sizes the two spectrum arrays once for the longest response to come.

    Threading: one thread at a time. init(), reserve() and clear() allocate and must not overlap
    process() or reset(); process() and reset() allocate nothing and take no lock. The owner keeps the
    calls apart.
*/
class SingleConvolver
{
public:
    /** Magnitude below which trailing response samples count as silence when trimming. */
    static constexpr float silenceThreshold = 1.0e-6f;

    /** Response samples transformed between two questions to init()'s stop query: a few
        milliseconds of work. */
    static constexpr int samplesPerStopCheck = 1 << 16;

    SingleConvolver();
    virtual ~SingleConvolver();

    /** Prepares convolution with response[0 .. length) in partitions of partitionSize samples
        (rounded up to a power of two, at least 1). With trimSilence, trailing samples below
        silenceThreshold are dropped first; a response that is then empty leaves the convolver as it
        was. Replaces any earlier response. shouldStop is asked before every samplesPerStopCheck
        response samples' worth of partitions are transformed: when it answers true, init() returns
        false with the convolver cleared (as by clear()). Otherwise returns true. Allocates. */
    bool init (int partitionSize, const float* response, int length, bool trimSilence,
               const StopQuery& shouldStop = {});

    /** Makes room in the spectrum arrays for a response of up to length samples in partitions of
        partitionSize (rounded as by init()), so that later inits up to that length keep their
        storage. Reserves address space only. Allocates. */
    void reserve (int partitionSize, int length);

    /** Convolves length samples of input into output (overwriting it; output may equal input).
        Does nothing while not ready or when length < 1. Audio thread; real-time safe. */
    void process (const float* input, float* output, int length) noexcept;

    /** Returns to silence, keeping the response: later output depends only on later input. Costs a
        few partition lengths of writes, independent of the response length. Real-time safe. */
    void reset() noexcept;

    /** Frees everything and returns to the uninitialised state. Allocation-free but not for the
        audio thread (it frees memory). */
    void clear();

    /** True once init() has been given a response that was not empty. */
    bool isReady() const noexcept { return ready; }

    int getPartitionSize() const noexcept { return partitionSize; }
    int getPartitionCount() const noexcept { return partitionCount; }

private:
    void sumOlderProducts() noexcept;

    bool ready = false;
    int partitionSize = 0;    // B
    int fftSize = 0;          // 2B
    int partitionCount = 0;   // P
    std::size_t binCount = 0; // packed bins per spectrum: B (DC and Nyquist share bin 0)
    int ringPosition = 0;     // ring slot of the block being gathered; the ring walks backwards
    int inputFill = 0;        // samples gathered in the current block, 0 .. B - 1 between calls
    int olderBlocks = 0;      // completed blocks since init or reset that the ring holds, 0 .. P - 1

    Buffer<float> inputSpectra;    // P spectra of 2B floats: re[B] then im[B]
    Buffer<float> responseSpectra; // P spectra of 2B floats, scaled by 1 / 2B
    Buffer<float> tailSum;         // sum over partitions 1 .. P-1, 2B floats
    Buffer<float> spectrumSum;     // tailSum plus the product with the current block, 2B floats
    Buffer<float> paddedInput;     // 2B samples: the block being gathered, then B zeros
    Buffer<float> timeBuffer;      // 2B samples: the inverse transform
    Buffer<float> overlapBuffer;   // B samples: second half of the last completed block's result
    RealFFT transform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleConvolver)
};

} // namespace zarnik

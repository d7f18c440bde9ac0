#include "framework/dsp/SingleConvolver.h"

#include "framework/dsp/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{

int nextPowerOfTwo (int value) noexcept
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

int trimmedLength (const float* response, int length) noexcept
{
    while (length > 0 && std::abs (response[length - 1]) < SingleConvolver::silenceThreshold)
        --length;
    return length;
}

} // namespace

SingleConvolver::SingleConvolver() = default;

SingleConvolver::~SingleConvolver() = default;

bool SingleConvolver::init (int newPartitionSize, const float* response, int length, bool trimSilence,
                            const StopQuery& shouldStop)
{
    if (response == nullptr)
        length = 0;
    if (trimSilence)
        length = trimmedLength (response, length);
    if (length <= 0)
        return true;

    ready = false;

    const int b = nextPowerOfTwo (std::max (1, newPartitionSize));
    partitionSize = b;
    fftSize = 2 * b;
    partitionCount = (length + b - 1) / b;
    binCount = (std::size_t)b;
    transform.init ((std::size_t)fftSize);

    // The spectrum arrays are written partition by partition below: the input ring zeroed, the
    // response transformed, so that a stop comes between partitions however long the response.
    const std::size_t spectrumFloats = 2 * binCount;
    inputSpectra.resizeForOverwrite (spectrumFloats * (std::size_t)partitionCount);
    responseSpectra.resizeForOverwrite (spectrumFloats * (std::size_t)partitionCount);
    tailSum.resize (spectrumFloats);
    spectrumSum.resize (spectrumFloats);
    paddedInput.resize ((std::size_t)fftSize);
    timeBuffer.resize ((std::size_t)fftSize);
    overlapBuffer.resize ((std::size_t)b);

    // The inverse transform is left unscaled; its factor 1 / 2B is folded into the response.
    const float scale = 1.0f / (float)fftSize;
    const int partitionsPerCheck = std::max (1, samplesPerStopCheck / b);
    for (int p = 0; p < partitionCount; ++p)
    {
        if (p % partitionsPerCheck == 0 && isStopRequested (shouldStop))
        {
            clear();
            return false;
        }

        std::fill_n (inputSpectra.get() + spectrumFloats * (std::size_t)p, spectrumFloats, 0.0f);

        const int start = p * b;
        const int count = std::min (b, length - start);
        timeBuffer.clear();
        for (int i = 0; i < count; ++i)
            timeBuffer[(std::size_t)i] = response[start + i] * scale;

        float* spectrum = responseSpectra.get() + spectrumFloats * (std::size_t)p;
        transform.fftPacked (timeBuffer.get(), spectrum, spectrum + binCount);
    }
    timeBuffer.clear();

    ringPosition = 0;
    inputFill = 0;
    olderBlocks = 0;
    ready = true;
    return true;
}

void SingleConvolver::reserve (int newPartitionSize, int length)
{
    const auto b = (std::size_t)nextPowerOfTwo (std::max (1, newPartitionSize));
    const auto partitions = ((std::size_t)std::max (0, length) + b - 1) / b;
    inputSpectra.reserve (2 * b * partitions);
    responseSpectra.reserve (2 * b * partitions);
}

void SingleConvolver::sumOlderProducts() noexcept
{
    // Partition by partition over whole spectra: four long sequential streams per product, which
    // the prefetchers follow, and an accumulator of 2B floats that stays in the L2 cache.
    const std::size_t bins = binCount;
    const std::size_t spectrumFloats = 2 * bins;
    float* accRe = tailSum.get();
    float* accIm = accRe + bins;
    tailSum.clear();

    float dc = 0.0f, nyquist = 0.0f;
    int slot = ringPosition;

    for (int p = 1; p <= olderBlocks; ++p)
    {
        if (++slot == partitionCount)
            slot = 0;

        const float* x = inputSpectra.get() + spectrumFloats * (std::size_t)slot;
        const float* h = responseSpectra.get() + spectrumFloats * (std::size_t)p;
        multiplyAccumulateSpectra (accRe, accIm, x, x + bins, h, h + bins, bins);

        // Bin 0 packs two real bins (DC in re, Nyquist in im), which the complex product mixes.
        dc += x[0] * h[0];
        nyquist += x[bins] * h[bins];
    }

    accRe[0] = dc;
    accIm[0] = nyquist;
}

void SingleConvolver::process (const float* input, float* output, int length) noexcept
{
    if (!ready || partitionCount == 0 || length < 1)
        return;

    juce::ScopedNoDenormals noDenormals;

    const std::size_t bins = binCount;
    const std::size_t spectrumFloats = 2 * bins;
    const int b = partitionSize;
    int processed = 0;

    while (processed < length)
    {
        const int fill = inputFill;
        const int count = std::min (length - processed, b - fill);

        // The block gathered so far (later samples still zero) and its spectrum; a call that does
        // not complete the block overwrites this ring slot again next time.
        std::copy (input + processed, input + processed + count, paddedInput.get() + fill);
        float* current = inputSpectra.get() + spectrumFloats * (std::size_t)ringPosition;
        transform.fftPacked (paddedInput.get(), current, current + bins);

        if (fill == 0 && partitionCount > 1)
            sumOlderProducts();

        const float* h0 = responseSpectra.get();
        const float dc = (partitionCount > 1 ? tailSum[0] : 0.0f) + current[0] * h0[0];
        const float nyquist = (partitionCount > 1 ? tailSum[bins] : 0.0f) + current[bins] * h0[bins];

        if (partitionCount > 1)
            multiplyAddSpectra (spectrumSum.get(), spectrumSum.get() + bins, tailSum.get(),
                                tailSum.get() + bins, current, current + bins, h0, h0 + bins, bins);
        else
        {
            spectrumSum.clear();
            multiplyAccumulateSpectra (spectrumSum.get(), spectrumSum.get() + bins, current, current + bins,
                                       h0, h0 + bins, bins);
        }
        spectrumSum[0] = dc;
        spectrumSum[bins] = nyquist;

        transform.ifftPackedUnscaled (timeBuffer.get(), spectrumSum.get(), spectrumSum.get() + bins);
        sumVectors (output + processed, timeBuffer.get() + fill, overlapBuffer.get() + fill,
                    (std::size_t)count);

        inputFill += count;
        if (inputFill == b)
        {
            std::fill (paddedInput.get(), paddedInput.get() + b, 0.0f);
            inputFill = 0;
            std::copy (timeBuffer.get() + b, timeBuffer.get() + 2 * b, overlapBuffer.get());
            ringPosition = (ringPosition == 0 ? partitionCount : ringPosition) - 1;
            olderBlocks = std::min (olderBlocks + 1, partitionCount - 1);
        }

        processed += count;
    }
}

void SingleConvolver::reset() noexcept
{
    // The ring of input spectra is not cleared: olderBlocks = 0 keeps its stale entries out of every
    // sum until blocks gathered after the reset have replaced them. So a reset costs a few
    // partition lengths of writes, whatever the length of the response.
    olderBlocks = 0;
    tailSum.clear();
    std::fill (paddedInput.get(), paddedInput.get() + partitionSize, 0.0f);
    overlapBuffer.clear();
    ringPosition = 0;
    inputFill = 0;
}

void SingleConvolver::clear()
{
    ready = false;
    inputSpectra.release();
    responseSpectra.release();
    tailSum.release();
    spectrumSum.release();
    paddedInput.release();
    timeBuffer.release();
    overlapBuffer.release();
    partitionSize = fftSize = partitionCount = 0;
    binCount = 0;
    ringPosition = inputFill = olderBlocks = 0;
}

} // namespace zarnik

/*
 * Element-wise loops over split real and imaginary float arrays: complex multiply-accumulate into
 * an accumulator, complex multiply plus a separate accumulator written to an output, and two
 * vector sums. Pointers marked __restrict must not overlap each other.
 */
#include "framework/dsp/SpectrumMath.h"

#include "framework/dsp/VectorClones.h"

namespace zarnik
{

ZARNIK_VECTOR_CLONES void multiplyAccumulateSpectra (float* __restrict accRe, float* __restrict accIm,
                                                     const float* __restrict aRe, const float* __restrict aIm,
                                                     const float* __restrict bRe, const float* __restrict bIm,
                                                     std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const float ar = aRe[i], ai = aIm[i], br = bRe[i], bi = bIm[i];
        // (ar + i ai)(br + i bi) = (ar br - ai bi) + i (ar bi + ai br). For example, (1 + 2i)(3 +
        // 4i) = -5 + 10i is added.
        accRe[i] += ar * br - ai * bi;
        accIm[i] += ar * bi + ai * br;
    }
}

// The output and accumulator pointers lack __restrict, so out may be the accumulator itself. Each
// element is read into re and im before being written.
ZARNIK_VECTOR_CLONES void multiplyAddSpectra (float* outRe, float* outIm, const float* accRe,
                                              const float* accIm, const float* __restrict aRe,
                                              const float* __restrict aIm, const float* __restrict bRe,
                                              const float* __restrict bIm, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const float ar = aRe[i], ai = aIm[i], br = bRe[i], bi = bIm[i];
        const float re = accRe[i] + (ar * br - ai * bi);
        const float im = accIm[i] + (ar * bi + ai * br);
        outRe[i] = re;
        outIm[i] = im;
    }
}

ZARNIK_VECTOR_CLONES void sumVectors (float* dest, const float* a, const float* b, std::size_t count) noexcept
{
    // A null a or b makes the call a no-op; dest is not checked.
    if (a == nullptr || b == nullptr)
        return;

    for (std::size_t i = 0; i < count; ++i)
        dest[i] = a[i] + b[i];
}

// Sums in place, dest += source. The two ranges must not overlap.
ZARNIK_VECTOR_CLONES void addVector (float* __restrict dest, const float* __restrict source,
                                     std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        dest[i] += source[i];
}

} // namespace zarnik

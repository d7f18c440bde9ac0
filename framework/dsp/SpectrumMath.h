#pragma once

#include <cstddef>

namespace zarnik
{

/**
    Vector routines of the partitioned convolvers, on split complex arrays (real parts in one array,
    imaginary parts in another). No allocation, no lock; any thread. The arrays of one call must not
    overlap, except where a routine says so.
*/

/** acc += a * b bin by bin: accRe[i] += aRe[i] bRe[i] - aIm[i] bIm[i],
    accIm[i] += aRe[i] bIm[i] + aIm[i] bRe[i], for i < count. */
void multiplyAccumulateSpectra (float* accRe, float* accIm, const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm, std::size_t count) noexcept;

/** out = acc + a * b bin by bin, for i < count; out may be acc. */
void multiplyAddSpectra (float* outRe, float* outIm, const float* accRe, const float* accIm, const float* aRe,
                         const float* aIm, const float* bRe, const float* bIm, std::size_t count) noexcept;

/** dest[i] = a[i] + b[i] for i < count; does nothing when a or b is null. dest may be a or b. */
void sumVectors (float* dest, const float* a, const float* b, std::size_t count) noexcept;

/** dest[i] += source[i] for i < count. */
void addVector (float* dest, const float* source, std::size_t count) noexcept;

} // namespace zarnik

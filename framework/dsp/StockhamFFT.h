#pragma once

#include "framework/dsp/AudioFFTImpl.h"
#include "framework/dsp/Buffer.h"

#include <vector>

namespace zarnik::details
{

/**
    Real FFT in single precision built on a complex Stockham autosort FFT of half the length.

    The n real samples are read as n / 2 complex values (even samples real, odd samples imaginary),
    transformed by radix-4 passes (and one radix-2 pass when log2 (n / 2) is odd), and separated into
    the spectrum of the real signal by the usual split step with the twiddles e^(-2 pi i k / n). The
    Stockham form keeps every pass a walk over contiguous arrays, with real and imaginary parts in
    separate arrays, so that the compiler vectorises the butterflies; no bit-reversal is needed. The
    inverse runs the same passes with real and imaginary parts exchanged.

    Twiddle factors are computed in double precision and stored as floats. Error of a round trip is a
    few float epsilons times log2 n relative to the signal's peak.
*/
class StockhamFFT final : public AudioFFTImpl
{
public:
    StockhamFFT() = default;

    void init (std::size_t size) override;
    void fft (const float* data, float* re, float* im) noexcept override;
    void ifft (float* data, const float* re, const float* im) noexcept override;
    void fftPacked (const float* data, float* re, float* im) noexcept override;
    void ifftPackedUnscaled (float* data, const float* re, const float* im) noexcept override;

    /** Length in real samples prepared by the last init(), 0 before. */
    std::size_t getSize() const noexcept { return size; }

private:
    struct Pass
    {
        int radix;  // 4 or 2
        int stride; // s: distance between the elements of one butterfly group
        int groups; // m: butterflies per stride block, the current length / radix
        std::size_t twiddleOffset;
    };

    void runComplexPasses (float* re0, float* im0, float* re1, float* im1) noexcept;
    float* startRe() noexcept;
    float* startIm() noexcept;
    void forwardSplitStep (float* re, float* im) noexcept;
    void inverseMergeStep (const float* re, const float* im, float nyquist) noexcept;
    void interleaveOutput (float* data, float scale) noexcept;

    std::size_t size = 0; // n
    std::size_t half = 0; // N = n / 2, the complex length
    std::vector<Pass> passes;
    Buffer<float> twiddles; // per pass: radix 4: w1re w1im w2re w2im w3re w3im, radix 2: wre wim
    Buffer<float> splitCos; // 0.5 cos (2 pi k / n), k < N
    Buffer<float> splitSin; // 0.5 sin (2 pi k / n), k < N
    Buffer<float> workRe[2];
    Buffer<float> workIm[2];
};

} // namespace zarnik::details

#pragma once

#include <cstddef>
#include <memory>

namespace zarnik::details
{

/**
    The transform core behind zarnik::RealFFT: a real-input FFT of power-of-two length n.

    Two layouts are offered. The split layout of fft()/ifft() holds the n / 2 + 1 bins in two arrays
    re[0 .. n/2] and im[0 .. n/2]. The packed layout of fftPacked()/ifftPackedUnscaled() holds them in
    two arrays of n / 2 floats each: re[k], im[k] for 1 <= k < n/2, re[0] the (real) DC term and
    im[0] the (real) Nyquist term, so that both arrays have a length that vector loops divide evenly.

    init() allocates; the transforms allocate nothing and use the instance's work buffers, so one
    instance serves one thread at a time.
*/
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Prepares tables and work buffers for length size (a power of two, at least 2). Allocates. */
    virtual void init (std::size_t size) = 0;

    /** Forward transform, unscaled, X[k] = sum x[j] e^(-2 pi i jk / n), into the split layout. */
    virtual void fft (const float* data, float* re, float* im) noexcept = 0;

    /** Inverse of fft(), scaled by 1 / n so that ifft (fft (x)) == x. im[0] and im[n/2] are not read. */
    virtual void ifft (float* data, const float* re, const float* im) noexcept = 0;

    /** Forward transform, unscaled, into the packed layout. */
    virtual void fftPacked (const float* data, float* re, float* im) noexcept = 0;

    /** Inverse of fftPacked() without scaling: the output is n times the signal. */
    virtual void ifftPackedUnscaled (float* data, const float* re, const float* im) noexcept = 0;
};

/** Creates the framework's FFT implementation. */
std::unique_ptr<AudioFFTImpl> createAudioFFTImpl();

} // namespace zarnik::details

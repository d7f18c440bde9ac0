#pragma once

#include "framework/dsp/AudioFFTImpl.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace zarnik
{

/**
    Real-input fast Fourier transform of power-of-two length n, in single precision.

    Spectrum layout: n / 2 + 1 complex bins (complexSize()) held in two float arrays re and im;
    re[k], im[k] is bin k for k = 0 .. n/2, and im[0] and im[n/2] are 0 after fft(). Sign and scale:
    fft() computes X[k] = sum_j x[j] e^(-2 pi i jk / n) without scaling (a unit impulse gives 1 in
    every bin, a constant 1 gives n at DC); ifft() undoes it exactly, ifft (fft (x)) == x within float
    rounding.

    The packed operations are for inner loops that want arrays of exactly n / 2 floats: re[0] holds
    the DC term, im[0] the Nyquist term (both real), and the inverse leaves the 1 / n scale to the
    caller (a convolver folds it into its response spectra).

    Threading: init() allocates and must not run on the audio thread; the transforms allocate
    nothing, take no lock and use the instance's own work memory, so one instance serves one thread
    at a time. Not copyable.
*/
class RealFFT
{
public:
    RealFFT();
    ~RealFFT();

    /** Prepares length size (a power of two, 2 or more; not checked). Calling it again with the
        length already prepared does nothing. Allocates. */
    void init (std::size_t size);

    /** Length prepared by the last init(), 0 before. */
    std::size_t getSize() const noexcept { return size; }

    /** Forward transform of size floats from data into complexSize (size) bins of re and im. */
    void fft (const float* data, float* re, float* im) noexcept;

    /** Inverse transform of complexSize (size) bins into size floats of data, scaled so that it
        inverts fft(). im[0] and im[size/2] are not read. */
    void ifft (float* data, const float* re, const float* im) noexcept;

    /** Forward transform into the packed layout: re and im each hold size / 2 floats. */
    void fftPacked (const float* data, float* re, float* im) noexcept;

    /** Inverse of fftPacked() without the 1 / size scaling: data receives size times the signal. */
    void ifftPackedUnscaled (float* data, const float* re, const float* im) noexcept;

    /** Number of complex bins of a transform of length size: size / 2 + 1. */
    static constexpr std::size_t complexSize (std::size_t size) noexcept { return size / 2 + 1; }

private:
    std::unique_ptr<details::AudioFFTImpl> impl;
    std::size_t size = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealFFT)
};

} // namespace zarnik

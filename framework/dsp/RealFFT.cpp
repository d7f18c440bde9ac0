/*
 * RealFFT forwards every transform to an AudioFFTImpl created in the constructor. It records the
 * last prepared length so that init skips re-preparing when the length is unchanged.
 */
#include "framework/dsp/RealFFT.h"

namespace zarnik
{

RealFFT::RealFFT()
    : impl (details::createAudioFFTImpl())
{
}

RealFFT::~RealFFT() = default;

void RealFFT::init (std::size_t newSize)
{
    if (newSize == size)
        return;

    impl->init (newSize);
    // The size is stored only after impl->init returns, so getSize still reports the old length if
    // init throws.
    size = newSize;
}

void RealFFT::fft (const float* data, float* re, float* im) noexcept
{
    impl->fft (data, re, im);
}

void RealFFT::ifft (float* data, const float* re, const float* im) noexcept
{
    impl->ifft (data, re, im);
}

void RealFFT::fftPacked (const float* data, float* re, float* im) noexcept
{
    impl->fftPacked (data, re, im);
}

void RealFFT::ifftPackedUnscaled (float* data, const float* re, const float* im) noexcept
{
    impl->ifftPackedUnscaled (data, re, im);
}

} // namespace zarnik

/*
 * Tests RealFFT for power-of-two sizes from 2 to 4096 against a double-precision direct DFT.
 * Forward bins 0 to n/2 must match the sum, with exact zeros in the imaginary parts of DC and
 * Nyquist. The inverse must return the signal and ignore those two imaginary parts. The packed
 * layout must hold Nyquist in its first imaginary slot, with an inverse that leaves the factor n
 * to the caller. Known spectra and re-init are also checked. Spectrum sizes both arrays with
 * complexSize, and randomSignal seeds from n so every run sees the same inputs.
 */
#include "framework/dsp/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{

constexpr double twoPi = 6.283185307179586476925286766559;

std::vector<float> randomSignal (std::size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> signal (n);
    for (auto& sample : signal)
        sample = distribution (generator);
    return signal;
}

/** The defining sum X[k] = sum x[j] e^(-2 pi i jk / n), in double precision. */
std::vector<std::complex<double>> directDft (const std::vector<float>& x)
{
    const auto n = x.size();
    // Only bins 0 to n/2 are computed, since the spectrum of a real signal is conjugate-symmetric.
    std::vector<std::complex<double>> spectrum (n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (std::size_t j = 0; j < n; ++j)
        {
            // Reducing j·k mod n keeps the angle within one turn, so large products add no
            // rounding to the reference; e^(-2πi·m/n) repeats with period n in m.
            const double angle = -twoPi * (double)((j * k) % n) / (double)n;
            sum += (double)x[j] * std::complex<double> (std::cos (angle), std::sin (angle));
        }
        spectrum[k] = sum;
    }
    return spectrum;
}

struct Spectrum
{
    std::vector<float> re, im;
    explicit Spectrum (std::size_t n)
        : re (zarnik::RealFFT::complexSize (n), 0.0f)
        , im (zarnik::RealFFT::complexSize (n), 0.0f)
    {
    }
};

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (auto v : x)
        sum += (double)v * v;
    return std::sqrt (sum / (double)x.size());
}

class RealFFTSizes : public ::testing::TestWithParam<std::size_t>
{
};

} // namespace

TEST (RealFFT, ComplexSizeIsHalfPlusOne)
{
    EXPECT_EQ (zarnik::RealFFT::complexSize (2), 2u);
    EXPECT_EQ (zarnik::RealFFT::complexSize (4096), 2049u);
}

TEST_P (RealFFTSizes, ForwardMatchesTheDefiningSum)
{
    const auto n = GetParam();
    const auto x = randomSignal (n, (unsigned)n);
    const auto expected = directDft (x);

    zarnik::RealFFT transform;
    transform.init (n);
    Spectrum spectrum (n);
    transform.fft (x.data(), spectrum.re.data(), spectrum.im.data());

    // Float rounding grows with the number of passes and with the spectrum's magnitude.
    const double tolerance = 4.0e-7 * std::log2 ((double)n + 1.0) * std::sqrt ((double)n) * (rms (x) + 1.0);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (spectrum.re[k], expected[k].real(), tolerance);
        EXPECT_NEAR (spectrum.im[k], expected[k].imag(), tolerance);
    }
    // These must be exactly zero, not merely close.
    EXPECT_EQ (spectrum.im[0], 0.0f);
    EXPECT_EQ (spectrum.im[n / 2], 0.0f);
}

TEST_P (RealFFTSizes, InverseReturnsTheSignalAndIgnoresTheRealOnlyBinsImaginaryParts)
{
    const auto n = GetParam();
    const auto x = randomSignal (n, 7u + (unsigned)n);

    zarnik::RealFFT transform;
    transform.init (n);
    Spectrum spectrum (n);
    transform.fft (x.data(), spectrum.re.data(), spectrum.im.data());
    // Stray values in the real-only bins' imaginary slots must not reach the inverse's output.
    spectrum.im[0] = 123.0f;
    spectrum.im[n / 2] = -55.0f;

    std::vector<float> back (n, 0.0f);
    transform.ifft (back.data(), spectrum.re.data(), spectrum.im.data());

    // The output is compared with x directly, so ifft applies the 1/n scaling itself; at n = 4096
    // the tolerance is 2e-7 · 12 · 4, about 9.6e-6.
    const double tolerance = 2.0e-7 * std::log2 ((double)n + 1.0) * 4.0;
    for (std::size_t j = 0; j < n; ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_NEAR (back[j], x[j], tolerance);
    }
}

TEST_P (RealFFTSizes, PackedLayoutHoldsNyquistInTheFirstImaginarySlotAndLeavesScalingToTheCaller)
{
    const auto n = GetParam();
    const auto x = randomSignal (n, 99u + (unsigned)n);

    zarnik::RealFFT transform;
    transform.init (n);
    Spectrum spectrum (n);
    transform.fft (x.data(), spectrum.re.data(), spectrum.im.data());

    std::vector<float> packedRe (n / 2), packedIm (n / 2);
    transform.fftPacked (x.data(), packedRe.data(), packedIm.data());

    // Exact equality: the packed forward must give bit-identical bins to the full forward.
    EXPECT_EQ (packedRe[0], spectrum.re[0]);
    EXPECT_EQ (packedIm[0], spectrum.re[n / 2]);
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        EXPECT_EQ (packedRe[k], spectrum.re[k]);
        EXPECT_EQ (packedIm[k], spectrum.im[k]);
    }

    std::vector<float> back (n);
    transform.ifftPackedUnscaled (back.data(), packedRe.data(), packedIm.data());
    // The unscaled inverse returns n·x, so the tolerance grows with n: at 4096 it is 8e-7 · 12 ·
    // 4096, about 0.039.
    const double tolerance = 8.0e-7 * std::log2 ((double)n + 1.0) * (double)n;
    for (std::size_t j = 0; j < n; ++j)
        EXPECT_NEAR (back[j], (double)n * x[j], tolerance);
}

// At n = 2 the packed arrays have a single slot, holding DC in re and Nyquist in im.
INSTANTIATE_TEST_SUITE_P (PowersOfTwo, RealFFTSizes,
                          ::testing::Values (2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096));

TEST (RealFFT, KnownSpectraOfSimpleSignals)
{
    constexpr std::size_t n = 64;
    zarnik::RealFFT transform;
    transform.init (n);

    struct Case
    {
        const char* name;
        std::vector<float> signal;
        std::vector<std::complex<float>> expectedBins; // all n / 2 + 1 bins
    };

    std::vector<Case> cases;
    {
        // An impulse at 0 gives 1 in every bin; a constant 1 gives n at DC only; one period of
        // cosine gives n/2 real at bin 1; one period of sine gives -n/2 imaginary there, under the
        // e^(-i) sign convention.
        Case impulse{ "impulse at 0", std::vector<float> (n, 0.0f),
                      std::vector<std::complex<float>> (n / 2 + 1, 1.0f) };
        impulse.signal[0] = 1.0f;
        cases.push_back (impulse);

        Case constant{ "constant 1", std::vector<float> (n, 1.0f),
                       std::vector<std::complex<float>> (n / 2 + 1) };
        constant.expectedBins[0] = (float)n;
        cases.push_back (constant);

        Case cosine{ "cosine, one period", std::vector<float> (n),
                     std::vector<std::complex<float>> (n / 2 + 1) };
        Case sine{ "sine, one period", std::vector<float> (n), std::vector<std::complex<float>> (n / 2 + 1) };
        for (std::size_t j = 0; j < n; ++j)
        {
            cosine.signal[j] = (float)std::cos (twoPi * (double)j / n);
            sine.signal[j] = (float)std::sin (twoPi * (double)j / n);
        }
        cosine.expectedBins[1] = (float)n / 2.0f;
        sine.expectedBins[1] = std::complex<float> (0.0f, -(float)n / 2.0f);
        cases.push_back (cosine);
        cases.push_back (sine);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Spectrum spectrum (n);
        transform.fft (c.signal.data(), spectrum.re.data(), spectrum.im.data());
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            SCOPED_TRACE (k);
            EXPECT_NEAR (spectrum.re[k], c.expectedBins[k].real(), 2.0e-5);
            EXPECT_NEAR (spectrum.im[k], c.expectedBins[k].imag(), 2.0e-5);
        }
    }
}

TEST (RealFFT, InitWithTheSameLengthKeepsTheTransformAndANewLengthRebuildsIt)
{
    zarnik::RealFFT transform;
    // A transform that was never initialised reports size 0.
    EXPECT_EQ (transform.getSize(), 0u);

    transform.init (16);
    transform.init (16);
    EXPECT_EQ (transform.getSize(), 16u);

    // After moving from 16 to 8, the result below must be the 8-point transform.
    transform.init (8);
    EXPECT_EQ (transform.getSize(), 8u);

    std::vector<float> impulse (8, 0.0f);
    impulse[1] = 1.0f;
    Spectrum spectrum (8);
    // An impulse at sample 1 is a one-sample delay, so each bin is a unit phasor turning by 2π/8
    // per bin.
    transform.fft (impulse.data(), spectrum.re.data(), spectrum.im.data());
    // A delay of one sample: X[k] = e^(-2 pi i k / 8).
    for (std::size_t k = 0; k <= 4; ++k)
    {
        EXPECT_NEAR (spectrum.re[k], std::cos (twoPi * (double)k / 8.0), 1.0e-6);
        EXPECT_NEAR (spectrum.im[k], -std::sin (twoPi * (double)k / 8.0), 1.0e-6);
    }
}

#include "framework/dsp/StockhamFFT.h"

#include "framework/dsp/VectorClones.h"

#include <cmath>

namespace zarnik::details
{

namespace
{

constexpr double twoPi = 6.283185307179586476925286766559;

/** The four outputs of one radix-4 butterfly before twiddling:
    t0 = (a + c) + (b + d), t1 = (a - c) - i (b - d), t2 = (a + c) - (b + d), t3 = (a - c) + i (b - d). */
struct Butterfly4
{
    float t0r, t0i, t1r, t1i, t2r, t2i, t3r, t3i;

    Butterfly4 (float aR, float aI, float bR, float bI, float cR, float cI, float dR, float dI) noexcept
    {
        const float apcR = aR + cR, apcI = aI + cI;
        const float amcR = aR - cR, amcI = aI - cI;
        const float bpdR = bR + dR, bpdI = bI + dI;
        const float bmdR = bR - dR, bmdI = bI - dI;

        t0r = apcR + bpdR;
        t0i = apcI + bpdI;
        t1r = amcR + bmdI;
        t1i = amcI - bmdR;
        t2r = apcR - bpdR;
        t2i = apcI - bpdI;
        t3r = amcR - bmdI;
        t3i = amcI + bmdR;
    }
};

/** A radix-4 decimation-in-frequency Stockham pass over sequences of length 4m interleaved at stride
    s: x[q + s (p + k m)] -> y[q + s (4p + k)], output k multiplied by w^k, w = e^(-2 pi i p / 4m).
    The inner loop runs over q, contiguous in both arrays. */
ZARNIK_VECTOR_CLONES void radix4Pass (const float* __restrict xr, const float* __restrict xi,
                                      float* __restrict yr, float* __restrict yi, std::size_t s,
                                      std::size_t m, const float* __restrict tw) noexcept
{
    const std::size_t sm = s * m;

    for (std::size_t p = 0; p < m; ++p)
    {
        const float w1r = tw[p], w1i = tw[m + p];
        const float w2r = tw[2 * m + p], w2i = tw[3 * m + p];
        const float w3r = tw[4 * m + p], w3i = tw[5 * m + p];

        const float* __restrict ar = xr + s * p;
        const float* __restrict ai = xi + s * p;
        float* __restrict outR = yr + 4 * s * p;
        float* __restrict outI = yi + 4 * s * p;

        for (std::size_t q = 0; q < s; ++q)
        {
            const Butterfly4 b (ar[q], ai[q], ar[q + sm], ai[q + sm], ar[q + 2 * sm], ai[q + 2 * sm],
                                ar[q + 3 * sm], ai[q + 3 * sm]);

            outR[q] = b.t0r;
            outI[q] = b.t0i;
            outR[q + s] = b.t1r * w1r - b.t1i * w1i;
            outI[q + s] = b.t1r * w1i + b.t1i * w1r;
            outR[q + 2 * s] = b.t2r * w2r - b.t2i * w2i;
            outI[q + 2 * s] = b.t2r * w2i + b.t2i * w2r;
            outR[q + 3 * s] = b.t3r * w3r - b.t3i * w3i;
            outI[q + 3 * s] = b.t3r * w3i + b.t3i * w3r;
        }
    }
}

/** The first radix-4 pass (stride 1): the loop runs over p, reading four contiguous quarters. */
ZARNIK_VECTOR_CLONES void radix4FirstPass (const float* __restrict xr, const float* __restrict xi,
                                           float* __restrict yr, float* __restrict yi, std::size_t m,
                                           const float* __restrict tw) noexcept
{
    for (std::size_t p = 0; p < m; ++p)
    {
        const Butterfly4 b (xr[p], xi[p], xr[p + m], xi[p + m], xr[p + 2 * m], xi[p + 2 * m], xr[p + 3 * m],
                            xi[p + 3 * m]);

        const float w1r = tw[p], w1i = tw[m + p];
        const float w2r = tw[2 * m + p], w2i = tw[3 * m + p];
        const float w3r = tw[4 * m + p], w3i = tw[5 * m + p];

        yr[4 * p] = b.t0r;
        yi[4 * p] = b.t0i;
        yr[4 * p + 1] = b.t1r * w1r - b.t1i * w1i;
        yi[4 * p + 1] = b.t1r * w1i + b.t1i * w1r;
        yr[4 * p + 2] = b.t2r * w2r - b.t2i * w2i;
        yi[4 * p + 2] = b.t2r * w2i + b.t2i * w2r;
        yr[4 * p + 3] = b.t3r * w3r - b.t3i * w3i;
        yi[4 * p + 3] = b.t3r * w3i + b.t3i * w3r;
    }
}

/** The last radix-4 pass (m = 1): every twiddle is 1. */
ZARNIK_VECTOR_CLONES void radix4LastPass (const float* __restrict xr, const float* __restrict xi,
                                          float* __restrict yr, float* __restrict yi, std::size_t s) noexcept
{
    for (std::size_t q = 0; q < s; ++q)
    {
        const Butterfly4 b (xr[q], xi[q], xr[q + s], xi[q + s], xr[q + 2 * s], xi[q + 2 * s], xr[q + 3 * s],
                            xi[q + 3 * s]);

        yr[q] = b.t0r;
        yi[q] = b.t0i;
        yr[q + s] = b.t1r;
        yi[q + s] = b.t1i;
        yr[q + 2 * s] = b.t2r;
        yi[q + 2 * s] = b.t2i;
        yr[q + 3 * s] = b.t3r;
        yi[q + 3 * s] = b.t3i;
    }
}

/** The closing radix-2 pass (length 2, twiddle 1) used when log2 of the complex length is odd. */
ZARNIK_VECTOR_CLONES void radix2LastPass (const float* __restrict xr, const float* __restrict xi,
                                          float* __restrict yr, float* __restrict yi, std::size_t s) noexcept
{
    for (std::size_t q = 0; q < s; ++q)
    {
        const float aR = xr[q], aI = xi[q];
        const float bR = xr[q + s], bI = xi[q + s];
        yr[q] = aR + bR;
        yi[q] = aI + bI;
        yr[q + s] = aR - bR;
        yi[q + s] = aI - bI;
    }
}

} // namespace

void StockhamFFT::init (std::size_t newSize)
{
    if (newSize == size)
        return;

    // Lengths below 2 have no complex half; treat them as 2 so that the tables stay valid.
    if (newSize < 2)
        newSize = 2;

    size = newSize;
    half = newSize / 2;
    passes.clear();

    std::size_t twiddleCount = 0;
    {
        std::size_t length = half, stride = 1;
        while (length >= 4)
        {
            const auto groups = length / 4;
            passes.push_back ({ 4, (int)stride, (int)groups, twiddleCount });
            twiddleCount += 6 * groups;
            length /= 4;
            stride *= 4;
        }
        if (length == 2)
            passes.push_back ({ 2, (int)stride, 1, twiddleCount });
    }

    twiddles.resize (twiddleCount > 0 ? twiddleCount : 1);
    for (const auto& pass : passes)
    {
        if (pass.radix != 4)
            continue;

        const auto m = (std::size_t)pass.groups;
        float* tw = twiddles.get() + pass.twiddleOffset;
        const double length = 4.0 * (double)m;

        for (std::size_t p = 0; p < m; ++p)
            for (std::size_t k = 1; k <= 3; ++k)
            {
                const double angle = -twoPi * (double)(k * p) / length;
                tw[(2 * (k - 1)) * m + p] = (float)std::cos (angle);
                tw[(2 * (k - 1) + 1) * m + p] = (float)std::sin (angle);
            }
    }

    splitCos.resize (half);
    splitSin.resize (half);
    for (std::size_t k = 0; k < half; ++k)
    {
        const double angle = twoPi * (double)k / (double)size;
        splitCos[k] = (float)std::cos (angle);
        splitSin[k] = (float)std::sin (angle);
    }

    for (auto& buffer : workRe)
        buffer.resize (half);
    for (auto& buffer : workIm)
        buffer.resize (half);
}

float* StockhamFFT::startRe() noexcept
{
    return workRe[passes.size() % 2].get();
}

float* StockhamFFT::startIm() noexcept
{
    return workIm[passes.size() % 2].get();
}

void StockhamFFT::runComplexPasses (float* re0, float* im0, float* re1, float* im1) noexcept
{
    // The data starts in buffer (pass count mod 2), so that the last pass writes buffer 0.
    float* re[2] = { re0, re1 };
    float* im[2] = { im0, im1 };
    std::size_t from = passes.size() % 2;

    for (const auto& pass : passes)
    {
        const std::size_t to = 1 - from;
        const auto s = (std::size_t)pass.stride;
        const auto m = (std::size_t)pass.groups;

        if (pass.radix == 2)
            radix2LastPass (re[from], im[from], re[to], im[to], s);
        else if (m == 1)
            radix4LastPass (re[from], im[from], re[to], im[to], s);
        else if (s == 1)
            radix4FirstPass (re[from], im[from], re[to], im[to], m, twiddles.get() + pass.twiddleOffset);
        else
            radix4Pass (re[from], im[from], re[to], im[to], s, m, twiddles.get() + pass.twiddleOffset);

        from = to;
    }
}

void StockhamFFT::forwardSplitStep (float* __restrict re, float* __restrict im) noexcept
{
    // Z = FFT of z[j] = x[2j] + i x[2j+1]. With E = (Z[k] + conj Z[N-k]) / 2 (even samples) and
    // O = (Z[k] - conj Z[N-k]) / 2i (odd samples): X[k] = E + e^(-2 pi i k / n) O.
    const float* __restrict zr = workRe[0].get();
    const float* __restrict zi = workIm[0].get();
    const float* __restrict c = splitCos.get();
    const float* __restrict s = splitSin.get();
    const std::size_t n = half;

    for (std::size_t k = 1; k < n; ++k)
    {
        const float ar = zr[k], ai = zi[k];
        const float br = zr[n - k], bi = zi[n - k];
        const float sumR = ar + br, difR = ar - br;
        const float sumI = ai + bi, difI = ai - bi;
        re[k] = 0.5f * (sumR + c[k] * sumI - s[k] * difR);
        im[k] = 0.5f * (difI - c[k] * difR - s[k] * sumI);
    }

    const float dc = zr[0] + zi[0];
    const float nyquist = zr[0] - zi[0];
    re[0] = dc;
    im[0] = nyquist;
}

void StockhamFFT::inverseMergeStep (const float* __restrict re, const float* __restrict im,
                                    float nyquist) noexcept
{
    // Inverse of forwardSplitStep, times 2: Z[k] = (X[k] + conj X[N-k]) + i (X[k] - conj X[N-k]) e^(2 pi i k
    // / n). The passes then run with real and imaginary arrays exchanged, which turns them into the
    // (unnormalised) inverse transform.
    float* __restrict zr = startRe();
    float* __restrict zi = startIm();
    const float* __restrict c = splitCos.get();
    const float* __restrict s = splitSin.get();
    const std::size_t n = half;

    for (std::size_t k = 1; k < n; ++k)
    {
        const float xr = re[k], xi = im[k];
        const float yr = re[n - k], yi = im[n - k];
        const float difR = xr - yr, sumI = xi + yi;
        zr[k] = (xr + yr) - (difR * s[k] + sumI * c[k]);
        zi[k] = (xi - yi) + (difR * c[k] - sumI * s[k]);
    }

    zr[0] = re[0] + nyquist;
    zi[0] = re[0] - nyquist;
}

void StockhamFFT::interleaveOutput (float* __restrict data, float scale) noexcept
{
    // After the exchanged passes the real parts sit in workRe[0] and the imaginary parts in workIm[0].
    const float* __restrict zr = workRe[0].get();
    const float* __restrict zi = workIm[0].get();

    for (std::size_t j = 0; j < half; ++j)
    {
        data[2 * j] = zr[j] * scale;
        data[2 * j + 1] = zi[j] * scale;
    }
}

void StockhamFFT::fftPacked (const float* __restrict data, float* re, float* im) noexcept
{
    float* __restrict zr = startRe();
    float* __restrict zi = startIm();

    for (std::size_t j = 0; j < half; ++j)
    {
        zr[j] = data[2 * j];
        zi[j] = data[2 * j + 1];
    }

    runComplexPasses (workRe[0].get(), workIm[0].get(), workRe[1].get(), workIm[1].get());
    forwardSplitStep (re, im);
}

void StockhamFFT::ifftPackedUnscaled (float* data, const float* re, const float* im) noexcept
{
    inverseMergeStep (re, im, im[0]);
    runComplexPasses (workIm[0].get(), workRe[0].get(), workIm[1].get(), workRe[1].get());
    interleaveOutput (data, 1.0f);
}

void StockhamFFT::fft (const float* data, float* re, float* im) noexcept
{
    fftPacked (data, re, im);
    re[half] = im[0];
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void StockhamFFT::ifft (float* data, const float* re, const float* im) noexcept
{
    inverseMergeStep (re, im, re[half]);
    runComplexPasses (workIm[0].get(), workRe[0].get(), workIm[1].get(), workRe[1].get());
    interleaveOutput (data, 1.0f / (float)size);
}

std::unique_ptr<AudioFFTImpl> createAudioFFTImpl()
{
    return std::make_unique<StockhamFFT>();
}

} // namespace zarnik::details

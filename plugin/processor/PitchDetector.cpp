/*
 * Finds a block's period from its autocorrelation. prepare sizes an FFT of twice the block and
 * every buffer. detectPitch zero-pads the block, turns its power spectrum back into the
 * autocorrelation and has findKeyMaxima list the highest peak of each positive lobe after lag 0.
 * It then refines those peaks and picks the period.
 */
#include "plugin/processor/PitchDetector.h"

#include <algorithm>
#include <limits>

void PitchDetector::prepare (double newSampleRate, int blockSize)
{
    sampleRate = static_cast<float> (static_cast<int> (newSampleRate));

    if (blockSize < 1 || !juce::isPowerOfTwo (blockSize))
    {
        enabled = false;
        return;
    }

    frameSize = static_cast<std::size_t> (blockSize);
    // The FFT is twice the block, so the zero-padded half keeps lags up to frameSize from wrapping
    // around.
    fftSize = 2 * frameSize;
    fft.init (fftSize);

    const auto bins = zarnik::RealFFT::complexSize (fftSize);
    spectrumRe.assign (bins, 0.0f);
    spectrumIm.assign (bins, 0.0f);
    correlation.assign (fftSize, 0.0f);
    frame.assign (fftSize, 0.0f);

    // Every lobe holds at most one maximum, and a lobe spans at least two lags.
    maxima.assign (fftSize / 2 + 1, 0);
    candidates.assign (fftSize / 2 + 1, {});
    enabled = true;
}

float PitchDetector::detectPitch (const float* left, int numSamples) noexcept
{
    if (!enabled || left == nullptr)
        return 0.0f;

    // A negative count gives an all-zero frame.
    const auto available = static_cast<std::size_t> (std::max (0, numSamples));
    const auto taken = std::min (available, frameSize);
    std::copy (left, left + taken, frame.begin());
    std::fill (frame.begin() + static_cast<std::ptrdiff_t> (taken), frame.end(), 0.0f);

    // The autocorrelation is the inverse transform of the power spectrum; with half the frame
    // zero, its first frameSize lags are the linear (not circular) autocorrelation of the block.
    fft.fft (frame.data(), spectrumRe.data(), spectrumIm.data());
    for (std::size_t k = 0; k < spectrumRe.size(); ++k)
    {
        spectrumRe[k] = spectrumRe[k] * spectrumRe[k] + spectrumIm[k] * spectrumIm[k];
        spectrumIm[k] = 0.0f;
    }
    fft.ifft (correlation.data(), spectrumRe.data(), spectrumIm.data());

    findKeyMaxima();

    const auto& a = correlation;
    std::size_t numCandidates = 0;
    auto highest = std::numeric_limits<float>::lowest();

    for (std::size_t m = 0; m < numMaxima; ++m)
    {
        // findKeyMaxima keeps every index within 1..fftSize - 2, so both neighbours exist.
        const auto i = maxima[m];
        highest = std::max (highest, a[i]);
        if (!(a[i] > smallestPeak))
            continue;

        // Parabolic interpolation through the peak and its two neighbours.
        const auto den = a[i + 1] + a[i - 1] - 2.0f * a[i];
        const auto delta = a[i - 1] - a[i + 1];
        Candidate candidate{ static_cast<float> (i), a[i] };
        // Example: neighbours 1 and 1.5 around a peak of 2 give den = -1.5 and delta = -0.5, so
        // the lag becomes i + 0.167 and the height about 2.021.
        if (den != 0.0f)
            candidate = { static_cast<float> (i) + delta / (2.0f * den),
                          a[i] - delta * delta / (8.0f * den) };

        candidates[numCandidates++] = candidate;
        highest = std::max (highest, candidate.height);
    }

    if (numCandidates == 0)
        return -1.0f;

    // The earliest lag within 93 % of the strongest wins, which favours the period over its
    // multiples.
    const auto cutoff = static_cast<float> (highest * candidateThreshold);
    float period = 0.0f;
    for (std::size_t c = 0; c < numCandidates; ++c)
    {
        if (candidates[c].height >= cutoff)
        {
            period = candidates[c].lag;
            break;
        }
    }

    // Example: at 48000 Hz a period of 100 lags gives 480 Hz.
    const auto pitch = period > 0.0f ? sampleRate / period : 0.0f;
    return pitch > lowestPitchHz ? pitch : -1.0f;
}

void PitchDetector::findKeyMaxima() noexcept
{
    const auto& a = correlation;
    const auto last = fftSize - 1;
    numMaxima = 0;

    // Skip the lobe around lag 0, then any non-positive stretch after it.
    std::size_t pos = 0;
    // This skip is capped at a third of the lags, so a correlation that stays positive still
    // leaves lags to search.
    while (pos < last / 3 && a[pos] > 0.0f)
        ++pos;
    while (pos < last && a[pos] <= 0.0f)
        ++pos;
    if (pos >= last)
        return;
    if (pos == 0)
        pos = 1;

    std::size_t best = 0;
    while (pos < last)
    {
        // Only a lobe's highest maximum is kept; best 0 means none yet, since lag 0 is never
        // examined.
        if (a[pos] > a[pos - 1] && a[pos] >= a[pos + 1] && (best == 0 || a[pos] > a[best]))
            best = pos;

        ++pos;
        // A non-positive lag closes the lobe and records its best maximum.
        if (pos < last && a[pos] <= 0.0f)
        {
            if (best > 0)
            {
                maxima[numMaxima++] = best;
                best = 0;
            }
            while (pos < last && a[pos] <= 0.0f)
                ++pos;
        }
    }

    if (best > 0)
        maxima[numMaxima++] = best;
}

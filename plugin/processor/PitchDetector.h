#pragma once

#include "framework/dsp/RealFFT.h"

#include <cstddef>
#include <vector>

/**
    Estimates the fundamental frequency of one block with the McLeod pitch method (McLeod and Wyvill,
    "A Smarter Way to Find Pitch", 2005): the autocorrelation of the zero-padded block through a real
    FFT, the highest peak of each positive lobe as a candidate, parabolic refinement, and the first
    candidate within 93 % of the strongest one as the period.

    prepare() allocates every buffer the detector uses; detectPitch() runs on the audio thread and
    allocates nothing, takes no lock and reads only the samples it is given.
*/
class PitchDetector
{
public:
    PitchDetector() = default;

    /** Sizes the detector for blocks of blockSize samples at sampleRate (truncated to whole Hz).
        A block size that is neither 1 nor a power of two disables the detector until the next
        prepare. Allocates; call it while audio processing is stopped. */
    void prepare (double sampleRate, int blockSize);

    /** The pitch in Hz (above 20) of the first numSamples samples at left; -1 when no pitch is
        found; 0 when the detector is disabled or left is null. At most frameSize samples are read;
        a shorter block is padded with zeros. Audio thread. */
    float detectPitch (const float* left, int numSamples) noexcept;

    /** True after a prepare with a usable block size. */
    bool isEnabled() const noexcept { return enabled; }

    /** Pitch below which a result counts as no pitch, in Hz. */
    static constexpr float lowestPitchHz = 20.0f;
    /** A candidate must reach this fraction of the strongest peak to be taken as the period. */
    static constexpr float candidateThreshold = 0.93f;
    /** Correlation peaks at or below this unnormalised value are not candidates (a level gate). */
    static constexpr float smallestPeak = 0.5f;

private:
    struct Candidate
    {
        float lag, height;
    };

    void findKeyMaxima() noexcept;

    bool enabled = false;
    std::size_t frameSize = 0;
    zarnik::RealFFT fft;
    std::size_t fftSize = 0;
    std::vector<float> spectrumRe, spectrumIm;
    std::vector<float> correlation;
    float sampleRate = 44100.0f;

    // Working storage of detectPitch, sized by prepare.
    std::vector<float> frame;
    std::vector<std::size_t> maxima;
    std::size_t numMaxima = 0;
    std::vector<Candidate> candidates;
};

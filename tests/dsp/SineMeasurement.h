#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace orvane::test
{

constexpr double pi = 3.141592653589793;

/** A sine of frequencyHz at sampleRate, starting at phase 0. */
inline std::vector<float> makeSine (double frequencyHz, double sampleRate, int numSamples,
                                    double amplitude = 1.0)
{
    std::vector<float> samples (static_cast<std::size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        samples[static_cast<std::size_t> (i)] = static_cast<float> (
            amplitude * std::sin (2.0 * pi * frequencyHz * static_cast<double> (i) / sampleRate));
    return samples;
}

/**
    Amplitude and phase of the component at frequencyHz in the last windowSamples samples of a signal,
    by correlation with a sine and a cosine. Exact for a steady sinusoid when the window holds a whole
    number of its periods.
*/
inline std::complex<double> measureComponent (const std::vector<float>& signal, double frequencyHz,
                                              double sampleRate, int windowSamples)
{
    const auto start = static_cast<int> (signal.size()) - windowSamples;
    double sineSum = 0.0, cosineSum = 0.0;

    for (int i = start; i < static_cast<int> (signal.size()); ++i)
    {
        const auto phase = 2.0 * pi * frequencyHz * static_cast<double> (i) / sampleRate;
        sineSum += static_cast<double> (signal[static_cast<std::size_t> (i)]) * std::sin (phase);
        cosineSum += static_cast<double> (signal[static_cast<std::size_t> (i)]) * std::cos (phase);
    }

    return { 2.0 * sineSum / windowSamples, 2.0 * cosineSum / windowSamples };
}

/** Gain of a processor (in place over a buffer) for a unit sine at frequencyHz, measured after it has
    settled. */
inline double measureGain (const std::function<void (std::vector<float>&)>& process, double frequencyHz,
                           double sampleRate, int settleSamples, int windowSamples)
{
    auto signal = makeSine (frequencyHz, sampleRate, settleSamples + windowSamples);
    process (signal);
    return std::abs (measureComponent (signal, frequencyHz, sampleRate, windowSamples));
}

} // namespace orvane::test

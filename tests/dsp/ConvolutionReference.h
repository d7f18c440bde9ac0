#pragma once

// Independent answers and signal helpers for the convolution tests.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace orvane::test
{

/** y[n] = sum_k h[k] x[n - k] for n < x.size(), in double precision. */
inline std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        const double coefficient = h[k];
        if (coefficient == 0.0)
            continue;
        for (std::size_t n = k; n < x.size(); ++n)
            y[n] += coefficient * (double)x[n - k];
    }
    return y;
}

inline std::vector<float> randomSignal (std::size_t length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> signal (length);
    for (auto& sample : signal)
        sample = distribution (generator);
    return signal;
}

/** A random response with an exponentially decaying envelope, like a struck gong's. */
inline std::vector<float> decayingResponse (std::size_t length, unsigned seed)
{
    auto response = randomSignal (length, seed);
    for (std::size_t i = 0; i < length; ++i)
        response[i] *= (float)std::exp (-3.0 * (double)i / (double)length);
    response[0] = 1.0f;
    return response;
}

/** Random call lengths from minimum to maximum that add up to total. */
inline std::vector<int> randomCallLengths (int total, int minimum, int maximum, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> distribution (minimum, maximum);
    std::vector<int> lengths;
    for (int sum = 0; sum < total;)
    {
        const int length = std::min (distribution (generator), total - sum);
        lengths.push_back (length);
        sum += length;
    }
    return lengths;
}

/** Runs process (input, output, length) over x in calls of the given lengths. */
inline std::vector<float> runInCalls (const std::vector<float>& x, const std::vector<int>& callLengths,
                                      const std::function<void (const float*, float*, int)>& process)
{
    std::vector<float> y (x.size(), 0.0f);
    std::size_t position = 0;
    for (auto length : callLengths)
    {
        process (x.data() + position, y.data() + position, length);
        position += (std::size_t)length;
    }
    return y;
}

/** Largest |a - b| divided by the largest |b|. */
inline double relativeMaxError (const std::vector<float>& a, const std::vector<double>& b)
{
    double peak = 0.0, error = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i)
    {
        peak = std::max (peak, std::abs (b[i]));
        error = std::max (error, std::abs ((double)a[i] - b[i]));
    }
    return peak > 0.0 ? error / peak : error;
}

} // namespace orvane::test

/*
 * Implements the sample voice. Filling decodes the reader's whole sample into a buffer; prepare,
 * prepareFromReader and setSpeed then fix the read increment per output sample (file rate / host
 * rate x speed). Both reading paths share the read positions, the gain and balance ramps and the
 * atomic flags. getNextSample advances only channel 0, while addNextStereoSample advances each
 * decoded channel through readChannel, which also runs a second, fading head across the loop seam.
 * A rewind from another thread only sets a request that the next read of either path applies
 * first.
 */
#include "framework/core/Playback.h"

#include "framework/dsp/detail/RampUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarnik
{

namespace
{
// Floor of the read increment, so a speed of 0 or below still moves forward: speed 0 gives a rate
// of 0.001.
constexpr double minRate = 0.001;
constexpr double smootherSeconds = 0.01;
constexpr float centreBalance = 0.5f;
constexpr int randomStartMargin = 100;
constexpr double msPerSecond = 1000.0;
} // namespace

Playback::Playback()
{
    detail::setImmediately (gain, 1.0f);
    detail::setImmediately (balance, centreBalance);
    formatManager.registerBasicFormats();
}

Playback::~Playback() = default;

void Playback::setReader (std::unique_ptr<juce::AudioFormatReader> newReader) noexcept
{
    reader = std::move (newReader);
}

void Playback::prepareFromReader (bool autoplay)
{
    if (reader == nullptr)
    {
        playing = false;
        loaded = false;
        return;
    }

    fileRate = reader->sampleRate;
    // Only the first maxChannels channels are kept: a six-channel file decodes its first two.
    numChannels = static_cast<int> (std::min (reader->numChannels, static_cast<unsigned int> (maxChannels)));
    // Clamps the reader's length into the int range; a negative length becomes 0.
    length = static_cast<int> (
        juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), reader->lengthInSamples));
    ratio = fileRate / hostRate;
    moveToStart();

    buffer.setSize (numChannels, length);
    buffer.clear();
    if (numChannels > 0 && length > 0)
        reader->read (&buffer, 0, length, 0, true, true);

    // Keeps the speed at the single precision that setSpeed stores.
    speed = static_cast<double> (static_cast<float> (speed));
    updateRate();
    updateFadeSamples();
    loaded = true;
    playing = autoplay;
}

void Playback::prepare (double newHostRate) noexcept
{
    jassert (newHostRate > 0.0);
    hostRate = newHostRate;
    ratio = fileRate / hostRate;
    updateRate();
    gain.prepare (newHostRate, smootherSeconds);
    balance.prepare (newHostRate, smootherSeconds);
    updateFadeSamples();
}

void Playback::startAtRandomPosition() noexcept
{
    const auto end = length - randomStartMargin;
    // juce::Range (1, end) needs end > 1: with length 150, end is 50 and the start lands in [1,
    // 50).
    if (end > 1)
        position[0] = static_cast<double> (random.nextInt (juce::Range<int> (1, end)));

    // Every channel starts at channel 0's position, with no crossfade tail running.
    for (int c = 0; c < maxChannels; ++c)
    {
        position[static_cast<std::size_t> (c)] = position[0];
        tailPosition[static_cast<std::size_t> (c)] = position[0];
        tailRemaining[static_cast<std::size_t> (c)] = 0;
    }
}

void Playback::rewind() noexcept
{
    finished = false;
    rewindRequested = true;
}

float Playback::getNextSample() noexcept
{
    applyPendingRewind();

    // An empty sample plays nothing, looping or not: there is nothing to wrap around.
    if (!playing.load (std::memory_order_relaxed) || numChannels == 0 || length < 1)
        return 0.0f;

    const auto g = gain.getNext();
    if (g <= 0.0f)
        return 0.0f;

    auto& place = position[0];
    // Neighbours and fraction for the linear blend: place 10.25 gives i 10, j 11, f 0.25.
    const auto i = static_cast<int> (std::floor (place));
    auto j = i + 1;
    const auto f = static_cast<float> (place - static_cast<double> (i));

    if (loop.load (std::memory_order_relaxed))
    {
        if (finished.load (std::memory_order_relaxed))
            finished = false;

        // At the last sample the blend's partner is sample 0, so the loop joins end to start.
        if (j >= length)
            j -= length;

        place += rate;
        // fmod keeps the overshoot: length 100 and place 100.5 give 0.5.
        if (place >= static_cast<double> (length))
            place = std::fmod (place, static_cast<double> (length));
    }
    else
    {
        // A one-shot read stops once the next neighbour or the next position would lie past the
        // end.
        if (j >= length)
        {
            finished = true;
            return 0.0f;
        }

        place += rate;
        if (place >= static_cast<double> (length))
        {
            finished = true;
            return 0.0f;
        }
    }

    const auto* samples = buffer.getReadPointer (0);
    const auto s = samples[i] * (1.0f - f) + samples[j] * f;

    const auto b = balance.getNext();
    // On this mono path the balance only attenuates above centre: b 0.75 gives s x g x 0.5; below
    // 0.5 the sample passes unchanged.
    return b >= centreBalance ? s * g * 2.0f * (1.0f - b) : s * g;
}

void Playback::addNextStereoSample (float& left, float& right) noexcept
{
    applyPendingRewind();

    if (!playing.load (std::memory_order_relaxed) || numChannels == 0 || length < 1)
        return;

    const auto g = gain.getNext();
    if (g <= 0.0f)
        return;

    if (!loop.load (std::memory_order_relaxed))
    {
        const auto i = static_cast<int> (std::floor (position[0]));
        if (i + 1 >= length || position[0] + rate >= static_cast<double> (length))
        {
            finished = true;
            return;
        }
    }
    else if (finished.load (std::memory_order_relaxed))
    {
        finished = false;
    }

    const auto first = readChannel (0);
    const auto second = numChannels > 1 ? readChannel (1) : first;
    left += first * g;
    right += second * g;

    const auto b = balance.getNext();
    // Scales all of left or right, including what they held before the call: b 0.25 halves right.
    if (b < centreBalance)
        right *= 2.0f * b;
    else
        left *= 2.0f * (1.0f - b);
}

void Playback::setSpeed (float newSpeed) noexcept
{
    speed = static_cast<double> (newSpeed);
    updateRate();
}

void Playback::updateRate() noexcept
{
    const auto r = ratio * speed;
    rate = r > minRate ? r : minRate;
}

void Playback::updateFadeSamples() noexcept
{
    // With fadeMs 10 and hostRate 48000 this gives 480; a negative result becomes 0.
    const auto samples = std::floor (fadeMs / msPerSecond * hostRate);
    auto f =
        samples > 0.0
            ? static_cast<int> (std::min (samples, static_cast<double> (std::numeric_limits<int>::max())))
            : 0;
    // A fade as long as the sample is cut to half of it: length 300 gives 150.
    if (f >= length)
        f = length / 2;
    fadeSamples = f;
}

void Playback::applyPendingRewind() noexcept
{
    // The relaxed load skips the exchange when nothing is pending; the exchange applies each
    // request once.
    if (rewindRequested.load (std::memory_order_relaxed) && rewindRequested.exchange (false))
    {
        moveToStart();
        finished = false;
    }
}

void Playback::moveToStart() noexcept
{
    position.fill (0.0);
    tailPosition.fill (0.0);
    tailRemaining.fill (0);
}

float Playback::readChannel (int channel) noexcept
{
    const auto c = static_cast<std::size_t> (channel);
    auto& place = position[c];
    auto value = interpolate (channel, place);

    if (tailRemaining[c] > 0)
    {
        // Rises from 0 by 1 / fadeSamples per sample as the tail runs out; fadeSamples is above 0
        // whenever a tail exists.
        const auto fadeIn =
            static_cast<float> (fadeSamples - tailRemaining[c]) / static_cast<float> (fadeSamples);
        value = value * fadeIn + interpolate (channel, tailPosition[c]) * (1.0f - fadeIn);
        tailPosition[c] += rate;
        --tailRemaining[c];
    }

    place += rate;

    if (loop.load (std::memory_order_relaxed))
    {
        const auto lengthSamples = static_cast<double> (length);

        if (fadeSamples > 0)
        {
            // Past the start of the fade zone the read jumps back to the start and fades in, while a
            // second head plays the end of the sample out.
            const auto fadeStart = lengthSamples - static_cast<double> (fadeSamples);
            if (place >= fadeStart)
            {
                tailPosition[c] = place;
                tailRemaining[c] = fadeSamples;
                // With length 1000 and fadeSamples 100, fadeStart is 900: place 900.5 restarts at
                // 0.5 while the tail plays 900.5 onward for 100 samples.
                place = std::fmod (place - fadeStart, fadeStart);
            }
        }
        else if (place >= lengthSamples)
        {
            place = std::fmod (place, lengthSamples);
        }
    }

    return value;
}

float Playback::interpolate (int channel, double place) const noexcept
{
    auto i = static_cast<int> (std::floor (place));
    const auto f = static_cast<float> (place - static_cast<double> (i));
    // Wraps indices into [0, length), because a tail can run past the end: 1000.5 reads sample 0.
    i %= length;
    if (i < 0)
        i += length;
    const auto j = i + 1 >= length ? i + 1 - length : i + 1;

    const auto* samples = buffer.getReadPointer (channel);
    return samples[i] * (1.0f - f) + samples[j] * f;
}

} // namespace zarnik

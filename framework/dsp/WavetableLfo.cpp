/*
 * Oscillator that reads precomputed one-cycle tables at a position advancing tableIncrement points
 * per tick. The constructor builds the tables and prepare sets the rate-dependent increment, depth
 * glide and output-smoother coefficients. Each tick calls step: it applies a pending phase jump,
 * wraps the position, redraws random levels on a wrap, interpolates the chosen table and feeds a
 * one-pole smoother. tickBipolar and tickUnipolar then scale by the depth ramp. Every rate setter
 * goes through updateIncrement, and the position, smoother memory and countdown persist between
 * ticks.
 */
#include "framework/dsp/WavetableLfo.h"

#include "framework/dsp/detail/RampUtilities.h"

#include <algorithm>
#include <cmath>

namespace zarnik
{

namespace
{
constexpr float minRateHz = 0.01f;
constexpr double depthGlideSeconds = 0.01;
constexpr double outputCutoffHz = 100.0;
constexpr double twoPi = 6.283185307179586;
constexpr float twoPiFloat = 6.2831853f;
// At 120 bpm and multiplier 1 the rate is 0.5 Hz.
constexpr float beatsPerCycle = 240.0f; // four beats of 60 s
constexpr int halfCycle = WavetableLfo::cycleLength / 2;
constexpr int quarterCycle = WavetableLfo::cycleLength / 4;
constexpr float cycleLengthFloat = static_cast<float> (WavetableLfo::cycleLength);
} // namespace

WavetableLfo::WavetableLfo()
{
    // Builds tables 0 to 4; the constant table stays at zero until buildTable
    // (constantTableIndex).
    for (int table = 0; table <= static_cast<int> (Waveform::randomSteps); ++table)
        buildTable (table);

    // Rate 1 at 44.1 kHz: 1024 / 44100 ≈ 0.0232 points per tick.
    updateIncrement();
    depth.setTarget (1.0f);
}

void WavetableLfo::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    updateIncrement();
    depth.prepare (newSampleRate, depthGlideSeconds);
    // At 44.1 kHz the feedback ≈ 0.9859 and the input weight ≈ 0.0141; before prepare the member
    // initial values apply instead.
    poleFeedback = std::exp (-twoPi * outputCutoffHz / newSampleRate);
    poleInput = 1.0 - poleFeedback;
}

void WavetableLfo::setRate (float hz) noexcept
{
    // The raw value is compared before the floor, so a NaN always continues, fails the test below
    // and becomes 0.01.
    if (hz == rate)
        return;

    rate = hz > minRateHz ? hz : minRateHz;
    updateIncrement();
}

void WavetableLfo::setRateDirect (float hz) noexcept
{
    // A zero rate freezes the position; a negative one makes step restart the cycle at 0 each
    // tick.
    rate = hz;
    updateIncrement();
}

void WavetableLfo::setTempoSync (bool force, float bpm, float multiplier) noexcept
{
    // The stored start values (120.123, 1) mean a first unforced call is skipped only if it passes
    // exactly those.
    if (!force && bpm == lastBpm && multiplier == lastMultiplier)
        return;

    lastBpm = bpm;
    lastMultiplier = multiplier;
    // setRate applies the 0.01 Hz floor and its own change test.
    setRate (multiplier * bpm / beatsPerCycle);
}

void WavetableLfo::buildTable (int table) noexcept
{
    switch (table)
    {
    case static_cast<int> (Waveform::sine):
        for (int k = 0; k < tableSize; ++k)
            sineTable[static_cast<std::size_t> (k)] =
                std::sin (twoPiFloat * static_cast<float> (k) / cycleLengthFloat);
        sineTable[0] = 0.0f;
        break;

    case static_cast<int> (Waveform::triangle):
        // Peaks at k = 256 (1) and k = 768 (-1); k = 512 is 0 and k = 1023 is -1/256.
        for (int k = 0; k < cycleLength; ++k)
        {
            float value = 0.0f;
            if (k < quarterCycle)
                value = static_cast<float> (k);
            else if (k < halfCycle)
                value = static_cast<float> (halfCycle - k);
            else if (k < halfCycle + quarterCycle)
                value = -static_cast<float> (k - halfCycle);
            else
                value = static_cast<float> (k - cycleLength);
            triangleTable[static_cast<std::size_t> (k)] = value / static_cast<float> (quarterCycle);
        }
        // The guard point is read only when interpolating from point 1023.
        triangleTable[cycleLength] = 0.0f;
        break;

    case static_cast<int> (Waveform::rampUp):
        for (int k = 0; k < cycleLength; ++k)
            rampTable[static_cast<std::size_t> (k)] =
                2.0f * static_cast<float> (k) / static_cast<float> (cycleLength - 1) - 1.0f;
        rampTable[cycleLength] = 0.0f;
        break;

    case static_cast<int> (Waveform::square):
        for (int k = 0; k < cycleLength; ++k)
            squareTable[static_cast<std::size_t> (k)] = k < halfCycle ? 1.0f : -1.0f;
        squareTable[cycleLength] = 0.0f;
        break;

    case static_cast<int> (Waveform::randomSteps):
        drawRandomLevels();
        break;

    case constantTableIndex:
        constantTable.fill (-1.0f);
        break;

    default:
        break;
    }
}

// Keeps the value without depth as the last output, whereas tickUnipolar keeps it with depth.
float WavetableLfo::tickBipolar (Waveform waveform) noexcept
{
    const auto smoothed = step (waveform);
    lastOutput = static_cast<float> (smoothed);
    return lastOutput * depth.getNext();
}

float WavetableLfo::tickUnipolar (Waveform waveform) noexcept
{
    const auto smoothed = step (waveform);
    const auto unipolar = (static_cast<float> (smoothed) + 1.0f) * 0.5f;
    lastOutput = unipolar * depth.getNext();
    return lastOutput;
}

void WavetableLfo::advance (Waveform waveform, int count) noexcept
{
    // The depth ramp does not advance here, so a depth glide stays where it was.
    for (int i = 0; i < count; ++i)
        lastOutput = (static_cast<float> (step (waveform)) + 1.0f) * 0.5f;
}

// Example: 100 samples at 1 Hz and 44.1 kHz give 0.00227 cycles, about 2.32 points, so the
// position starts at floor (1024 - 2.32) = 1021 and arrives near 1024 as the jump to the offset
// fires.
void WavetableLfo::resetPhaseIn (int samples) noexcept
{
    phaseCountdown = samples;
    const auto cycles = static_cast<double> (samples) * static_cast<double> (rate) / sampleRate;
    const auto fraction = cycles - std::floor (cycles);
    const auto place = static_cast<long long> (std::floor (
        static_cast<double> (cycleLength) - fraction * cycleLength + static_cast<double> (phaseOffset)));
    // Keeps the start in [0, 1023] when the offset pushes the place past one cycle.
    auto wrapped = place % cycleLength;
    if (wrapped < 0)
        wrapped += cycleLength;
    position = static_cast<float> (wrapped);
}

void WavetableLfo::setPhaseOffset (float points) noexcept
{
    // Clamped just below 1024 so the offset is always a valid place; non-finite values give 0.
    phaseOffset =
        std::isfinite (points) ? std::clamp (points, 0.0f, std::nextafter (cycleLengthFloat, 0.0f)) : 0.0f;
}

void WavetableLfo::setDepth (float target) noexcept
{
    depth.setTarget (target);
}

void WavetableLfo::snapDepth() noexcept
{
    detail::snapToTarget (depth);
}

void WavetableLfo::setRandomSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
    drawRandomLevels();
}

float WavetableLfo::getTableValue (int table, int index) const noexcept
{
    // Out-of-range indices read the nearest end entry, 0 or the guard at 1024.
    const auto i = static_cast<std::size_t> (std::clamp (index, 0, tableSize - 1));
    switch (table)
    {
    case 0:
        return sineTable[i];
    case 1:
        return triangleTable[i];
    case 2:
        return rampTable[i];
    case 3:
        return squareTable[i];
    case 4:
        return randomTable[i];
    case 5:
        return constantTable[i];
    default:
        return 0.0f;
    }
}

double WavetableLfo::step (Waveform waveform) noexcept
{
    float place = position;
    // The jump happens once: -1 disarms the countdown, and a negative countdown means no jump is
    // pending.
    if (phaseCountdown == 0)
    {
        place = phaseOffset;
        phaseCountdown = -1;
    }
    else if (phaseCountdown > 0)
    {
        --phaseCountdown;
    }

    bool wrapped = false;
    // One subtraction: 1030.5 becomes 6.5. A place still beyond one cycle (an increment over 1024
    // per tick) restarts at 0.
    if (place >= cycleLengthFloat)
    {
        place -= cycleLengthFloat;
        if (place >= cycleLengthFloat)
            place = 0.0f;
        wrapped = true;
    }
    else if (!(place >= 0.0f))
    {
        // Only a negative rate given to setRateDirect (or a NaN) gets here; restart the cycle.
        place = 0.0f;
        wrapped = true;
    }
    position = place;

    // Only a wrap redraws the levels; a phase jump does not.
    if (waveform == Waveform::randomSteps && wrapped)
        drawRandomLevels();

    // Keeps i + 1 within the guard point at 1024.
    const auto index = std::min (static_cast<int> (place), cycleLength - 1);
    const auto fraction = place - static_cast<float> (index);
    readIndex = index;
    readFraction = fraction;
    // The read uses the place before this advance.
    position = place + tableIncrement;

    const auto i = static_cast<std::size_t> (index);
    const auto interpolate = [i, fraction] (const Table& table) noexcept
    { return table[i] * (1.0f - fraction) + table[i + 1] * fraction; };

    // Unlisted waveform values feed the last output back into the smoother.
    float value = lastOutput;
    switch (waveform)
    {
    case Waveform::sine:
        value = interpolate (sineTable);
        break;
    case Waveform::triangle:
        value = interpolate (triangleTable);
        break;
    case Waveform::rampUp:
    case Waveform::rampUpAlias:
        value = interpolate (rampTable);
        break;
    case Waveform::square:
    case Waveform::squareAlias:
        value = interpolate (squareTable);
        break;
    case Waveform::randomSteps:
        // Read without interpolation, so each level holds for its half cycle; only the smoother
        // rounds the step.
        value = randomTable[i];
        break;
    case Waveform::rampDown:
    case Waveform::rampDownAlias:
        value = -interpolate (rampTable);
        break;
    case Waveform::invertedTriangle:
        value = -interpolate (triangleTable);
        break;
    default:
        break;
    }

    // Time constant 1 / (2 pi x 100 Hz) ≈ 1.6 ms, about 70 ticks at 44.1 kHz.
    output = poleInput * static_cast<double> (value) + poleFeedback * output;
    return output;
}

void WavetableLfo::updateIncrement() noexcept
{
    // Example: 2 Hz at 48 kHz gives 2048 / 48000 ≈ 0.0427 points per tick.
    tableIncrement = static_cast<float> (static_cast<double> (cycleLengthFloat * rate) / sampleRate);
}

void WavetableLfo::drawRandomLevels() noexcept
{
    // nextFloat is in [0, 1), so each level lies in [-1, 1).
    const auto first = 2.0f * random.nextFloat() - 1.0f;
    const auto second = 2.0f * random.nextFloat() - 1.0f;
    std::fill (randomTable.begin(), randomTable.begin() + halfCycle, first);
    // The second level fills entries 512 to 1024, the guard point included.
    std::fill (randomTable.begin() + halfCycle, randomTable.end(), second);
}

} // namespace zarnik

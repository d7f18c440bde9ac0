#pragma once

#include "framework/core/LinearRamp.h"

#include <juce_core/juce_core.h>

#include <array>

namespace zarnik
{

/**
    Table-reading low-frequency oscillator: five waveforms precomputed in 1025-point tables, read by a
    position that advances 1024 points per cycle with linear interpolation, then a one-pole smoother at
    100 Hz and a smoothed depth. It runs in a bipolar ([-1, 1]) or a unipolar ([0, 1]) form.

    The random-step table holds two random levels (one per half cycle) and draws a new pair each time
    the position wraps; its generator is seeded from the clock, and setRandomSeed makes it repeatable.

    Plain value type (about 25 kB of tables): allocates nothing and takes no lock. prepare runs while
    audio is stopped; everything else on the audio thread.
*/
class WavetableLfo
{
public:
    /** Which table a tick reads. Some waveforms have two numbers; both behave alike. */
    enum class Waveform : int
    {
        sine = 0,
        triangle = 1,
        rampUp = 2,
        square = 3,
        randomSteps = 4,
        squareAlias = 5,
        rampUpAlias = 6,
        rampDown = 7,
        invertedTriangle = 8,
        rampDownAlias = 9
    };

    /** Table index of buildTable that fills the constant table with -1. */
    static constexpr int constantTableIndex = 99;
    /** Points per cycle. */
    static constexpr int cycleLength = 1024;
    /** Entries per table: one cycle plus the guard point read by the interpolation. */
    static constexpr int tableSize = cycleLength + 1;

    /** 1 Hz at 44.1 kHz; the depth glides from 0.01 to 1 over 441 ticks; the first tick reads at the
        phase offset (0). */
    WavetableLfo();

    /** Stores the rate, recomputes the table increment, snaps the depth (10 ms glide from now on) and
        sets the output smoother to 100 Hz. */
    void prepare (double newSampleRate) noexcept;

    /** New rate in Hz; values of 0.01 or less (and NaN) give 0.01. An unchanged rate does nothing. */
    void setRate (float hz) noexcept;

    /** Stores the rate as given, without the floor or the change test. */
    void setRateDirect (float hz) noexcept;

    /** Rate from the tempo: multiplier x bpm / 240 Hz (one cycle per four beats at multiplier 1).
        Unchanged values do nothing unless force is set. */
    void setTempoSync (bool force, float bpm, float multiplier) noexcept;

    /** Rebuilds table 0 to 4 (4 draws two new random levels); constantTableIndex fills the constant
        table with -1; any other value does nothing. */
    void buildTable (int table) noexcept;

    /** One step; returns the smoothed value times the next depth value, in [-1, 1] at full depth. */
    float tickBipolar (Waveform waveform) noexcept;

    /** One step; returns (smoothed value + 1) / 2 times the next depth value, in [0, 1] at full depth. */
    float tickUnipolar (Waveform waveform) noexcept;

    /** Runs count unipolar steps; keeps the last unipolar value without depth as the last output. */
    void advance (Waveform waveform, int count) noexcept;

    /** Arms a countdown of samples ticks after which the position jumps to the phase offset, and places
        the position so that it meets the offset when the countdown ends. */
    void resetPhaseIn (int samples) noexcept;

    /** Position taken when a phase countdown ends, in table points [0, 1024). */
    void setPhaseOffset (float points) noexcept;

    /** Target of the depth (the output scale), which glides there over 10 ms once prepared. */
    void setDepth (float target) noexcept;

    /** Ends the depth glide at its target. */
    void snapDepth() noexcept;

    /** Reseeds the generator of the random-step table and draws its levels anew (for repeatable
        tests). */
    void setRandomSeed (juce::int64 seed) noexcept;

    /** Rate in Hz. */
    float getRate() const noexcept { return rate; }
    /** Read position in table points. */
    float getPosition() const noexcept { return position; }
    /** Integer part of the position last read, [0, 1023]. */
    int getReadIndex() const noexcept { return readIndex; }
    /** Table points per tick. */
    float getTableIncrement() const noexcept { return tableIncrement; }
    /** The last value handed out. */
    float getLastOutput() const noexcept { return lastOutput; }
    /** One entry of a table (0 to 4, or 5 for the constant table). */
    float getTableValue (int table, int index) const noexcept;

private:
    using Table = std::array<float, tableSize>;

    double step (Waveform waveform) noexcept;
    void updateIncrement() noexcept;
    void drawRandomLevels() noexcept;

    double poleInput = 0.9408354887059224;
    double poleFeedback = 0.059164511294077585;
    double output = 0.0;
    float position = 0.0f;
    float lastOutput = 0.0f;
    float phaseOffset = 0.0f;
    double sampleRate = 44100.0;
    float tableIncrement = 0.0f;
    LinearRamp<float> depth;
    Table sineTable{};
    Table triangleTable{};
    Table rampTable{};
    Table squareTable{};
    Table randomTable{};
    Table constantTable{};
    int readIndex = 0;
    float readFraction = 0.0f;
    float rate = 1.0f;
    float lastBpm = 120.123f;
    float lastMultiplier = 1.0f;
    juce::Random random;
    int phaseCountdown = 0;
};

} // namespace zarnik

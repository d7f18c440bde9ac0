#pragma once

#include "framework/core/LinearRamp.h"

namespace zarnik
{

/**
    Two-curve saturator for a stereo signal: each sample is bent by a transfer curve at a smoothed
    drive and normalised so that a full-scale input keeps the output level; two curves, A and B, are
    blended (parallel mode) or split by the sample's value (serial mode). The result is limited to
    +/-7.9.

    Plain value type: no allocation, no lock. Construction and prepare run while audio is stopped;
    the setters and processSample on the audio thread.
*/
class Waveshaper
{
public:
    /** Transfer curve f (y) of the driven sample y = x * drive, and its normaliser n (drive). */
    enum class Shape : int
    {
        rationalTanh = 0, ///< R (y), a rational approximation of tanh; n = R (drive)
        sinh = 1,         ///< sinh (y); n = sinh (drive)
        sineTanh = 2,     ///< R (gain * sin (y)) / tanh (1), the gain applied inside; n = sin (drive)
        linear = 3,       ///< y; n = drive
        floor = 4,        ///< floor (y); n = floor (drive)
        round = 5         ///< nearest integer to y, halves away from zero; n = round (drive)
    };

    /** The shaper's whole setting, applied at once by setParameters. */
    struct Settings
    {
        Shape shapeA = Shape::rationalTanh;
        Shape shapeB = Shape::rationalTanh;
        /** Drive of A, 0 to 1, mapped by A's shape. */
        float driveA = 0.0f;
        /** Drive of B, 0 to 1, mapped by B's shape. */
        float driveB = 0.0f;
        /** Share of A in parallel mode (0: only B, 1: only A); threshold source in serial mode. */
        float blend = 0.5f;
        /** Output level, linear gain. */
        float level = 1.0f;
        /** true: blend A and B; false: split by value. */
        bool parallel = true;
    };

    /** Largest magnitude the shaper hands out. */
    static constexpr float outputLimit = 7.9f;

    /** Both shapes rationalTanh at drive value 0, parallel, level 1, blend 0.5 (reached over 441
        samples). */
    Waveshaper() noexcept;

    /** Stores the rate; the level glides over 10 ms, drives and blend over 1 ms from now on; all four
        smoothers snap to their targets. */
    void prepare (double newSampleRate) noexcept;

    /** Snaps level and drives to their targets, then takes every value of the settings (new targets
        glide; unchanged ones do nothing). */
    void setParameters (const Settings& settings) noexcept;

    /** Curve of A; snaps level and drives to their targets (the drives are not remapped). */
    void setShapeA (Shape shape) noexcept;
    /** Curve of B; snaps level and drives to their targets (the drives are not remapped). */
    void setShapeB (Shape shape) noexcept;

    /** Drive value of A (0 to 1), mapped with A's shape; immediate snaps the smoother to it. */
    void setDriveA (float value, bool immediate) noexcept;
    /** Drive value of B (0 to 1), mapped with B's shape; immediate snaps the smoother to it. */
    void setDriveB (float value, bool immediate) noexcept;

    /** Share of A in parallel mode, 0 to 1 (stored as its complement, the weight of B). */
    void setBlend (float value) noexcept;

    /** Parallel (true) or serial (false) mode. */
    void setParallel (bool on) noexcept { parallel = on; }

    /** Output level (linear); immediate snaps the smoother to it. */
    void setLevel (float value, bool immediate) noexcept;

    /** One curve on one sample: 0 when drive is 0; otherwise the curve of A (or of B when useB) of
        x * drive, times gain (inside the saturation for sineTanh). */
    float shapeSample (bool useB, float drive, double x, double gain) const noexcept;

    /** Shapes one stereo sample in place. */
    void processSample (float& left, float& right) noexcept;

    /** Drive that a setter value gives for a shape; A's "other shapes" row starts at 2, B's at 1. */
    static float mapDrive (Shape shape, float value, bool forB) noexcept;

    /** Gain that normalises a curve at drive d to the level: level / n (d), or the level itself when d
        is 0 or n (d) is 0 or not a number. */
    static double normalisingGain (Shape shape, float drive, float level) noexcept;

    /** The rational tanh approximation R (y). */
    static double rationalTanh (double y) noexcept;

    float getDriveATarget() const noexcept { return driveA.target; }
    float getDriveBTarget() const noexcept { return driveB.target; }
    float getBlendTarget() const noexcept { return blend.target; }
    float getLevelTarget() const noexcept { return level.target; }

private:
    /** The normalising gain of one curve, recomputed only when its inputs change (the drives and the
        level stand still most of the time, and the normalisers cost a sinh or a division). */
    struct GainCache
    {
        Shape shape = Shape::rationalTanh;
        float drive = -1.0f;
        float level = 0.0f;
        double gain = 0.0;

        double get (Shape newShape, float newDrive, float newLevel) noexcept
        {
            if (newShape != shape || newDrive != drive || newLevel != level)
            {
                shape = newShape;
                drive = newDrive;
                level = newLevel;
                gain = normalisingGain (newShape, newDrive, newLevel);
            }
            return gain;
        }
    };

    Shape shapeA = Shape::rationalTanh;
    Shape shapeB = Shape::rationalTanh;
    bool parallel = true;
    double sampleRate = 44100.0;
    LinearRamp<float> level;
    LinearRamp<float> driveA;
    LinearRamp<float> driveB;
    LinearRamp<float> blend;
    GainCache gainA;
    GainCache gainB;
};

} // namespace zarnik

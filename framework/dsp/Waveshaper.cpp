/*
 * Bends each stereo sample through one or two transfer curves at a smoothed drive. mapDrive turns
 * a 0-to-1 setter value into a drive factor for each shape. normalisingGain divides the level by
 * the curve's own value at that drive, and a GainCache per curve stores the result. processSample
 * pulls level, drives and blend from their ramps once per sample. It mixes the two shaped signals
 * (parallel) or sends each sample to one curve by its value (serial), then clamps the result. The
 * setters only retarget or snap the ramps; shape changes snap level and drives first.
 */
#include "framework/dsp/Waveshaper.h"

#include "framework/dsp/detail/RampUtilities.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace zarnik
{

namespace
{
constexpr double levelGlideSeconds = 0.01;
// The blend reuses this 1 ms glide (see prepare).
constexpr double driveGlideSeconds = 0.001;
// Stored as the blend ramp's target directly; 0.5 is its own complement, so it matches what
// setBlend (0.5) would store.
constexpr float constructedBlend = 0.5f;

// Drive mappings of the setter value v (0 to 1).
constexpr float saturatingDriveScale = 20.0f; // rationalTanh and sinh: 20 v + 0.1
// Added in double after the scale: value 0 gives drive 0.1 and value 1 gives 20.1, so a zero
// setter never yields the drive of 0 that shapeSample silences.
constexpr double saturatingDriveOffset = 0.1;
constexpr float sineDriveScale = 20.0f;    // sineTanh: 20 v^2 + 1
constexpr float linearDriveScale = 10.0f;  // linear: 10 v^2 + 1
// A at value 0 gives 2 and at 1 gives 21; B gives 1 and 20.
constexpr float steppedDriveScale = 19.0f; // other shapes: 19 v + 2 for A, 19 v + 1 for B
constexpr float steppedDriveOffsetA = 2.0f;
constexpr float steppedDriveOffsetB = 1.0f;

/** 1 / tanh (1): brings the sine curve's saturated peak back to full scale. */
constexpr double inverseTanhOne = 1.31303528549933;

// Coefficients of the rational tanh approximation.
constexpr double rationalA = 0.821226666969744;
constexpr double rationalB = 0.893229853513558;
constexpr double rationalC = 2.45550750702956;
constexpr double rationalD = 0.814642734961073;
constexpr double rationalE = 2.44506634652299;
} // namespace

Waveshaper::Waveshaper() noexcept
{
    detail::setImmediately (level, 1.0f);
    // shapeA is still its initial rationalTanh here, so both drives snap to 0.1.
    setDriveA (0.0f, true);
    setDriveB (0.0f, true);
    blend.setTarget (constructedBlend);
}

void Waveshaper::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    level.prepare (newSampleRate, levelGlideSeconds);
    driveA.prepare (newSampleRate, driveGlideSeconds);
    driveB.prepare (newSampleRate, driveGlideSeconds);
    // The blend glides with the drives, not with the level.
    blend.prepare (newSampleRate, driveGlideSeconds);
}

void Waveshaper::setParameters (const Settings& settings) noexcept
{
    // Any glide still running is ended at its old target before the new targets are set.
    detail::snapToTarget (level);
    detail::snapToTarget (driveA);
    detail::snapToTarget (driveB);
    shapeA = settings.shapeA;
    shapeB = settings.shapeB;
    // Mapped after the shapes are stored, so the drive row follows the new shape; swapping these
    // lines would map with the old one.
    driveA.setTarget (mapDrive (shapeA, settings.driveA, false));
    driveB.setTarget (mapDrive (shapeB, settings.driveB, true));
    // Stored as the weight of B: blend 1 gives t = 0, only A in parallel mode.
    blend.setTarget (1.0f - settings.blend);
    level.setTarget (settings.level);
    parallel = settings.parallel;
}

void Waveshaper::setShapeA (Shape shape) noexcept
{
    // The drive target keeps the old shape's mapping; call setDriveA afterwards to remap it.
    shapeA = shape;
    detail::snapToTarget (level);
    detail::snapToTarget (driveA);
    detail::snapToTarget (driveB);
}

void Waveshaper::setShapeB (Shape shape) noexcept
{
    shapeB = shape;
    detail::snapToTarget (level);
    detail::snapToTarget (driveA);
    detail::snapToTarget (driveB);
}

void Waveshaper::setDriveA (float value, bool immediate) noexcept
{
    driveA.setTarget (mapDrive (shapeA, value, false));
    if (immediate)
        detail::snapToTarget (driveA);
}

void Waveshaper::setDriveB (float value, bool immediate) noexcept
{
    driveB.setTarget (mapDrive (shapeB, value, true));
    if (immediate)
        detail::snapToTarget (driveB);
}

void Waveshaper::setBlend (float value) noexcept
{
    blend.setTarget (1.0f - value);
}

void Waveshaper::setLevel (float value, bool immediate) noexcept
{
    level.setTarget (value);
    if (immediate)
        detail::snapToTarget (level);
}

// Worked values for v = 0.5: rationalTanh or sinh 10.1, sineTanh 6, linear 3.5, floor or round
// 11.5 for A and 10.5 for B.
float Waveshaper::mapDrive (Shape shape, float value, bool forB) noexcept
{
    switch (shape)
    {
    case Shape::rationalTanh:
    case Shape::sinh:
        return static_cast<float> (static_cast<double> (saturatingDriveScale * value) +
                                   saturatingDriveOffset);
    case Shape::sineTanh:
        return sineDriveScale * value * value + 1.0f;
    case Shape::linear:
        return linearDriveScale * value * value + 1.0f;
    case Shape::floor:
    case Shape::round:
    // Out-of-range shape values take the stepped row.
    default:
        return steppedDriveScale * value + (forB ? steppedDriveOffsetB : steppedDriveOffsetA);
    }
}

// Example: sinh at drive 1 gives n = sinh (1) ≈ 1.1752, so the gain ≈ 0.851 x level, and an input
// of 1 leaves at the level.
double Waveshaper::normalisingGain (Shape shape, float drive, float outputLevel) noexcept
{
    if (drive == 0.0f)
        return static_cast<double> (outputLevel);

    float n = drive; // unknown shapes pass the clean signal at the output level
    switch (shape)
    {
    case Shape::rationalTanh:
        n = static_cast<float> (rationalTanh (static_cast<double> (drive)));
        break;
    case Shape::sinh:
        n = std::sinh (drive);
        break;
    case Shape::sineTanh:
        n = std::sin (drive);
        break;
    case Shape::linear:
        break; // n = drive: full scale keeps the level, as for every other curve
    case Shape::floor:
        n = std::floor (drive);
        break;
    case Shape::round:
        n = std::round (drive);
        break;
    default:
        break;
    }

    // floor or round of a drive below 1 (0.5 floors to 0) or a zero sine would divide by 0; the
    // plain level is used instead.
    if (n == 0.0f || std::isnan (n))
        return static_cast<double> (outputLevel);

    return static_cast<double> (outputLevel * (1.0f / n));
}

// Odd in y, because the denominator depends only on |y|. R (0) = 0, R (1) ≈ 0.7618, and for large
// |y| it tends to A / D ≈ 1.008.
double Waveshaper::rationalTanh (double y) noexcept
{
    const auto a = std::abs (y);
    const auto y2 = y * y;
    return ((rationalA * a + rationalB) * y2 + (rationalC * a + rationalC)) * y /
           (std::abs (y + a * (rationalD * y)) * (y2 + rationalE) + rationalE);
}

float Waveshaper::shapeSample (bool useB, float drive, double x, double gain) const noexcept
{
    // A zero drive silences the curve rather than passing the input.
    if (drive == 0.0f)
        return 0.0f;

    const auto y = x * static_cast<double> (drive);

    switch (useB ? shapeB : shapeA)
    {
    case Shape::rationalTanh:
        return static_cast<float> (gain * rationalTanh (y));
    case Shape::sinh:
        return static_cast<float> (gain * std::sinh (y));
    case Shape::sineTanh:
        // The gain acts before the saturation: gain x sin = 1 gives R (1) ≈ 0.7618, which the 1 /
        // tanh (1) factor lifts to ≈ 1.0003.
        return static_cast<float> (inverseTanhOne * rationalTanh (gain * std::sin (y)));
    case Shape::linear:
        return static_cast<float> (gain * y);
    case Shape::floor:
        return static_cast<float> (gain * std::floor (y));
    case Shape::round:
        return static_cast<float> (gain * std::round (y));
    default:
        return static_cast<float> (gain * y);
    }
}

void Waveshaper::processSample (float& left, float& right) noexcept
{
    // One level step per sample, shared by both curves.
    const auto outputLevel = level.getNext();

    if (parallel)
    {
        const auto dA = driveA.getNext();
        const auto gA = gainA.get (shapeA, dA, outputLevel);
        const auto aLeft = shapeSample (false, dA, static_cast<double> (left), gA);
        const auto aRight = shapeSample (false, dA, static_cast<double> (right), gA);

        const auto dB = driveB.getNext();
        const auto gB = gainB.get (shapeB, dB, outputLevel);
        const auto bLeft = shapeSample (true, dB, static_cast<double> (left), gB);
        const auto bRight = shapeSample (true, dB, static_cast<double> (right), gB);

        // t is the weight of B.
        const auto t = blend.getNext();
        left = aLeft * (1.0f - t) + bLeft * t;
        right = (1.0f - t) * aRight + bRight * t;
    }
    else
    {
        // blend, driveA and driveB each advance once per sample in both modes, so a mode change
        // never leaves a glide behind.
        const auto t = blend.getNext();
        const auto dA = driveA.getNext();
        const auto gA = gainA.get (shapeA, dA, outputLevel);
        // Equals 2 x blend - 1: blend 0 gives -1, 0.5 gives 0, 1 gives 1.
        const auto threshold = (t - 0.5f) * -2.0f;
        const auto dB = driveB.getNext();
        const auto gB = gainB.get (shapeB, dB, outputLevel);

        // Samples at or above the threshold go through A, those below through B; the other half of
        // the sum is always the raw x. With threshold 0 and x = 0.5, the output is (A (0.5) + 0.5)
        // / 2.
        const auto split = [&] (float x) noexcept
        {
            const auto a = x >= threshold ? shapeSample (false, dA, static_cast<double> (x), gA) : x;
            const auto b = x < threshold ? shapeSample (true, dB, static_cast<double> (x), gB) : x;
            return (a + b) * 0.5f;
        };

        left = split (left);
        right = split (right);
    }

    // A continuous limit: beyond it the output holds at the limit instead of falling back.
    left = juce::jlimit (-outputLimit, outputLimit, left);
    right = juce::jlimit (-outputLimit, outputLimit, right);
}

} // namespace zarnik

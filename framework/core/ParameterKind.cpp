/*
 * Turns each ParameterKind into the three pieces a float parameter needs: a NormalisableRange with
 * a mapping pair, a function that prints a value, and a function that reads typed text back. The
 * three public functions switch over the kind and hand out helpers from the anonymous namespace. A
 * kind that none of them lists gets a plain linear range from lo to hi and null text functions.
 * Most mappings compute in double and convert back to float. The inverse mappings clamp to [0, 1],
 * except identity.
 */
#include "framework/core/ParameterKind.h"

#include <cmath>
#include <limits>

namespace zarnik
{
namespace
{

//==============================================================================
// Range constants.

constexpr float panMinimum = -100.0f;
constexpr float panMaximum = 100.0f;
constexpr float panSpan = 200.0f;
// This is 1 / panSpan, so panTo0To1 multiplies instead of dividing.
constexpr float panInverseSpan = 0.005f;
// The fixed range of offsetRaw, mapped linearly whatever lo and hi are passed.
constexpr float offsetRawMinimum = -200.0f;
constexpr float offsetRawMaximum = 0.0f;
// The gain curve's two halves meet at p = 0.5, where the gain is 1 (0 dB).
constexpr double gainCurveMidpoint = 0.5;
constexpr double unityGain = 1.0;

// Text constants.

constexpr float percentScale = 100.0f;
// Bipolar kinds store 0.5 as their neutral point, which is printed as "off".
constexpr float bipolarCentre = 0.5f;
constexpr float decibelsPerLog10 = 20.0f;
constexpr float decibelsToLog10 = 0.05f;
constexpr float decibelFloor = -100.0f;
// Values above 999 Hz print in kHz, so 999.5 gives "1.0kHz".
constexpr float kilohertzThreshold = 999.0f;
constexpr float hertzPerKilohertz = 1000.0f;
constexpr float threeDecimalsBelowHz = 0.1f;
constexpr float twoDecimalsBelowHz = 20.0f;
// Offsets within ±0.001 of zero print as "off".
constexpr float offsetDeadZone = 0.001f;
// offsetParse moves a nonzero number this far from zero, so "-5" gives -5.0001, which offsetText
// still truncates to "-5".
constexpr float offsetNudge = 0.0001f;
// These exact widths print as words instead of percentages.
constexpr float widthMono = 0.0f;
constexpr float widthOff = 0.5f;
constexpr float widthWide = 1.0f;

double clampTo0To1 (double proportion) noexcept
{
    return juce::jlimit (0.0, 1.0, proportion);
}

/** C-style truncation towards zero, defined for every input: NaN gives 0, values outside int's range
    give its nearest end. */
int truncateToInt (double x) noexcept
{
    // NaN is handled first because converting NaN to int is undefined behaviour.
    if (std::isnan (x))
        return 0;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());

    // Both ends of int are exact in double, so these comparisons catch every value the cast could
    // not hold.
    if (x <= lowest)
        return std::numeric_limits<int>::min();
    if (x >= highest)
        return std::numeric_limits<int>::max();

    // The cast truncates towards zero: -2.7 gives -2.
    return static_cast<int> (x);
}

//==============================================================================
// Mappings. Each has NormalisableRange's remap signature (start, end, value); "from" functions map
// a normalised p to real units, "to" functions map back and clamp to [0, 1].

float identity (float, float, float value)
{
    // Percent-like kinds already store their real value in [0, 1], so both directions return it
    // unchanged.
    return value;
}

/** Gain curve: exponential for a range that starts at unity or above; otherwise squared below unity
    and, for a range that ends above unity, linear from unity (p = 0.5) to the end. */
float gainFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    const double s = rangeStart;
    const double e = rangeEnd;
    const double p = proportion;

    // For a range at or above unity, the curve is geometric: s = 1, e = 4, p = 0.5 gives 2.
    if (s >= unityGain)
        return static_cast<float> (std::exp (std::log (s) + (std::log (e) - std::log (s)) * p));

    if (e > unityGain)
    {
        if (p <= gainCurveMidpoint)
        {
            // Below the midpoint, a linear root from s to 1 is squared: s = 0, p = 0.25 gives a
            // root of 0.5 and a gain of 0.25.
            const double root = (unityGain - s) * 2.0 * p + s;
            return static_cast<float> (root * root);
        }

        // Above the midpoint the gain is linear: e = 4, p = 0.75 gives 1 + 0.25 × 2 × 3 = 2.5.
        return static_cast<float> (unityGain + (p - gainCurveMidpoint) * 2.0 * (e - unityGain));
    }

    // For a range ending at or below unity, the square of a linear root is used, so the gain at p
    // = 0 is s squared.
    const double root = (e - s) * p + s;
    return static_cast<float> (root * root);
}

float gainTo0To1 (float rangeStart, float rangeEnd, float value)
{
    const double s = rangeStart;
    const double e = rangeEnd;
    const double v = value;

    if (s >= unityGain)
    {
        // A non-positive gain has no logarithm, so it maps to the bottom of the range.
        if (v <= 0.0)
            return 0.0f;
        return static_cast<float> (
            clampTo0To1 ((std::log (v) - std::log (s)) / (std::log (e) - std::log (s))));
    }

    if (e > unityGain)
    {
        // This inverts the squared half: s = 0, v = 0.25 gives sqrt 0.5 × 0.5 = 0.25. The jmax
        // keeps the square root away from negative input.
        if (v <= unityGain)
            return static_cast<float> (
                clampTo0To1 ((std::sqrt (juce::jmax (0.0, v)) - s) * gainCurveMidpoint / (unityGain - s)));

        // This inverts the linear half: v = 2.5, e = 4 gives 0.5 + 1.5 × 0.5 / 3 = 0.75.
        return static_cast<float> (
            clampTo0To1 (gainCurveMidpoint + (v - unityGain) * gainCurveMidpoint / (e - unityGain)));
    }

    return static_cast<float> (clampTo0To1 ((std::sqrt (juce::jmax (0.0, v)) - s) / (e - s)));
}

// Geometric interpolation: from 20 to 20000, p = 0.5 gives about 632.5.
float logarithmicFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    const double s = rangeStart;
    const double e = rangeEnd;
    return static_cast<float> (std::exp (std::log (s) + (std::log (e) - std::log (s)) * proportion));
}

float logarithmicTo0To1 (float rangeStart, float rangeEnd, float value)
{
    // Non-positive values map to 0 before any logarithm is taken.
    if (value <= 0.0f)
        return 0.0f;

    const double s = rangeStart;
    const double e = rangeEnd;
    return static_cast<float> (
        clampTo0To1 ((std::log (double (value)) - std::log (s)) / (std::log (e) - std::log (s))));
}

float quarticFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    const double p = proportion;
    // p to the fourth power packs resolution near the start: with 20 to 20000, p = 0.5 gives 20 +
    // 19980 / 16 = 1268.75.
    return static_cast<float> (rangeStart + (double (rangeEnd) - rangeStart) * (p * p * p * p));
}

float quarticTo0To1 (float rangeStart, float rangeEnd, float value)
{
    const double ratio = (double (value) - rangeStart) / (double (rangeEnd) - rangeStart);
    // Two square roots give the fourth root. The jmax turns values below the start into 0 instead
    // of NaN.
    return static_cast<float> (clampTo0To1 (std::sqrt (std::sqrt (juce::jmax (0.0, ratio)))));
}

float linearFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    return static_cast<float> (rangeStart + (double (rangeEnd) - rangeStart) * proportion);
}

float linearTo0To1 (float rangeStart, float rangeEnd, float value)
{
    return static_cast<float> (
        clampTo0To1 ((double (value) - rangeStart) / (double (rangeEnd) - rangeStart)));
}

float squaredFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    const double p = proportion;
    // With 0 to 10, p = 0.5 gives 2.5.
    return static_cast<float> (rangeStart + (double (rangeEnd) - rangeStart) * (p * p));
}

float squaredTo0To1 (float rangeStart, float rangeEnd, float value)
{
    const double ratio = (double (value) - rangeStart) / (double (rangeEnd) - rangeStart);
    // The jmax keeps values below the start from producing NaN in the square root.
    return static_cast<float> (clampTo0To1 (std::sqrt (juce::jmax (0.0, ratio))));
}

float panFrom0To1 (float, float, float proportion)
{
    // This ignores the range passed in: p = 0.25 always gives -50.
    return panSpan * proportion + panMinimum;
}

float panTo0To1 (float, float, float value)
{
    return static_cast<float> (clampTo0To1 ((value - panMinimum) * panInverseSpan));
}

//==============================================================================
// Value-to-text functions. They ignore the normalised value and the maximum length.

juce::String percentText (float value, float, int)
{
    // Truncates instead of rounding: 0.456 prints "45%".
    return juce::String (truncateToInt (percentScale * value)) + "%";
}

juce::String bipolarText (float value, float, int)
{
    // Each half of the range is stretched to 100%: 0.75 prints "+50%" and 0.25 prints "-50%".
    if (value > bipolarCentre)
        return "+" + juce::String (truncateToInt ((value - bipolarCentre) * 2.0f * percentScale)) + "%";
    if (value < bipolarCentre)
        return "-" + juce::String (truncateToInt (percentScale * (1.0f - 2.0f * value))) + "%";
    return "off";
}

juce::String decibelText (float gain)
{
    // Gains of zero, negative gains and gains below 20 × log10 = -100 dB all print as "-100.0 dB".
    float level = decibelFloor;

    if (gain > 0.0f)
        level = juce::jmax (decibelFloor, decibelsPerLog10 * std::log10 (gain));

    return juce::String (level, 1) + " dB";
}

juce::String gainText (float value, float, int)
{
    // Only an exact zero prints as "-inf". levelText prints zero as "-100.0 dB" instead.
    if (value == 0.0f)
        return "-inf";
    return decibelText (value);
}

juce::String levelText (float value, float, int)
{
    return decibelText (value);
}

juce::String frequencyText (float value, float, int)
{
    // The precision grows as the value shrinks: 0.05 prints "0.050Hz", 5.5 prints "5.50Hz" and
    // 440.7 prints "440Hz".
    if (value > kilohertzThreshold)
        return juce::String (value / hertzPerKilohertz, 1) + "kHz";
    if (value < threeDecimalsBelowHz)
        return juce::String (value, 3) + "Hz";
    if (value < twoDecimalsBelowHz)
        return juce::String (value, 2) + "Hz";
    return juce::String (truncateToInt (value)) + "Hz";
}

juce::String signedText (float value, float, int)
{
    // Only positive values get a sign added, so zero prints as "0.0".
    return (value > 0.0f ? "+" : "") + juce::String (value, 1);
}

juce::String oneDecimalText (float value, float, int)
{
    return juce::String (value, 1);
}

juce::String panText (float value, float, int)
{
    // 30.7 prints "30R", -25 prints "25L" and 0 prints "Center".
    if (value > 0.0f)
        return juce::String (truncateToInt (value)) + "R";
    if (value < 0.0f)
        return juce::String (truncateToInt (-value)) + "L";
    return "Center";
}

juce::String widthText (float value, float, int)
{
    // Exact comparisons: only these three stored values become words, and 0.25 prints "25%".
    if (value == widthMono)
        return "mono";
    if (value == widthOff)
        return "off";
    if (value == widthWide)
        return "wide";
    return juce::String (truncateToInt (percentScale * value)) + "%";
}

juce::String offsetText (float value, float, int)
{
    // 3.7 prints "+3" and -3.7 prints "-3".
    if (value > offsetDeadZone)
        return "+" + juce::String (truncateToInt (value));
    if (value < -offsetDeadZone)
        return juce::String (truncateToInt (value));
    return "off";
}

//==============================================================================
// Text-to-value functions. A NaN number is passed on as NaN so the parameter can reject it.

bool containsEitherCase (const juce::String& text, juce::juce_wchar lower)
{
    // This matches a unit letter anywhere in the text, in either case.
    return text.containsChar (lower) || text.containsChar (juce::CharacterFunctions::toUpperCase (lower));
}

float percentParse (const juce::String& text)
{
    // "45%" reads as 0.45.
    return text.getFloatValue() / percentScale;
}

float bipolarParse (const juce::String& text)
{
    const float x = text.getFloatValue();

    // A NaN also fails this test, so it passes through as NaN. "+50" reads as 0.75, "-50" as 0.25,
    // and "off" as 0.5.
    if (x != 0.0f)
        return (x / percentScale) * bipolarCentre + bipolarCentre;
    return bipolarCentre;
}

float decibelParse (const juce::String& text)
{
    const float x = text.getFloatValue();

    if (std::isnan (x))
        return x;
    // The inverse of decibelText: "-6" reads as about 0.501. Anything at or below -100 dB reads as
    // silence (0).
    if (x > decibelFloor)
        return std::pow (10.0f, decibelsToLog10 * x);
    return 0.0f;
}

float frequencyParse (const juce::String& text)
{
    const float x = text.getFloatValue();
    // "2.5kHz" reads as 2500, and "440" reads as 440.
    return containsEitherCase (text, 'k') ? x * hertzPerKilohertz : x;
}

float plainParse (const juce::String& text)
{
    return text.getFloatValue();
}

float panParse (const juce::String& text)
{
    const float x = text.getFloatValue();
    // "30L" reads as -30, while "30R" reads as 30.
    return containsEitherCase (text, 'l') ? -x : x;
}

float offsetParse (const juce::String& text)
{
    const float x = text.getFloatValue();

    if (std::isnan (x))
        return x;
    if (x > 0.0f)
        return x + offsetNudge;
    if (x < 0.0f)
        return x - offsetNudge;
    // Only an exact zero stays at zero, which offsetText prints as "off".
    return 0.0f;
}

} // namespace

// The percent, pan and offset kinds ignore lo and hi and use fixed ranges. Every other listed kind
// spans lo to hi with its own curve.
juce::NormalisableRange<float> makeParameterRange (ParameterKind kind, float lo, float hi)
{
    switch (kind)
    {
    case ParameterKind::percent:
    case ParameterKind::bipolarPercent:
    case ParameterKind::stereoWidth:
        return { 0.0f, 1.0f, identity, identity };
    case ParameterKind::gainDb:
        return { lo, hi, gainFrom0To1, gainTo0To1 };
    case ParameterKind::levelDb:
    case ParameterKind::frequencyLog:
        return { lo, hi, logarithmicFrom0To1, logarithmicTo0To1 };
    case ParameterKind::frequencyQuartic:
        return { lo, hi, quarticFrom0To1, quarticTo0To1 };
    case ParameterKind::signedValue:
        return { lo, hi, linearFrom0To1, linearTo0To1 };
    case ParameterKind::squaredValue:
        return { lo, hi, squaredFrom0To1, squaredTo0To1 };
    case ParameterKind::pan:
    case ParameterKind::offset:
        return { panMinimum, panMaximum, panFrom0To1, panTo0To1 };
    case ParameterKind::offsetRaw:
        return { offsetRawMinimum, offsetRawMaximum, linearFrom0To1, linearTo0To1 };
    default:
        break;
    }

    // A kind not listed above gets JUCE's plain linear range.
    return { lo, hi };
}

ParameterValueToText getParameterValueToText (ParameterKind kind) noexcept
{
    switch (kind)
    {
    case ParameterKind::percent:
        return percentText;
    case ParameterKind::bipolarPercent:
        return bipolarText;
    case ParameterKind::gainDb:
        return gainText;
    case ParameterKind::levelDb:
        return levelText;
    case ParameterKind::frequencyLog:
    case ParameterKind::frequencyQuartic:
        return frequencyText;
    case ParameterKind::signedValue:
        return signedText;
    case ParameterKind::squaredValue:
        return oneDecimalText;
    case ParameterKind::pan:
        return panText;
    case ParameterKind::stereoWidth:
        return widthText;
    case ParameterKind::offset:
    case ParameterKind::offsetRaw:
        return offsetText;
    default:
        break;
    }

    // A kind not listed above gets no printing function.
    return nullptr;
}

ParameterTextToValue getParameterTextToValue (ParameterKind kind) noexcept
{
    switch (kind)
    {
    case ParameterKind::percent:
    case ParameterKind::stereoWidth:
        // Stereo width reads back as a percentage, so "25%" gives 0.25.
        return percentParse;
    case ParameterKind::bipolarPercent:
        return bipolarParse;
    case ParameterKind::gainDb:
    case ParameterKind::levelDb:
        return decibelParse;
    case ParameterKind::frequencyLog:
    case ParameterKind::frequencyQuartic:
        return frequencyParse;
    case ParameterKind::signedValue:
    case ParameterKind::squaredValue:
        return plainParse;
    case ParameterKind::pan:
        return panParse;
    case ParameterKind::offset:
    case ParameterKind::offsetRaw:
        return offsetParse;
    default:
        break;
    }

    // A kind not listed above gets no parsing function.
    return nullptr;
}

} // namespace zarnik

#pragma once

#include <juce_core/juce_core.h>

namespace zarnik
{

/**
    Selects a float parameter's range mapping and its pair of text functions.

    Passed to ZarnikParameterFloat's kind constructor together with a pair lo, hi. A value outside
    the named ones is allowed (static_cast from any int): it gives a plain linear range from lo to hi
    and no text functions.

    p is the host's normalised value in 0..1, v the value in real units.
*/
enum class ParameterKind : int
{
    /** 0..1, v = p (lo, hi ignored); "50%". */
    percent = 0,
    /** 0..1, v = p; "+40%", "-40%", "off" at 0.5. */
    bipolarPercent = 1,
    /** Linear gain lo..hi on a gain curve (see makeParameterRange); "-12.0 dB", "-inf" at 0. */
    gainDb = 2,
    /** Linear level lo..hi, logarithmic; "-12.0 dB", never "-inf". Needs lo > 0. */
    levelDb = 3,
    /** Hz lo..hi, logarithmic; "440Hz", "1.5kHz". Needs lo > 0. */
    frequencyLog = 4,
    /** Hz lo..hi, v = lo + (hi - lo) p^4; texts as frequencyLog. */
    frequencyQuartic = 5,
    /** lo..hi, linear; "+1.5", "-1.5". */
    signedValue = 6,
    /** lo..hi, v = lo + (hi - lo) p^2; "1.5". */
    squaredValue = 7,
    /** -100..100, linear (lo, hi ignored); "25L", "Center", "25R". */
    pan = 8,
    /** 0..1, v = p (lo, hi ignored); "mono" at 0, "off" at 0.5, "wide" at 1, else "25%". */
    stereoWidth = 9,
    /** -100..100, linear (lo, hi ignored); "+25", "-25", "off" near 0. */
    offset = 10,
    /** -200..0, linear (lo, hi ignored); texts as offset. */
    offsetRaw = 11
};

/** Value-to-text function of a kind: value in real units, normalised value, maximum length (the
    kinds' functions ignore the last two) -> the text shown to the user and the host. */
using ParameterValueToText = juce::String (*) (float value, float normalised, int maximumLength);

/** Text-to-value function of a kind: typed or host-sent text -> value in real units.

    A text without a number reads as 0 (each kind then maps 0 in its own way). A text whose number
    is NaN or infinite gives a non-finite result, which the parameters reject, with one exception:
    the decibel parse maps every level at or below -100 dB, "-inf" included, to a gain of 0. */
using ParameterTextToValue = float (*) (const juce::String& text);

/** The range of a kind for the constructor's pair lo, hi. Every range has interval 0, skew 1 and no
    snapping function, so snapping only clamps to [start, end]; the mapping functions are
    free-standing (they capture nothing). A kind outside 0..11 gives a plain linear range lo..hi.
    Any thread; allocates (the range holds std::function objects). */
juce::NormalisableRange<float> makeParameterRange (ParameterKind kind, float lo, float hi);

/** The value-to-text function of a kind, or nullptr for a kind outside 0..11. Any thread. */
ParameterValueToText getParameterValueToText (ParameterKind kind) noexcept;

/** The text-to-value function of a kind, or nullptr for a kind outside 0..11. Any thread. */
ParameterTextToValue getParameterTextToValue (ParameterKind kind) noexcept;

} // namespace zarnik

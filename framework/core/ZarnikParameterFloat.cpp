/*
 * Implements a continuous host parameter. The real value sits in an atomic inside the range, and a
 * second atomic keeps the normalised argument of setValue for the audio thread's normalised
 * smoother. Both constructors end in the explicit one, which fills empty text functions with local
 * defaults, stores the default and notifies twice. Values pass through JUCE's range conversions,
 * so the stored value stays clamped and snapped, and non-finite input is dropped or replaced by
 * the current value.
 */
#include "framework/core/ZarnikParameterFloat.h"

#include <cmath>
#include <cstdlib>

namespace zarnik
{
namespace
{

/** Most decimals the default text shows; also used for a continuous range. */
constexpr int maximumDecimals = 7;

/** Decimals needed to show every step of a range's interval, as JUCE's own float parameter counts
    them: none for a whole-number interval, otherwise the decimals of the interval rounded to 7. */
int decimalsForInterval (float interval)
{
    // A zero interval means a continuous range, so the full seven decimals are shown.
    if (interval == 0.0f)
        return maximumDecimals;

    // A whole-number interval such as 1 or 5 needs no decimals.
    if (std::abs (interval - std::floor (interval)) == 0.0f)
        return 0;

    int decimals = maximumDecimals;
    // 64-bit, so that intervals above 214.7 do not overflow when scaled by 10^7.
    auto scaled = std::llabs (std::llround (double (interval) * std::pow (10.0, maximumDecimals)));

    // Each trailing zero of the scaled interval is one decimal fewer: 0.25 scales to 2500000,
    // which has five zeros, giving 2 decimals; 0.1f rounds to 1000000, giving 1.
    while (scaled % 10 == 0 && decimals > 0)
    {
        --decimals;
        scaled /= 10;
    }

    return decimals;
}

ZarnikParameterFloat::ValueToTextFunction makeDefaultValueToText (const juce::NormalisableRange<float>& range)
{
    const int decimals = decimalsForInterval (range.interval);

    // The normalised argument is unused, and the text is cut only when maximumLength is above 0.
    return [decimals] (float v, float, int maximumLength)
    {
        const juce::String text (v, decimals);
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    };
}

juce::ParameterID withoutBlanks (const juce::ParameterID& parameterId)
{
    // Only space characters are removed; the name given to the base keeps them.
    return { parameterId.getParamID().removeCharacters (" "), parameterId.getVersionHint() };
}

float finiteOrZero (float normalised)
{
    // Debug builds stop on a non-finite default, and release builds fall back to normalised 0, the
    // range's start.
    jassert (std::isfinite (normalised));
    return std::isfinite (normalised) ? normalised : 0.0f;
}

} // namespace

ZarnikParameterFloat::ZarnikParameterFloat (const juce::ParameterID& parameterId,
                                            ValueChangedCallback callback, ParameterKind kind, bool isMeta,
                                            float normalisedDefault, float lo, float hi)
    : ZarnikParameterFloat (
          parameterId, normalisedDefault, makeParameterRange (kind, lo, hi),
          getParameterValueToText (kind) != nullptr ? ValueToTextFunction (getParameterValueToText (kind))
                                                    : ValueToTextFunction(),
          getParameterTextToValue (kind) != nullptr ? TextToValueFunction (getParameterTextToValue (kind))
                                                    : TextToValueFunction(),
          std::move (callback), isMeta)
{
}

ZarnikParameterFloat::ZarnikParameterFloat (const juce::ParameterID& parameterId, float normalisedDefault,
                                            juce::NormalisableRange<float> normalisableRange,
                                            ValueToTextFunction valueToTextFunction,
                                            TextToValueFunction textToValueFunction,
                                            ValueChangedCallback callback, bool isMeta)
    : juce::RangedAudioParameter (withoutBlanks (parameterId), parameterId.getParamID())
    , range (std::move (normalisableRange))
    , valueToText (std::move (valueToTextFunction))
    , textToValue (std::move (textToValueFunction))
    , onValueChanged (std::move (callback))
    , meta (isMeta)
{
    // Empty functions are replaced here, so getText and getValueForText never call an empty
    // std::function.
    if (!valueToText)
        valueToText = makeDefaultValueToText (range);

    if (!textToValue)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };

    const float normalised = finiteOrZero (normalisedDefault);
    defaultValue = convertFrom0to1 (normalised);
    value.store (defaultValue);

    // The value is stored first so that the callback's getValue reports the default. setValue then
    // gives normalisedTarget its first value, which would otherwise stay at the ramp's initial
    // value.
    notifyValueChanged();
    setValue (normalised);
}

ZarnikParameterFloat::~ZarnikParameterFloat() = default;

float ZarnikParameterFloat::getValue() const
{
    return convertTo0to1 (value.load());
}

void ZarnikParameterFloat::setValue (float newValue)
{
    if (!std::isfinite (newValue))
        return;

    // normalisedTarget keeps the argument as given, while convertFrom0to1 clamps and snaps value.
    // The callback therefore reports the snapped value's normalised form, not newValue.
    normalisedTarget.store (newValue);
    value.store (convertFrom0to1 (newValue));
    notifyValueChanged();
}

float ZarnikParameterFloat::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int ZarnikParameterFloat::getNumSteps() const
{
    // Calls the AudioProcessorParameter default rather than RangedAudioParameter's, which would
    // derive a count from the range's interval.
    return juce::AudioProcessorParameter::getNumSteps();
}

bool ZarnikParameterFloat::isDiscrete() const
{
    return false;
}

juce::String ZarnikParameterFloat::getText (float normalisedValue, int maximumStringLength) const
{
    const float normalised = std::isfinite (normalisedValue) ? normalisedValue : getValue();
    return valueToText (convertFrom0to1 (normalised), normalised, maximumStringLength);
}

float ZarnikParameterFloat::getValueForText (const juce::String& text) const
{
    const float typed = textToValue (text);

    if (!std::isfinite (typed))
        return getValue();

    // A typed value outside the range is clamped here; a mapping that still yields a non-finite
    // result falls back to the current value.
    const float normalised = convertTo0to1 (typed);
    return std::isfinite (normalised) ? normalised : getValue();
}

bool ZarnikParameterFloat::isMetaParameter() const
{
    return meta;
}

const juce::NormalisableRange<float>& ZarnikParameterFloat::getNormalisableRange() const
{
    return range;
}

void ZarnikParameterFloat::prepareSmoothers (double sampleRate, double seconds) noexcept
{
    // Targets are read from the atomics, so the ramps start on what setValue last stored.
    valueRamp.setTarget (value.load());
    valueRamp.prepare (sampleRate, seconds);
    normalisedRamp.setTarget (normalisedTarget.load());
    normalisedRamp.prepare (sampleRate, seconds);
}

float ZarnikParameterFloat::getNextSmoothedValue() noexcept
{
    // normalisedRamp is retargeted without being advanced, so it follows setValue even while only
    // valueRamp is read.
    normalisedRamp.setTarget (normalisedTarget.load());
    valueRamp.setTarget (value.load());
    return valueRamp.getNext();
}

float ZarnikParameterFloat::getNextSmoothedNormalisedValue() noexcept
{
    normalisedRamp.setTarget (normalisedTarget.load());
    return normalisedRamp.getNext();
}

void ZarnikParameterFloat::notifyValueChanged()
{
    // The name is cut to callbackNameLength characters.
    if (onValueChanged)
        onValueChanged (getName (callbackNameLength), getValue());
}

} // namespace zarnik

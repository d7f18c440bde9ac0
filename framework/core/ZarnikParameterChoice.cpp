/*
 * Implements a host parameter over a list of text choices that keeps the chosen index, as a float,
 * in its atomic value. The range's custom functions map 0..1 to 0..n-1 and snap to whole indices,
 * so every conversion through RangedAudioParameter lands on a choice. getValue, getDefaultValue
 * and getValueForText convert back to 0..1. Texts go both ways through lambdas holding copies of
 * the choices, and setValue calls the optional callback after storing.
 */
#include "framework/core/ZarnikParameterChoice.h"

#include <cmath>

namespace zarnik
{
namespace
{

// The range runs from start = 0 to end = n - 1, so end - start is the number of steps between the
// first and the last choice.

float choiceFrom0To1 (float rangeStart, float rangeEnd, float proportion)
{
    // With 4 choices the end is 3, so 0.4 gives 1.2, which snapToChoice later rounds to 1.
    return juce::jmin (rangeEnd, juce::jmax (0.0f, proportion * (rangeEnd - rangeStart)));
}

float choiceTo0To1 (float rangeStart, float rangeEnd, float index)
{
    // A single choice gives an empty range; this returns 0 instead of dividing by zero.
    if (rangeEnd <= rangeStart)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (index - rangeStart) / (rangeEnd - rangeStart));
}

float snapToChoice (float rangeStart, float rangeEnd, float index)
{
    if (std::isnan (index))
        return rangeStart;
    return static_cast<float> (juce::roundToInt (juce::jlimit (rangeStart, rangeEnd, index)));
}

juce::NormalisableRange<float> makeChoiceRange (int numChoices)
{
    jassert (numChoices > 1);

    juce::NormalisableRange<float> range (0.0f, static_cast<float> (juce::jmax (0, numChoices - 1)),
                                          choiceFrom0To1, choiceTo0To1, snapToChoice);
    range.interval = 1.0f;
    return range;
}

juce::ParameterID withoutBlanks (const juce::ParameterID& parameterId)
{
    return { parameterId.getParamID().removeCharacters (" "), parameterId.getVersionHint() };
}

/** Truncates a snapped index towards zero and clamps it to the choices; NaN gives 0. */
int toIndex (float snapped, int numChoices) noexcept
{
    const int last = juce::jmax (0, numChoices - 1);

    // The negated test also catches NaN, which compares false with everything.
    if (!(snapped > 0.0f))
        return 0;
    if (snapped >= static_cast<float> (last))
        return last;
    return static_cast<int> (snapped);
}

} // namespace

ZarnikParameterChoice::ZarnikParameterChoice (const juce::ParameterID& parameterId, float normalisedDefault,
                                              ValueChangedCallback callback,
                                              const juce::StringArray& choiceTexts, bool isAutomatable)
    : juce::RangedAudioParameter (withoutBlanks (parameterId), parameterId.getParamID())
    , choices (choiceTexts)
    , range (makeChoiceRange (choiceTexts.size()))
    , valueToText ([texts = choiceTexts] (int index, int) { return texts[index]; })
    , textToValue ([texts = choiceTexts] (const juce::String& text) { return texts.indexOf (text); })
    , onValueChanged (std::move (callback))
    , automatable (isAutomatable)
{
    jassert (std::isfinite (normalisedDefault));

    // A non-finite default falls back to the first choice when the assertion is compiled out; with
    // 3 choices a default of 1 stores index 2.
    defaultValue = convertFrom0to1 (std::isfinite (normalisedDefault) ? normalisedDefault : 0.0f);
    value.store (defaultValue);
}

ZarnikParameterChoice::~ZarnikParameterChoice() = default;

float ZarnikParameterChoice::getValue() const
{
    return convertTo0to1 (value.load());
}

void ZarnikParameterChoice::setValue (float newValue)
{
    if (!std::isfinite (newValue))
        return;

    // Only the snapped index is kept, so with 4 choices a host's 0.4 reads back from getValue as
    // 1/3.
    value.store (convertFrom0to1 (newValue));
    notifyValueChanged();
}

float ZarnikParameterChoice::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int ZarnikParameterChoice::getNumSteps() const
{
    return choices.size();
}

bool ZarnikParameterChoice::isDiscrete() const
{
    return true;
}

juce::String ZarnikParameterChoice::getText (float normalisedValue, int maximumStringLength) const
{
    return valueToText (getIndexFor (normalisedValue), maximumStringLength);
}

float ZarnikParameterChoice::getValueForText (const juce::String& text) const
{
    // indexOf is case-sensitive and gives -1 for unknown text, which the clamping turns into 0,
    // the first choice.
    return convertTo0to1 (static_cast<float> (textToValue (text)));
}

bool ZarnikParameterChoice::isAutomatable() const
{
    return automatable;
}

const juce::NormalisableRange<float>& ZarnikParameterChoice::getNormalisableRange() const
{
    return range;
}

int ZarnikParameterChoice::getIndexFor (float normalisedValue) const noexcept
{
    // A non-finite value shows the current choice rather than an arbitrary one.
    if (!std::isfinite (normalisedValue))
        return getIndex();
    return toIndex (convertFrom0to1 (normalisedValue), choices.size());
}

int ZarnikParameterChoice::getIndex() const noexcept
{
    return toIndex (value.load(), choices.size());
}

void ZarnikParameterChoice::notifyValueChanged()
{
    if (onValueChanged)
        onValueChanged (getName (callbackNameLength), getValue());
}

} // namespace zarnik

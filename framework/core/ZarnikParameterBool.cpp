/*
 * Implements an on/off host parameter whose atomic value holds the normalised value as last set,
 * read as on from 0.5. The constructor builds the text conversions as lambdas over copies of the
 * two labels. setValue stores the value, marks it as set and calls the callback, while the audio
 * thread pulls that value into valueRamp through pickUpTarget.
 */
#include "framework/core/ZarnikParameterBool.h"

#include <cmath>

namespace zarnik
{
namespace
{

constexpr int offLabelIndex = 0;
constexpr int onLabelIndex = 1;

juce::ParameterID withoutBlanks (const juce::ParameterID& parameterId)
{
    // Spaces are stripped from the ID only; the constructor passes the untouched text as the name,
    // so "Bypass On" becomes the ID "BypassOn" and the name "Bypass On".
    return { parameterId.getParamID().removeCharacters (" "), parameterId.getVersionHint() };
}

} // namespace

ZarnikParameterBool::ZarnikParameterBool (const juce::ParameterID& parameterId, bool defaultOn,
                                          ValueChangedCallback callback, const juce::StringArray& labels)
    : juce::RangedAudioParameter (withoutBlanks (parameterId), parameterId.getParamID())
    , value (defaultOn ? 1.0f : 0.0f)
    , defaultValue (defaultOn ? 1.0f : 0.0f)
    , onValueChanged (std::move (callback))
{
    // labels[...] below gives an empty string for a missing entry, so a short list yields empty
    // labels rather than a crash when the assertion is compiled out.
    jassert (labels.size() == 2);

    const juce::String offLabel = labels[offLabelIndex];
    const juce::String onLabel = labels[onLabelIndex];

    valueToText = [offLabel, onLabel] (bool on, int) { return on ? onLabel : offLabel; };

    const juce::StringArray onWords{ "on", "yes", "true", "enable", "enabled", onLabel };
    const juce::StringArray offWords{ "off", "no", "false", "disable", "disabled", offLabel };

    textToValue = [onWords, offWords] (const juce::String& text)
    {
        const auto lowered = text.toLowerCase();

        if (onWords.contains (lowered, true))
            return true;
        if (offWords.contains (lowered, true))
            return false;
        // Any other text falls back to its integer value: "2" is on, while "abc" reads as 0 and so
        // is off.
        return text.getIntValue() != 0;
    };
}

ZarnikParameterBool::~ZarnikParameterBool() = default;

float ZarnikParameterBool::getValue() const
{
    return value.load();
}

void ZarnikParameterBool::setValue (float newValue)
{
    if (!std::isfinite (newValue))
        return;

    value.store (newValue);
    // hasBeenSet is stored after value, so a reader that sees it true also reads this value.
    hasBeenSet.store (true);
    notifyValueChanged();
}

float ZarnikParameterBool::getDefaultValue() const
{
    return defaultValue;
}

int ZarnikParameterBool::getNumSteps() const
{
    return 2;
}

bool ZarnikParameterBool::isDiscrete() const
{
    return true;
}

bool ZarnikParameterBool::isBoolean() const
{
    return true;
}

juce::String ZarnikParameterBool::getText (float normalisedValue, int maximumStringLength) const
{
    return valueToText (normalisedValue >= onThreshold, maximumStringLength);
}

float ZarnikParameterBool::getValueForText (const juce::String& text) const
{
    return textToValue (text) ? 1.0f : 0.0f;
}

const juce::NormalisableRange<float>& ZarnikParameterBool::getNormalisableRange() const
{
    return range;
}

bool ZarnikParameterBool::isOn() const noexcept
{
    return value.load() >= onThreshold;
}

void ZarnikParameterBool::prepareSmoothers (double sampleRate, double seconds) noexcept
{
    pickUpTarget();
    valueRamp.prepare (sampleRate, seconds);
}

float ZarnikParameterBool::getNextSmoothedValue() noexcept
{
    pickUpTarget();
    return valueRamp.getNext();
}

void ZarnikParameterBool::pickUpTarget() noexcept
{
    // Until the first setValue the ramp keeps its own initial target, even when a default of on
    // was given.
    if (hasBeenSet.load())
        valueRamp.setTarget (value.load());
}

void ZarnikParameterBool::notifyValueChanged()
{
    if (onValueChanged)
        onValueChanged (getName (callbackNameLength), getValue());
}

} // namespace zarnik

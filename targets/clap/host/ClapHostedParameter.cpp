/*
 * Wraps one plug-in parameter for JUCE, converting between JUCE's normalised 0..1 value and the
 * plug-in's own range. The current value is kept only as a normalised float; toClapValue and
 * toNormalisedValue are the two directions of the mapping. Host-side changes go out through the
 * owner's sendParameterValue, while plug-in-side changes arrive through updateFromPlugin. Texts
 * are asked of the owner, with the bare number as a fallback.
 */
#include "targets/clap/host/ClapHostedParameter.h"

#include "targets/clap/host/ClapPluginInstance.h"

#include <cmath>

namespace orvane::host
{

using namespace orvane::clap;

namespace
{
/** Stepped ranges above this many steps are presented to JUCE as continuous. */
constexpr double kMaximumSteps = 1 << 16;
} // namespace

ClapHostedParameter::ClapHostedParameter (ClapPluginInstance& ownerIn, int indexIn,
                                          const clap_param_info_t& info)
    : owner (ownerIn)
    , index (indexIn)
    , clapId (info.id)
    , cookie (info.cookie)
    , flags (info.flags)
    , name (juce::String::fromUTF8 (info.name))
    , module (juce::String::fromUTF8 (info.module))
    , minimum (info.min_value)
    , maximum (info.max_value)
    , defaultValue (info.default_value)
    , value (0.0f)
{
    // The atomic value member cannot read the other members in its initialiser here, so the
    // default is converted once the range fields are set.
    value = toNormalisedValue (defaultValue);
}

double ClapHostedParameter::toClapValue (float normalisedValue) const noexcept
{
    // Clamps before scaling, so the result stays in [minimum, maximum]; for a range of -12 to 12,
    // 0.25 gives -12 + 0.25 * 24 = -6.
    const auto v =
        minimum + static_cast<double> (juce::jlimit (0.0f, 1.0f, normalisedValue)) * (maximum - minimum);
    return (flags & kClapParamIsStepped) != 0 ? std::round (v) : v;
}

float ClapHostedParameter::toNormalisedValue (double clapValue) const noexcept
{
    // An empty or reversed range, or a NaN or infinite value, maps to 0 instead of dividing by
    // zero or spreading NaN.
    if (!(maximum > minimum) || !std::isfinite (clapValue))
        return 0.0f;
    return static_cast<float> (juce::jlimit (0.0, 1.0, (clapValue - minimum) / (maximum - minimum)));
}

void ClapHostedParameter::updateFromPlugin (double clapValue)
{
    const auto normalised = toNormalisedValue (clapValue);
    value = normalised;
    // Unlike setValue, nothing goes back to the owner, so a reported value is not echoed to the
    // plug-in.
    sendValueChangedMessageToListeners (normalised);
}

float ClapHostedParameter::getValue() const
{
    return value;
}

void ClapHostedParameter::setValue (float newValue)
{
    // Stored unclamped; only the value sent to the plug-in is clamped and rounded by toClapValue.
    value = newValue;
    owner.sendParameterValue (index, toClapValue (newValue));
}

float ClapHostedParameter::getDefaultValue() const
{
    return toNormalisedValue (defaultValue);
}

juce::String ClapHostedParameter::getName (int maximumStringLength) const
{
    return name.substring (0, maximumStringLength);
}

juce::String ClapHostedParameter::getText (float normalisedValue, int maximumStringLength) const
{
    const auto clapValue = toClapValue (normalisedValue);
    auto text = owner.getClapParameterText (clapId, clapValue);
    // An empty answer from the owner falls back to the plain number.
    if (text.isEmpty())
        text = juce::String (clapValue);
    return text.substring (0, maximumStringLength);
}

float ClapHostedParameter::getValueForText (const juce::String& text) const
{
    if (const auto clapValue = owner.getClapParameterValueForText (clapId, text))
        return toNormalisedValue (*clapValue);
    // When the plug-in cannot parse the text, a non-numeric text reads as 0.0 and is then clamped
    // into the range.
    return toNormalisedValue (text.getDoubleValue());
}

int ClapHostedParameter::getNumSteps() const
{
    // Counts whole values in the range: 0 to 4 gives 5 steps, and 0 to 1 gives 2.
    const auto steps = maximum - minimum + 1.0;
    if ((flags & kClapParamIsStepped) != 0 && steps >= 2.0 && steps <= kMaximumSteps)
        return static_cast<int> (steps);
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool ClapHostedParameter::isDiscrete() const
{
    return (flags & kClapParamIsStepped) != 0;
}

bool ClapHostedParameter::isBoolean() const
{
    return isDiscrete() && minimum == 0.0 && maximum == 1.0;
}

bool ClapHostedParameter::isAutomatable() const
{
    return (flags & kClapParamIsAutomatable) != 0;
}

juce::String ClapHostedParameter::getParameterID() const
{
    return juce::String (clapId);
}

} // namespace orvane::host

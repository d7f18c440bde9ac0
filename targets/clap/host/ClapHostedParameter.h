#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orvane::host
{

class ClapPluginInstance;

/**
    One parameter of a hosted CLAP plug-in, as a JUCE parameter.

    JUCE's normalised value v maps linearly onto the plug-in's range: value = min + v (max - min),
    rounded for stepped parameters. setValue sends the new value to the plug-in as a parameter event
    (from any thread, lock-free); values the plug-in reports come back through updateFromPlugin and
    reach the parameter's listeners. Texts come from the plug-in's value_to_text and text_to_value
    on the main thread; elsewhere the plain number is shown.
*/
class ClapHostedParameter final : public juce::HostedAudioProcessorParameter
{
public:
    /** Describes the parameter at @p index of @p owner from the plug-in's @p info. */
    ClapHostedParameter (ClapPluginInstance& owner, int index, const orvane::clap::clap_param_info_t& info);

    /** The plug-in's id of the parameter. */
    orvane::clap::clap_id_t getClapId() const noexcept { return clapId; }
    /** The cookie the plug-in gave for the parameter, passed back in events. */
    void* getCookie() const noexcept { return cookie; }
    /** The plug-in's flags of the parameter (kClapParamIs...). */
    uint32_t getClapFlags() const noexcept { return flags; }
    /** The plug-in's module path of the parameter ("" when it has none). */
    const juce::String& getModule() const noexcept { return module; }
    /** The plug-in's range and default, in its own values. */
    double getMinimumValue() const noexcept { return minimum; }
    double getMaximumValue() const noexcept { return maximum; }
    double getDefaultClapValue() const noexcept { return defaultValue; }

    /** The plug-in's value for the normalised @p normalisedValue. */
    double toClapValue (float normalisedValue) const noexcept;
    /** The normalised value for the plug-in's @p clapValue. */
    float toNormalisedValue (double clapValue) const noexcept;

    /** The current value in the plug-in's own units. */
    double getClapValue() const noexcept { return toClapValue (getValue()); }

    /** Stores a value the plug-in reported (without sending it back) and tells the listeners. */
    void updateFromPlugin (double clapValue);

    // juce::HostedAudioProcessorParameter
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    bool isAutomatable() const override;
    juce::String getParameterID() const override;

private:
    ClapPluginInstance& owner;
    const int index;
    const orvane::clap::clap_id_t clapId;
    void* const cookie;
    const uint32_t flags;
    const juce::String name;
    const juce::String module;
    const double minimum;
    const double maximum;
    const double defaultValue;
    std::atomic<float> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapHostedParameter)
};

} // namespace orvane::host

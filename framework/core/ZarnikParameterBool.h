#pragma once

#include "framework/core/LinearRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace zarnik
{

/**
    An on/off host parameter with two labels and a smoother, so that a switch can act as a smoothed
    gain.

    The ID the host sees is the given ID's text with its blanks removed; the name is the text as given.
    The value is the normalised value exactly as last set (not rounded); the switch is on at 0.5 or
    more. Typed texts are read tolerantly: "on", "yes", "true", "enable", "enabled" or the on label
    mean on, "off", "no", "false", "disable", "disabled" or the off label mean off (all ignoring case,
    on words first), and any other text is on when its integer value is not 0.

    Threading:
    - setValue() may be called on any thread; it stores the value atomically and calls
      onValueChanged synchronously on the calling thread. It never touches the smoother.
    - valueRamp belongs to the audio thread, which picks up the latest value itself in
      getNextSmoothedValue(), so a new target always reaches it whole.
    - prepareSmoothers() runs on the audio thread, or while audio processing is stopped.
    - The getters may be called on any thread.
    Until the first setValue() the smoother keeps its initial target (0.01), also through
    prepareSmoothers(); the constructor does not set it to the default.

    A NaN or infinite argument of setValue() is ignored.
*/
class ZarnikParameterBool : public juce::RangedAudioParameter
{
public:
    /** Text for a state: the on label when on, else the off label, whole. */
    using ValueToTextFunction = std::function<juce::String (bool on, int maximumLength)>;
    /** State read from a text. */
    using TextToValueFunction = std::function<bool (const juce::String&)>;
    /** Value-changed callback: parameter name (at most 50 characters), normalised value. */
    using ValueChangedCallback = std::function<void (juce::String, float)>;

    /** Longest name passed to the value-changed callback. */
    static constexpr int callbackNameLength = 50;
    /** Values at or above this are on. */
    static constexpr float onThreshold = 0.5f;

    /** @param parameterId  ID text (blanks allowed; they are removed for the host ID) and version.
        @param defaultOn    The default state; value and defaultValue become 1 or 0.
        @param callback     Value-changed callback; may be empty. Not called from here.
        @param labels       {off label, on label}.
        Message thread; allocates. */
    ZarnikParameterBool (const juce::ParameterID& parameterId, bool defaultOn, ValueChangedCallback callback,
                         const juce::StringArray& labels);

    ~ZarnikParameterBool() override;

    /** The value as last set. Any thread. */
    float getValue() const override;

    /** Stores newValue as given (not clamped or rounded), then calls onValueChanged with the name and
        getValue(). A NaN or infinite newValue is ignored. Any thread; allocates only for the
        callback's name. */
    void setValue (float newValue) override;

    /** 1 for a default of on, 0 for off. */
    float getDefaultValue() const override;

    /** 2. */
    int getNumSteps() const override;

    /** True. */
    bool isDiscrete() const override;

    /** True. */
    bool isBoolean() const override;

    /** The on label when normalisedValue >= 0.5, else the off label, whole. Any thread; allocates. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** 1 when the text reads as on, else 0. Any thread; allocates. */
    float getValueForText (const juce::String& text) const override;

    /** The parameter's range: 0 .. 1, interval 1. */
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** True when the value is at least 0.5. Any thread; no allocation, no lock. */
    bool isOn() const noexcept;

    /** Gives the smoother the rate and floor (seconds * sampleRate) steps and snaps it to the latest
        value set through setValue() (to its initial 0.01 when none was set yet). Audio thread, or
        while processing is stopped; no allocation, no lock. */
    void prepareSmoothers (double sampleRate, double seconds) noexcept;

    /** Picks up the latest value set through setValue() (retargeting only when it changed), advances
        valueRamp by one sample and returns it. Audio thread, once per sample; no allocation, no lock. */
    float getNextSmoothedValue() noexcept;

    /** 0 .. 1, interval 1, no mapping functions. */
    juce::NormalisableRange<float> range{ 0.0f, 1.0f, 1.0f };
    /** The normalised value as last set; on means at least 0.5. */
    std::atomic<float> value{ 0.0f };
    /** 1 for a default of on, 0 for off. */
    float defaultValue = 0.0f;
    /** Text of a state; holds a copy of the labels. */
    ValueToTextFunction valueToText;
    /** State of a text; holds the on and off word lists with the labels. */
    TextToValueFunction textToValue;
    /** Value-changed callback; may be empty. */
    ValueChangedCallback onValueChanged;
    /** Smoother over value. Audio thread only. */
    LinearRamp<float> valueRamp;

private:
    void notifyValueChanged();
    void pickUpTarget() noexcept;

    /** Set by the first setValue(); until then the smoother keeps its initial target. */
    std::atomic<bool> hasBeenSet{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikParameterBool)
};

} // namespace zarnik

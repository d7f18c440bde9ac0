#pragma once

#include "framework/core/LinearRamp.h"
#include "framework/core/ParameterKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace zarnik
{

/**
    A continuous host parameter with a range mapping, a text pair and two smoothers.

    The ID the host sees is the given ID's text with its blanks removed; the name is the text as given.
    The mapping and texts come either from a ParameterKind or from the explicit constructor.

    Threading:
    - setValue() may be called on any thread (host automation, message thread, state code). It stores
      the new value in atomics and calls onValueChanged synchronously on the calling thread. It never
      touches the smoothers.
    - The smoothers (valueRamp, normalisedRamp) belong to the audio thread. It picks up the latest
      target itself in getNextSmoothedValue() / getNextSmoothedNormalisedValue(), so a new target
      always reaches it whole: the ramp's target, step and countdown are computed by the one thread
      that reads them. Until that call the ramps' fields still show the previous target. When two
      threads call setValue() at once, value and the normalised target each hold one whole value
      from one of the calls.
    - prepareSmoothers() runs on the audio thread, or while audio processing is stopped.
    - getValue(), getText(), getValueForText() and getDefaultValue() may be called on any thread.
    Fields are public so that owners and tests can inspect them; only the audio thread may touch the
    two ramps, and nobody should change range or the text functions after the parameter is shared.

    Non-finite input never reaches the value or the smoothers: setValue() ignores a NaN or infinite
    argument, and getValueForText() returns the current normalised value for a text that reads as NaN
    or infinite.
*/
class ZarnikParameterFloat : public juce::RangedAudioParameter
{
public:
    /** Text shown for a value: value in real units, normalised value, maximum length (0 or less for
        no limit). */
    using ValueToTextFunction =
        std::function<juce::String (float value, float normalised, int maximumLength)>;
    /** Real value read from a typed or host-sent text. */
    using TextToValueFunction = std::function<float (const juce::String&)>;
    /** Value-changed callback: parameter name (at most 50 characters), normalised value. */
    using ValueChangedCallback = std::function<void (juce::String, float)>;

    /** Longest name passed to the value-changed callback. */
    static constexpr int callbackNameLength = 50;

    /** Builds a parameter whose range and texts come from a kind (see ParameterKind).

        @param parameterId        ID text (blanks allowed; they are removed for the host ID) and version.
        @param callback           Value-changed callback; may be empty. Called twice from here: once with
                                  the default, then once more through setValue (normalisedDefault).
        @param kind               Range mapping and text pair. A kind outside 0..11 gets a linear lo..hi
                                  range with the explicit constructor's default text functions.
        @param isMeta             Answer of isMetaParameter().
        @param normalisedDefault  Default as a normalised value in 0..1.
        @param lo, hi             Range ends in real units for the kinds that use them.
        Message thread; allocates. */
    ZarnikParameterFloat (const juce::ParameterID& parameterId, ValueChangedCallback callback,
                          ParameterKind kind, bool isMeta, float normalisedDefault, float lo, float hi);

    /** Builds a parameter from an explicit range and text pair.

        An empty valueToTextFunction is replaced by a default that prints the value with as many
        decimals as the range's interval needs (7 for a continuous range, none for a whole-number
        interval), cut to the maximum length when that is above 0. An empty textToValueFunction is
        replaced by juce::String::getFloatValue. Calls the callback twice, as the kind constructor.
        Message thread; allocates. */
    ZarnikParameterFloat (const juce::ParameterID& parameterId, float normalisedDefault,
                          juce::NormalisableRange<float> normalisableRange,
                          ValueToTextFunction valueToTextFunction, TextToValueFunction textToValueFunction,
                          ValueChangedCallback callback, bool isMeta);

    ~ZarnikParameterFloat() override;

    /** The current value as a normalised value (snapped and mapped back). Any thread. */
    float getValue() const override;

    /** Stores convertFrom0to1 (newValue) as the value and newValue as the normalised smoother's
        target, then calls onValueChanged with the name and getValue(). A NaN or infinite newValue is
        ignored (nothing is stored, no callback). Any thread; allocates only for the callback's name. */
    void setValue (float newValue) override;

    /** The default as a normalised value. Any thread. */
    float getDefaultValue() const override;

    /** Always juce's continuous step count, whatever the range's interval. */
    int getNumSteps() const override;

    /** False: the parameter is continuous. */
    bool isDiscrete() const override;

    /** valueToText of the real value for normalisedValue, the normalised value and the length. A NaN
        or infinite normalisedValue shows the current value. Any thread; allocates. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** The normalised value of textToValue (text), clamped to the range; the current normalised value
        when the text reads as NaN or infinite. Any thread; allocates. */
    float getValueForText (const juce::String& text) const override;

    /** The meta flag given to the constructor. */
    bool isMetaParameter() const override;

    /** The parameter's range. */
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** Gives both smoothers the rate and floor (seconds * sampleRate) steps and snaps them to the
        latest targets set through setValue(). Audio thread, or while processing is stopped; no
        allocation, no lock. */
    void prepareSmoothers (double sampleRate, double seconds) noexcept;

    /** Picks up the latest value and normalised target (retargeting a ramp only when its target
        changed), advances valueRamp by one sample and returns it, in real units. Both ramps are kept
        on the latest targets; normalisedRamp is not advanced. Audio thread, once per sample; no
        allocation, no lock. */
    float getNextSmoothedValue() noexcept;

    /** Picks up the latest normalised target, advances normalisedRamp by one sample and returns it.
        Audio thread; no allocation, no lock. */
    float getNextSmoothedNormalisedValue() noexcept;

    /** Mapping between normalised values and real units. */
    juce::NormalisableRange<float> range;
    /** Current value in real units, always inside the range. */
    std::atomic<float> value{ 0.0f };
    /** Default in real units. */
    float defaultValue = 0.0f;
    /** Text shown for a value (never empty after construction). */
    ValueToTextFunction valueToText;
    /** Value read from a text (never empty after construction). */
    TextToValueFunction textToValue;
    /** Value-changed callback; may be empty. */
    ValueChangedCallback onValueChanged;
    /** Answer of isMetaParameter(). */
    bool meta = false;
    /** Smoother over value, in real units. Audio thread only. */
    LinearRamp<float> valueRamp;
    /** Smoother over the normalised value given to setValue(). Audio thread only. */
    LinearRamp<float> normalisedRamp;

private:
    void notifyValueChanged();

    /** Last argument of setValue(), the target of normalisedRamp. valueRamp's target is value. */
    std::atomic<float> normalisedTarget{ LinearRamp<float>::initialValue };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikParameterFloat)
};

} // namespace zarnik

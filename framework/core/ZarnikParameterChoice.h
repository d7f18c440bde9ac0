#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace zarnik
{

/**
    A host parameter that selects one of a list of texts.

    The ID the host sees is the given ID's text with its blanks removed; the name is the text as given.
    The value is the choice index, stored as a whole float; the range runs from 0 to n - 1 with
    interval 1, and the host's normalised value p maps to the index round (p * (n - 1)), halves to
    even. Texts are the choice texts, whole; a typed text selects the choice it equals exactly
    (case-sensitive) and any other text selects the first choice.

    Threading: setValue() may be called on any thread; it stores the index atomically and calls
    onValueChanged synchronously on the calling thread. The getters may be called on any thread.
    Nobody should change range, choices or the text functions after the parameter is shared.
    A NaN or infinite argument of setValue() is ignored.
*/
class ZarnikParameterChoice : public juce::RangedAudioParameter
{
public:
    /** Text of a choice index, whole (the maximum length is ignored). */
    using ValueToTextFunction = std::function<juce::String (int index, int maximumLength)>;
    /** Index of a text among the choices, -1 when absent. */
    using TextToValueFunction = std::function<int (const juce::String&)>;
    /** Value-changed callback: parameter name (at most 50 characters), normalised value. */
    using ValueChangedCallback = std::function<void (juce::String, float)>;

    /** Longest name passed to the value-changed callback. */
    static constexpr int callbackNameLength = 50;

    /** @param parameterId        ID text (blanks allowed; they are removed for the host ID) and version.
        @param normalisedDefault  Default as a normalised value in 0..1.
        @param callback           Value-changed callback; may be empty. Not called from here.
        @param choiceTexts        The choices, index 0 first; at least two.
        @param isAutomatable      Answer of isAutomatable().
        Message thread; allocates. */
    ZarnikParameterChoice (const juce::ParameterID& parameterId, float normalisedDefault,
                           ValueChangedCallback callback, const juce::StringArray& choiceTexts,
                           bool isAutomatable);

    ~ZarnikParameterChoice() override;

    /** The current index as a normalised value. Any thread. */
    float getValue() const override;

    /** Stores the index for newValue, then calls onValueChanged with the name and getValue(). A NaN or
        infinite newValue is ignored. Any thread; allocates only for the callback's name. */
    void setValue (float newValue) override;

    /** The default index as a normalised value. Any thread. */
    float getDefaultValue() const override;

    /** The number of choices. */
    int getNumSteps() const override;

    /** True. */
    bool isDiscrete() const override;

    /** The text of the choice for normalisedValue, whole. Any index is clamped to the choices. Any
        thread; allocates. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** The normalised value of the choice that equals text exactly; 0 (the first choice) when none
        does. Any thread. */
    float getValueForText (const juce::String& text) const override;

    /** The automatable flag given to the constructor. */
    bool isAutomatable() const override;

    /** The parameter's range: 0 .. n - 1, interval 1. */
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** The index that getText() shows for normalisedValue, in 0 .. n - 1. Any thread. */
    int getIndexFor (float normalisedValue) const noexcept;

    /** The current index, in 0 .. n - 1. Any thread; no allocation, no lock. */
    int getIndex() const noexcept;

    /** The choice texts, index 0 first. */
    juce::StringArray choices;
    /** 0 .. n - 1, interval 1, with mapping and snapping functions that keep whole indices. */
    juce::NormalisableRange<float> range;
    /** Current choice index, a whole number stored as float. */
    std::atomic<float> value{ 0.0f };
    /** Default index. */
    float defaultValue = 0.0f;
    /** Text of an index: the choice text at that index, whole. */
    ValueToTextFunction valueToText;
    /** Index of a text: juce::StringArray::indexOf (case-sensitive, -1 when absent). */
    TextToValueFunction textToValue;
    /** Value-changed callback; may be empty. */
    ValueChangedCallback onValueChanged;
    /** Answer of isAutomatable(). */
    bool automatable = true;

private:
    void notifyValueChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikParameterChoice)
};

} // namespace zarnik

/*
 * Tests ZarnikParameterFloat, a float parameter built either from a ParameterKind with a
 * normalised default and a real range, or from an explicit NormalisableRange with optional text
 * and parse functions. The tests drive it through setValue, getText, getValueForText and the two
 * smoothers. They also read its public fields value, defaultValue, range, valueRamp and
 * normalisedRamp directly to see what each call stored. CallbackLog records the value-changed
 * callback, so tests can check how often it fires and with which name and normalised value. The
 * last test calls setValue on one thread while this thread pulls smoothed values, and checks that
 * every sample stays in range and moves towards its target.
 */
#include "framework/core/ZarnikParameterFloat.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

using zarnik::ParameterKind;
using zarnik::ZarnikParameterFloat;

namespace
{

/** Records every call of a value-changed callback. */
struct CallbackLog
{
    // One entry per call, in call order: the name passed and the normalised value reported.
    std::vector<std::pair<juce::String, float>> calls;

    ZarnikParameterFloat::ValueChangedCallback callback()
    {
        // The lambda captures this, so each log is declared before the parameter that holds its
        // callback and outlives it.
        return [this] (juce::String name, float normalised)
        { calls.emplace_back (std::move (name), normalised); };
    }
};

// Passes a null callback and false for the flag that the first test shows controls
// isMetaParameter; lo and hi are the real-unit range the kind maps onto.
std::unique_ptr<ZarnikParameterFloat> makeKindParameter (ParameterKind kind, float normalisedDefault,
                                                         float lo = 0.0f, float hi = 1.0f)
{
    return std::make_unique<ZarnikParameterFloat> (juce::ParameterID{ "Test Parameter", 1 }, nullptr, kind,
                                                   false, normalisedDefault, lo, hi);
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

} // namespace

//==============================================================================
TEST (ZarnikParameterFloat, HostIdLosesItsBlanksAndTheNameKeepsThem)
{
    // The double blank inside the name checks that every blank is dropped from the ID, not just
    // single ones, while getName keeps the text as given.
    ZarnikParameterFloat parameter (juce::ParameterID{ "Trip  Speed X", 3 }, nullptr, ParameterKind::percent,
                                    true, 0.5f, 0.0f, 1.0f);

    EXPECT_EQ (parameter.getParameterID(), "TripSpeedX");
    EXPECT_EQ (parameter.getName (100), "Trip  Speed X");
    EXPECT_EQ (parameter.getVersionHint(), 3);
    EXPECT_EQ (parameter.getLabel(), "");
    EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isOrientationInverted());
    // True here only because this parameter was built with the flag set to true; the parameter on
    // the next line, made with false, is not a meta parameter.
    EXPECT_TRUE (parameter.isMetaParameter());
    EXPECT_FALSE (makeKindParameter (ParameterKind::percent, 0.5f)->isMetaParameter());
}

TEST (ZarnikParameterFloat, IsContinuousWhateverTheInterval)
{
    // An interval of 1 on 0..10 gives eleven possible values, yet the checks below expect the host
    // to see a continuous parameter.
    ZarnikParameterFloat stepped (juce::ParameterID{ "Stepped", 1 }, 0.5f,
                                  juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), {}, {}, {}, false);

    // 0x7fffffff is the largest int, the step count JUCE reports for a continuous parameter; the
    // kind-built parameter gives the same.
    EXPECT_EQ (stepped.getNumSteps(), 0x7fffffff);
    EXPECT_EQ (makeKindParameter (ParameterKind::gainDb, 0.5f)->getNumSteps(), 0x7fffffff);
    EXPECT_FALSE (stepped.isDiscrete());
    EXPECT_FALSE (stepped.isBoolean());
    // Compares addresses, so getNormalisableRange must return a reference to the public range
    // member, not a copy.
    EXPECT_EQ (&stepped.getNormalisableRange(), &stepped.range);
}

TEST (ZarnikParameterFloat, BothConstructorsCallTheCallbackTwiceWithTheDefault)
{
    // Longer than 50 characters so the callback's name can be checked as cut to its first 50.
    const juce::String longName ("A parameter name that runs on well past fifty characters");
    ASSERT_GT (longName.length(), 50);

    CallbackLog byKind;
    ZarnikParameterFloat kindParameter (juce::ParameterID{ longName, 1 }, byKind.callback(),
                                        ParameterKind::gainDb, false, 0.5f, 0.0f, 4.0f);

    CallbackLog explicitly;
    ZarnikParameterFloat explicitParameter (juce::ParameterID{ "Steps", 1 }, 0.34f,
                                            juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), {}, {},
                                            explicitly.callback(), false);

    // Each constructor reports its default twice, and both reports carry the same name and value.
    ASSERT_EQ (byKind.calls.size(), 2u);
    for (const auto& call : byKind.calls)
    {
        EXPECT_EQ (call.first, longName.substring (0, 50));
        EXPECT_FLOAT_EQ (call.second, 0.5f);
    }

    // 0.34 of 0..10 snaps to 3, read back as 0.3.
    ASSERT_EQ (explicitly.calls.size(), 2u);
    for (const auto& call : explicitly.calls)
    {
        EXPECT_EQ (call.first, "Steps");
        EXPECT_FLOAT_EQ (call.second, 0.3f);
    }
}

TEST (ZarnikParameterFloat, SetValueStoresTheSnappedValueAndReportsIt)
{
    CallbackLog log;
    ZarnikParameterFloat parameter (juce::ParameterID{ "Steps", 1 }, 0.0f,
                                    juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), {}, {},
                                    log.callback(), false);
    // Drops the two constructor calls so that only calls made by setValue are counted below.
    log.calls.clear();

    struct Case
    {
        float normalised;
        float expectedValue;
        float expectedNormalised;
    };

    // 0.33 gives 3.3, which snaps to 3; 0.96 gives 9.6, which snaps to 10; -0.5 and 1.5 lie
    // outside 0..1 and end at the range limits 0 and 10.
    const Case cases[]{
        { 0.33f, 3.0f, 0.3f }, { 0.96f, 10.0f, 1.0f }, { -0.5f, 0.0f, 0.0f }, { 1.5f, 10.0f, 1.0f }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        parameter.setValue (c.normalised);

        // value holds real units after snapping, while getValue converts it back to 0..1.
        EXPECT_EQ (parameter.value.load(), c.expectedValue);
        EXPECT_FLOAT_EQ (parameter.getValue(), c.expectedNormalised);
        ASSERT_FALSE (log.calls.empty());
        EXPECT_FLOAT_EQ (log.calls.back().second, c.expectedNormalised)
            << "the read-back value, not the argument";
    }

    // Exactly one callback per setValue, none lost and none doubled.
    EXPECT_EQ (log.calls.size(), std::size (cases));
}

TEST (ZarnikParameterFloat, DefaultIsKeptInRealUnits)
{
    // The gain curve on 0..4 maps normalised 0.5 to 1.0, so the stored default is 1.0 in real
    // units.
    const auto gain = makeKindParameter (ParameterKind::gainDb, 0.5f, 0.0f, 4.0f);

    EXPECT_FLOAT_EQ (gain->defaultValue, 1.0f);
    EXPECT_FLOAT_EQ (gain->value.load(), 1.0f);
    // getDefaultValue converts the stored real default back to 0..1 each time, so it stays 0.5
    // after the current value moves.
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.5f);

    gain->setValue (1.0f);
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.5f);
}

//==============================================================================
namespace
{

// One row per kind: the parameter is built with normalised as its default, and value must come out
// as expectedValue and the text as expectedText.
struct KindTextCase
{
    const char* what;
    ParameterKind kind;
    float lo, hi;
    float normalised;
    double expectedValue;
    const char* expectedText;
};

const KindTextCase kindTextCases[]{
    { "gain 0..1 at its default", ParameterKind::gainDb, 0.0f, 1.0f, 0.5f, 0.25, "-12.0 dB" },
    { "gain 0..1 at 0", ParameterKind::gainDb, 0.0f, 1.0f, 0.0f, 0.0, "-inf" },
    { "gain 0..4 at the top", ParameterKind::gainDb, 0.0f, 4.0f, 1.0f, 4.0, "12.0 dB" },
    { "gain 0..4 in the middle", ParameterKind::gainDb, 0.0f, 4.0f, 0.5f, 1.0, "0.0 dB" },
    { "percent just below 1", ParameterKind::percent, 0.0f, 1.0f, 0.999f, 0.999, "99%" },
    { "pan left", ParameterKind::pan, 0.0f, 1.0f, 0.375f, -25.0, "25L" },
    { "pan centre", ParameterKind::pan, 0.0f, 1.0f, 0.5f, 0.0, "Center" },
    { "width 0", ParameterKind::stereoWidth, 0.0f, 1.0f, 0.0f, 0.0, "mono" },
    { "width 0.5", ParameterKind::stereoWidth, 0.0f, 1.0f, 0.5f, 0.5, "off" },
    { "width 1", ParameterKind::stereoWidth, 0.0f, 1.0f, 1.0f, 1.0, "wide" },
    { "width 0.25", ParameterKind::stereoWidth, 0.0f, 1.0f, 0.25f, 0.25, "25%" },
    { "frequency in the middle", ParameterKind::frequencyLog, 20.0f, 20000.0f, 0.5f, 632.455532, "632Hz" },
    { "bipolar centre", ParameterKind::bipolarPercent, 0.0f, 1.0f, 0.5f, 0.5, "off" },
    { "offset", ParameterKind::offset, 0.0f, 1.0f, 0.625f, 25.0, "+25" },
    { "raw offset", ParameterKind::offsetRaw, 0.0f, 1.0f, 0.25f, -150.0, "-150" },
};

// One row per kind: the text is typed into a parameter with default 0.5, and the normalised value
// returned is compared with expectedNormalised.
struct KindParseCase
{
    const char* what;
    ParameterKind kind;
    float lo, hi;
    const char* text;
    double expectedNormalised;
};

// Out-of-range texts clamp to 0 or 1, text with no number reads as 0, a lower-case l is taken as
// left, and a k suffix multiplies by 1000.
const KindParseCase kindParseCases[]{
    // sqrt (10^(-12/20)) = 0.50119
    { "gain 0..1, -12 dB", ParameterKind::gainDb, 0.0f, 1.0f, "-12", 0.501187234 },
    { "gain 0..1, 0 dB", ParameterKind::gainDb, 0.0f, 1.0f, "0", 1.0 },
    // 0.5 + (10^0.3 - 1) * 0.5 / 3
    { "gain 0..4, +6 dB", ParameterKind::gainDb, 0.0f, 4.0f, "6", 0.665877052 },
    { "gain 0..4, -inf", ParameterKind::gainDb, 0.0f, 4.0f, "-inf", 0.0 },
    { "gain 0..4, above the top", ParameterKind::gainDb, 0.0f, 4.0f, "+40", 1.0 },
    { "percent, clamped", ParameterKind::percent, 0.0f, 1.0f, "150", 1.0 },
    { "percent, below", ParameterKind::percent, 0.0f, 1.0f, "-20", 0.0 },
    { "percent, no number", ParameterKind::percent, 0.0f, 1.0f, "loud", 0.0 },
    { "pan 25L", ParameterKind::pan, 0.0f, 1.0f, "25L", 0.375 },
    { "pan 25l", ParameterKind::pan, 0.0f, 1.0f, "25l", 0.375 },
    { "pan 10R", ParameterKind::pan, 0.0f, 1.0f, "10R", 0.55 },
    // ln (1500 / 20) / ln (1000)
    { "frequency 1.5k", ParameterKind::frequencyLog, 20.0f, 20000.0f, "1.5k", 0.625020421 },
    { "bipolar off", ParameterKind::bipolarPercent, 0.0f, 1.0f, "off", 0.5 },
};

} // namespace

TEST (ZarnikParameterFloat, KindTextsForNormalisedValues)
{
    for (const auto& c : kindTextCases)
    {
        SCOPED_TRACE (c.what);
        const auto parameter = makeKindParameter (c.kind, c.normalised, c.lo, c.hi);

        // A relative margin plus a small absolute one, so rows expecting 0 still get some
        // tolerance.
        EXPECT_NEAR (parameter->value.load(), c.expectedValue, std::abs (c.expectedValue) * 1.0e-6 + 1.0e-6);
        // Lengths of 0 and 1024 must give the same text, so no row's text depends on the maximum
        // length; getCurrentValueAsText must agree with both.
        EXPECT_EQ (parameter->getText (c.normalised, 0).toStdString(), c.expectedText);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 1024).toStdString(), c.expectedText);
        EXPECT_EQ (parameter->getCurrentValueAsText().toStdString(), c.expectedText);
    }
}

TEST (ZarnikParameterFloat, TypedKindTextsGiveNormalisedValues)
{
    for (const auto& c : kindParseCases)
    {
        SCOPED_TRACE (c.what);
        const auto parameter = makeKindParameter (c.kind, 0.5f, c.lo, c.hi);

        EXPECT_NEAR (parameter->getValueForText (c.text), c.expectedNormalised, 1.0e-5);
    }
}

TEST (ZarnikParameterFloat, TypedFrequencyReadsBackInHertz)
{
    const auto parameter = makeKindParameter (ParameterKind::frequencyLog, 0.5f, 20.0f, 20000.0f);
    // Parses 1.5k and stores it, so the read-back shows whether the text survives the log
    // conversion both ways.
    parameter->setValue (parameter->getValueForText ("1.5k"));

    // The log mapping goes through float, so 1500 comes back only to within 0.05 Hz.
    EXPECT_NEAR (parameter->value.load(), 1500.0f, 0.05f);
    EXPECT_EQ (parameter->getCurrentValueAsText(), "1.5kHz");
}

TEST (ZarnikParameterFloat, UnknownKindFallsBackToPlainTexts)
{
    // 42 is outside the named kinds; with range -2..2, the default 0.5 lands on 0.
    const auto parameter = makeKindParameter (static_cast<ParameterKind> (42), 0.5f, -2.0f, 2.0f);

    EXPECT_FLOAT_EQ (parameter->value.load(), 0.0f);
    // 0.75 of -2..2 is 1, printed with seven decimals like a continuous default text.
    EXPECT_EQ (parameter->getText (0.75f, 0), "1.0000000");
    // -1 lies a quarter of the way up -2..2, so the parser maps it back to 0.25.
    EXPECT_FLOAT_EQ (parameter->getValueForText ("-1"), 0.25f);
}

TEST (ZarnikParameterFloat, DefaultTextShowsTheDecimalsOfTheInterval)
{
    struct Case
    {
        float interval;
        float normalised;
        int maximumLength;
        const char* expected;
    };

    // Range 0..10; decimals: 7 for a continuous range, 0 for a whole interval, else those of the
    // interval; the text is cut to a positive maximum length.
    const Case cases[]{
        { 0.0f, 0.05f, 0, "0.5000000" }, { 0.0f, 0.05f, 3, "0.5" },       { 0.0f, 0.05f, -1, "0.5000000" },
        { 1.0f, 0.3f, 0, "3" },          { 2.0f, 0.4f, 0, "4" },          { 0.25f, 0.025f, 0, "0.25" },
        { 0.1f, 0.05f, 0, "0.5" },       { 0.005f, 0.0005f, 0, "0.005" }, { 2.5f, 0.25f, 0, "2.5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "interval " << c.interval << " p " << c.normalised);

        // A new parameter per case, because the interval is fixed when the range is built.
        ZarnikParameterFloat parameter (juce::ParameterID{ "Plain", 1 }, 0.0f,
                                        juce::NormalisableRange<float> (0.0f, 10.0f, c.interval), {}, {}, {},
                                        false);
        EXPECT_EQ (parameter.getText (c.normalised, c.maximumLength).toStdString(), c.expected);
    }
}

TEST (ZarnikParameterFloat, ExplicitTextFunctionsAreUsed)
{
    std::vector<std::pair<float, float>> shown;

    // The text function receives the real value and the normalised value; the parse function
    // returns real units, which the parameter maps back to 0..1.
    ZarnikParameterFloat parameter (
        juce::ParameterID{ "Trip Speed", 1 }, 0.5f, juce::NormalisableRange<float> (0.0f, 8.0f),
        [&shown] (float v, float p, int)
        {
            shown.emplace_back (v, p);
            // Ignores the maximum length, so the text comes straight from this function.
            return juce::String ("x") + juce::String (v, 1);
        },
        [] (const juce::String& text) { return text.removeCharacters ("x").getFloatValue(); }, {}, false);

    // 0.25 of 0..8 is 2, so the text function sees v = 2 and p = 0.25.
    EXPECT_EQ (parameter.getText (0.25f, 0), "x2.0");
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_FLOAT_EQ (shown[0].first, 2.0f);
    EXPECT_FLOAT_EQ (shown[0].second, 0.25f);
    // 6 of 0..8 is 0.75.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("x6"), 0.75f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("x100"), 1.0f) << "clamped by the snapping";
}

//==============================================================================
TEST (ZarnikParameterFloat, NonFiniteTextsKeepTheCurrentValue)
{
    struct Case
    {
        ParameterKind kind;
        float lo, hi;
        const char* text;
    };

    const Case cases[]{
        { ParameterKind::percent, 0.0f, 1.0f, "nan" },
        { ParameterKind::percent, 0.0f, 1.0f, "inf" },
        { ParameterKind::percent, 0.0f, 1.0f, "-inf" },
        { ParameterKind::percent, 0.0f, 1.0f, "1e39" },
        { ParameterKind::gainDb, 0.0f, 4.0f, "nan" },
        { ParameterKind::gainDb, 0.0f, 4.0f, "inf" },
        { ParameterKind::gainDb, 0.0f, 4.0f, "1000" },
        { ParameterKind::frequencyLog, 20.0f, 20000.0f, "nan" },
        { ParameterKind::frequencyLog, 20.0f, 20000.0f, "-inf" },
        { ParameterKind::offset, 0.0f, 1.0f, "NaN" },
        { ParameterKind::pan, 0.0f, 1.0f, "infL" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << static_cast<int> (c.kind) << " text " << c.text);

        // Built at 0 and then set to 0.3, so the value expected back differs both from the default
        // and from either end of the range that clamping could give.
        const auto parameter = makeKindParameter (c.kind, 0.0f, c.lo, c.hi);
        parameter->setValue (0.3f);
        const float before = parameter->getValue();

        // 1e39 is beyond the float range, and 1000 dB means a gain of 10^50, far past it too;
        // every text here must give back the current normalised value, not a clamped or default
        // one.
        const float forText = parameter->getValueForText (c.text);
        EXPECT_TRUE (std::isfinite (forText));
        EXPECT_FLOAT_EQ (forText, before);

        // Storing the returned value must change nothing.
        parameter->setValue (forText);
        EXPECT_FLOAT_EQ (parameter->getValue(), before);
    }

    // A custom parser that yields NaN is rejected the same way.
    ZarnikParameterFloat custom (
        juce::ParameterID{ "Custom", 1 }, 0.25f, juce::NormalisableRange<float> (0.0f, 1.0f), {},
        [] (const juce::String&) { return notANumber; }, {}, false);
    EXPECT_FLOAT_EQ (custom.getValueForText ("anything"), 0.25f);
}

TEST (ZarnikParameterFloat, NonFiniteSetValueIsIgnored)
{
    CallbackLog log;
    ZarnikParameterFloat parameter (juce::ParameterID{ "Drive", 1 }, log.callback(), ParameterKind::percent,
                                    false, 0.4f, 0.0f, 1.0f);
    // Prepared first so no ramp is running when the bad values arrive.
    parameter.prepareSmoothers (48000.0, 0.01);
    log.calls.clear();

    for (const float bad : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (bad);
        parameter.setValue (bad);

        EXPECT_FLOAT_EQ (parameter.value.load(), 0.4f);
        EXPECT_FLOAT_EQ (parameter.getValue(), 0.4f);
        EXPECT_FLOAT_EQ (parameter.getNextSmoothedValue(), 0.4f);
        EXPECT_FLOAT_EQ (parameter.getNextSmoothedNormalisedValue(), 0.4f);
        // A rejected value must not start a ramp towards anything.
        EXPECT_FALSE (parameter.valueRamp.isRunning());
    }

    // A rejected value also fires no callback.
    EXPECT_TRUE (log.calls.empty());
    EXPECT_EQ (parameter.getText (notANumber, 0), "40%")
        << "a non-finite text request shows the current value";
}

//==============================================================================
TEST (ZarnikParameterFloat, SmoothersStartAtTheirInitialStateAndRampToTheDefault)
{
    // The ramp state checked here is the one the constructor leaves, before any prepareSmoothers
    // call.
    const auto parameter = makeKindParameter (ParameterKind::gainDb, 0.5f, 0.0f, 4.0f);

    EXPECT_EQ (parameter->valueRamp.current, 0.01f);
    // 441 steps is 0.01 s at 44100 Hz.
    EXPECT_EQ (parameter->valueRamp.steps, 441);
    EXPECT_EQ (parameter->normalisedRamp.current, 0.01f);

    // Without preparation the first samples ramp from 0.01 to the default over 441 samples.
    const float first = parameter->getNextSmoothedValue();
    EXPECT_NEAR (first, 0.01f + (1.0f - 0.01f) / 441.0f, 1.0e-6f);

    float last = first;
    for (int k = 1; k < 441; ++k)
        last = parameter->getNextSmoothedValue();
    // After 441 calls the ramp lands exactly on the target 1.0, not on a value that has drifted
    // while adding the step in float.
    EXPECT_EQ (last, 1.0f);
    EXPECT_EQ (parameter->normalisedRamp.target, 0.5f);
}

TEST (ZarnikParameterFloat, PrepareSnapsBothSmoothersToTheLatestTargets)
{
    const auto parameter = makeKindParameter (ParameterKind::gainDb, 0.5f, 0.0f, 4.0f);
    parameter->setValue (0.75f);

    parameter->prepareSmoothers (48000.0, 0.01);

    // 0.01 s at 48000 Hz gives 480 steps.
    EXPECT_EQ (parameter->valueRamp.steps, 480);
    EXPECT_EQ (parameter->normalisedRamp.steps, 480);
    EXPECT_EQ (parameter->valueRamp.sampleRate, 48000.0);
    // Normalised 0.75 on the 0..4 gain curve is 1 + (0.75 - 0.5) / 0.5 * 3 = 2.5; preparing puts
    // current straight on that target.
    EXPECT_FLOAT_EQ (parameter->valueRamp.current, 2.5f);
    EXPECT_FLOAT_EQ (parameter->normalisedRamp.current, 0.75f);
    EXPECT_FALSE (parameter->valueRamp.isRunning());
    EXPECT_FALSE (parameter->normalisedRamp.isRunning());
    EXPECT_FLOAT_EQ (parameter->getNextSmoothedValue(), 2.5f);
}

TEST (ZarnikParameterFloat, NewValueRampsInRealUnitsAndLandsExactly)
{
    const auto parameter = makeKindParameter (ParameterKind::gainDb, 0.5f, 0.0f, 4.0f);
    // 441 steps at 44100 Hz over 0.01 s.
    parameter->prepareSmoothers (44100.0, 0.01);
    parameter->setValue (1.0f);

    for (int k = 1; k < 441; ++k)
    {
        const float v = parameter->getNextSmoothedValue();
        // The ramp is linear in real units: from 1 to 4, each sample adds 3 / 441.
        ASSERT_NEAR (v, 1.0f + 3.0f * float (k) / 441.0f, 1.0e-4f) << "sample " << k;
    }

    // Once the ramp ends, later calls keep returning the target.
    EXPECT_EQ (parameter->getNextSmoothedValue(), 4.0f);
    EXPECT_EQ (parameter->getNextSmoothedValue(), 4.0f);
}

TEST (ZarnikParameterFloat, NormalisedSmootherFollowsTheRawArgument)
{
    const auto parameter = makeKindParameter (ParameterKind::percent, 0.5f);
    parameter->prepareSmoothers (1000.0, 0.01); // 10 steps
    // 1.5 lies outside 0..1: the value ramp aims at the clamped 1.0, the normalised ramp at 1.5
    // itself.
    parameter->setValue (1.5f);

    // Advances only the value ramp; the normalised ramp takes its new target but keeps its current
    // value until it is pulled itself.
    parameter->getNextSmoothedValue();
    EXPECT_EQ (parameter->normalisedRamp.target, 1.5f) << "the argument, not the clamped value";
    EXPECT_EQ (parameter->valueRamp.target, 1.0f);
    EXPECT_EQ (parameter->normalisedRamp.current, 0.5f) << "kept on target but not advanced";

    float last = 0.0f;
    for (int k = 0; k < 10; ++k)
        last = parameter->getNextSmoothedNormalisedValue();
    EXPECT_EQ (last, 1.5f);
}

TEST (ZarnikParameterFloat, SmoothingAllocatesNothing)
{
    const auto parameter = makeKindParameter (ParameterKind::frequencyLog, 0.5f, 20.0f, 20000.0f);
    parameter->prepareSmoothers (48000.0, 0.01);
    parameter->setValue (0.9f);

    // The parameter is built and the ramps started before the counter exists; only the loop and
    // the second prepareSmoothers are expected to allocate nothing.
    orvane::test::AllocationCounter counter;
    float sum = 0.0f;
    for (int k = 0; k < 1000; ++k)
        sum += parameter->getNextSmoothedValue() + parameter->getNextSmoothedNormalisedValue();
    parameter->prepareSmoothers (44100.0, 0.01);

    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_GT (sum, 0.0f);
}

//==============================================================================
TEST (ZarnikParameterFloat, ConcurrentSetValueNeverGivesTheAudioThreadAMixedTarget)
{
    // Real units 0..4 on the gain curve: p = 0.2 gives 0.16, p = 0.9 gives 3.4.
    std::atomic<int> callbacks{ 0 };
    ZarnikParameterFloat parameter (
        juce::ParameterID{ "Wet", 1 }, [&callbacks] (juce::String, float) { ++callbacks; },
        ParameterKind::gainDb, false, 0.2f, 0.0f, 4.0f);
    parameter.prepareSmoothers (48000.0, 0.001); // 48 steps, so ramps often finish between changes

    // The two real values the writer alternates between bound every smoothed sample.
    const float low = parameter.range.convertFrom0to1 (0.2f);
    const float high = parameter.range.convertFrom0to1 (0.9f);
    constexpr int writes = 20000;
    std::atomic<bool> writerDone{ false };

    std::thread writer (
        [&]
        {
            for (int i = 0; i < writes; ++i)
                parameter.setValue (i % 2 == 0 ? 0.9f : 0.2f);
            writerDone = true;
        });

    float previous = parameter.getNextSmoothedValue();
    int outOfBounds = 0;
    int notTowardsTarget = 0;
    long samples = 0;

    auto check = [&]
    {
        const float v = parameter.getNextSmoothedValue();
        // Reads the target the ramp holds after that step, so a value that passed a target set
        // partway through the step would be caught.
        const float target = parameter.valueRamp.target;
        const float tolerance = 1.0e-5f;

        if (!std::isfinite (v) || v < low - tolerance || v > high + tolerance)
            ++outOfBounds;

        // Each value lies between the value before it and the target it ramps to.
        if (v < juce::jmin (previous, target) - tolerance || v > juce::jmax (previous, target) + tolerance)
            ++notTowardsTarget;

        previous = v;
        ++samples;
    };

    // Pulls samples as fast as possible while the writer runs, to hit setValue between the ramp's
    // reads of its own state.
    while (!writerDone)
        check();
    // Two full ramps after the writer stops, so the last ramp has surely finished.
    for (int k = 0; k < 2 * parameter.valueRamp.steps; ++k)
        check();

    writer.join();

    EXPECT_EQ (outOfBounds, 0);
    EXPECT_EQ (notTowardsTarget, 0);
    // Two calls from the constructor plus one per setValue; every write is a finite value, so none
    // is dropped.
    EXPECT_EQ (callbacks.load(), 2 + writes);
    EXPECT_EQ (previous, parameter.range.convertFrom0to1 (0.2f)) << "settles exactly on the last value set";
    EXPECT_GT (samples, 0);
}

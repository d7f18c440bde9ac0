/*
 * Tests the two-state parameter: its host identity and flags, a 0 to 1 range in whole steps, a
 * value stored exactly as set and read as on from 0.5, tolerant reading of typed text, and the
 * change callback. A smoother turns each switch into a linear ramp lasting sampleRate * seconds
 * samples, read one sample at a time. Each test calls prepareSmoothers before reading the ramp.
 * The last test writes from a second thread while the main thread reads samples, checking that
 * every sample stays between the previous one and the target.
 */
#include "framework/core/ZarnikParameterBool.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

using zarnik::ZarnikParameterBool;

namespace
{

// Records each callback's name and value in call order; the returned function captures this, so
// the log must outlive the parameter holding it.
struct CallbackLog
{
    std::vector<std::pair<juce::String, float>> calls;

    ZarnikParameterBool::ValueChangedCallback callback()
    {
        return [this] (juce::String name, float normalised)
        { calls.emplace_back (std::move (name), normalised); };
    }
};

// Labels for off (value 0) and on (value 1), as getText shows.
const juce::StringArray loHi{ "Lo", "Hi" };

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

} // namespace

TEST (ZarnikParameterBool, HostIdLosesItsBlanksAndItIsASwitch)
{
    ZarnikParameterBool parameter (juce::ParameterID{ "Mono Enable", 4 }, true, nullptr, loHi);

    // Blanks are removed from the id the host sees, while the display name keeps them.
    EXPECT_EQ (parameter.getParameterID(), "MonoEnable");
    EXPECT_EQ (parameter.getName (100), "Mono Enable");
    EXPECT_EQ (parameter.getVersionHint(), 4);
    // Two steps with interval 1 leave the range only 0 and 1.
    EXPECT_EQ (parameter.getNumSteps(), 2);
    EXPECT_TRUE (parameter.isDiscrete());
    EXPECT_TRUE (parameter.isBoolean());
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isMetaParameter());

    const auto& range = parameter.getNormalisableRange();
    // The same object as the public field, not a copy.
    EXPECT_EQ (&range, &parameter.range);
    EXPECT_EQ (range.start, 0.0f);
    EXPECT_EQ (range.end, 1.0f);
    EXPECT_EQ (range.interval, 1.0f);
    EXPECT_EQ (range.skew, 1.0f);
}

TEST (ZarnikParameterBool, DefaultIsOneOrZero)
{
    ZarnikParameterBool on (juce::ParameterID{ "On", 1 }, true, nullptr, loHi);
    ZarnikParameterBool off (juce::ParameterID{ "Off", 1 }, false, nullptr, loHi);

    // A bool default is stored as 1 or 0 and reads the same through value, defaultValue and
    // getValue.
    EXPECT_EQ (on.value.load(), 1.0f);
    EXPECT_EQ (on.defaultValue, 1.0f);
    EXPECT_EQ (on.getDefaultValue(), 1.0f);
    EXPECT_EQ (on.getValue(), 1.0f);
    EXPECT_TRUE (on.isOn());

    EXPECT_EQ (off.value.load(), 0.0f);
    EXPECT_EQ (off.getDefaultValue(), 0.0f);
    EXPECT_FALSE (off.isOn());
}

TEST (ZarnikParameterBool, StoresTheValueAsSetAndIsOnFromOneHalf)
{
    ZarnikParameterBool parameter (juce::ParameterID{ "Switch", 1 }, true, nullptr, loHi);

    struct Case
    {
        float set;
        bool on;
        const char* text;
    };

    // The value is stored unrounded: 0.49 stays 0.49 and reads off, 0.5 reads on, and the text
    // follows isOn rather than the stored number.
    const Case cases[]{ { 0.3f, false, "Lo" }, { 0.49f, false, "Lo" }, { 0.5f, true, "Hi" },
                        { 0.7f, true, "Hi" },  { 0.0f, false, "Lo" },  { 1.0f, true, "Hi" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set);
        parameter.setValue (c.set);

        EXPECT_EQ (parameter.value.load(), c.set);
        EXPECT_EQ (parameter.getValue(), c.set);
        EXPECT_EQ (parameter.isOn(), c.on);
        EXPECT_EQ (parameter.getText (parameter.getValue(), 1), c.text) << "labels are returned whole";
        EXPECT_EQ (parameter.getCurrentValueAsText(), c.text);
    }
}

TEST (ZarnikParameterBool, TypedTextsAreReadTolerantly)
{
    ZarnikParameterBool parameter (juce::ParameterID{ "Switch", 1 }, false, nullptr, loHi);

    // Labels match in any case and common on and off words are known. Numeric text reads on for 1,
    // 2, -1 and a leading 7, and off for 0 and 0.4. Empty, unknown and non-finite text all give
    // off.
    const std::pair<const char*, float> cases[]{
        { "Hi", 1.0f },  { "hi", 1.0f },    { "HI", 1.0f },    { "Lo", 0.0f },      { "lO", 0.0f },
        { "2", 1.0f },   { "0.4", 0.0f },   { "1", 1.0f },     { "-1", 1.0f },      { "0", 0.0f },
        { "on", 1.0f },  { "Yes", 1.0f },   { "TRUE", 1.0f },  { "enable", 1.0f },  { "Enabled", 1.0f },
        { "off", 0.0f }, { "no", 0.0f },    { "False", 0.0f }, { "disable", 0.0f }, { "DISABLED", 0.0f },
        { "", 0.0f },    { "maybe", 0.0f }, { "7 dB", 1.0f },  { "nan", 0.0f },     { "inf", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (parameter.getValueForText (text), expected);
    }
}

TEST (ZarnikParameterBool, OnWordsAreTriedBeforeOffWords)
{
    // The off label is an on word and the on label an off word: the on list wins both times.
    ZarnikParameterBool parameter (juce::ParameterID{ "Odd", 1 }, false, nullptr, { "enabled", "disabled" });

    EXPECT_EQ (parameter.getValueForText ("enabled"), 1.0f);
    EXPECT_EQ (parameter.getValueForText ("Disabled"), 1.0f);
    // "off" matches no label, so the off word list decides.
    EXPECT_EQ (parameter.getValueForText ("off"), 0.0f);
    // getText still maps 0 to the first label and 1 to the second, whatever words they are.
    EXPECT_EQ (parameter.getText (0.0f, 0), "enabled");
    EXPECT_EQ (parameter.getText (1.0f, 0), "disabled");
}

TEST (ZarnikParameterBool, ConstructorNeverCallsTheCallbackAndSetValueCallsItOnce)
{
    CallbackLog log;
    // The callback is given at construction but not called for the default.
    ZarnikParameterBool parameter (juce::ParameterID{ "Soft Clip", 1 }, true, log.callback(), loHi);
    EXPECT_TRUE (log.calls.empty());

    parameter.setValue (0.3f);

    ASSERT_EQ (log.calls.size(), 1u);
    EXPECT_EQ (log.calls[0].first, "Soft Clip");
    // The callback receives the display name with its blank and the raw value as set.
    EXPECT_EQ (log.calls[0].second, 0.3f);
}

TEST (ZarnikParameterBool, NonFiniteSetValueIsIgnored)
{
    CallbackLog log;
    ZarnikParameterBool parameter (juce::ParameterID{ "Switch", 1 }, true, log.callback(), loHi);
    // Settles value and ramp at 1, so any effect of a bad value would show in the value, the ramp
    // or the log.
    parameter.setValue (1.0f);
    parameter.prepareSmoothers (48000.0, 0.01);
    log.calls.clear();

    for (const float bad : { notANumber, infinity, -infinity })
        parameter.setValue (bad);

    EXPECT_TRUE (log.calls.empty());
    EXPECT_EQ (parameter.getValue(), 1.0f);
    EXPECT_EQ (parameter.getNextSmoothedValue(), 1.0f);
    // No ramp toward a bad target was started.
    EXPECT_FALSE (parameter.valueRamp.isRunning());
}

//==============================================================================
TEST (ZarnikParameterBool, SmootherKeepsItsInitialTargetUntilTheFirstSetValue)
{
    ZarnikParameterBool parameter (juce::ParameterID{ "Switch", 1 }, true, nullptr, loHi);

    parameter.prepareSmoothers (48000.0, 0.01);
    // 48000 * 0.01 = 480 samples per switch.
    EXPECT_EQ (parameter.valueRamp.steps, 480);
    // Before any setValue the ramp starts from the value pinned here, not from the default; after
    // setValue the next prepare starts from the value set.
    EXPECT_EQ (parameter.valueRamp.current, 0.01f);
    EXPECT_EQ (parameter.getNextSmoothedValue(), 0.01f);

    parameter.setValue (1.0f);
    parameter.prepareSmoothers (48000.0, 0.01);
    EXPECT_EQ (parameter.valueRamp.current, 1.0f);
    EXPECT_EQ (parameter.getNextSmoothedValue(), 1.0f);
}

TEST (ZarnikParameterBool, SwitchingRampsTheGainAndLandsExactly)
{
    ZarnikParameterBool parameter (juce::ParameterID{ "Switch", 1 }, true, nullptr, loHi);
    parameter.setValue (1.0f);
    parameter.prepareSmoothers (44100.0, 0.01);

    // Ramps from 1 to 0 over 44100 * 0.01 = 441 samples: sample k reads 1 - k / 441, so sample 147
    // reads 2 / 3.
    parameter.setValue (0.0f);

    orvane::test::AllocationCounter counter;
    for (int k = 1; k < 441; ++k)
    {
        const float v = parameter.getNextSmoothedValue();
        ASSERT_NEAR (v, 1.0f - float (k) / 441.0f, 1.0e-5f) << "sample " << k;
    }
    // The 441st sample is exactly the target, with no rounding residue.
    EXPECT_EQ (parameter.getNextSmoothedValue(), 0.0f);
    // Reading the ramp made no allocation while the counter existed.
    EXPECT_EQ (counter.getCount(), 0u);
}

TEST (ZarnikParameterBool, ConcurrentSwitchingNeverGivesTheAudioThreadAMixedTarget)
{
    std::atomic<int> callbacks{ 0 };
    ZarnikParameterBool parameter (
        juce::ParameterID{ "Switch", 1 }, false, [&callbacks] (juce::String, float) { ++callbacks; }, loHi);
    // This call makes one callback, hence the 1 in the expected count below.
    parameter.setValue (0.0f);
    // 48000 * 0.001 = 48 samples per ramp.
    parameter.prepareSmoothers (48000.0, 0.001);

    constexpr int writes = 20000;
    std::atomic<bool> writerDone{ false };

    std::thread writer (
        [&]
        {
            for (int i = 0; i < writes; ++i)
                parameter.setValue (i % 2 == 0 ? 1.0f : 0.0f);
            writerDone = true;
        });

    float previous = parameter.getNextSmoothedValue();
    int bad = 0;

    auto check = [&]
    {
        const float v = parameter.getNextSmoothedValue();
        // Each sample must be finite, lie within 0 to 1, and lie between the previous sample and
        // the target read here.
        const float target = parameter.valueRamp.target;
        const float tolerance = 1.0e-5f;

        if (!std::isfinite (v) || v < -tolerance || v > 1.0f + tolerance)
            ++bad;
        if (v < juce::jmin (previous, target) - tolerance || v > juce::jmax (previous, target) + tolerance)
            ++bad;

        previous = v;
    };

    while (!writerDone)
        check();
    // Twice the ramp length, 96 samples after the last write, finishes any ramp, so the last
    // sample must equal the final target.
    for (int k = 0; k < 2 * parameter.valueRamp.steps; ++k)
        check();

    writer.join();

    EXPECT_EQ (bad, 0);
    EXPECT_EQ (callbacks.load(), 1 + writes);
    // The last write, i = 19999, is odd and sets 0.
    EXPECT_EQ (previous, 0.0f) << "settles exactly on the last value set";
}

/*
 * Tests what a freshly built OrvaneAudioProcessor shows a host and holds itself. They cover the
 * parameter list with its ids, names, defaults and texts, and the defaults in real units. They
 * also cover the changed flag, the Trip Speed text that follows Trip Sync, the host queries, and
 * how stored product settings are held in range. The fixture wipes user data before and after each
 * test. Settings tests write one key before constructing a processor, because the processor reads
 * settings only when it is built.
 */
#include "plugin/processor/OrvaneAudioProcessor.h"
#include "plugin/processor/TripSpeedText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Step count JUCE reports for a parameter with no discrete steps; it tells continuous parameters
// apart from the two- and three-state switches.
constexpr int continuousSteps = 0x7fffffff;

/** Removes the settings written by a test, so every processor starts from the defaults. */
class OrvaneAudioProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { removeSettings(); }
    void TearDown() override { removeSettings(); }

    static void removeSettings() { orvane::test::resetUserData(); }

    // Writes one key into the product settings that the next processor built will read. The store
    // is loaded first so the key is added to what the file already holds.
    static void writeProductSetting (const char* key, const juce::String& value)
    {
        zarnik::GlobalSettings store ("Orvane", "Zentrova");
        store.loadProductSettings (true);
        store.setString (key, value, true);
    }
};

} // namespace

TEST_F (OrvaneAudioProcessorTest, TheHostSeesTheTwentyTwoParametersInOrder)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
        const char* defaultText;
        int steps;
    };

    // Listed in getParameters() index order, so adding, removing or moving a parameter fails the
    // test; defaults are normalised values.
    const Expected expected[] = {
        { "Drive", "Drive", 0.0f, "0%", continuousSteps },
        { "Modulation", "Modulation", 0.0f, "0%", continuousSteps },
        { "Dynamic", "Dynamic", 0.0f, "Lo", 2 },
        { "Mono", "Mono", 0.5f, "-12.0 dB", continuousSteps },
        { "Stereo", "Stereo", 0.5f, "-12.0 dB", continuousSteps },
        { "Resonate", "Resonate", 0.5f, "-12.0 dB", continuousSteps },
        { "MonoEnable", "Mono Enable", 1.0f, "on", 2 },
        { "StereoEnable", "Stereo Enable", 1.0f, "on", 2 },
        { "ResonateEnable", "Resonate Enable", 1.0f, "on", 2 },
        { "TripSpeed", "Trip Speed", 0.5f, "0.45 Hz", continuousSteps },
        { "TripSpread", "Trip Spread", 1.0f, "100%", continuousSteps },
        { "TripEnable", "Trip Enable", 0.0f, "off", 2 },
        { "TripSync", "Trip Sync", 0.0f, "off", 2 },
        { "Chain1", "Chain 1", 0.0f, "off", 2 },
        { "Chain2", "Chain 2", 0.0f, "off", 2 },
        { "Pillow", "Pillow", 0.0f, "off", 2 },
        { "SoftClip", "Soft Clip", 0.0f, "off", 2 },
        { "Howl", "Howl", 0.0f, "off", 2 },
        { "Wet", "Wet", 0.5f, "0.0 dB", continuousSteps },
        { "Dry", "Dry", 0.5f, "0.0 dB", continuousSteps },
        { "Bypass", "Bypass", 1.0f, "on", 2 },
        { "Pitch", "Pitch", 0.5f, "Normal", 3 },
    };

    OrvaneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops before the loop could read past the end of the table.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expected)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        // Ids exist only on ranged parameters; a plain parameter at this index fails here.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), e.id);
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), e.defaultValue);
        // Checking the current value as well as the default catches a constructor that leaves any
        // state other than the defaults.
        EXPECT_FLOAT_EQ (parameter->getValue(), e.defaultValue);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), e.defaultText);
        EXPECT_EQ (parameter->getCurrentValueAsText(), e.defaultText);
        EXPECT_EQ (parameter->getNumSteps(), e.steps);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
    }
}

TEST_F (OrvaneAudioProcessorTest, AFreshInstanceHoldsTheDefaultsInRealUnits)
{
    OrvaneAudioProcessor p;

    EXPECT_EQ (p.drive->value.load(), 0.0f);
    // The level parameters hold linear gain: 0.25 is 20·log10(0.25) ≈ -12.04 dB, shown as "-12.0
    // dB" at normalised 0.5; Wet and Dry at 1.0 are 0.0 dB.
    for (auto* level : { p.mono, p.stereo, p.resonate })
        EXPECT_FLOAT_EQ (level->value.load(), 0.25f);
    EXPECT_FLOAT_EQ (p.wet->value.load(), 1.0f);
    EXPECT_FLOAT_EQ (p.dry->value.load(), 1.0f);
    // The speed keeps its 0 to 1 position. With ends of 0.01 Hz and 20 Hz on a logarithmic scale,
    // 0.5 lands on 0.01·√2000 ≈ 0.447 Hz, shown as "0.45 Hz".
    EXPECT_FLOAT_EQ (p.tripSpeed->value.load(), 0.5f);
    EXPECT_FLOAT_EQ (p.tripSpread->value.load(), 1.0f);
    for (auto* on : { p.monoEnable, p.stereoEnable, p.resonateEnable, p.bypass })
        EXPECT_TRUE (on->isOn());
    for (auto* off :
         { p.dynamic, p.tripEnable, p.tripSync, p.chain1, p.chain2, p.pillow, p.softClip, p.howl })
        EXPECT_FALSE (off->isOn());
    // Index 1 is the middle of the three Pitch choices, normalised 0.5, shown as "Normal".
    EXPECT_EQ (p.pitch->getIndex(), 1);

    // A new instance starts with the flag raised; the core tests show that prepareToPlay clears
    // it.
    EXPECT_TRUE (p.parametersChanged.load());
    EXPECT_EQ (p.currentPresetPath, "Init");
    EXPECT_FALSE (p.targetBypassed);
}

TEST_F (OrvaneAudioProcessorTest, EveryParameterChangeRaisesTheChangedFlag)
{
    OrvaneAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        SCOPED_TRACE (parameter->getName (100).toStdString());
        // Clearing the flag before each change ties a raised flag to this parameter alone.
        processor.parametersChanged.store (false);
        // For the switches, 1 minus the value flips them, for example Bypass from 1.0 to 0.0.
        parameter->setValueNotifyingHost (1.0f - parameter->getValue());
        EXPECT_TRUE (processor.parametersChanged.load());
    }
}

TEST_F (OrvaneAudioProcessorTest, TripSpeedTextsFollowTripSync)
{
    OrvaneAudioProcessor processor;
    auto& speed = *processor.tripSpeed;

    EXPECT_EQ (speed.getText (0.0f, 0), "0.01 Hz");
    EXPECT_EQ (speed.getText (1.0f, 0), "20.0 Hz");
    EXPECT_EQ (speed.getText (speed.getValueForText ("1.41"), 0), "1.41 Hz");
    // Text outside 0.01 to 20 Hz is clamped to the ends of the range rather than rejected.
    EXPECT_EQ (speed.getValueForText ("-5"), 0.0f);
    EXPECT_EQ (speed.getValueForText ("40"), 1.0f); // clamped by the range

    processor.tripSync->setValueNotifyingHost (1.0f);

    // With sync on, the same normalised positions read as note divisions instead of hertz; text
    // that names no division gives 0.3.
    EXPECT_EQ (speed.getText (0.5f, 0), "1/2T");
    EXPECT_EQ (speed.getText (0.0f, 0), "16 BARS");
    EXPECT_FLOAT_EQ (speed.getValueForText ("x"), 0.3f);

    const auto& divisions = TripSpeedText::getDivisionNames();
    // Each division name must survive a round trip: text to value and back to the same text.
    for (const auto& division : divisions)
    {
        SCOPED_TRACE (division);
        speed.setValueNotifyingHost (speed.getValueForText (division));
        EXPECT_EQ (speed.getCurrentValueAsText(), division);
    }
}

TEST_F (OrvaneAudioProcessorTest, HostAnswers)
{
    OrvaneAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Orvane");
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    // The plugin entry point hands over ownership; the unique_ptr deletes the instance.
    std::unique_ptr<juce::AudioProcessor> fromFactory (createPluginFilter());
    ASSERT_NE (dynamic_cast<OrvaneAudioProcessor*> (fromFactory.get()), nullptr);
}

TEST_F (OrvaneAudioProcessorTest, SettingsAreReadAndHeldInsideTheirRanges)
{
    struct Case
    {
        const char* key;
        const char* stored;
        double windowScale, brightness, contrast;
        int tailBlockSize;
        bool caseSound;
    };

    // Untouched fields keep their defaults of 1.0, 0, 0, 8192 and true. WindowSize is held to
    // 0.5–2.0, and nan falls back to 1.0. Brightness and Contrast are held to ±0.5. A
    // TailBlockSize of zero or below is kept as automatic; other sizes are held to 32–8192.
    // CaseSound is false only for "0".
    const Case cases[] = {
        { "WindowSize", "3.0", 2.0, 0.0, 0.0, 8192, true },
        { "WindowSize", "0.1", 0.5, 0.0, 0.0, 8192, true },
        { "WindowSize", "nan", 1.0, 0.0, 0.0, 8192, true },
        { "Brightness", "0.9", 1.0, 0.5, 0.0, 8192, true },
        { "Contrast", "-2", 1.0, 0.0, -0.5, 8192, true },
        { "TailBlockSize", "0", 1.0, 0.0, 0.0, 0, true },   // automatic
        { "TailBlockSize", "-5", 1.0, 0.0, 0.0, -5, true }, // automatic
        { "TailBlockSize", "100000", 1.0, 0.0, 0.0, 8192, true },
        { "TailBlockSize", "4", 1.0, 0.0, 0.0, 32, true },
        { "CaseSound", "0", 1.0, 0.0, 0.0, 8192, false },
        { "CaseSound", "yes", 1.0, 0.0, 0.0, 8192, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + "=" + c.stored);
        // Cleared on every pass so each processor sees only this case's key.
        removeSettings();
        writeProductSetting (c.key, c.stored);

        OrvaneAudioProcessor processor;
        EXPECT_DOUBLE_EQ (processor.windowScale, c.windowScale);
        EXPECT_FLOAT_EQ (processor.brightness, static_cast<float> (c.brightness));
        EXPECT_FLOAT_EQ (processor.contrast, static_cast<float> (c.contrast));
        EXPECT_EQ (processor.tailBlockSize, c.tailBlockSize);
        EXPECT_EQ (processor.caseSound, c.caseSound);
    }
}

TEST_F (OrvaneAudioProcessorTest, ANewsCheckSwitchedOffStartsNoDownload)
{
    // The test folders switch the news check off, as a user can: no request leaves the machine.
    OrvaneAudioProcessor processor;
    EXPECT_FALSE (processor.notifications.isThreadRunning());
    EXPECT_EQ (processor.notifications.getNumEntries(), 0);
}

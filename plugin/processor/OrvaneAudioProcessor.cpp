#include "plugin/processor/OrvaneAudioProcessor.h"

#include "plugin/processor/TripSpeedText.h"

#include <limits>

namespace
{

constexpr double minimumWindowScale = 0.5;
constexpr double maximumWindowScale = 2.0;
constexpr double artworkAdjustmentLimit = 0.5;

} // namespace

OrvaneAudioProcessor::OrvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , ZarnikProcessor()
{
    currentPresetPath = initialPresetText;
    setBypassed (false);

    loadGlobalSettings();
    createParameters();
    loadInitPreset();
}

OrvaneAudioProcessor::~OrvaneAudioProcessor() = default;

//==============================================================================
void OrvaneAudioProcessor::createParameters()
{
    using Kind = zarnik::ParameterKind;

    // Host order: this is the order the host lists them in and the order of the saved attributes.
    drive = addFloat ("Drive", Kind::percent, 0.0f, 0.0f, 1.0f);
    modulation = addFloat ("Modulation", Kind::percent, 0.0f, 0.0f, 1.0f);
    dynamic = addSwitch ("Dynamic", false, "Lo", "Hi");
    mono = addFloat ("Mono", Kind::gainDb, 0.5f, 0.0f, 1.0f);
    stereo = addFloat ("Stereo", Kind::gainDb, 0.5f, 0.0f, 1.0f);
    resonate = addFloat ("Resonate", Kind::gainDb, 0.5f, 0.0f, 1.0f);
    monoEnable = addSwitch ("Mono Enable", true, "off", "on");
    stereoEnable = addSwitch ("Stereo Enable", true, "off", "on");
    resonateEnable = addSwitch ("Resonate Enable", true, "off", "on");
    tripSpeed = addTripSpeed();
    tripSpread = addFloat ("Trip Spread", Kind::percent, 1.0f, 0.0f, 1.0f);
    tripEnable = addSwitch ("Trip Enable", false, "off", "on");
    tripSync = addSwitch ("Trip Sync", false, "off", "on");
    chain1 = addSwitch ("Chain 1", false, "off", "on");
    chain2 = addSwitch ("Chain 2", false, "off", "on");
    pillow = addSwitch ("Pillow", false, "off", "on");
    softClip = addSwitch ("Soft Clip", false, "off", "on");
    howl = addSwitch ("Howl", false, "off", "on");
    wet = addFloat ("Wet", Kind::gainDb, 0.5f, 0.0f, 4.0f);
    dry = addFloat ("Dry", Kind::gainDb, 0.5f, 0.0f, 4.0f);
    bypass = addSwitch ("Bypass", true, "off", "on");
    pitch = addPitch();
}

zarnik::ZarnikParameterFloat* OrvaneAudioProcessor::addFloat (const char* name, zarnik::ParameterKind kind,
                                                              float normalisedDefault, float lo, float hi)
{
    auto parameter = std::make_unique<zarnik::ZarnikParameterFloat> (
        juce::ParameterID{ name, 1 }, [this] (juce::String n, float v) { onParameterChanged (n, v); }, kind,
        false, normalisedDefault, lo, hi);
    auto* raw = parameter.get();
    addParameter (parameter.release());
    return raw;
}

zarnik::ZarnikParameterBool* OrvaneAudioProcessor::addSwitch (const char* name, bool defaultOn,
                                                              const char* offLabel, const char* onLabel)
{
    auto parameter = std::make_unique<zarnik::ZarnikParameterBool> (
        juce::ParameterID{ name, 1 }, defaultOn,
        [this] (juce::String n, float v) { onParameterChanged (n, v); },
        juce::StringArray{ offLabel, onLabel });
    auto* raw = parameter.get();
    addParameter (parameter.release());
    return raw;
}

zarnik::ZarnikParameterFloat* OrvaneAudioProcessor::addTripSpeed()
{
    // Identity mapping and no snapping: the texts alone turn the value into a rate or a division.
    juce::NormalisableRange<float> range (
        0.0f, 1.0f, [] (float, float, float v) { return v; }, [] (float, float, float v) { return v; });

    auto parameter = std::make_unique<zarnik::ZarnikParameterFloat> (
        juce::ParameterID{ "Trip Speed", 1 }, 0.5f, range,
        [this] (float value, float, int) { return TripSpeedText::toText (value, isTripSyncOn()); },
        [this] (const juce::String& text) { return TripSpeedText::fromText (text, isTripSyncOn()); },
        [this] (juce::String n, float v) { onParameterChanged (n, v); }, false);
    auto* raw = parameter.get();
    addParameter (parameter.release());
    return raw;
}

zarnik::ZarnikParameterChoice* OrvaneAudioProcessor::addPitch()
{
    auto parameter = std::make_unique<zarnik::ZarnikParameterChoice> (
        juce::ParameterID{ "Pitch", 1 }, 0.5f,
        [this] (juce::String n, float v) { onParameterChanged (n, v); },
        juce::StringArray{ "Low", "Normal", "High" }, true);
    auto* raw = parameter.get();
    addParameter (parameter.release());
    return raw;
}

void OrvaneAudioProcessor::onParameterChanged (const juce::String&, float)
{
    parametersChanged.store (true);
}

bool OrvaneAudioProcessor::isTripSyncOn() const noexcept
{
    // "Trip Speed" is created before "Trip Sync", so its texts may be asked for before it exists.
    return tripSync != nullptr && tripSync->isOn();
}

//==============================================================================
void OrvaneAudioProcessor::loadGlobalSettings()
{
    settings.loadGlobalSettings (true);
    leftHandedMouse = settings.getGlobalBool (zarnik::GlobalSettings::leftHandedMouseKey, false);
    useOpenGL = settings.getGlobalBool (zarnik::GlobalSettings::accelerateGuiKey, false);

    settings.loadProductSettings (true);
    const auto readClamped = [this] (const char* key, double fallback, double lowest, double highest)
    {
        const auto v = settings.getDouble (key, fallback);
        return std::isfinite (v) ? juce::jlimit (lowest, highest, v) : fallback;
    };
    windowScale =
        readClamped (zarnik::GlobalSettings::windowSizeKey, 1.0, minimumWindowScale, maximumWindowScale);
    brightness = static_cast<float> (readClamped (zarnik::GlobalSettings::brightnessKey, 0.0,
                                                  -artworkAdjustmentLimit, artworkAdjustmentLimit));
    contrast = static_cast<float> (readClamped (zarnik::GlobalSettings::contrastKey, 0.0,
                                                -artworkAdjustmentLimit, artworkAdjustmentLimit));

    caseSound = settings.getBool (zarnik::GlobalSettings::caseSoundKey, true);

    // Below 1 means automatic; anything else is held inside what the convolution engines accept.
    tailBlockSize = settings.getInt (zarnik::GlobalSettings::tailBlockSizeKey, maximumTailBlockSize);
    if (tailBlockSize > 0)
        tailBlockSize = juce::jlimit (minimumTailBlockSize, maximumTailBlockSize, tailBlockSize);
}

//==============================================================================
void OrvaneAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    blockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : defaultBlockSize;

    for (auto* parameter : getParameters())
    {
        if (auto* f = dynamic_cast<zarnik::ZarnikParameterFloat*> (parameter))
            f->prepareSmoothers (sampleRate, parameterSmoothingSeconds);
        else if (auto* b = dynamic_cast<zarnik::ZarnikParameterBool*> (parameter))
            b->prepareSmoothers (sampleRate, parameterSmoothingSeconds);
    }

    prepareBypassCrossfade (sampleRate);
}

void OrvaneAudioProcessor::releaseResources() {}

void OrvaneAudioProcessor::reset() {}

void OrvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = juce::jmin (getTotalNumInputChannels(), 2);
    for (auto c = numInputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

double OrvaneAudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorEditor* OrvaneAudioProcessor::createEditor()
{
    return nullptr;
}

bool OrvaneAudioProcessor::hasEditor() const
{
    return false;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneAudioProcessor();
}

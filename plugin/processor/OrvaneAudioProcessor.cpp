#include "plugin/processor/OrvaneAudioProcessor.h"

#include "plugin/editor/OrvaneProcessorEditor.h"

#include "framework/core/EmbeddedResources.h"
#include "framework/core/ExitGuard.h"
#include "framework/dsp/detail/RampUtilities.h"
#include "plugin/processor/TripSpeedText.h"

#include <limits>

namespace
{

constexpr double minimumWindowScale = 0.5;
constexpr double maximumWindowScale = 2.0;
constexpr double artworkAdjustmentLimit = 0.5;
constexpr float setFadeSeconds = 0.1f;
constexpr double slapRecordingRate = 44100.0;
constexpr float lowPitchGain = 1.5f;
constexpr float vibratoAmountPerModulation = 15.0f;
constexpr float wobbleDepthPerModulation = 3.0f;

} // namespace

OrvaneAudioProcessor::OrvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , ZarnikProcessor()
{
    // Each engine's slot staggers its block work against the others' on the audio thread; it
    // depends only on the engine's place, so every instance computes the same output.
    for (int k = 0; k < numPaths; ++k)
        for (int set = 0; set < numSets; ++set)
            engines[(std::size_t)k][(std::size_t)set].setStaggerSlot (k * numSets + set);

    sharedData = SharedData::getInstance();
    currentPresetPath = initialPresetText;
    setBypassed (false);

    loadGlobalSettings();
    lookAndFeel = std::make_unique<zarnik::ZarnikLookAndFeel>();
    configureDsp();
    loadEmbeddedSamples();
    createParameters();
    loadInitPreset();
    notifications.check();

    // The workers live as long as the processor, so that the audio thread only has to wake them.
    thread1.startThread();
    thread2.startThread();

    // Everything this processor's threads use exists now: from here on, a host that ends its
    // process with this instance still open has the threads stopped before those objects go.
    zarnik::ExitGuard::registerStopHandler (zarnik::ExitGuard::Stage::processorBuilt);
}

OrvaneAudioProcessor::~OrvaneAudioProcessor()
{
    // The workers touch the engines, the parameters and the shared responses: they go first. A load
    // ends at its next step, leaving the engine it was loading unloaded; a settings push, which
    // waits for no build, finishes. Jobs asked for and not yet begun are dropped.
    thread1.stop (-1);
    thread2.stop (-1);
}

void OrvaneAudioProcessor::waitForWorkers()
{
    // Each job is one load or one settings push, so the wait is bounded by that job.
    thread1.waitUntilIdle (-1);
    thread2.waitUntilIdle (-1);
}

//==============================================================================
void OrvaneAudioProcessor::configureDsp()
{
    using FilterType = zarnik::BiquadFilter::Type;

    howlFilter.setType (FilterType::bandPass);
    howlFilter.setCutoff (2500.0);

    struct Band
    {
        double cutoffHz, q;
    };
    const Band chainBands[] = { { 500.0, 1.0 }, { 1500.0, 1.0 }, { 5000.0, -1.0 } };
    for (size_t i = 0; i < chainFilters.size(); ++i)
    {
        chainFilters[i].setType (FilterType::bandPass);
        chainFilters[i].setCutoff (chainBands[i].cutoffHz);
        if (chainBands[i].q > 0.0)
            chainFilters[i].setQ (chainBands[i].q);
    }

    howlLfo.setRate (1.5f);
    const float chainRates[] = { 11.5f, 9.5f, 1.0f, 1.5f };
    for (size_t i = 0; i < chainLfos.size(); ++i)
        chainLfos[i].setRate (chainRates[i]);
    howlSmoothLfo.setShape (zarnik::SmoothLfo::Shape::fallingExponential);

    // Three fixed cuts that tame the gong responses' strongest resonances.
    struct Cut
    {
        double hz, q, gainDb;
    };
    const Cut cuts[] = { { 440.0, 10.0, -14.0 }, { 500.0, 10.0, -17.0 }, { 710.0, 10.0, -12.0 } };
    for (size_t i = 0; i < peakFilters.size(); ++i)
    {
        peakFilters[i].setType (FilterType::peak);
        peakFilters[i].setCutoff (cuts[i].hz);
        peakFilters[i].setQ (cuts[i].q);
        peakFilters[i].setGain (cuts[i].gainDb);
        peakFilters[i].applyTargets();
    }

    shaperSettings.add ({ zarnik::Waveshaper::Shape::rationalTanh, zarnik::Waveshaper::Shape::sinh, 0.47f,
                          0.19f, 0.49f, 1.0f, true });
    shaper.setShapeA (zarnik::Waveshaper::Shape::sinh);
    shaper.setShapeB (zarnik::Waveshaper::Shape::sinh);
    shaper.setDriveA (0.83f, false);
    shaper.setDriveB (0.64f, false);
    shaper.setBlend (0.72f);
    shaper.setParallel (false);

    for (auto& vibrato : vibratos)
    {
        vibrato.setRate (1.0f);
        vibrato.setDepth (0.05f);
        vibrato.setAmount (1.0f);
    }
}

void OrvaneAudioProcessor::loadEmbeddedSamples()
{
    const auto readerFor = [] (juce::AudioFormat& format, const char* data, int size)
    {
        return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (
            new juce::MemoryInputStream (data, static_cast<size_t> (size), false), true));
    };

    chainVoice.setReader (readerFor (chainVoice.flacFormat, EmbeddedResources::chain1_flac,
                                     EmbeddedResources::chain1_flacSize));
    chainVoice.prepareFromReader (true);
    chainVoice.loop = true;
    chainVoice.startAtRandomPosition();

    hiddenVoice.setReader (readerFor (hiddenVoice.oggFormat, EmbeddedResources::velmont_ogg,
                                      EmbeddedResources::velmont_oggSize));
    hiddenVoice.prepareFromReader (true);

    const std::pair<const char*, int> slaps[numSlaps] = {
        { EmbeddedResources::Slap1_ogg, EmbeddedResources::Slap1_oggSize },
        { EmbeddedResources::Slap2_ogg, EmbeddedResources::Slap2_oggSize },
        { EmbeddedResources::Slap3_ogg, EmbeddedResources::Slap3_oggSize },
        { EmbeddedResources::Slap4_ogg, EmbeddedResources::Slap4_oggSize },
        { EmbeddedResources::Slap5_ogg, EmbeddedResources::Slap5_oggSize },
        { EmbeddedResources::Slap6_ogg, EmbeddedResources::Slap6_oggSize },
    };
    for (int i = 0; i < numSlaps; ++i)
    {
        if (auto reader = readerFor (oggFormat, slaps[i].first, slaps[i].second))
        {
            const auto length = static_cast<int> (reader->lengthInSamples);
            slapBuffers[static_cast<size_t> (i)].setSize (1, length);
            reader->read (&slapBuffers[static_cast<size_t> (i)], 0, length, 0, true, true);
        }
    }
}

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
    pathEnables = { monoEnable, stereoEnable, resonateEnable };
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

    // The smoother starts at the switch's state, not at the ramp's generic start value: a switch
    // that nothing sets before processing (an Init preset that applies nothing) must still gain 1
    // or 0, not 0.01.
    raw->valueRamp.current = raw->valueRamp.target = raw->getValue();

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

    savedWindowSettings = { windowScale, brightness, contrast, caseSound, tailBlockSize };

    // The pictures are shared by every instance: non-zero values re-render them all, here.
    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->renderNow (brightness, contrast);

    for (auto& path : engines)
        for (auto& engine : path)
            engine.setTailBlockSize (tailBlockSize > 0 ? tailBlockSize : maximumTailBlockSize);
}

//==============================================================================
void OrvaneAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A load or settings push started before the host stopped processing must not overlap this.
    waitForWorkers();

    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    blockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : defaultBlockSize;

    for (auto* buffer : { &monoBuffer, &dryBuffer, &pathBuffers[0], &pathBuffers[1], &pathBuffers[2] })
        buffer->setSize (2, blockSize, false, false, true);

    for (auto* parameter : getParameters())
    {
        if (auto* f = dynamic_cast<zarnik::ZarnikParameterFloat*> (parameter))
            f->prepareSmoothers (sampleRate, parameterSmoothingSeconds);
        else if (auto* b = dynamic_cast<zarnik::ZarnikParameterBool*> (parameter))
            b->prepareSmoothers (sampleRate, parameterSmoothingSeconds);
    }

    prepareBypassCrossfade (sampleRate);
    const auto setFadeStep = 1.0f / (setFadeSeconds * static_cast<float> (sampleRate));
    setFadeOut = { setFadeStep, 1.0f, 0.0f, 1 };
    setFadeIn = { setFadeStep, 0.0f, 0.0f, 0 };

    inputFollower.prepare (sampleRate, 250.0, 1600.0, 1.0f);
    for (auto& filter : peakFilters)
        filter.prepare (sampleRate, static_cast<float> (parameterSmoothingSeconds));

    howlFilter.prepare (sampleRate, 1.0f);
    howlLfo.prepare (sampleRate);
    howlSmoothLfo.prepare (sampleRate);
    for (auto& lfo : chainLfos)
        lfo.prepare (sampleRate);
    for (auto& filter : chainFilters)
        filter.prepare (sampleRate, 1.0f);

    chainVoice.prepare (sampleRate);
    hiddenVoice.prepare (sampleRate);

    const auto spread = juce::jlimit (0.0f, 1.0f, tripSpread->getValue());
    for (auto& lfo : tripLfos)
    {
        lfo.prepare (sampleRate);
        lfo.setShape (zarnik::Lfo::Shape::triangle);
    }
    tripLfos[0].setPhase (0.0);
    tripLfos[1].setPhase (static_cast<double> (spread) * juce::MathConstants<double>::pi);
    tripLfos[2].setPhase (static_cast<double> (spread) * 1.5 * juce::MathConstants<double>::pi);
    for (auto& gain : pathGains)
        gain.prepare (sampleRate, parameterSmoothingSeconds);

    shaper.prepare (sampleRate);
    pitchDetector.prepare (sampleRate, blockSize);

    for (size_t i = 0; i < wobbles.size(); ++i)
    {
        wobbles[i].prepare (sampleRate);
        vibratos[i].prepare (sampleRate);
    }

    howlDelay.prepare (sampleRate);
    howlFollower.prepare (sampleRate, 250.0, 600.0, 1.0f);
    chainFollowers[0].prepare (sampleRate, 500.0, 2000.0, 1.0f);
    slapRateRatio = slapRecordingRate / sampleRate;

    // The set that plays must hold its responses: a switch that the host interrupted during its
    // load (the loader asked to exit before it began) leaves the new set's engines empty, and an
    // empty engine passes its path through unconvolved.
    const auto configurationChanged =
        sampleRate != lastPreparedSampleRate || blockSize != lastPreparedBlockSize;
    auto activeSetLoaded = true;
    for (const auto& path : engines)
        activeSetLoaded = activeSetLoaded && path[static_cast<size_t> (activeSet.load())].isPrepared();

    if (newSampleRate > 0.0 && maximumExpectedSamplesPerBlock > 0 &&
        (configurationChanged || !activeSetLoaded))
    {
        lastPreparedSampleRate = sampleRate;
        lastPreparedBlockSize = blockSize;

        // The set just loaded is the one that plays (no block runs now); leaving the other one
        // active would fade out an empty set, its input unconvolved, and load the set again.
        const auto set = dynamic->isOn() ? 1 : 0;
        unloadImpulseResponses (1 - set);
        loadImpulseResponses (set);
        activeSet.store (set);
        configureEngines (false);
    }

    reset();
    applyParameters();
    parametersChanged.store (false);

    // Start playback at the parameters' values instead of gliding there from the values the
    // members were built with: a fresh start has no wobble, vibrato or level sweep to hear.
    for (auto& wobble : wobbles)
        zarnik::detail::snapToTarget (wobble.depth);
    for (auto& vibrato : vibratos)
        vibrato.prepare (sampleRate);
    for (size_t k = 0; k < numPaths; ++k)
    {
        zarnik::detail::snapToTarget (pathGains[k]);
        publishedPathGains[k].store (pathGains[k].current);
    }
}

void OrvaneAudioProcessor::releaseResources() {}

void OrvaneAudioProcessor::reset()
{
    for (auto& path : engines)
        path[static_cast<size_t> (activeSet.load())].resetConvolvers();

    setSwitchState.store (switchIdle);
    setFadeIn.reset();
}

//==============================================================================
int OrvaneAudioProcessor::getPitchIndex() const noexcept
{
    return pitch->getIndex();
}

int OrvaneAudioProcessor::getEngineShape() const noexcept
{
    return 2 * juce::jlimit (0, 2, getPitchIndex()) + (pillow->isOn() ? 1 : 0);
}

zarnik::ConvolverEngine::Settings OrvaneAudioProcessor::getEngineSettings() const
{
    return makeEngineSettings (getEngineShape());
}

zarnik::ConvolverEngine::Settings OrvaneAudioProcessor::makeEngineSettings (int engineShape) noexcept
{
    static constexpr float stretchForPitch[] = { 0.25f, 0.5f, 1.0f };
    const auto pillowOn = engineShape % 2 != 0;

    zarnik::ConvolverEngine::Settings shaping;
    shaping.reverse = false;
    shaping.invertPolarity = false;
    shaping.irFilterOn = false;
    shaping.irFilterMode = 0;
    shaping.gain = 1.0f;
    shaping.stretch = stretchForPitch[juce::jlimit (0, 2, engineShape / 2)];
    shaping.trimStart = 0.0f;
    shaping.trimEnd = pillowOn ? 0.3f : 1.0f;
    shaping.fadeInLength = 0.01f;
    shaping.fadeInCurve = 0.5f;
    shaping.fadeOutStart = pillowOn ? 0.0f : 1.0f;
    shaping.fadeOutCurve = pillowOn ? 0.05f : 1.0f;
    shaping.irFilterCutoff = 20000.0f;
    shaping.irFilterQ = 0.707f;
    shaping.preFilterOn = false;
    shaping.preFilterSamples = 100;
    shaping.preFilterCutoff = 20000.0f;
    return shaping;
}

void OrvaneAudioProcessor::configureEngines (bool force)
{
    // The record is written before the values are read again: a change that this look misses comes
    // after the record, so the audio thread compares it with the record and asks for another push.
    const std::lock_guard<std::mutex> lock (enginePushLock);
    for (auto shape = getEngineShape();; force = false)
    {
        pitchGain.store (shape / 2 == 0 ? lowPitchGain : 1.0f);
        pushEngineSettings (makeEngineSettings (shape), force);
        pushedEngineShape.store (shape);

        const auto now = getEngineShape();
        if (now == shape)
            return;
        shape = now;
    }
}

void OrvaneAudioProcessor::pushEngineSettings (const zarnik::ConvolverEngine::Settings& engineSettings,
                                               bool force)
{
    for (auto& path : engines)
        for (auto& engine : path)
            engine.setParameters (engineSettings, force);
}

//==============================================================================
void OrvaneAudioProcessor::applyParameters() noexcept
{
    pathGains[0].setTarget (mono->value.load());
    pathGains[1].setTarget (stereo->value.load());
    pathGains[2].setTarget (resonate->value.load());

    // The engines reshape only for "Pitch" and "Pillow"; the push runs on thread2, woken without a
    // lock. What counts is what the engines last received, whoever handed it over: a value that
    // changed and changed back while a push read it still differs from that record.
    if (getEngineShape() != pushedEngineShape.load())
        thread2.requestRun();

    const auto m = juce::jlimit (0.0f, 1.0f, modulation->getValue());
    for (size_t i = 0; i < vibratos.size(); ++i)
    {
        vibratos[i].setAmount (vibratoAmountPerModulation * m);
        wobbles[i].depth.setTarget (wobbleDepthPerModulation * m);
    }

    shaper.setParameters (shaperSettings.getReference (0));

    // The follower gates both chains: it is cleared only while neither of them runs.
    if (!chain1->isOn() && !chain2->isOn())
        chainFollowers[0].updateCoefficients();
    chainFollowers[0].setRelease (1600.0 + (dynamic->isOn() ? 500.0 : 0.0) - (pillow->isOn() ? 900.0 : 0.0));

    if (!tripSync->isOn())
    {
        const auto rate = TripSpeedText::toHz (juce::jlimit (0.0f, 1.0f, tripSpeed->getValue()));
        for (auto& lfo : tripLfos)
            lfo.setRate (static_cast<double> (rate));

        const auto phase = tripLfos[0].getPhase();
        const auto spread = static_cast<double> (juce::jlimit (0.0f, 1.0f, tripSpread->getValue()));
        tripLfos[1].setPhase (phase + spread * juce::MathConstants<double>::pi);
        tripLfos[2].setPhase (phase + spread * 1.5 * juce::MathConstants<double>::pi);
    }

    updatePictureIndex();
    setBypassed (!bypass->isOn());
}

void OrvaneAudioProcessor::triggerCaseHit (int slap, double jitter, float gain, float extraRate) noexcept
{
    slapIndex.store (juce::jlimit (0, numSlaps - 1, slap));
    caseHitJitter.store (jitter);
    caseHitGain.store (gain);
    caseHitExtraRate.store (extraRate);
    caseHitRequests.fetch_add (1); // publishes the values above
}

void OrvaneAudioProcessor::triggerHiddenSample() noexcept
{
    hiddenVoice.rewind();
    hiddenSampleTrigger.store (true);
}

double OrvaneAudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

juce::AudioProcessorEditor* OrvaneAudioProcessor::createEditor()
{
    return new OrvaneProcessorEditor (*this);
}

bool OrvaneAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneAudioProcessor();
}

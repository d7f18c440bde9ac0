#pragma once

#include "framework/core/LinearRamp.h"
#include "framework/core/ParameterKind.h"
#include "framework/core/Playback.h"
#include "framework/core/PluginNotifications.h"
#include "framework/core/SharedData.h"
#include "framework/core/ZarnikParameterBool.h"
#include "framework/core/ZarnikParameterChoice.h"
#include "framework/core/ZarnikParameterFloat.h"
#include "framework/core/ZarnikProcessor.h"
#include "framework/dsp/BiquadFilter.h"
#include "framework/dsp/ConvolverEngine.h"
#include "framework/dsp/EnvelopeFollower.h"
#include "framework/dsp/FadeRamp.h"
#include "framework/dsp/Lfo.h"
#include "framework/dsp/NoiseGenerator.h"
#include "framework/dsp/PageMemory.h"
#include "framework/dsp/SmoothLfo.h"
#include "framework/dsp/Vibrato.h"
#include "framework/dsp/Waveshaper.h"
#include "framework/dsp/WavetableLfo.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "plugin/processor/HowlDelay.h"
#include "plugin/processor/OrvaneThread1.h"
#include "plugin/processor/OrvaneThread2.h"
#include "plugin/processor/PitchDetector.h"
#include "plugin/processor/WobbleUnit.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Orvane's audio processor: one per inserted instance, created by the host wrapper through
    createPluginFilter() and deleted by it.

    It owns the 22 host parameters (through juce::AudioProcessor) and keeps plain pointers to them.
    Every parameter's value-changed callback raises parametersChanged, on whatever thread sets the
    value; the next block applies the values (applyParameters). processBlock runs the whole effect:
    the input stages, "Howl" and "Chain", three convolution paths (each with a "Lo" and a "Hi"
    response engine), the modulation stages, the "Wet"/"Dry" mix, "Soft Clip" and the bypass
    crossfade. Responses are loaded on OrvaneThread1 and reshaped on the engines' own threads; the
    processor has no editor of its own yet.

    Threading: processBlock runs on the audio thread and allocates nothing, takes no lock of ours and
    never waits; it wakes the two workers, which live as long as the processor, without a lock.
    prepareToPlay, reset and the constructor run on the host's threads while no block runs; saving
    the state may run at any time on another thread and never holds up the audio thread.
*/
class OrvaneAudioProcessor : public ZarnikProcessor
{
public:
    OrvaneAudioProcessor();
    ~OrvaneAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The host's own bypass (VST 2.4 effSetBypass): the host's audio passes untouched, as JUCE's
        default does, and "Bypass" is left as it is. Parameter changes are still taken over, and
        the response-set switch and the engines' rebuilds go on over the block, as while "Bypass"
        has the effect off, so that a change made meanwhile is ready when the host lets go. Audio
        thread; no allocation, no lock, no waiting. */
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Infinite: the gong responses ring on after the input stops. */
    double getTailLengthSeconds() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores a block written by getStateInformation (applyHostState, without its answer). */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores a block written by getStateInformation: the preset path, the locked parameters and
        every parameter (applyStateXml, "Bypass" and locked parameters included), then the engines
        reshape their responses for the restored values. True when the state was applied, also when
        values in it had to be made legal. A block whose text fails the checks of outside text
        (zarnik::parseOutsideXml) or holds another element changes nothing and gives false. Host's
        thread; allocates. */
    bool applyHostState (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The state element: one attribute per parameter, in host order, and "Version". Reads the
        parameters' atomic values and takes no lock, so it never holds up a block. Any thread but
        the audio thread. */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a state element to the parameters, each inside a change gesture, with processing
        suspended and the callback lock held. A preset (isPreset) leaves "Bypass" and the locked
        parameters alone. Every value is made legal first: non-finite values give the default, the
        rest are held inside 0..1. A null element or one with another tag changes nothing. Returns
        whether the element was applied. */
    bool applyStateXml (const juce::XmlElement* xml, bool isPreset);

    /** Copies the state element, without preset path and locks, to the system clipboard as text. */
    void copyStateToClipboard();

    /** Applies a state element pasted from the system clipboard; "Bypass" and locked parameters are
        set too. Text that holds no state element changes nothing. Message thread. */
    void pasteStateFromClipboard();

    /** Applies a state element held by text, as a paste does: "Bypass" and locked parameters are
        set too. Text that fails the checks of outside text (zarnik::parseOutsideXml: among them
        strict UTF-8, at most a megabyte, references to characters only) or holds no state element
        changes nothing. Message thread. */
    void applyStateText (const juce::String& text);

    /** Where savePresetFile may write. */
    enum class PresetDestination
    {
        /** Only inside the presets folder: for names typed by the user or taken from a state. */
        presetsFolder,
        /** Wherever the file lies: the user chose it in the save dialog. */
        chosenByUser
    };

    /** Writes the state as a preset file. With PresetDestination::presetsFolder a file outside the
        presets folder is refused; with chosenByUser it is written where it lies. The result fails,
        with a text for the user, when the file is refused or cannot be written or read back.
        Message thread. */
    juce::Result savePresetFile (const juce::File& file,
                                 PresetDestination destination = PresetDestination::presetsFolder);

    /** Makes path the current preset and, when the file is a preset of this product that passes the
        checks of outside text (zarnik::parseOutsideXmlFile), applies it with "Bypass" and the locked
        parameters left alone. Anything else loads nothing, silently.
        Returns whether a preset was applied. */
    bool loadPresetFile (const juce::String& path);

    /** Applies "Init.zvp" of the presets folder, when present, and makes its values the parameters'
        defaults; otherwise, or when that file holds no preset of this product, sets every parameter
        to its default. Called by the constructor. */
    void loadInitPreset();

    /** The preset file in the presets folder for a name typed by the user: path separators, ".."
        and characters a file name cannot hold are dropped, and ".zvp" is added. */
    juce::File getPresetFileForName (const juce::String& name);

    /** Text that marks a file as one of this product's presets (within its first 4096 bytes). */
    static constexpr const char* presetLoadMarker = "<Orvane_SETTINGS";
    /** Text that a preset file written by savePresetFile holds within its first 4096 bytes. */
    static constexpr const char* presetSaveMarker = "Version=\"";
    /** File extension of preset files. */
    static constexpr const char* presetExtension = ".zvp";

    //==============================================================================
    /** Reads both settings files into the processor's window and engine settings, clamping each
        value to its legal range. Message thread. */
    void loadGlobalSettings();

    //==============================================================================
    /** Initial text of currentPresetPath, before any preset is loaded or saved. */
    static constexpr const char* initialPresetText = "Init";
    /** Largest and default tail block size of the convolution engines, in samples. */
    static constexpr int maximumTailBlockSize = 8192;
    /** Smallest tail block size the engines accept, in samples. */
    static constexpr int minimumTailBlockSize = 32;
    /** Length of every parameter smoother. */
    static constexpr double parameterSmoothingSeconds = 0.01;

    /** First member, so the last to go: when the last instance ends, the memory every instance
        freed is handed back to the system. */
    zarnik::ProcessMemoryUser processMemoryUser;

    // The parameters, owned by juce::AudioProcessor. Set once in the constructor, then constant.
    zarnik::ZarnikParameterFloat* drive = nullptr;
    zarnik::ZarnikParameterBool* dynamic = nullptr;
    zarnik::ZarnikParameterFloat* mono = nullptr;
    zarnik::ZarnikParameterFloat* stereo = nullptr;
    zarnik::ZarnikParameterFloat* resonate = nullptr;
    zarnik::ZarnikParameterBool* monoEnable = nullptr;
    zarnik::ZarnikParameterBool* stereoEnable = nullptr;
    zarnik::ZarnikParameterBool* resonateEnable = nullptr;
    zarnik::ZarnikParameterBool* chain1 = nullptr;
    zarnik::ZarnikParameterBool* chain2 = nullptr;
    zarnik::ZarnikParameterBool* pillow = nullptr;
    zarnik::ZarnikParameterBool* softClip = nullptr;
    zarnik::ZarnikParameterBool* howl = nullptr;
    zarnik::ZarnikParameterChoice* pitch = nullptr;
    zarnik::ZarnikParameterFloat* modulation = nullptr;
    zarnik::ZarnikParameterBool* tripEnable = nullptr;
    zarnik::ZarnikParameterFloat* tripSpeed = nullptr;
    zarnik::ZarnikParameterFloat* tripSpread = nullptr;
    zarnik::ZarnikParameterBool* tripSync = nullptr;
    zarnik::ZarnikParameterFloat* wet = nullptr;
    zarnik::ZarnikParameterFloat* dry = nullptr;
    zarnik::ZarnikParameterBool* bypass = nullptr;

    /** Which of the eight gong photographs the window shows, 0..7, from "Chain 1", "Chain 2" and
        "Pillow". Written by updatePictureIndex on the audio thread or the state thread. */
    std::atomic<int> pictureIndex{ 0 };

    /** Recomputes pictureIndex from the stored values of "Chain 1", "Chain 2" and "Pillow". Any
        thread; no allocation. */
    void updatePictureIndex() noexcept;

    //==============================================================================
    // Operations the worker threads, the window and the state code call.

    /** Loads the three responses of a set (0 "Lo", 1 "Hi") into their engines, already shaped with
        the current "Pitch" and "Pillow" settings, and hands those settings to all six engines.
        Blocks until the three loads have ended. shouldStop, asked between the engines and within
        each load (zarnik::ConvolverEngine::loadImpulseResponse), ends the loading early when it
        answers true: the engine being loaded is left unloaded, those after it as they were, and no
        settings are handed over. Any thread but the audio thread; one loader at a time (the
        engines refuse a second). */
    void loadImpulseResponses (int set, const zarnik::StopQuery& shouldStop = {});

    /** The options menu's tail block size: stores it as tailBlockSize (below 1 means automatic,
        8192), gives it to all six engines and has OrvaneThread1 load the responses of the set that
        plays anew, so that its engines take it now, while the idle set stays unloaded and takes it
        at its next load. Message thread; blocks until OrvaneThread1 has done so (and any set switch
        it was loading for). */
    void applyTailBlockSize (int size);

    /** Gives back what the engines of a set hold for their responses (convolvers and responses); the
        set must be out of the audio path, and it plays again only after loadImpulseResponses. Blocks
        while one of its engines builds. Any thread but the audio thread. */
    void unloadImpulseResponses (int set);

    /** Reads "Pitch" and "Pillow", sets pitchGain and hands the shaping settings to all six engines;
        with force, every prepared engine reshapes even when nothing changed. It then reads the two
        again and hands them over once more until they stay as handed over, so whoever calls it last
        leaves the engines on what the parameters hold. One caller at a time: a second one waits
        (only for the settings to be stored, never for a build). Not the audio thread. */
    void configureEngines (bool force);

    /** The settings the engines get for the current "Pitch" and "Pillow". */
    zarnik::ConvolverEngine::Settings getEngineSettings() const;

    /** Starts a case hit: the window's slap index (0..5), jitter (0..0.5), gain and extra rate. The
        audio thread takes all four together at its next block. Message thread. */
    void triggerCaseHit (int slap, double jitter, float gain, float extraRate) noexcept;

    /** Plays the hidden sample from its start. Message thread. */
    void triggerHiddenSample() noexcept;

    /** The look and feel of this instance's window. It lives as long as the processor, so the
        window and everything in it must let go of it before the processor goes. Message thread. */
    zarnik::ZarnikLookAndFeel& getLookAndFeel() noexcept { return *lookAndFeel; }

    //==============================================================================
    /** States of the response-set switch (setSwitchState). */
    enum SwitchState
    {
        switchIdle = 0,
        switchFadingOut = 1,
        switchLoading = 2,
        switchFadingIn = 3
    };

    static constexpr int numPaths = 3;
    static constexpr int numSets = 2;
    static constexpr int numSlaps = 6;

    /** Product setting "CaseSound": a click on the gong picture plays a case hit. */
    bool caseSound = true;
    /** Product setting "TailBlockSize" as read; values below 1 mean automatic (8192). */
    int tailBlockSize = maximumTailBlockSize;

    /** The five window settings as this instance last read them from the product settings file or
        wrote them there. Other instances write the same file, so a save writes only the settings
        that differ from these: those this instance has changed since. Message thread. */
    struct WindowSettings
    {
        double windowScale = 1.0;
        float brightness = 0.0f;
        float contrast = 0.0f;
        bool caseSound = true;
        int tailBlockSize = maximumTailBlockSize;
    };
    WindowSettings savedWindowSettings;

    /** Level of the input, which the window's drive lamp shows. */
    zarnik::EnvelopeFollower inputFollower;
    std::array<zarnik::BiquadFilter, 3> peakFilters;
    zarnik::NoiseGenerator howlNoise{ noiseStartWord1, noiseStartWord2 };
    zarnik::EnvelopeFollower howlFollower;
    zarnik::BiquadFilter howlFilter;
    zarnik::WavetableLfo howlLfo;
    PitchDetector pitchDetector;
    zarnik::NoiseGenerator chainNoise{ noiseStartWord1, noiseStartWord2 };
    std::array<zarnik::EnvelopeFollower, 1> chainFollowers;
    std::array<zarnik::BiquadFilter, 3> chainFilters;
    std::array<zarnik::WavetableLfo, 4> chainLfos;
    zarnik::Playback chainVoice;
    /** Gain of the path sum from "Pitch": 1.5 at "Low", else 1. Written by the loaders and
        OrvaneThread2, read by the audio thread. */
    std::atomic<float> pitchGain{ 1.0f };
    zarnik::SmoothLfo howlSmoothLfo;
    OrvaneThread1 thread1{ *this };
    OrvaneThread2 thread2{ *this };
    /** Loading-bar progress, kept here for the window. */
    double loadingProgressBase = 1.0, loadingProgressCreep = 0.0;
    std::array<juce::AudioBuffer<float>, numPaths> pathBuffers;
    /** The convolution engines, [path][set]: paths "Mono", "Stereo", "Resonate"; sets "Lo", "Hi". */
    std::array<std::array<zarnik::ConvolverEngine, numSets>, numPaths> engines;
    /** The set whose engines run in the audio path; changed only by the audio thread. */
    std::atomic<int> activeSet{ 0 };
    zarnik::FadeRamp setFadeIn, setFadeOut;
    std::atomic<int> setSwitchState{ switchIdle };
    HowlDelay howlDelay;
    std::array<zarnik::Lfo, numPaths> tripLfos;
    std::array<zarnik::LinearRamp<float>, numPaths> pathGains;
    /** The current values of pathGains as the last block left them (Mono, Stereo, Resonate), for
        the window's level knobs. Written by the audio thread at the end of the path sum and by
        prepareToPlay; read by the window. */
    std::array<std::atomic<float>, numPaths> publishedPathGains{};
    zarnik::Waveshaper shaper;
    juce::Array<zarnik::Waveshaper::Settings> shaperSettings;
    std::array<zarnik::Vibrato, 2> vibratos;
    std::array<WobbleUnit, 2> wobbles;

    /** True while a case hit plays (the audio thread clears it when the hit has ended). */
    std::atomic<bool> caseHitTrigger{ false };
    std::array<juce::AudioBuffer<float>, numSlaps> slapBuffers;
    /** 44100 / the host rate: the slaps are recorded at 44.1 kHz. */
    double slapRateRatio = 1.0;
    std::atomic<double> caseHitJitter{ 1.0 };
    std::atomic<float> caseHitGain{ 1.0f };
    std::atomic<float> caseHitExtraRate{ 0.0f };
    /** Read position of the playing hit, in slap samples; audio thread. */
    double caseHitPosition = 0.0;
    std::atomic<int> slapIndex{ 0 };
    juce::OggVorbisAudioFormat oggFormat;
    /** True while the hidden sample plays. */
    std::atomic<bool> hiddenSampleTrigger{ false };
    zarnik::Playback hiddenVoice;
    zarnik::PluginNotifications notifications{ productDisplayName };
    std::unique_ptr<zarnik::ZarnikLookAndFeel> lookAndFeel;
    std::shared_ptr<SharedData> sharedData;

private:
    friend class OrvaneThread1;
    friend class OrvaneThread2;

    static constexpr std::uint32_t noiseStartWord1 = 0x67452301u;
    static constexpr std::uint32_t noiseStartWord2 = 0xEFCDAB89u;

    void createParameters();
    zarnik::ZarnikParameterFloat* addFloat (const char* name, zarnik::ParameterKind kind,
                                            float normalisedDefault, float lo, float hi);
    zarnik::ZarnikParameterBool* addSwitch (const char* name, bool defaultOn, const char* offLabel,
                                            const char* onLabel);
    zarnik::ZarnikParameterFloat* addTripSpeed();
    zarnik::ZarnikParameterChoice* addPitch();
    void onParameterChanged (const juce::String& name, float normalisedValue);
    juce::String getStateTag() const;
    bool isTripSyncOn() const noexcept;

    void configureDsp();
    void loadEmbeddedSamples();
    void waitForWorkers();
    void pushEngineSettings (const zarnik::ConvolverEngine::Settings& settings, bool force);
    int getPitchIndex() const noexcept;
    /** "Pitch" (choice index) and "Pillow" in one number, as the engines' shaping depends on them. */
    int getEngineShape() const noexcept;
    static zarnik::ConvolverEngine::Settings makeEngineSettings (int engineShape) noexcept;

    // Audio thread.
    void applyParameters() noexcept;
    void readHostPosition() noexcept;
    void syncTripToTempo() noexcept;
    void processChain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void playHiddenSample (float* left, float* right, int numSamples) noexcept;
    void copyDry (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void applyDrive (float* left, float* right, int numSamples) noexcept;
    void playCaseHit (float* left, float* right, int numSamples) noexcept;
    void applyFirstModulation (float* left, float* right, int numSamples) noexcept;
    void applyHowl (float* left, float* right, int numSamples) noexcept;
    void applyChains (float* left, float* right, int numSamples) noexcept;
    void updateImpulseSet() noexcept;
    bool isActiveSetBusy() const noexcept;
    void convolvePaths (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** How a convolution path takes part in a block (getPathActivity). */
    enum class PathActivity
    {
        /** Heard: its engine convolves. */
        running,
        /** Silent: its switch's smoother stands at 0, with the switch off. */
        switchedOff,
        /** Silent: its level stands at 0 and "Trip" does not move it; the switch may be anything. */
        turnedDown
    };
    PathActivity getPathActivity (size_t path, bool tripOn) const noexcept;
    /** The fade the response-set switch applies to the path sum in its present state, or null. */
    zarnik::FadeRamp* getSetFade() noexcept;
    void applySetFade (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** While fully bypassed, by "Bypass" or by the host: runs the response-set switch and the
        active engines' rebuilds over numSamples samples that are not heard. */
    void keepSwitchesMoving (int numSamples) noexcept;
    void applySecondModulation (float* left, float* right, int numSamples) noexcept;
    void mixWetAndDry (float* left, float* right, int numSamples) noexcept;
    void applySoftClip (float* left, float* right, int numSamples) noexcept;

    /** The shape (getEngineShape) that configureEngines last handed to the engines, -1 before the
        first push. Written by the pushing thread once the engines hold it; the audio thread asks
        OrvaneThread2 for a push whenever the parameters differ from it. */
    std::atomic<int> pushedEngineShape{ -1 };
    /** Held by configureEngines, so that pushes do not interleave and pushedEngineShape is what the
        engines last received. Never taken on the audio thread. */
    std::mutex enginePushLock;
    /** The switches of the three paths ("Mono Enable", "Stereo Enable", "Resonate Enable"). */
    std::array<zarnik::ZarnikParameterBool*, numPaths> pathEnables{};
    /** Whether each path's engine ran in the last block; a path that starts again is reset first.
        Audio thread. */
    std::array<bool, numPaths> pathWasRunning{};
    /** The case-hit request counter the audio thread has served. */
    std::atomic<std::uint32_t> caseHitRequests{ 0 };
    std::uint32_t caseHitRequestsServed = 0;
    /** Position in the host timeline was reported with the last block. */
    bool hostTimeKnown = false;
    double tripBpm = 120.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneAudioProcessor)
};

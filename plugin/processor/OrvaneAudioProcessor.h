#pragma once

#include "framework/core/ParameterKind.h"
#include "framework/core/ZarnikParameterBool.h"
#include "framework/core/ZarnikParameterChoice.h"
#include "framework/core/ZarnikParameterFloat.h"
#include "framework/core/ZarnikProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Orvane's audio processor: one per inserted instance, created by the host wrapper through
    createPluginFilter() and deleted by it.

    It owns the 22 host parameters (through juce::AudioProcessor) and keeps plain pointers to them.
    Every parameter's value-changed callback raises parametersChanged, on whatever thread sets the
    value. Until the signal chain is built, processBlock passes the audio through unchanged and the
    processor has no editor of its own.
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

    /** Infinite: the gong responses ring on after the input stops. */
    double getTailLengthSeconds() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The state element: one attribute per parameter, in host order, and "Version". Takes the
        callback lock while it reads the parameters. Any thread but the audio thread. */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a state element to the parameters, each inside a change gesture, with processing
        suspended and the callback lock held. A preset (isPreset) leaves "Bypass" and the locked
        parameters alone. Every value is made legal first: non-finite values give the default, the
        rest are held inside 0..1. A null element or one with another tag changes nothing. */
    void applyStateXml (const juce::XmlElement* xml, bool isPreset);

    /** Copies the state element, without preset path and locks, to the system clipboard as text. */
    void copyStateToClipboard();

    /** Applies a state element pasted from the system clipboard; "Bypass" and locked parameters are
        set too. Text that holds no state element changes nothing. Message thread. */
    void pasteStateFromClipboard();

    /** Writes the state as a preset file. Only files inside the presets folder are written; the
        result fails, with a text for the user, when the file cannot be written or read back.
        Message thread. */
    juce::Result savePresetFile (const juce::File& file);

    /** Makes path the current preset and, when the file is a preset of this product, applies it
        with "Bypass" and the locked parameters left alone. Anything else loads nothing, silently. */
    void loadPresetFile (const juce::String& path);

    /** Applies "Init.zvp" of the presets folder, when present, and makes its values the parameters'
        defaults; otherwise sets every parameter to its default. Called by the constructor. */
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

    /** Product setting "CaseSound": a click on the gong picture plays a case hit. */
    bool caseSound = true;
    /** Product setting "TailBlockSize" as read; values below 1 mean automatic (8192). */
    int tailBlockSize = maximumTailBlockSize;

private:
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneAudioProcessor)
};

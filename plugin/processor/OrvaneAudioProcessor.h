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
    bool isTripSyncOn() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneAudioProcessor)
};

#pragma once

#include "framework/core/GlobalSettings.h"
#include "framework/dsp/FadeRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    The framework's processor base: the host's fixed answers, the state a processor shares with its
    window, the bypass crossfade, and the sample-rate and transport bookkeeping.

    juce::AudioProcessor is a virtual base, so the product's processor constructs it first, with its
    buses, and this class second:

        OrvaneAudioProcessor()
            : juce::AudioProcessor (BusesProperties().withInput (...).withOutput (...))
            , ZarnikProcessor()

    The base does no signal processing of its own. The chain calls applyBypassCrossfade at the end of
    every block; prepareToPlay calls prepareBypassCrossfade.

    Threading: setBypassed and applyBypassCrossfade run on the audio thread; they allocate nothing and
    take no lock. The window's fields (windowScale, brightness, contrast, leftHandedMouse, useOpenGL,
    animationIntervalMs, currentPresetPath, lockedParameterNames, parameterLockText, settings) belong
    to the message thread, except that restoring the host state writes the preset path and the
    locked names on the thread that restores it. parametersChanged may be written from any thread.
*/
class ZarnikProcessor : public virtual juce::AudioProcessor
{
public:
    ~ZarnikProcessor() override;

    //==============================================================================
    /** True for a main input and a main output bus carrying (1, 1), (1, 2) or (2, 2) channels. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** "Orvane". */
    const juce::String getName() const override;
    /** false */
    bool acceptsMidi() const override;
    /** false */
    bool producesMidi() const override;
    /** false */
    bool isMidiEffect() const override;
    /** false. JUCE has deprecated this query and nothing calls it. */
    bool silenceInProducesSilenceOut() const override;
    /** 0 seconds; a product with a tail overrides it. */
    double getTailLengthSeconds() const override;
    /** 1: the host sees a single, unnamed program. */
    int getNumPrograms() override;
    /** 0 */
    int getCurrentProgram() override;
    /** Does nothing. */
    void setCurrentProgram (int index) override;
    /** An empty name. */
    const juce::String getProgramName (int index) override;
    /** Does nothing. */
    void changeProgramName (int index, const juce::String& newName) override;
    /** true */
    bool hasEditor() const override;

    /**
        Restores a block written by getStateInformation, as setStateInformation does, and tells
        whether the state was applied: false when the block was refused (it holds no state of this
        product, or text that fails the checks of outside text), which changes nothing. For the host
        wrappers whose host reads the answer (CLAP's state.load). This default calls
        setStateInformation and answers true; a product whose state can be refused overrides it,
        and its setStateInformation calls it. Thread of setStateInformation; allocates.
    */
    virtual bool applyHostState (const void* data, int sizeInBytes);

    /**
        Heads the bypass crossfade for a new state. bypass true means the effect is switched off
        (the "Bypass" parameter below 0.5). A call with the state already targeted changes nothing,
        so a crossfade never restarts; otherwise the crossfade towards the new state starts from its
        full-signal end (wet at 0 and dry at 1 when leaving bypass, wet at 1 and dry at 0 when
        entering it), even when the previous one had not finished. Audio thread; no allocation.
    */
    virtual void setBypassed (bool bypass) noexcept;

    /**
        Runs the bypass crossfade over the first numSamples samples of the processed block wet, with
        dryBuffer as the unprocessed copy. While a crossfade is in progress wet and dryBuffer are
        faded by their ramps and dryBuffer is added into wet; once the crossfade into bypass has
        finished, wet becomes the dry copy and fullyBypassed is set. With the effect on and no
        crossfade running, wet is left unchanged. Both buffers need two channels and numSamples
        samples; dryBuffer is changed by the fades. Audio thread; no allocation, no lock.
    */
    void applyBypassCrossfade (juce::AudioBuffer<float>& wet, int numSamples) noexcept;

    /**
        Sets all four bypass ramps to a 20 ms fade at sampleRateHz and finishes them, so no crossfade
        is in progress and the state last targeted holds. Called from prepareToPlay.
    */
    void prepareBypassCrossfade (double sampleRateHz) noexcept;

    //==============================================================================
    /** The product's and the maker's display names; the settings store gets them without blanks. */
    static constexpr const char* productDisplayName = "Orvane";
    static constexpr const char* makerDisplayName = "Zentrova";
    /** Length of the bypass crossfade set by prepareBypassCrossfade. */
    static constexpr float bypassFadeSeconds = 0.02f;
    /** Samples per bypass fade until prepareBypassCrossfade runs: 10 ms at 44.1 kHz. */
    static constexpr float unpreparedFadeSamples = 441.0f;
    /** Rate and block size that no host uses, so the first prepareToPlay always finds a change. */
    static constexpr double unpreparedSampleRate = 22050.123;
    static constexpr int unpreparedBlockSize = 542;
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr int defaultBlockSize = 256;
    /** Period of the window's animation timer. */
    static constexpr int defaultAnimationIntervalMs = 55;

    //==============================================================================
    /** Last value given to setBypassed. */
    bool bypassed = false;
    /** Fades the processed signal in when leaving bypass. */
    zarnik::FadeRamp wetFadeIn;
    /** Fades the unprocessed copy in when entering bypass. */
    zarnik::FadeRamp dryFadeIn;
    /** Fades the processed signal out when entering bypass. */
    zarnik::FadeRamp wetFadeOut;
    /** Fades the unprocessed copy out when leaving bypass. */
    zarnik::FadeRamp dryFadeOut;
    /** The bypass state the crossfade is heading for. */
    bool targetBypassed = false;
    /** Set once the crossfade into bypass has finished: the chain then leaves the host's block
        untouched. Cleared by a change of the bypass target. */
    bool fullyBypassed = false;

    /** Full path of the preset last loaded or saved; saved in the host state. */
    juce::String currentPresetPath;
    /** Window size factor (1.0 = 100 %). */
    double windowScale = 1.0;
    /** Artwork brightness, -0.5..0.5. */
    float brightness = 0.0f;
    /** Artwork contrast, -0.5..0.5. */
    float contrast = 0.0f;
    /** Names, with blanks, of the parameters locked against presets and the randomizer. */
    juce::StringArray lockedParameterNames;
    /** The same names joined by "|", as saved in the host state. */
    juce::String parameterLockText;

    /** Rate given to the last prepareToPlay, in Hz. */
    double sampleRate = defaultSampleRate;
    /** Block size given to the last prepareToPlay, in samples. */
    int blockSize = defaultBlockSize;
    /** Rate for which the impulse responses were last loaded, in Hz. */
    double lastPreparedSampleRate = unpreparedSampleRate;
    /** Block size for which the impulse responses were last loaded, in samples. */
    int lastPreparedBlockSize = unpreparedBlockSize;

    /** Stereo work buffer for mono input. */
    juce::AudioBuffer<float> monoBuffer;
    /** Copy of the input taken at the start of the chain; the "Dry" mix and the bypass crossfade
        use it. */
    juce::AudioBuffer<float> dryBuffer;
    /** Raised by every parameter's value-changed callback on any thread; consumed by processBlock.
        Sequentially consistent. */
    std::atomic<bool> parametersChanged{ false };

    /** Period of the window's animation timer, in ms. */
    int animationIntervalMs = defaultAnimationIntervalMs;
    /** Maker-wide setting: the window treats the right button as the left one. */
    bool leftHandedMouse = false;
    /** Maker-wide setting: the window draws through OpenGL. */
    bool useOpenGL = false;
    /** The host, detected at construction. */
    juce::PluginHostType hostType;
    /** Settings store of this processor; no file is read until a load. */
    zarnik::GlobalSettings settings;
    /** Random source of the processor. */
    juce::Random random;
    /** Play head of the last block (hides juce::AudioProcessor's own member of that name). */
    juce::AudioPlayHead* playHead = nullptr;
    /** Transport of the last block; 120 BPM, 4/4, stopped until a host reports otherwise. */
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

protected:
    /** Initialises the fields; does not construct juce::AudioProcessor (the derived class does). */
    ZarnikProcessor();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikProcessor)
};

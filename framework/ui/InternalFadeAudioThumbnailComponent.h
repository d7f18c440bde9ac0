#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    The drawing part of FadeAudioThumbnailComponent: the waveform of a copy of an audio buffer, and
    over it the fade-in and fade-out curves that a response editor would apply. Its width is the
    zoomed width; FadeAudioThumbnailComponent shows it in a viewport.

    Message thread only.
*/
class InternalFadeAudioThumbnailComponent : public juce::Component, public juce::AsyncUpdater
{
public:
    /** Colour of the waveform. */
    static constexpr juce::uint32 waveformArgb = 0xff828486;

    /** samplesPerThumbnailSample: source samples summarised by one point of the waveform (at
        least 1; smaller values are taken as 1). */
    explicit InternalFadeAudioThumbnailComponent (int samplesPerThumbnailSample);
    ~InternalFadeAudioThumbnailComponent() override;

    /**
        Shows a copy of buffer, scaled by gain, as a waveform at sampleRate (Hz). A buffer shorter
        than 2 samples, without channels, or with a sample rate that is not positive shows no
        waveform. With notify the component repaints on a later message. Allocates.
    */
    void setSource (const juce::AudioBuffer<float>& buffer, bool notify, double sampleRate, float gain);

    /**
        The fade curves: fadeInLength and fadeOutStart are fractions of the width (0 to 1), the
        curves 0 to 1 (0.5 bends least), curveRangeDb the dynamic range (0 or more) that shapes
        them. Values outside these ranges are clamped; values that are not finite leave the
        setting as it was. Repaints.
    */
    void setFades (float fadeInLength, float fadeInCurve, float fadeOutStart, float fadeOutCurve,
                   float curveRangeDb);

    /**
        One fade curve over a width and a height (the drawing height less 2): the fade-in starts at
        (0, height + 1) and rises over round (width * fraction) points to the top; the fade-out starts
        at (width, height + 1) and rises leftwards over round (width * (1 - fraction)) points. The
        points follow a geometric series whose ratio comes from the curve and the range in dB.
    */
    static juce::Path createFadePath (float width, float height, float fraction, float curve, float rangeDb,
                                      bool fadeIn);

    /** The copy that the waveform shows. */
    const juce::AudioBuffer<float>& getSourceCopy() const noexcept { return source; }
    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    juce::Colour getFadeColour() const noexcept { return fadeColour; }

    void paint (juce::Graphics&) override;

private:
    void handleAsyncUpdate() override;

    static constexpr int numCachedThumbnails = 5;

    juce::AudioThumbnailCache thumbnailCache{ numCachedThumbnails };
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnail thumbnail;
    juce::AudioBuffer<float> source;

    float fadeInLength = 0.0f;
    float fadeOutStart = 1.0f;
    float fadeInCurve = 0.5f;
    float fadeOutCurve = 0.5f;
    float curveRangeDb = 80.0f;
    bool showFades = true;
    juce::Colour fadeColour = juce::Colour (0xffbe5a22).darker (0.2f);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalFadeAudioThumbnailComponent)
};

} // namespace zarnik

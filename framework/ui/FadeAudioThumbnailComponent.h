#pragma once

#include "framework/ui/InternalFadeAudioThumbnailComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarnik
{

/**
    A waveform view for an impulse-response editor: the waveform of an audio buffer with the fade-in
    and fade-out curves over it, zoomed horizontally with the mouse wheel while control or alt is
    held (the point under the mouse stays put), scrolled with a thin horizontal scroll bar, and a
    play-position marker that the timer moves.

    The owner starts the timer (juce::Timer::startTimerHz) while it wants the marker to follow
    setPlayPosition. Message thread only.
*/
class FadeAudioThumbnailComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr float minZoom = 1.0f;
    static constexpr float maxZoom = 2000.0f;
    /** Colour of the play-position marker, drawn at markerAlpha. */
    static constexpr juce::uint32 markerArgb = 0xffd2d2d2;
    static constexpr float markerAlpha = 0.65f;
    static constexpr float markerWidth = 1.5f;

    /** samplesPerThumbnailSample: source samples summarised by one point of the waveform. */
    explicit FadeAudioThumbnailComponent (int samplesPerThumbnailSample);
    ~FadeAudioThumbnailComponent() override;

    /** Shows a copy of buffer scaled by gain, at sampleRate (Hz); with notify the waveform repaints
        on a later message. Allocates. */
    void setSource (const juce::AudioBuffer<float>& buffer, bool notify, double sampleRate, float gain);

    /** Shows 500 silent samples of one channel at 44100 Hz. */
    void setSilentSource();

    /** The fade curves; see InternalFadeAudioThumbnailComponent::setFades. */
    void setFades (float fadeInLength, float fadeInCurve, float fadeOutStart, float fadeOutCurve,
                   float curveRangeDb);

    /** The play position in samples of the source; the marker moves there at the next timer tick.
        Not positive: the marker stays where it is. */
    void setPlayPosition (double positionSamples) noexcept { playPosition = positionSamples; }

    float getZoom() const noexcept { return zoom; }
    /** The view's left edge as a fraction of the zoomed width. */
    float getScrollPosition() const noexcept { return scrollPosition; }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    int getSourceLength() const noexcept { return sourceLength; }
    const juce::Viewport& getViewport() const noexcept { return *viewport; }
    const InternalFadeAudioThumbnailComponent& getInner() const noexcept { return *inner; }
    const juce::DrawableRectangle& getPositionMarker() const noexcept { return positionMarker; }

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Moves the marker to the play position. */
    void timerCallback() override;

private:
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<InternalFadeAudioThumbnailComponent> inner;
    float zoom = minZoom;
    float scrollPosition = 0.0f;
    juce::DrawableRectangle positionMarker;
    double playPosition = 1.0e-10;
    double sourceSampleRate = 44100.0;
    int sourceLength = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeAudioThumbnailComponent)
};

} // namespace zarnik

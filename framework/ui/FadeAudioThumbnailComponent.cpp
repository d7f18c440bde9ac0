/*
 * Wraps the waveform-and-fades drawing component in a viewport that shows only a horizontal scroll
 * bar, and lays a thin rectangle over both as the play-position marker. Zoom is kept as a
 * multiplier of the component's width and scroll as a fraction of the zoomed width. resized turns
 * them into the inner component's width and the viewport's offset, and the wheel handler changes
 * them and then calls resized. setSource passes the buffer on and keeps its rate and length, which
 * the timer uses to place the marker at playPosition.
 */
#include "framework/ui/FadeAudioThumbnailComponent.h"

#include <cmath>

namespace zarnik
{

namespace
{

constexpr juce::uint32 scrollThumbArgb = 0xffabb9c4;
constexpr float scrollThumbAlpha = 0.35f;
constexpr int scrollBarThickness = 8;

// One unit of wheel movement zooms by this many tenths of a decade.
constexpr float zoomDecadesPerWheelUnit = 0.1f;

constexpr int silentSourceLength = 500;
constexpr double silentSourceSampleRate = 44100.0;

// The marker leaves this much room above and below it.
constexpr float markerTop = 1.0f;
constexpr float markerBottomMargin = 2.0f;

} // namespace

//==============================================================================
FadeAudioThumbnailComponent::FadeAudioThumbnailComponent (int samplesPerThumbnailSample)
    : viewport (std::make_unique<juce::Viewport>())
    , inner (std::make_unique<InternalFadeAudioThumbnailComponent> (samplesPerThumbnailSample))
{
    // The viewport does not own inner; the unique_ptr does, so the destructor has to detach it
    // again.
    viewport->setViewedComponent (inner.get(), false);
    viewport->setScrollBarsShown (false, true);
    viewport->getHorizontalScrollBar().setColour (
        juce::ScrollBar::thumbColourId, juce::Colour (scrollThumbArgb).withAlpha (scrollThumbAlpha));
    viewport->setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (*viewport);

    positionMarker.setFill (juce::Colour (markerArgb).withAlpha (markerAlpha));
    // Added after the viewport, so the marker is drawn on top of the waveform.
    addAndMakeVisible (positionMarker);
}

FadeAudioThumbnailComponent::~FadeAudioThumbnailComponent()
{
    stopTimer();
    // Members are destroyed in reverse order, so inner goes before viewport; detaching it first
    // keeps the viewport from holding a deleted component.
    viewport->setViewedComponent (nullptr, false);
}

void FadeAudioThumbnailComponent::setSource (const juce::AudioBuffer<float>& buffer, bool notify,
                                             double sampleRate, float gain)
{
    inner->setSource (buffer, notify, sampleRate, gain);
    sourceSampleRate = sampleRate;
    // A zero length makes the timer put the marker at the left edge rather than divide by it.
    sourceLength = buffer.getNumSamples();
}

void FadeAudioThumbnailComponent::setSilentSource()
{
    juce::AudioBuffer<float> silence (1, silentSourceLength);
    silence.clear();
    setSource (silence, true, silentSourceSampleRate, 1.0f);
}

void FadeAudioThumbnailComponent::setFades (float fadeInLength, float fadeInCurve, float fadeOutStart,
                                            float fadeOutCurve, float curveRangeDb)
{
    inner->setFades (fadeInLength, fadeInCurve, fadeOutStart, fadeOutCurve, curveRangeDb);
}

//==============================================================================
void FadeAudioThumbnailComponent::resized()
{
    viewport->setBounds (getLocalBounds());
    // Example: zoom 4 on a component 300 pixels wide gives an inner component 1200 wide, of which
    // the viewport shows 300; scrollPosition 0.25 then puts the view's left edge at x 300.
    inner->setSize (juce::jmax (0, juce::roundToInt (zoom * static_cast<float> (getWidth()))), getHeight());
    viewport->setViewPosition (juce::roundToInt (scrollPosition * static_cast<float> (inner->getWidth())), 0);
}

void FadeAudioThumbnailComponent::mouseWheelMove (const juce::MouseEvent& event,
                                                  const juce::MouseWheelDetails& wheel)
{
    if (!(event.mods.isCtrlDown() || event.mods.isAltDown()))
        return;

    // Steps in log space, so each wheel unit multiplies the zoom by the same factor: from zoom 1,
    // deltaY 1 gives 10^0.1, about 1.26; from 1800 the result, about 2266, is clamped to 2000
    // below.
    const float newZoom = std::pow (10.0f, zoomDecadesPerWheelUnit * wheel.deltaY + std::log10 (zoom));
    if (std::isnan (newZoom))
        return;
    zoom = juce::jlimit (minZoom, maxZoom, newZoom);

    const auto innerWidth = static_cast<float> (inner->getWidth());
    const auto viewWidth = static_cast<float> (viewport->getWidth());
    // At the minimum zoom the inner width equals the view, so there is nothing to scroll; zero
    // widths would also divide by zero in the formula below.
    if (zoom == minZoom || innerWidth <= 0.0f || viewWidth <= 0.0f)
    {
        scrollPosition = 0.0f;
    }
    else
    {
        // Keep the point under the mouse where it is: its fraction of the old width, less the
        // mouse's fraction of the new width.
        const auto mouseX = event.getEventRelativeTo (this).position.x;
        // innerWidth is still the old width here, because resized has not yet applied the new
        // zoom.
        scrollPosition = (static_cast<float> (viewport->getViewPositionX()) + mouseX) / innerWidth -
                         mouseX / (zoom * viewWidth);
    }

    resized();
}

void FadeAudioThumbnailComponent::timerCallback()
{
    // The default position is a tiny positive number, so the first tick already places the marker
    // at the left edge.
    if (!(playPosition > 0.0))
        return;

    // inner->getX() is the negative scroll offset, which turns the sample's x in the zoomed width
    // into view coordinates, and the half width centres the marker. Example: inner width 1200,
    // position 250 of 1000 samples, inner x -200 gives 300 - 200 - 0.75 = 99.25.
    const double x = sourceLength == 0 ? -markerWidth / 2.0
                                       : inner->getWidth() * playPosition / sourceLength + inner->getX() -
                                             markerWidth / 2.0;
    // A component 100 pixels high gives a marker 97 high starting at y 1; a component too short
    // for the margins gets height 0.
    const float height = static_cast<float> (getHeight()) - markerBottomMargin - markerTop;
    positionMarker.setRectangle (
        juce::Rectangle<float> (static_cast<float> (x), markerTop, markerWidth, juce::jmax (0.0f, height)));
}

} // namespace zarnik

/*
 * Draws a waveform through juce::AudioThumbnail, fed from a copy of the buffer that this component
 * owns, and strokes the fade-in and fade-out curves over it. setSource rebuilds the thumbnail and
 * can defer the repaint through AsyncUpdater; setFades stores clamped settings and repaints at
 * once. Each fade is a polyline from createFadePath whose heights follow a scaled geometric
 * series, with the ratio derived by curveBase from the curve value and the dB range.
 */
#include "framework/ui/InternalFadeAudioThumbnailComponent.h"

#include <cmath>
#include <limits>

namespace zarnik
{

namespace
{

// The curve value 0.5 shapes a fade whose series ratio comes from this many dB above the range's
// floor: the least bent curve.
constexpr double curveHeadroomDb = 6.0;
// A shape level at or below this many dB counts as silence.
constexpr double silenceDb = -100.0;
constexpr int waveformInset = 1;
constexpr float fadeLineThickness = 1.0f;

double decibelsToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

/** The base of the series that shapes a fade: its points rise by powers of base^(2 / points). */
double curveBase (double curve, double rangeDb)
{
    // Curves up to 0.5 give a base above or near 1 (slow start, steep end), and curves above 0.5 a
    // base below 1. Example with rangeDb 80: curve 0 gives -80 dB, gain 0.0001, base 9999; curve
    // 0.5 gives -6 dB, base about 1.0; curve 1 gives -80 dB again, base about 0.0001.
    if (curve <= 0.5)
    {
        const double levelDb = (rangeDb - curveHeadroomDb) * 2.0 * curve - rangeDb;
        // A level at or below the silence floor, such as curve 0 with a range of 100 dB or more,
        // gives an infinite base, which createFadePath draws as a step.
        return levelDb <= silenceDb ? std::numeric_limits<double>::infinity()
                                    : 1.0 / decibelsToGain (levelDb) - 1.0;
    }

    const double levelDb = (rangeDb - curveHeadroomDb) * 2.0 * (1.0 - curve) - rangeDb;
    // Here the floor gives base 0, which makes the series reach 1 at its first point.
    return levelDb <= silenceDb ? 0.0 : 1.0 / (1.0 - decibelsToGain (levelDb)) - 1.0;
}

bool allFinite (std::initializer_list<float> values)
{
    for (auto value : values)
        if (!std::isfinite (value))
            return false;
    return true;
}

} // namespace

//==============================================================================
InternalFadeAudioThumbnailComponent::InternalFadeAudioThumbnailComponent (int samplesPerThumbnailSample)
    : thumbnail (juce::jmax (1, samplesPerThumbnailSample), formatManager, thumbnailCache)
{
}

InternalFadeAudioThumbnailComponent::~InternalFadeAudioThumbnailComponent()
{
    // Drops a repaint still pending from setSource, so it cannot run after destruction.
    cancelPendingUpdate();
}

void InternalFadeAudioThumbnailComponent::setSource (const juce::AudioBuffer<float>& buffer, bool notify,
                                                     double sampleRate, float gain)
{
    source.makeCopyOf (buffer);
    // The gain scales only the copy; the caller's buffer is left as it was.
    source.applyGain (gain);

    const int length = source.getNumSamples();
    // The rate check also rejects NaN and infinity before they reach the thumbnail.
    if (length < 2 || source.getNumChannels() < 1 || !(sampleRate > 0.0) || !std::isfinite (sampleRate))
    {
        // A cleared thumbnail has no channels, so paint skips the waveform and draws only the
        // fades.
        thumbnail.clear();
    }
    else
    {
        // reset sizes the thumbnail for the whole copy, and a single addBlock feeds every sample
        // from 0.
        thumbnail.reset (source.getNumChannels(), sampleRate, length);
        thumbnail.addBlock (0, source, 0, length);
    }

    if (notify)
        triggerAsyncUpdate();
}

void InternalFadeAudioThumbnailComponent::setFades (float newFadeInLength, float newFadeInCurve,
                                                    float newFadeOutStart, float newFadeOutCurve,
                                                    float newCurveRangeDb)
{
    // One non-finite value leaves all five settings as they were; the repaint happens either way.
    if (allFinite ({ newFadeInLength, newFadeInCurve, newFadeOutStart, newFadeOutCurve, newCurveRangeDb }))
    {
        fadeInLength = juce::jlimit (0.0f, 1.0f, newFadeInLength);
        fadeInCurve = juce::jlimit (0.0f, 1.0f, newFadeInCurve);
        fadeOutStart = juce::jlimit (0.0f, 1.0f, newFadeOutStart);
        fadeOutCurve = juce::jlimit (0.0f, 1.0f, newFadeOutCurve);
        curveRangeDb = juce::jmax (0.0f, newCurveRangeDb);
    }
    repaint();
}

juce::Path InternalFadeAudioThumbnailComponent::createFadePath (float width, float height, float fraction,
                                                                float curve, float rangeDb, bool fadeIn)
{
    juce::Path path;
    if (!allFinite ({ width, height, fraction, curve, rangeDb }))
        return path;

    fraction = juce::jlimit (0.0f, 1.0f, fraction);
    curve = juce::jlimit (0.0f, 1.0f, curve);
    rangeDb = juce::jmax (0.0f, rangeDb);

    // With the height paint passes (the component height less 2), bottom lies one pixel above the
    // lower edge and fullHeight is the component height, so s 0 maps to y = getHeight() and s 1 to
    // y 0.
    const float bottom = height + 1.0f;
    const float fullHeight = height + 2.0f;
    path.startNewSubPath (fadeIn ? 0.0f : width, bottom);

    // Example: width 400 and fraction 0.25 give a fade-in of 100 points at x 0 to 99; the same
    // fraction as a fade-out start gives 300 points at x 400 down to 101.
    const int points = juce::roundToInt (fadeIn ? width * fraction : width * (1.0f - fraction));
    // Under half a point the path holds only its starting point.
    if (points < 1)
        return path;

    // s runs through the partial sums of a geometric series scaled so that the last one is 1:
    // s(i) = (q^(i+1) - 1) / (q^points - 1).
    const double ratio = std::pow (curveBase (curve, rangeDb), 2.0 / points);
    const double ratioToTheCount = std::pow (ratio, points);
    const bool overflows = !std::isfinite (ratio) || !std::isfinite (ratioToTheCount);

    double increment = 1.0;
    // With a ratio of exactly 1 the general formula would divide zero by zero.
    if (ratio == 1.0)
        increment = 1.0 / points; // the series is a straight line
    else if (!overflows && ratioToTheCount != ratio)
        increment = (ratio - 1.0) / (ratioToTheCount - 1.0);

    double s = 0.0;
    for (int i = 0; i < points; ++i)
    {
        // A ratio too large to raise to the count leaves the curve at the bottom until its last point.
        s = overflows ? (i == points - 1 ? 1.0 : 0.0) : s * ratio + increment;
        const float x = fadeIn ? static_cast<float> (i) : width - static_cast<float> (i);
        // Example: 100 points with base 9999 give a ratio of about 1.202 and an increment of about
        // 2e-9, so s stays near 0 for most points, is about 0.19 at i 90 and reaches 1 at i 99.
        path.lineTo (x, fullHeight * static_cast<float> (1.0 - s));
    }
    return path;
}

//==============================================================================
void InternalFadeAudioThumbnailComponent::paint (juce::Graphics& g)
{
    // An empty thumbnail skips the waveform, but the fades below are still drawn.
    if (thumbnail.getNumChannels() > 0 && thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (juce::Colour (waveformArgb));
        thumbnail.drawChannels (g, getLocalBounds().reduced (waveformInset), 0.0, thumbnail.getTotalLength(),
                                1.0f);
    }

    if (!showFades)
        return;

    const auto width = static_cast<float> (getWidth());
    // The 2 taken off here is added back inside createFadePath.
    const auto height = static_cast<float> (getHeight() - 2);
    const juce::PathStrokeType stroke (fadeLineThickness);

    g.setColour (fadeColour);
    // Each curve is drawn only when it covers part of the width: a fade-in length above 0, a
    // fade-out start below 1.
    if (fadeInLength > 0.0f)
        g.strokePath (createFadePath (width, height, fadeInLength, fadeInCurve, curveRangeDb, true), stroke);
    if (fadeOutStart < 1.0f)
        g.strokePath (createFadePath (width, height, fadeOutStart, fadeOutCurve, curveRangeDb, false),
                      stroke);
}

void InternalFadeAudioThumbnailComponent::handleAsyncUpdate()
{
    // Runs on the message thread after setSource calls triggerAsyncUpdate.
    repaint();
}

} // namespace zarnik

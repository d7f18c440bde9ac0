/*
 * Tests the inner waveform component: the static createFadePath that shapes a fade curve, the copy
 * of the source it keeps with the gain applied, and the rendered waveform and fades. Fade paths
 * are checked point by point against a closed form computed in long double, and then for shape,
 * clamping and finite points. The component tests set a source or fades, render through the shared
 * helpers, and count pixels near the waveform or fade colour. Any change to those colours or to
 * the one-pixel border therefore shows up here.
 */
#include "framework/ui/InternalFadeAudioThumbnailComponent.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace orvane::test;
using Inner = zarnik::InternalFadeAudioThumbnailComponent;

// The colours the component is expected to draw the waveform and the fades in; getFadeColour is
// compared with the second.
const juce::Colour waveform (0xff828486);
const juce::Colour fade = juce::Colour (0xffbe5a22).darker (0.2f);

/** The points of a path, in order. */
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    // Takes x1, y1 of each path element; for a line or the start of a subpath, that is the
    // element's only point.
    juce::Path::Iterator it (path);
    while (it.next())
        points.push_back ({ it.x1, it.y1 });
    return points;
}

/** The heights of a fade's points, from 0 at the bottom to 1 at the top, worked out in closed form:
    the partial sums (q^(i+1) - 1) / (q^n - 1) of a geometric series whose ratio q is the curve's
    base to the power 2 / n, the base being the gain of the curve's level in dB mapped as below. */
std::vector<long double> expectedHeights (int n, double curve, double rangeDb)
{
    // Maps curve to a level. Curve 0.5 gives (range − 6) − range = −6 dB whatever the range, 0 and
    // 1 both give −range dB, and the level moves linearly in between.
    const long double levelDb = curve <= 0.5 ? (rangeDb - 6.0) * 2.0 * curve - rangeDb
                                             : (rangeDb - 6.0) * 2.0 * (1.0 - curve) - rangeDb;
    const long double gain = std::pow (10.0L, levelDb / 20.0L);
    long double base;
    // Below the middle the base is 1/gain − 1, above it 1/(1 − gain) − 1. At −6 dB the gain is
    // about 0.501 and the base about 0.995, nearly 1, so the curve is nearly straight. From −100
    // dB down the base takes its limit: infinite below the middle, zero above.
    if (curve <= 0.5)
        base = levelDb <= -100.0L ? std::numeric_limits<long double>::infinity() : 1.0L / gain - 1.0L;
    else
        base = levelDb <= -100.0L ? 0.0L : 1.0L / (1.0L - gain) - 1.0L;

    std::vector<long double> heights;
    // With range 80 and curve 0 the level is −80 dB, the gain 10^−4 and the base 9999. For n = 60
    // the ratio is q = 9999^(1/30) ≈ 1.36, so the heights grow slowly at first and quickly at the
    // end.
    const long double q = std::pow (base, 2.0L / n);
    for (int i = 0; i < n; ++i)
    {
        // q is infinite when the base is infinite, as in silence below the middle or a gain of 1
        // above it. A q of exactly 1 would divide zero by zero, so the straight line is used
        // instead. A q of 0 makes every height 1.
        if (std::isinf (q))
            heights.push_back (i == n - 1 ? 1.0L : 0.0L); // the limit for an ever steeper curve
        else if (q == 1.0L)
            heights.push_back (static_cast<long double> (i + 1) / n);
        else
            heights.push_back ((std::pow (q, i + 1.0L) - 1.0L) /
                               (std::pow (q, static_cast<long double> (n)) - 1.0L));
    }
    return heights;
}

// One curve to draw: the box's width and height, the fade's fraction, curve and range, its
// direction, and the number of points the path must have after its start point.
struct FadeCase
{
    float width;
    float height;
    float fraction;
    float curve;
    float rangeDb;
    bool fadeIn;
    int points;
};

class FadePathTest : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P (FadePathTest, FollowsTheGeometricSeriesFromBottomToTop)
{
    const auto c = GetParam();
    const auto points =
        pointsOf (Inner::createFadePath (c.width, c.height, c.fraction, c.curve, c.rangeDb, c.fadeIn));
    // The path is a start point at the bottom corner followed by one point per pixel across the
    // fade.
    ASSERT_EQ (static_cast<int> (points.size()), c.points + 1);

    // The start lies one pixel below the height, at the left edge for a fade in and at the right
    // edge for a fade out.
    EXPECT_EQ (points[0], juce::Point<float> (c.fadeIn ? 0.0f : c.width, c.height + 1.0f));

    const auto heights = expectedHeights (c.points, c.curve, c.rangeDb);
    // Heights span two pixels more than the box, from y = height + 2 at height 0 down to y = 0 at
    // height 1.
    const float fullHeight = c.height + 2.0f;
    for (int i = 0; i < c.points; ++i)
    {
        SCOPED_TRACE (i);
        const auto& p = points[static_cast<size_t> (i + 1)];
        // Points step one pixel at a time: rightward from 0 for a fade in, leftward from the width
        // for a fade out.
        EXPECT_FLOAT_EQ (p.x, c.fadeIn ? static_cast<float> (i) : c.width - static_cast<float> (i));
        EXPECT_NEAR (p.y, fullHeight * static_cast<float> (1.0L - heights[static_cast<size_t> (i)]), 2e-3f);
    }
    EXPECT_NEAR (points.back().y, 0.0f, 2e-3f) << "every curve ends at the top";
}

// Point counts come from the width. A fade in of 0.3 over 200 gives 60. For a fade out the
// fraction is where it starts, so 0.6 leaves 200 × 0.4 = 80, and 333 wide from 0.0 gives 333.
// Finally, 10 × 0.12 = 1.2 gives a single point.
INSTANTIATE_TEST_SUITE_P (
    Curves, FadePathTest,
    ::testing::Values (
        FadeCase{ 200, 58, 0.3f, 0.5f, 80, true, 60 }, FadeCase{ 200, 58, 0.3f, 0.0f, 80, true, 60 },
        FadeCase{ 200, 58, 0.3f, 0.2f, 80, true, 60 }, FadeCase{ 200, 58, 0.3f, 0.8f, 80, true, 60 },
        FadeCase{ 200, 58, 0.3f, 1.0f, 80, true, 60 }, FadeCase{ 200, 58, 0.6f, 0.5f, 80, false, 80 },
        FadeCase{ 200, 58, 0.6f, 0.1f, 40, false, 80 }, FadeCase{ 200, 58, 0.6f, 0.9f, 40, false, 80 },
        FadeCase{ 333, 98, 0.0f, 0.3f, 60, false, 333 }, FadeCase{ 10, 20, 0.12f, 0.3f, 80, true, 1 },
        // Ranges where the curve's level falls to silence.
        FadeCase{ 100, 40, 0.5f, 0.0f, 120, true, 50 }, FadeCase{ 100, 40, 0.5f, 1.0f, 120, true, 50 },
        FadeCase{ 100, 40, 0.5f, 1.0f, 0, false, 50 }));

TEST (FadePath, TheMiddleCurveBendsLeast)
{
    // The largest vertical distance of any point from the straight line falling from y 100 to 0
    // across the 100 points; with height 98 the full span is 98 + 2 = 100.
    auto bend = [] (float curve)
    {
        const auto points = pointsOf (Inner::createFadePath (100, 98, 1.0f, curve, 80, true));
        float largest = 0.0f;
        for (size_t i = 1; i < points.size(); ++i)
        {
            const float straight = 100.0f * (1.0f - static_cast<float> (i) / 100.0f);
            largest = juce::jmax (largest, std::abs (points[i].y - straight));
        }
        return largest;
    };

    // The middle curve stays within a pixel of straight, and every other tested curve bends
    // further than it does.
    EXPECT_LT (bend (0.5f), 1.0f);
    for (float curve : { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f })
        EXPECT_GT (bend (curve), bend (0.5f)) << curve;
    // Below the middle the curve rises late, above it early.
    const auto low = pointsOf (Inner::createFadePath (100, 98, 1.0f, 0.2f, 80, true));
    const auto high = pointsOf (Inner::createFadePath (100, 98, 1.0f, 0.8f, 80, true));
    // Screen y grows downward, so y above 50 at the middle point means the curve is still in its
    // lower half there.
    EXPECT_GT (low[50].y, 50.0f);
    EXPECT_LT (high[50].y, 50.0f);
}

TEST (FadePath, OutOfRangeSettingsAreClampedAndGarbageDrawsNothing)
{
    auto same = [] (const juce::Path& a, const juce::Path& b) { return pointsOf (a) == pointsOf (b); };

    // Curve is clamped to 0..1, range to at least 0 and fraction to at most 1; each out-of-range
    // call draws the same points as its clamped counterpart.
    EXPECT_TRUE (same (Inner::createFadePath (100, 40, 0.5f, -3.0f, 80, true),
                       Inner::createFadePath (100, 40, 0.5f, 0.0f, 80, true)));
    EXPECT_TRUE (same (Inner::createFadePath (100, 40, 0.5f, 7.0f, 80, true),
                       Inner::createFadePath (100, 40, 0.5f, 1.0f, 80, true)));
    EXPECT_TRUE (same (Inner::createFadePath (100, 40, 0.5f, 0.3f, -20, true),
                       Inner::createFadePath (100, 40, 0.5f, 0.3f, 0, true)));
    EXPECT_TRUE (same (Inner::createFadePath (100, 40, 1.5f, 0.3f, 80, true),
                       Inner::createFadePath (100, 40, 1.0f, 0.3f, 80, true)));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fraction or curve that is NaN, or an infinite range, gives an empty path.
    EXPECT_TRUE (Inner::createFadePath (100, 40, nan, 0.3f, 80, true).isEmpty());
    EXPECT_TRUE (Inner::createFadePath (100, 40, 0.5f, nan, 80, true).isEmpty());
    EXPECT_TRUE (
        Inner::createFadePath (100, 40, 0.5f, 0.3f, std::numeric_limits<float>::infinity(), true).isEmpty());

    // Every point of every clamped curve is a number.
    for (float curve : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (float range : { 0.0f, 3.0f, 6.0f, 80.0f, 200.0f, 1.0e6f })
            for (const auto& p : pointsOf (Inner::createFadePath (500, 40, 1.0f, curve, range, true)))
                ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << curve << " " << range;
}

//==============================================================================
juce::AudioBuffer<float> sine (int channels, int length)
{
    // Every channel holds the same sine, sin(0.05 i), so any channel count and length gives a
    // visible waveform.
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, std::sin (0.05f * static_cast<float> (i)));
    return buffer;
}

int countNear (const juce::Image& image, juce::Colour colour)
{
    // A pixel counts when it is more than half opaque and, taken as fully opaque, lies within 6 of
    // the colour; faint antialiased edges are left out.
    return countPixels (
        image, [&] (juce::Colour c)
        { return c.getAlpha() > 128 && isCloseTo (c.withAlpha (juce::uint8 (255)), colour, 6); });
}

class InternalFadeAudioThumbnailComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inner.setSize (200, 60);
        // A fade in ending at 0 and a fade out starting at 1 mean neither fade is drawn, which
        // leaves only the waveform.
        inner.setFades (0.0f, 0.5f, 1.0f, 0.5f, 80.0f);
    }

    Inner inner{ 16 };
};

TEST_F (InternalFadeAudioThumbnailComponentTest, ShowsTheWaveformInsideAOnePixelBorder)
{
    // Before any source, nothing at all is drawn.
    EXPECT_TRUE (isBlank (renderComponent (inner)));

    inner.setSource (sine (2, 4410), false, 44100.0, 1.0f);
    const auto image = renderComponent (inner);
    EXPECT_GT (countNear (image, waveform), 2000);
    for (int x = 0; x < 200; ++x)
    {
        ASSERT_EQ (image.getPixelAt (x, 0).getAlpha(), 0) << x;
        ASSERT_EQ (image.getPixelAt (x, 59).getAlpha(), 0) << x;
    }
    for (int y = 0; y < 60; ++y)
    {
        ASSERT_EQ (image.getPixelAt (0, y).getAlpha(), 0) << y;
        ASSERT_EQ (image.getPixelAt (199, y).getAlpha(), 0) << y;
    }
}

TEST_F (InternalFadeAudioThumbnailComponentTest, TheCopyCarriesTheGainAndShortOrUnusableSourcesShowNothing)
{
    struct Case
    {
        int channels;
        int length;
        double sampleRate;
        float gain;
        bool drawn;
    };
    // Drawing needs at least two samples, at least one channel, and a positive sample rate that is
    // a number. A gain of 0 still counts as drawn.
    const Case cases[] = {
        { 1, 4410, 44100.0, 1.0f, true }, { 2, 4410, 48000.0, 0.5f, true },
        { 1, 4410, 44100.0, 0.0f, true }, { 1, 2, 44100.0, 1.0f, true },
        { 1, 1, 44100.0, 1.0f, false },   { 2, 0, 44100.0, 1.0f, false },
        { 0, 100, 44100.0, 1.0f, false }, { 1, 4410, 0.0, 1.0f, false },
        { 1, 4410, -1.0, 1.0f, false },   { 1, 4410, std::numeric_limits<double>::quiet_NaN(), 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " " + juce::String (c.length) + " " +
                      juce::String (c.sampleRate) + " " + juce::String (c.gain));
        // A source shown before must not linger.
        inner.setSource (sine (1, 4410), false, 44100.0, 1.0f);

        const auto source = sine (c.channels, c.length);
        inner.setSource (source, false, c.sampleRate, c.gain);

        const auto& copy = inner.getSourceCopy();
        ASSERT_EQ (copy.getNumChannels(), c.channels);
        ASSERT_EQ (copy.getNumSamples(), c.length);
        // The copy is exact: each sample equals the gain times the source sample, even for sources
        // that are not drawn.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.length; ++i)
                ASSERT_EQ (copy.getSample (ch, i), c.gain * source.getSample (ch, i));

        // Whether the source is drawn is read two ways: the thumbnail has channels, and pixels of
        // the waveform colour appear.
        EXPECT_EQ (inner.getThumbnail().getNumChannels() > 0, c.drawn);
        EXPECT_EQ (countNear (renderComponent (inner), waveform) > 0, c.drawn);
    }
}

TEST_F (InternalFadeAudioThumbnailComponentTest, ANotifyingSourceRepaintsOnALaterMessage)
{
    inner.setSource (sine (1, 100), false, 44100.0, 1.0f);
    EXPECT_FALSE (inner.isUpdatePending());
    // With notification on, setSource leaves an update pending that only the message loop clears;
    // without it nothing is pending.
    inner.setSource (sine (1, 100), true, 44100.0, 1.0f);
    EXPECT_TRUE (inner.isUpdatePending());
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return !inner.isUpdatePending(); }));
}

TEST_F (InternalFadeAudioThumbnailComponentTest, FadesAreDrawnAtTheirEndsOnly)
{
    EXPECT_EQ (inner.getFadeColour(), fade);

    struct Case
    {
        float fadeIn;
        float fadeOutStart;
        bool leftDrawn;
        bool rightDrawn;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, false, false },
        { 0.25f, 1.0f, true, false },
        { 0.0f, 0.75f, false, true },
        { 0.25f, 0.75f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fadeIn) + " " + juce::String (c.fadeOutStart));
        // A fade in of 0.25 covers 0 to 0.25 × 200 = 50 pixels, and a fade out from 0.75 covers
        // 150 to 200. The strips 5–45 and 155–195 lie inside these, and 60–140 lies inside
        // neither.
        inner.setFades (c.fadeIn, 0.5f, c.fadeOutStart, 0.5f, 80.0f);
        const auto image = renderComponent (inner);
        // Crops the render by drawing it shifted left by x0 into an image x1 − x0 wide.
        auto strip = [&] (int x0, int x1)
        {
            return countNear (
                renderImage (x1 - x0, 60, [&] (juce::Graphics& g) { g.drawImageAt (image, -x0, 0); }), fade);
        };

        EXPECT_EQ (strip (5, 45) > 40, c.leftDrawn);
        EXPECT_EQ (strip (155, 195) > 40, c.rightDrawn);
        EXPECT_EQ (strip (60, 140), 0);
        // The nearly straight middle curve passes its middle half-way up: at x = 25 of 50 points it
        // lies 26 / 50 of the way from the bottom (y = 28.8), within a pixel and a half.
        if (c.leftDrawn)
        {
            int near = 0, far = 0;
            for (int y = 0; y < 60; ++y)
                (std::abs (y + 0.5f - 28.8f) <= 1.5f ? near : far) += image.getPixelAt (25, y).getAlpha();
            EXPECT_GT (near, 255);
            EXPECT_EQ (far, 0);
        }
    }

    // Settings that are not numbers keep the last good ones.
    inner.setFades (0.25f, 0.5f, 1.0f, 0.5f, 80.0f);
    const auto before = renderComponent (inner);
    // A NaN fade-in fraction is ignored whole, so the picture keeps matching the last good
    // settings.
    inner.setFades (std::numeric_limits<float>::quiet_NaN(), 0.5f, 1.0f, 0.5f, 80.0f);
    EXPECT_TRUE (sameImages (renderComponent (inner), before));
}

} // namespace

/*
 * Tests the zoomable waveform view: an outer component that holds a viewport showing the inner
 * waveform component, with a play-position marker on top. The fixture sizes the outer component to
 * 400 by 80 and drives it through direct calls to its wheel handler, timerCallback and setters. It
 * then reads back the zoom, the scroll position, the inner component's bounds and the marker's
 * drawable bounds. Zoom multiplies the inner width, the scroll position is the view's left edge as
 * a fraction of that width, and the marker moves only when the timer runs.
 */
#include "framework/ui/FadeAudioThumbnailComponent.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace orvane::test;

constexpr int width = 400;
constexpr int height = 80;

class FadeAudioThumbnailComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { thumbnail.setSize (width, height); }

    // Builds the wheel event from makeMouseDown at (mouseX, 20) with the given modifier keys; only
    // deltaY is set in the wheel details.
    void wheel (float deltaY, juce::ModifierKeys mods, int mouseX = 100)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        thumbnail.mouseWheelMove (makeMouseDown (thumbnail, { mouseX, 20 }, mods), details);
    }

    // Control is one of the modifiers that turn the wheel into zooming; without such a modifier
    // the wheel leaves the zoom alone.
    void zoomWith (float deltaY, int mouseX = 100)
    {
        wheel (deltaY, juce::ModifierKeys::ctrlModifier, mouseX);
    }

    const juce::Component& inner() const { return thumbnail.getInner(); }
    int viewX() const { return thumbnail.getViewport().getViewPositionX(); }

    juce::Rectangle<float> marker() const { return thumbnail.getPositionMarker().getDrawableBounds(); }

    zarnik::FadeAudioThumbnailComponent thumbnail{ 64 };
};

TEST_F (FadeAudioThumbnailComponentTest, StartsUnzoomedWithOnlyAThinHorizontalScrollBar)
{
    auto& viewport = const_cast<juce::Viewport&> (thumbnail.getViewport());
    EXPECT_EQ (viewport.getParentComponent(), &thumbnail);
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_EQ (viewport.getViewedComponent(), &inner());
    EXPECT_EQ (inner().getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_TRUE (viewport.isHorizontalScrollBarShown());
    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
    EXPECT_EQ (viewport.getScrollBarThickness(), 8);
    EXPECT_EQ (viewport.getHorizontalScrollBar().findColour (juce::ScrollBar::thumbColourId),
               juce::Colour (0xffabb9c4).withAlpha (0.35f));

    const auto& marker = thumbnail.getPositionMarker();
    EXPECT_EQ (marker.getParentComponent(), &thumbnail);
    EXPECT_EQ (marker.getFill().colour,
               juce::Colour (zarnik::FadeAudioThumbnailComponent::markerArgb).withAlpha (0.65f));

    // Before any source the zoom is 1, the scroll is 0, and the source reads as a single sample at
    // 44100 Hz.
    EXPECT_EQ (thumbnail.getZoom(), 1.0f);
    EXPECT_EQ (thumbnail.getScrollPosition(), 0.0f);
    EXPECT_EQ (thumbnail.getSourceLength(), 1);
    EXPECT_EQ (thumbnail.getSourceSampleRate(), 44100.0);
}

TEST_F (FadeAudioThumbnailComponentTest, TheWheelZoomsOnlyWithControlOrAlt)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool zooms;
    };
    const Case cases[] = {
        { juce::ModifierKeys::ctrlModifier, true },
        { juce::ModifierKeys::altModifier, true },
        { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, true },
        { {}, false },
        { juce::ModifierKeys::shiftModifier, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mods.getRawFlags());
        // A fresh component for each case, so a zoom left by one case cannot make the next case
        // look zoomed.
        zarnik::FadeAudioThumbnailComponent fresh (64);
        fresh.setSize (width, height);
        juce::MouseWheelDetails details{};
        details.deltaY = 1.0f;
        fresh.mouseWheelMove (makeMouseDown (fresh, { 100, 20 }, c.mods), details);
        EXPECT_EQ (fresh.getZoom() > 1.0f, c.zooms);
    }
}

TEST_F (FadeAudioThumbnailComponentTest, EachWheelUnitZoomsByATenthOfADecadeWithinLimits)
{
    struct Step
    {
        float deltaY;
        float zoom;
    };
    // Each unit of delta multiplies the zoom by 10^0.1 ≈ 1.2589, and the result is clamped to
    // 1..2000. After 1, 2 and 12 units the zoom is 1.2589, 1.5849 and 15.849, and −1.2 more gives
    // 10^1.08 ≈ 12.023. The next 30 units would pass 2000 and are clamped. From 2000, −3 units
    // give 2000 × 10^−0.3 ≈ 1002.4, which shows the clamp acts on the zoom and not on a summed
    // delta.
    const Step steps[] = {
        { 1.0f, 1.2589254f },  { 1.0f, 1.5848932f }, { 10.0f, 15.848932f },
        { -1.2f, 12.022644f }, { 30.0f, 2000.0f },   { 5.0f, 2000.0f },
        { -3.0f, 1002.3745f }, { -100.0f, 1.0f },    { -1.0f, 1.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.deltaY);
        zoomWith (step.deltaY);
        EXPECT_NEAR (thumbnail.getZoom(), step.zoom, step.zoom * 1e-4f);
        // The inner component is always the viewport width times the zoom, rounded, and it keeps
        // the full height.
        EXPECT_EQ (inner().getWidth(), juce::roundToInt (thumbnail.getZoom() * width));
        EXPECT_EQ (inner().getHeight(), height);
    }
    // The last steps bring the zoom back to 1, where there is nothing to scroll.
    EXPECT_EQ (thumbnail.getScrollPosition(), 0.0f);
    EXPECT_EQ (viewX(), 0);

    // A wheel delta that is not a number changes nothing.
    zoomWith (2.0f);
    const auto zoom = thumbnail.getZoom();
    zoomWith (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (thumbnail.getZoom(), zoom);
}

TEST_F (FadeAudioThumbnailComponentTest, ThePointUnderTheMouseStaysInPlace)
{
    const struct
    {
        float deltaY;
        int mouseX;
    } steps[] = { { 3.0f, 100 }, { 5.0f, 300 }, { 2.0f, 20 }, { -4.0f, 390 }, { 6.0f, 200 }, { -2.0f, 0 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.mouseX);
        // The fraction of the waveform under the mouse, taken before and after zooming; the two
        // may differ by one pixel of inner width because view positions are whole pixels.
        const double before = (viewX() + step.mouseX) / static_cast<double> (inner().getWidth());
        zoomWith (step.deltaY, step.mouseX);
        const double after = (viewX() + step.mouseX) / static_cast<double> (inner().getWidth());
        EXPECT_NEAR (after, before, 1.0 / inner().getWidth());
        // The stored scroll position must match the viewport's actual position within the same
        // one-pixel tolerance.
        EXPECT_NEAR (thumbnail.getScrollPosition(), viewX() / static_cast<double> (inner().getWidth()),
                     1.0 / inner().getWidth());
    }

    zoomWith (-100.0f);
    EXPECT_EQ (thumbnail.getScrollPosition(), 0.0f);
    EXPECT_EQ (viewX(), 0);
}

TEST_F (FadeAudioThumbnailComponentTest, ResizingKeepsZoomAndScrollPosition)
{
    // Zoom 10 at x 200 of 400: the point under the mouse is 0.5 of the waveform and the inner
    // component becomes 4000 wide. The view therefore starts at 0.5 × 4000 − 200 = 1800, which is
    // a scroll position of 1800 / 4000 = 0.45.
    zoomWith (10.0f, 200); // 10 times the width, centred on the middle
    const auto scroll = thumbnail.getScrollPosition();
    EXPECT_NEAR (scroll, 0.45f, 1e-4f);

    // After resizing to 600 by 50, the zoom of 10 makes the inner component 6000 wide, and the
    // view moves to 0.45 × 6000 = 2700.
    thumbnail.setSize (600, 50);
    EXPECT_EQ (inner().getBounds().getWidth(), 6000);
    EXPECT_EQ (inner().getHeight(), 50);
    EXPECT_EQ (viewX(), juce::roundToInt (scroll * 6000.0f));
}

TEST_F (FadeAudioThumbnailComponentTest, TheTimerMovesTheMarkerToThePlayPosition)
{
    juce::AudioBuffer<float> buffer (1, 1000);
    buffer.clear();
    thumbnail.setSource (buffer, false, 48000.0, 1.0f);
    EXPECT_EQ (thumbnail.getSourceLength(), 1000);
    EXPECT_EQ (thumbnail.getSourceSampleRate(), 48000.0);

    // Sample 250 of 1000 is a quarter of the way through, so x = 0.25 × 400 = 100. The marker is
    // 1.5 wide and centred there, so it starts at 99.25 and runs from y 1 to 3 pixels short of the
    // height.
    thumbnail.setPlayPosition (250.0);
    // The marker moves only when timerCallback runs, so the test calls it after each change of
    // position.
    thumbnail.timerCallback();
    EXPECT_EQ (marker(), juce::Rectangle<float> (100.0f - 0.75f, 1.0f, 1.5f, height - 3.0f));

    // Zoomed in and scrolled: the marker follows the waveform, not the view.
    zoomWith (10.0f, 200);
    thumbnail.timerCallback();
    // The inner component is 4000 wide and sits at x −1800 in the viewport, so the marker lands at
    // 1000 − 1800 − 0.75 = −800.75, outside the visible area.
    EXPECT_NEAR (marker().getX(), 4000.0f * 0.25f + static_cast<float> (inner().getX()) - 0.75f, 1e-3f);
    EXPECT_LT (inner().getX(), 0);

    // A position that is not positive leaves the marker where it is.
    const auto last = marker();
    for (double position : { 0.0, -5.0, std::numeric_limits<double>::quiet_NaN() })
    {
        thumbnail.setPlayPosition (position);
        thumbnail.timerCallback();
        EXPECT_EQ (marker(), last) << position;
    }

    // Without any samples the marker sits at the left edge.
    thumbnail.setSource (juce::AudioBuffer<float> (1, 0), false, 44100.0, 1.0f);
    thumbnail.setPlayPosition (10.0);
    thumbnail.timerCallback();
    // With no samples, the position maps to x 0, less half the marker width.
    EXPECT_EQ (marker().getX(), -0.75f);
}

TEST_F (FadeAudioThumbnailComponentTest, TheSilentSourceIsHalfAThousandSilentSamples)
{
    // The silent source is mono: 500 samples of zero at 44100 Hz.
    thumbnail.setSilentSource();
    EXPECT_EQ (thumbnail.getSourceLength(), 500);
    EXPECT_EQ (thumbnail.getSourceSampleRate(), 44100.0);
    const auto& copy = thumbnail.getInner().getSourceCopy();
    EXPECT_EQ (copy.getNumChannels(), 1);
    EXPECT_EQ (copy.getNumSamples(), 500);
    EXPECT_EQ (copy.getMagnitude (0, 500), 0.0f);
}

TEST_F (FadeAudioThumbnailComponentTest, FadesReachTheDrawing)
{
    // A separately built inner component with the same fades renders the expected picture. The two
    // images differ until setFades on the outer component passes the fades on to its own inner
    // component.
    zarnik::InternalFadeAudioThumbnailComponent reference (64);
    reference.setSize (width, height);
    reference.setFades (0.2f, 0.3f, 0.7f, 0.8f, 60.0f);

    auto& shown = const_cast<zarnik::InternalFadeAudioThumbnailComponent&> (thumbnail.getInner());
    EXPECT_FALSE (sameImages (renderComponent (shown), renderComponent (reference)));
    thumbnail.setFades (0.2f, 0.3f, 0.7f, 0.8f, 60.0f);
    EXPECT_TRUE (sameImages (renderComponent (shown), renderComponent (reference)));
}

} // namespace

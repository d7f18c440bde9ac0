/*
 * Tests HostPlayHead, which is built from a transport (bpm, numerator, denominator, playing) and a
 * sample rate. advance() moves it forward by a number of samples, and getPosition() reports that
 * position in samples, seconds, quarter notes and bars. The first test traces the musical position
 * through several tempos and signatures. The second checks that a stopped transport stays put and
 * that reset returns to zero.
 */
#include "tools/host/HostPlayHead.h"

#include <gtest/gtest.h>

namespace orvane::host
{

TEST (HostPlayHead, ReportsTempoSignatureAndMusicalPosition)
{
    // expectedBars counts completed bars, and expectedBarStartPpq is where the current bar began,
    // in quarter notes.
    struct Case
    {
        double bpm;
        int numerator;
        int denominator;
        int samplesPlayed;
        double expectedPpq;
        double expectedBarStartPpq;
        juce::int64 expectedBars;
    };

    // At 48 kHz: 120 bpm is 2 quarter notes per second; a 4/4 bar lasts 4 quarter notes, a 6/8 bar
    // 3, a 7/8 bar 3.5.
    const Case cases[] = {
        { 120.0, 4, 4, 0, 0.0, 0.0, 0 },        { 120.0, 4, 4, 48000, 2.0, 0.0, 0 },
        { 120.0, 4, 4, 120000, 5.0, 4.0, 1 },   { 90.0, 6, 8, 96000, 3.0, 3.0, 1 },
        { 60.0, 7, 8, 48000 * 8, 8.0, 7.0, 2 },
    };

    // Worked example for 90 bpm 6/8 after 96000 samples: 2 s at 1.5 quarters per second is 3 ppq,
    // and a 3-quarter bar makes that bar 1 starting at 3. For 60 bpm 7/8 after 8 s: 8 ppq, 3.5 per
    // bar, so 2 bars done and the last one starts at 7.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " bpm " << c.numerator << "/" << c.denominator
                                         << " after " << c.samplesPlayed);
        HostPlayHead playHead ({ c.bpm, c.numerator, c.denominator, true }, 48000.0);
        playHead.advance (c.samplesPlayed);

        const auto position = playHead.getPosition();
        ASSERT_TRUE (position.hasValue());
        EXPECT_EQ (*position->getTimeInSamples(), c.samplesPlayed);
        EXPECT_DOUBLE_EQ (*position->getTimeInSeconds(), c.samplesPlayed / 48000.0);
        EXPECT_DOUBLE_EQ (*position->getBpm(), c.bpm);
        EXPECT_EQ (position->getTimeSignature()->numerator, c.numerator);
        EXPECT_EQ (position->getTimeSignature()->denominator, c.denominator);
        // A tolerance is used because ppq comes from dividing samples by the rate.
        EXPECT_NEAR (*position->getPpqPosition(), c.expectedPpq, 1.0e-9);
        EXPECT_NEAR (*position->getPpqPositionOfLastBarStart(), c.expectedBarStartPpq, 1.0e-9);
        EXPECT_EQ (*position->getBarCount(), c.expectedBars);
        EXPECT_TRUE (position->getIsPlaying());
    }
}

TEST (HostPlayHead, StandsStillWhileStoppedAndResets)
{
    HostPlayHead stopped ({ 120.0, 4, 4, false }, 44100.0);
    // Advancing a stopped transport has no effect on its time.
    stopped.advance (1000);
    EXPECT_EQ (stopped.getTimeInSamples(), 0);
    EXPECT_FALSE (stopped.getPosition()->getIsPlaying());

    // A default transport plays, so both advances add up: 1000 + 24 = 1024.
    HostPlayHead playing ({}, 44100.0);
    playing.advance (1000);
    playing.advance (24);
    EXPECT_EQ (playing.getTimeInSamples(), 1024);
    playing.reset();
    EXPECT_EQ (playing.getTimeInSamples(), 0);
}

} // namespace orvane::host

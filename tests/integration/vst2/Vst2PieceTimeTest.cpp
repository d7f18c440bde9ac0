// The host's time that the deliverable's entry layer gives JUCE's wrapper for a piece that starts
// inside a host block: the host's answer for the block's start, moved on by the samples before the
// piece as the host itself would have moved it on between blocks of that size.

#include "targets/vst2/Vst2PieceTime.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orvane::test::vst2
{

namespace
{
constexpr double sampleRate = 48000.0;
/** Half a second at the rate above: one quarter note at 120 BPM. */
constexpr int halfSecondSamples = 24000;
// Two seconds into the song at 48 kHz, and the matching five seconds of system time.
constexpr double startSample = 96000.0;
constexpr double startNanoseconds = 5.0e9;
// System time of half a second, matching halfSecondSamples at 48 kHz, so nanoseconds advance by
// 5e8 per 24000 samples.
constexpr double halfSecondNanoseconds = 5.0e8;
constexpr double tolerance = 1.0e-9;

// The flags whose fields depend on the musical position; advance() moves ppqPos and barStartPos
// only while these hold.
constexpr int musicalFlags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
// Flags a host sets for one block's answer; none of the cases expects them on a piece's time.
constexpr int changedAndClock = kVstTransportChanged | kVstClockValid;

// The host's answer at the block's start, the samples before the piece, and what advance() should
// give for that piece.
struct AdvanceCase
{
    const char* name;
    int flags;
    double tempo;
    int numerator;
    int denominator;
    double ppq;
    double barStart;
    int samples;
    double expectedSamplePos;
    double expectedPpq;
    double expectedBarStart;
    int expectedFlags;
};

void PrintTo (const AdvanceCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int playing = kVstTransportPlaying | kVstNanosValid;

// At 120 BPM, 24000 samples are one quarter note: 3.5 goes to 4.5, past the 4/4 bar line at 4. At
// 90 BPM, 8 × 24000 samples are 4 s, or 6 quarters: 2.5 goes to 8.5, and floor(8.5 / 3) × 3 puts
// the bar start at 6.
const AdvanceCase advanceCases[] = {
    { "PlayingIntoTheNextBar", playing | musicalFlags | changedAndClock, 120.0, 4, 4, 3.5, 0.0,
      halfSecondSamples, startSample + halfSecondSamples, 4.5, 4.0, playing | musicalFlags },
    { "PlayingWithinTheBar", playing | musicalFlags, 120.0, 4, 4, 4.25, 4.0, halfSecondSamples,
      startSample + halfSecondSamples, 5.25, 4.0, playing | musicalFlags },
    { "PlayingPastTwoBarLinesOfThreeFour", playing | musicalFlags, 90.0, 3, 4, 2.5, 0.0,
      8 * halfSecondSamples, startSample + 8 * halfSecondSamples, 8.5, 6.0, playing | musicalFlags },
    { "RecordingCountsAsPlaying", kVstTransportRecording | musicalFlags, 120.0, 4, 4, 1.0, 0.0,
      halfSecondSamples, startSample + halfSecondSamples, 2.0, 0.0, kVstTransportRecording | musicalFlags },
    { "NoTimeSignatureKeepsTheBarStart", playing | kVstPpqPosValid | kVstTempoValid | kVstBarsValid, 120.0, 4,
      4, 3.5, 0.0, halfSecondSamples, startSample + halfSecondSamples, 4.5, 0.0,
      playing | kVstPpqPosValid | kVstTempoValid | kVstBarsValid },
    { "NoTempoLeavesTheMusicalPositionOut", playing | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid, 0.0,
      4, 4, 3.5, 0.0, halfSecondSamples, startSample + halfSecondSamples, 3.5, 0.0,
      playing | kVstTimeSigValid },
    { "StoppedStaysWhereItIs", kVstNanosValid | musicalFlags | changedAndClock, 120.0, 4, 4, 3.5, 0.0,
      halfSecondSamples, startSample, 3.5, 0.0, kVstNanosValid | musicalFlags },
};

class Vst2PieceTimeTest : public ::testing::TestWithParam<AdvanceCase>
{
};
} // namespace

TEST_P (Vst2PieceTimeTest, AdvancesTheHostsTimeAsTheHostWould)
{
    const auto& c = GetParam();

    VstTimeInfo start{};
    start.samplePos = startSample;
    start.sampleRate = sampleRate;
    start.nanoSeconds = startNanoseconds;
    start.ppqPos = c.ppq;
    start.tempo = c.tempo;
    start.barStartPos = c.barStart;
    start.cycleStartPos = 1.0;
    start.cycleEndPos = 9.0;
    start.timeSigNumerator = c.numerator;
    start.timeSigDenominator = c.denominator;
    start.flags = c.flags;

    // The cycle, tempo and metre fields are set so that the checks at the end can see that
    // advance() passes them through unchanged.
    const auto time = orvane::vst2::Vst2PieceTime::advance (start, c.samples);

    EXPECT_NEAR (time.samplePos, c.expectedSamplePos, tolerance);
    // System time advances whenever kVstNanosValid is set, even when the transport is stopped. In
    // "StoppedStaysWhereItIs", samplePos stays at 96000 but nanoSeconds still move on by 5e8.
    const auto nanosecondsLater =
        (c.flags & kVstNanosValid) != 0 ? halfSecondNanoseconds * c.samples / halfSecondSamples : 0.0;
    EXPECT_NEAR (time.nanoSeconds, startNanoseconds + nanosecondsLater, 1.0);
    // Where tempo is missing, the musical position is dropped from the flags, so its value is not
    // compared.
    if ((c.expectedFlags & kVstPpqPosValid) != 0)
    {
        EXPECT_NEAR (time.ppqPos, c.expectedPpq, tolerance);
    }
    if ((c.expectedFlags & kVstBarsValid) != 0)
    {
        EXPECT_NEAR (time.barStartPos, c.expectedBarStart, tolerance);
    }
    EXPECT_EQ (time.flags, c.expectedFlags);

    // Fields that do not depend on the position are copied from the block's answer as they are.
    EXPECT_EQ (time.sampleRate, start.sampleRate);
    EXPECT_EQ (time.tempo, start.tempo);
    EXPECT_EQ (time.cycleStartPos, start.cycleStartPos);
    EXPECT_EQ (time.cycleEndPos, start.cycleEndPos);
    EXPECT_EQ (time.timeSigNumerator, start.timeSigNumerator);
    EXPECT_EQ (time.timeSigDenominator, start.timeSigDenominator);
}

INSTANTIATE_TEST_SUITE_P (Advance, Vst2PieceTimeTest, ::testing::ValuesIn (advanceCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace orvane::test::vst2

/*
 * Checks ParameterKind against its fixed selector numbers, and checks for each kind the range that
 * makeParameterRange builds and its pair of text functions. Each table row names a kind, its
 * inputs and a result worked out by hand. Each TEST loops over a table under SCOPED_TRACE, so a
 * failing row reports its kind and input. Range tests map normalised p to a value and back again,
 * so every curve must be invertible. Text tests run the formatter and the parser separately,
 * including unparsable, overflowing and non-finite input, and selectors outside the named kinds
 * must give null functions.
 */
#include "framework/core/ParameterKind.h"

#include <gtest/gtest.h>

#include <cmath>

using zarnik::ParameterKind;

namespace
{

// Kept in selector order: the first test requires allKinds[i] to cast to i, so a kind added
// anywhere but the end breaks it.
const ParameterKind allKinds[]{
    ParameterKind::percent,     ParameterKind::bipolarPercent, ParameterKind::gainDb,
    ParameterKind::levelDb,     ParameterKind::frequencyLog,   ParameterKind::frequencyQuartic,
    ParameterKind::signedValue, ParameterKind::squaredValue,   ParameterKind::pan,
    ParameterKind::stereoWidth, ParameterKind::offset,         ParameterKind::offsetRaw,
};

/** A kind outside the named ones. */
const auto unknownKind = static_cast<ParameterKind> (42);

//==============================================================================
struct RangeCase
{
    ParameterKind kind;
    float lo, hi;
    float expectedStart, expectedEnd;
    float normalised;
    // Compared within a relative tolerance of 1e-6, not exactly.
    double expectedValue; // worked out by hand from the kind's formula
};

// The gain rows fit these numbers. With 0..4, p = 0.25 falls in the squared lower half, (0.25 /
// 0.5)^2 = 0.25, and p = 0.75 falls in the linear upper half, 1 + 3 * (0.75 - 0.5) / 0.5 = 2.5.
// With 0.5..3, p = 0.25 gives (0.5 + 0.5 * 0.5)^2 = 0.5625. With 2..8, p = 0.5 gives 2 * (8 /
// 2)^0.5 = 4. Log 20..20000 at p = 1/3 gives 20 * 1000^(1/3) = 200, and squaredValue 1..5 at p =
// 0.5 gives 1 + 4 * 0.25 = 2.
const RangeCase rangeCases[]{
    // Identity kinds ignore lo and hi.
    { ParameterKind::percent, 5.0f, 9.0f, 0.0f, 1.0f, 0.37f, 0.37 },
    { ParameterKind::bipolarPercent, 5.0f, 9.0f, 0.0f, 1.0f, 0.8f, 0.8 },
    { ParameterKind::stereoWidth, 5.0f, 9.0f, 0.0f, 1.0f, 0.25f, 0.25 },
    // Gain curve, range below unity: v = ((e - s) p + s)^2.
    { ParameterKind::gainDb, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.25 },
    { ParameterKind::gainDb, 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, 0.09 },
    { ParameterKind::gainDb, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0 },
    { ParameterKind::gainDb, 0.25f, 1.0f, 0.25f, 1.0f, 0.5f, 0.390625 },
    // Gain curve across unity: squared lower half, linear upper half.
    { ParameterKind::gainDb, 0.0f, 4.0f, 0.0f, 4.0f, 0.25f, 0.25 },
    { ParameterKind::gainDb, 0.0f, 4.0f, 0.0f, 4.0f, 0.5f, 1.0 },
    { ParameterKind::gainDb, 0.0f, 4.0f, 0.0f, 4.0f, 0.75f, 2.5 },
    { ParameterKind::gainDb, 0.0f, 4.0f, 0.0f, 4.0f, 1.0f, 4.0 },
    { ParameterKind::gainDb, 0.5f, 3.0f, 0.5f, 3.0f, 0.25f, 0.5625 },
    { ParameterKind::gainDb, 0.5f, 3.0f, 0.5f, 3.0f, 0.75f, 2.0 },
    // Gain curve from unity up: exponential.
    { ParameterKind::gainDb, 2.0f, 8.0f, 2.0f, 8.0f, 0.5f, 4.0 },
    { ParameterKind::gainDb, 2.0f, 8.0f, 2.0f, 8.0f, 0.0f, 2.0 },
    // Logarithmic.
    { ParameterKind::levelDb, 0.001f, 1.0f, 0.001f, 1.0f, 0.5f, 0.0316227766 },
    { ParameterKind::frequencyLog, 20.0f, 20000.0f, 20.0f, 20000.0f, 0.5f, 632.455532 },
    { ParameterKind::frequencyLog, 20.0f, 20000.0f, 20.0f, 20000.0f, 1.0f / 3.0f, 200.0 },
    // Quartic: 20 + 19980 p^4.
    { ParameterKind::frequencyQuartic, 20.0f, 20000.0f, 20.0f, 20000.0f, 0.5f, 1268.75 },
    { ParameterKind::signedValue, -12.0f, 12.0f, -12.0f, 12.0f, 0.25f, -6.0 },
    { ParameterKind::squaredValue, 0.0f, 10.0f, 0.0f, 10.0f, 0.5f, 2.5 },
    { ParameterKind::squaredValue, 1.0f, 5.0f, 1.0f, 5.0f, 0.5f, 2.0 },
    // Pan and offset: 200 p - 100, lo and hi ignored.
    { ParameterKind::pan, 0.0f, 1.0f, -100.0f, 100.0f, 0.375f, -25.0 },
    { ParameterKind::pan, 0.0f, 1.0f, -100.0f, 100.0f, 0.5f, 0.0 },
    { ParameterKind::offset, 0.0f, 1.0f, -100.0f, 100.0f, 0.75f, 50.0 },
    // Raw offset: linear over -200..0, lo and hi ignored.
    { ParameterKind::offsetRaw, 3.0f, 4.0f, -200.0f, 0.0f, 0.5f, -100.0 },
    { ParameterKind::offsetRaw, 3.0f, 4.0f, -200.0f, 0.0f, 0.0f, -200.0 },
    // Unknown kind: plain linear lo..hi.
    { unknownKind, -3.0f, 5.0f, -3.0f, 5.0f, 0.5f, 1.0 },
};

} // namespace

TEST (ParameterKind, ValuesAreTheFixedSelectorNumbers)
{
    // 12 is the number of entries in allKinds; the bound must grow with the table.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (static_cast<int> (allKinds[i]), i);
}

TEST (ParameterKind, RangesMapNormalisedValuesByTheirCurves)
{
    for (const auto& c : rangeCases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << static_cast<int> (c.kind) << " lo " << c.lo << " hi "
                                         << c.hi << " p " << c.normalised);

        // lo and hi are passed even to kinds that ignore them; expectedStart and expectedEnd give
        // the span the range really has, such as -100..100 for pan whatever lo and hi are.
        const auto range = zarnik::makeParameterRange (c.kind, c.lo, c.hi);

        EXPECT_EQ (range.start, c.expectedStart);
        EXPECT_EQ (range.end, c.expectedEnd);
        // Every row expects no interval and a skew of 1, so none of the curves comes from a skew
        // factor.
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_EQ (range.skew, 1.0f);

        const float value = range.convertFrom0to1 (c.normalised);
        // The tolerance is 1e-6 of the expected magnitude plus 1e-6 absolute, so rows that expect
        // 0, such as pan at p = 0.5, still get slack.
        EXPECT_NEAR (value, c.expectedValue, std::abs (c.expectedValue) * 1.0e-6 + 1.0e-6);
        // The float result fed back must return p within 1e-5, so the forward and inverse
        // conversions must undo each other at each row.
        EXPECT_NEAR (range.convertTo0to1 (value), c.normalised, 1.0e-5);
    }
}

TEST (ParameterKind, EveryMappingRoundTripsAcrossTheWholeRange)
{
    struct KindRange
    {
        ParameterKind kind;
        float lo, hi;
        // The squared gain curve maps a start s between 0 and 1 to s^2, below the range; the
        // parameter's snapping then clamps it.
        bool staysInsideRange = true;
    };

    // Kinds whose rows above ignore lo and hi get zeros here. The 0.1..0.9 gain range maps p = 0
    // to 0.1^2 = 0.01, below its start of 0.1, hence the false flag.
    const KindRange kinds[]{
        { ParameterKind::percent, 0, 0 },
        { ParameterKind::bipolarPercent, 0, 0 },
        { ParameterKind::gainDb, 0.0f, 1.0f },
        { ParameterKind::gainDb, 0.0f, 4.0f },
        { ParameterKind::gainDb, 1.0f, 16.0f },
        { ParameterKind::gainDb, 0.1f, 0.9f, false },
        { ParameterKind::levelDb, 0.001f, 2.0f },
        { ParameterKind::frequencyLog, 20.0f, 20000.0f },
        { ParameterKind::frequencyQuartic, 20.0f, 20000.0f },
        { ParameterKind::signedValue, -24.0f, 24.0f },
        { ParameterKind::squaredValue, 0.0f, 10.0f },
        { ParameterKind::pan, 0, 0 },
        { ParameterKind::stereoWidth, 0, 0 },
        { ParameterKind::offset, 0, 0 },
        { ParameterKind::offsetRaw, 0, 0 },
        { unknownKind, -1.0f, 3.0f },
    };

    // 64 steps give 65 samples, p = 0, 1/64, ..., 1, so both ends are checked.
    constexpr int points = 64;

    for (const auto& k : kinds)
    {
        const auto range = zarnik::makeParameterRange (k.kind, k.lo, k.hi);
        // Starts at minus infinity so the first sample always passes the rising check.
        float previous = -std::numeric_limits<float>::infinity();

        for (int i = 0; i <= points; ++i)
        {
            const float p = float (i) / float (points);
            SCOPED_TRACE (testing::Message()
                          << "kind " << static_cast<int> (k.kind) << " lo " << k.lo << " p " << p);

            const float v = range.convertFrom0to1 (p);
            if (k.staysInsideRange)
            {
                // The bounds are widened by 1e-4 of the span to absorb float rounding at the ends.
                EXPECT_GE (v, range.start - 1.0e-4f * std::abs (range.end - range.start));
                EXPECT_LE (v, range.end + 1.0e-4f * std::abs (range.end - range.start));
            }
            // Non-decreasing is enough: equal neighbours pass EXPECT_GE.
            EXPECT_GE (v, previous) << "mapping rises with p";
            // A looser 2e-5 than the table rows, since every one of the 65 points must round-trip.
            EXPECT_NEAR (range.convertTo0to1 (v), p, 2.0e-5);
            previous = v;
        }
    }
}

// Exact equality here: the ends of these ranges must map with no rounding at all.
TEST (ParameterKind, RangeEndsMapToTheEnds)
{
    const auto gain = zarnik::makeParameterRange (ParameterKind::gainDb, 0.0f, 4.0f);
    EXPECT_EQ (gain.convertFrom0to1 (0.0f), 0.0f);
    EXPECT_EQ (gain.convertFrom0to1 (1.0f), 4.0f);
    EXPECT_EQ (gain.convertTo0to1 (0.0f), 0.0f);
    EXPECT_EQ (gain.convertTo0to1 (4.0f), 1.0f);

    const auto level = zarnik::makeParameterRange (ParameterKind::levelDb, 0.01f, 1.0f);
    // 0 lies below this range's 0.01 start, and the inverse must still give exactly 0.
    EXPECT_EQ (level.convertTo0to1 (0.0f), 0.0f) << "a level of 0 or below maps to p = 0";
}

//==============================================================================
namespace
{

struct TextCase
{
    ParameterKind kind;
    float value;
    const char* expected;
};

// 0.999 percent shows "99%", so percent text drops the fraction rather than rounding it. Gain
// shows "-inf" only at exactly 0, while 1e-6 and -0.5 both show "-100.0 dB". Frequency 999.5 shows
// "1.0kHz", so the unit follows the rounded value. Offset shows "off" within ±0.0005 but "+0" at
// 0.5.
const TextCase textCases[]{
    { ParameterKind::percent, 0.5f, "50%" },
    { ParameterKind::percent, 0.999f, "99%" },
    { ParameterKind::percent, 0.0f, "0%" },
    { ParameterKind::percent, 1.0f, "100%" },
    { ParameterKind::bipolarPercent, 0.5f, "off" },
    { ParameterKind::bipolarPercent, 0.75f, "+50%" },
    { ParameterKind::bipolarPercent, 0.25f, "-50%" },
    { ParameterKind::bipolarPercent, 1.0f, "+100%" },
    { ParameterKind::bipolarPercent, 0.0f, "-100%" },
    { ParameterKind::gainDb, 0.0f, "-inf" },
    { ParameterKind::gainDb, 0.25f, "-12.0 dB" },
    { ParameterKind::gainDb, 1.0f, "0.0 dB" },
    { ParameterKind::gainDb, 4.0f, "12.0 dB" },
    { ParameterKind::gainDb, 1.0e-6f, "-100.0 dB" },
    { ParameterKind::gainDb, -0.5f, "-100.0 dB" },
    { ParameterKind::levelDb, 0.0f, "-100.0 dB" },
    { ParameterKind::levelDb, 0.5f, "-6.0 dB" },
    { ParameterKind::levelDb, 2.0f, "6.0 dB" },
    { ParameterKind::frequencyLog, 1500.0f, "1.5kHz" },
    { ParameterKind::frequencyLog, 440.0f, "440Hz" },
    { ParameterKind::frequencyLog, 632.46f, "632Hz" },
    { ParameterKind::frequencyLog, 20000.0f, "20.0kHz" },
    { ParameterKind::frequencyLog, 999.0f, "999Hz" },
    { ParameterKind::frequencyLog, 999.5f, "1.0kHz" },
    { ParameterKind::frequencyQuartic, 20.0f, "20Hz" },
    { ParameterKind::frequencyQuartic, 19.5f, "19.50Hz" },
    { ParameterKind::frequencyQuartic, 0.1f, "0.10Hz" },
    { ParameterKind::frequencyQuartic, 0.05f, "0.050Hz" },
    { ParameterKind::signedValue, 1.5f, "+1.5" },
    { ParameterKind::signedValue, -1.5f, "-1.5" },
    { ParameterKind::signedValue, 0.0f, "0.0" },
    { ParameterKind::squaredValue, 2.5f, "2.5" },
    { ParameterKind::squaredValue, 3.14159f, "3.1" },
    { ParameterKind::pan, -25.0f, "25L" },
    { ParameterKind::pan, 0.0f, "Center" },
    { ParameterKind::pan, 10.0f, "10R" },
    { ParameterKind::pan, 100.0f, "100R" },
    { ParameterKind::stereoWidth, 0.0f, "mono" },
    { ParameterKind::stereoWidth, 0.5f, "off" },
    { ParameterKind::stereoWidth, 1.0f, "wide" },
    { ParameterKind::stereoWidth, 0.25f, "25%" },
    { ParameterKind::offset, 25.0f, "+25" },
    { ParameterKind::offset, -25.0f, "-25" },
    { ParameterKind::offset, 0.0f, "off" },
    { ParameterKind::offset, 0.0005f, "off" },
    { ParameterKind::offset, -0.0005f, "off" },
    { ParameterKind::offset, 0.5f, "+0" },
    { ParameterKind::offsetRaw, -150.0f, "-150" },
    { ParameterKind::offsetRaw, 0.0f, "off" },
};

struct ParseCase
{
    ParameterKind kind;
    const char* text;
    double expected;
};

// bipolarPercent "40" gives 0.5 + 40 / 200 = 0.7. gainDb "-12" gives 10^(-12 / 20) ≈ 0.2512, "-99"
// still gives a nonzero gain, and "-100" and "-inf" both give 0. Unparsable "abc" gives 0, and
// pan's L suffix makes the value negative in either case.
const ParseCase parseCases[]{
    { ParameterKind::percent, "50", 0.5 },
    { ParameterKind::percent, "50%", 0.5 },
    { ParameterKind::percent, "150", 1.5 },
    { ParameterKind::percent, "abc", 0.0 },
    { ParameterKind::stereoWidth, "25", 0.25 },
    { ParameterKind::bipolarPercent, "40", 0.7 },
    { ParameterKind::bipolarPercent, "-40", 0.3 },
    { ParameterKind::bipolarPercent, "off", 0.5 },
    { ParameterKind::bipolarPercent, "0", 0.5 },
    { ParameterKind::gainDb, "-12", 0.251188643 },
    { ParameterKind::gainDb, "0", 1.0 },
    { ParameterKind::gainDb, "6", 1.995262315 },
    { ParameterKind::gainDb, "-99", 1.122018454e-5 },
    { ParameterKind::gainDb, "-100", 0.0 },
    { ParameterKind::gainDb, "-inf", 0.0 },
    { ParameterKind::levelDb, "-6 dB", 0.501187234 },
    { ParameterKind::frequencyLog, "1.5k", 1500.0 },
    { ParameterKind::frequencyLog, "1.5K", 1500.0 },
    { ParameterKind::frequencyLog, "2kHz", 2000.0 },
    { ParameterKind::frequencyQuartic, "440", 440.0 },
    { ParameterKind::signedValue, "-3.5", -3.5 },
    { ParameterKind::squaredValue, "+2.25", 2.25 },
    { ParameterKind::pan, "25L", -25.0 },
    { ParameterKind::pan, "25l", -25.0 },
    { ParameterKind::pan, "10R", 10.0 },
    { ParameterKind::offset, "25", 25.0001 },
    { ParameterKind::offset, "-25", -25.0001 },
    { ParameterKind::offset, "0", 0.0 },
    { ParameterKind::offsetRaw, "off", 0.0 },
};

} // namespace

TEST (ParameterKind, ValueToTextFollowsEachKindsFormat)
{
    for (const auto& c : textCases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << static_cast<int> (c.kind) << " value " << c.value);

        const auto toText = zarnik::getParameterValueToText (c.kind);
        ASSERT_NE (toText, nullptr);

        // The same text is required for two different normalised and length arguments, so the
        // formatters may depend on the value alone.
        EXPECT_EQ (toText (c.value, 0.123f, 2).toStdString(), c.expected)
            << "length and normalised are ignored";
        EXPECT_EQ (toText (c.value, 0.0f, 0).toStdString(), c.expected);
    }
}

TEST (ParameterKind, TextToValueReadsEachKindsFormat)
{
    for (const auto& c : parseCases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << static_cast<int> (c.kind) << " text " << c.text);

        const auto toValue = zarnik::getParameterTextToValue (c.kind);
        ASSERT_NE (toValue, nullptr);

        // The absolute slack is only 1e-9, so rows that expect 0 must hit it almost exactly.
        EXPECT_NEAR (toValue (c.text), c.expected, std::abs (c.expected) * 1.0e-6 + 1.0e-9);
    }
}

TEST (ParameterKind, NonFiniteNumbersStayNonFiniteSoTheParameterCanRejectThem)
{
    struct Case
    {
        ParameterKind kind;
        const char* text;
    };

    // Besides literal nan and inf, "1e39" and a gain of "1000" dB (10^50) are finite numbers
    // beyond the largest float, and they must still come back non-finite.
    const Case cases[]{
        { ParameterKind::percent, "nan" },      { ParameterKind::percent, "inf" },
        { ParameterKind::percent, "1e39" },     { ParameterKind::bipolarPercent, "nan" },
        { ParameterKind::gainDb, "nan" },       { ParameterKind::gainDb, "inf" },
        { ParameterKind::gainDb, "1000" },      { ParameterKind::levelDb, "NaN dB" },
        { ParameterKind::frequencyLog, "inf" }, { ParameterKind::signedValue, "-inf" },
        { ParameterKind::pan, "nanL" },         { ParameterKind::offset, "nan" },
        { ParameterKind::offsetRaw, "inf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << static_cast<int> (c.kind) << " text " << c.text);
        EXPECT_FALSE (std::isfinite (zarnik::getParameterTextToValue (c.kind) (c.text)));
    }
}

TEST (ParameterKind, UnknownKindsHaveNoTextFunctions)
{
    // -1, 12 and 42 lie outside the 0..11 selectors held by allKinds, so both getters must return
    // null for them.
    for (const int selector : { -1, 12, 42 })
    {
        EXPECT_EQ (zarnik::getParameterValueToText (static_cast<ParameterKind> (selector)), nullptr);
        EXPECT_EQ (zarnik::getParameterTextToValue (static_cast<ParameterKind> (selector)), nullptr);
    }

    // The reverse also holds: each named kind must have both functions.
    for (const auto kind : allKinds)
    {
        EXPECT_NE (zarnik::getParameterValueToText (kind), nullptr);
        EXPECT_NE (zarnik::getParameterTextToValue (kind), nullptr);
    }
}

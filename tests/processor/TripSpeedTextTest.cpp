/*
 * Checks TripSpeedText's two-way conversion between a normalised value and display text, in synced
 * mode (note divisions such as "1/4" or "2 BARS") and in free-running mode (a rate in Hz).
 */
#include "plugin/processor/TripSpeedText.h"

#include <gtest/gtest.h>

TEST (TripSpeedText, EveryDivisionRoundTripsThroughItsValue)
{
    const auto& names = TripSpeedText::getDivisionNames();
    ASSERT_EQ (names.size(), TripSpeedText::numDivisions);

    // Division k sits at value 0.05·k, and truncating 20·value recovers k: for k = 10 the value is
    // 0.5, and 20·0.5 gives index 10 again.
    for (int k = 0; k < names.size(); ++k)
    {
        SCOPED_TRACE (names[k]);
        const auto value = TripSpeedText::fromText (names[k], true);
        EXPECT_FLOAT_EQ (value, 0.05f * static_cast<float> (k));
        EXPECT_EQ (static_cast<int> (20.0f * value), k);
        EXPECT_EQ (TripSpeedText::toText (value, true), names[k]);
    }
}

TEST (TripSpeedText, SyncedTexts)
{
    struct Case
    {
        const char* typed;
        float value;
        const char* shown;
    };

    // Unmatched text, including a trailing space or lower case, yields 0.3, which toText shows as
    // "1/2D"; "1" and "1/1" both parse to 0.25.
    const Case cases[] = {
        { "1/4", 0.55f, "1/4" },   { "1", 0.25f, "1 BAR" },   { "1/1", 0.25f, "1 BAR" },
        { "16", 0.0f, "16 BARS" }, { "2", 0.2f, "2 BARS" },   { "x", 0.3f, "1/2D" },
        { "1/4 ", 0.3f, "1/2D" },  { "1 bar", 0.3f, "1/2D" }, // exact, case-sensitive match only
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto value = TripSpeedText::fromText (c.typed, true);
        EXPECT_FLOAT_EQ (value, c.value);
        EXPECT_EQ (TripSpeedText::toText (value, true), juce::String (c.shown));
    }

    EXPECT_EQ (TripSpeedText::toText (0.5f, true), "1/2T");
    EXPECT_EQ (TripSpeedText::toText (0.0f, true), "16 BARS");
    EXPECT_EQ (TripSpeedText::toText (1.0f, true), "1/32");
}

TEST (TripSpeedText, FreeRunningTexts)
{
    struct Case
    {
        float value;
        const char* shown;
    };

    // Rate text keeps three significant figures, as in "0.01", "6.40" and "13.7", and a value
    // below zero gives the same text as zero.
    const Case cases[] = { { 0.0f, "0.01 Hz" },  { 0.5f, "0.45 Hz" },  { 1.0f, "20.0 Hz" },
                           { -0.5f, "0.01 Hz" }, { 0.85f, "6.40 Hz" }, { 0.9f, "9.35 Hz" },
                           { 0.95f, "13.7 Hz" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (TripSpeedText::toText (c.value, false), juce::String (c.shown));
    }

    // Synced values outside the division table fall back to the rate text.
    EXPECT_EQ (TripSpeedText::toText (1.2f, true), "91.5 Hz");
    // NaN in synced mode matches no division either and shows the lowest rate text.
    EXPECT_EQ (TripSpeedText::toText (std::numeric_limits<float>::quiet_NaN(), true), "0.01 Hz");
}

TEST (TripSpeedText, TypedRates)
{
    const auto twenty = TripSpeedText::fromText ("20", false);
    EXPECT_LE (twenty, 1.0f);
    EXPECT_NEAR (twenty, 1.0f, 1.0e-6f);
    EXPECT_EQ (TripSpeedText::toText (twenty, false), "20.0 Hz");

    // Zero, negative and non-numeric rate text all give value 0.
    EXPECT_EQ (TripSpeedText::fromText ("0", false), 0.0f);
    EXPECT_EQ (TripSpeedText::fromText ("-5", false), 0.0f);
    EXPECT_EQ (TripSpeedText::fromText ("fast", false), 0.0f);
    EXPECT_NEAR (TripSpeedText::fromText ("40", false), 1.0912f, 1.0e-3f); // the range clamps it
    // toHz inverts fromText in free-running mode, so a typed rate comes back within 1e-5 Hz.
    EXPECT_NEAR (TripSpeedText::toHz (TripSpeedText::fromText ("1.41", false)), 1.41f, 1.0e-5f);
}

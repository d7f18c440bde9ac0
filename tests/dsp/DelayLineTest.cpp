/*
 * Checks a fixed-size delay line: pushes wrap the write index, the first entries are mirrored past
 * the end, and readAt(d) returns the sample pushed d pushes ago, or zero after clear.
 */
#include "framework/dsp/DelayLine.h"

#include <gtest/gtest.h>

TEST (DelayLine, MirrorsItsFirstEntriesPastTheEnd)
{
    zarnik::DelayLine line (5);
    for (int i = 0; i < 7; ++i)
        line.push (static_cast<float> (i + 1)); // entries: 6 7 3 4 5 | 6 7 3

    const float expected[]{ 6.0f, 7.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 3.0f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (line.entry (i), expected[i]) << i;
    // Seven pushes into five slots leave the write index at 7 mod 5.
    EXPECT_EQ (line.getWriteIndex(), 2);
}

TEST (DelayLine, ReadsTheSampleWrittenDelayPushesAgo)
{
    zarnik::DelayLine line (4);
    for (int i = 1; i <= 6; ++i)
        line.push (static_cast<float> (i));

    EXPECT_EQ (line.readAt (1), 6.0f);
    EXPECT_EQ (line.readAt (4), 3.0f);
    EXPECT_EQ (line.readAt (5), 6.0f); // wraps around the ring

    line.clear();
    EXPECT_EQ (line.readAt (1), 0.0f);
}

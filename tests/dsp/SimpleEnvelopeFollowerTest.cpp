/*
 * Checks an envelope follower against the one-pole curves its attack and release times promise,
 * and that reset clears both the held input and the envelope.
 */
#include "framework/dsp/SimpleEnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SimpleEnvelopeFollower, TimesAreTimeConstants)
{
    zarnik::SimpleEnvelopeFollower follower;
    follower.prepare (48000.0);
    follower.setTimes (10.0f, 100.0f);

    float e = 0.0f;
    for (int i = 0; i < 480; ++i) // 10 ms: one time constant
        e = follower.processSample (-1.0f);
    // After one attack time constant from zero, a one-pole rise reaches 1 - e^-1, about 0.632; the
    // negative input counts by its magnitude.
    EXPECT_NEAR (e, 1.0 - std::exp (-1.0), 1.0e-4);
    EXPECT_EQ (follower.getLastInput(), 1.0f);

    // A second of full input settles the envelope at 1 before the release is timed.
    for (int i = 0; i < 48000; ++i)
        follower.processSample (1.0f);
    for (int i = 0; i < 4800; ++i) // 100 ms: one release time constant
        e = follower.processSample (0.0f);
    EXPECT_NEAR (e, std::exp (-1.0), 1.0e-4);
}

TEST (SimpleEnvelopeFollower, ResetClearsTheState)
{
    zarnik::SimpleEnvelopeFollower follower;
    follower.prepare (44100.0);
    follower.setTimes (1.0f, 1.0f);
    follower.processSample (0.5f);
    follower.reset();
    EXPECT_EQ (follower.getLastInput(), 0.0f);
    // A release this long would keep any leftover envelope, so an output near zero shows reset
    // cleared it.
    follower.setTimes (1.0f, 1.0e9f);
    EXPECT_NEAR (follower.processSample (0.0f), 0.0f, 1.0e-12);
}

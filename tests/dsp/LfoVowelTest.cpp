/*
 * Tests LfoVowel's step sequencing. The position runs through a 256-point cycle, the step moves at
 * each wrap according to the Mode passed to tick, and the value is (step + offset) mod numSteps
 * divided by maxStep. makeSequencer runs at 256 Hz and 1 Hz, so 256 ticks make exactly one wrap,
 * and stepsAtEachWrap records the step after each full cycle. The tests cover each mode's order,
 * the value formula, seeded random steps, and syncing to an absolute position.
 */
#include "framework/dsp/LfoVowel.h"

#include <gtest/gtest.h>

#include <vector>

using zarnik::LfoVowel;
using Mode = LfoVowel::Mode;

namespace
{

/** A sequencer that wraps its 256-point cycle every 256 ticks (1 Hz at 256 Hz). */
LfoVowel makeSequencer (int numSteps, int maxStep, int offset)
{
    LfoVowel sequencer;
    sequencer.prepare (256.0);
    sequencer.setRate (1.0f);
    sequencer.setSteps (numSteps, maxStep, offset);
    return sequencer;
}

std::vector<int> stepsAtEachWrap (LfoVowel& sequencer, Mode mode, int wraps)
{
    std::vector<int> steps;
    for (int wrap = 0; wrap < wraps; ++wrap)
    {
        for (int i = 0; i < 256; ++i)
            sequencer.tick (mode);
        // The step is read after each 256 ticks, so each entry is one wrap.
        steps.push_back (sequencer.getCurrentStep());
    }
    return steps;
}

} // namespace

TEST (LfoVowel, EachModeMovesTheStepAtTheWrap)
{
    const struct
    {
        Mode mode;
        bool syncFirst;
        std::vector<int> expected;
    } cases[]{
        { Mode::up, false, { 1, 2, 3, 0, 1, 2 } },
        { Mode::down, false, { 3, 2, 1, 0, 3, 2 } },
        { Mode::pingPongUp, false, { 1, 2, 3, 2, 1, 0, 1 } },
        { Mode::pingPongDown, true, { 2, 1, 0, 1, 2, 3, 2 } },
        { Mode::hold, false, { 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.mode));
        auto sequencer = makeSequencer (4, 3, 0);
        if (c.syncFirst)
            sequencer.syncToPosition (0, c.mode);
        EXPECT_EQ (stepsAtEachWrap (sequencer, c.mode, static_cast<int> (c.expected.size())), c.expected);
    }
}

TEST (LfoVowel, TheValueIsTheOffsetStepScaledToOne)
{
    auto sequencer = makeSequencer (10, 9, 3);
    // Step 0 plus offset 3 is 3, and dividing by maxStep 9 gives 3/9.
    EXPECT_FLOAT_EQ (sequencer.tick (Mode::up), 3.0f / 9.0f);

    for (int i = 0; i < 255; ++i)
        sequencer.tick (Mode::up);
    // 1 + 255 ticks is one full cycle, so the step has moved once.
    EXPECT_EQ (sequencer.getCurrentStep(), 1);

    sequencer.syncToPosition (256 * 8, Mode::up); // eight wraps from step 0: step 8, plus 3 is 11 mod 10
    EXPECT_EQ (sequencer.getCurrentStep(), 8);
    // Hold keeps step 8; (8 + 3) mod 10 = 1, which gives 1/9.
    EXPECT_FLOAT_EQ (sequencer.tick (Mode::hold), 1.0f / 9.0f);
}

TEST (LfoVowel, RandomStepsStayInRangeAndRepeatWithTheSeed)
{
    auto first = makeSequencer (8, 5, 0);
    auto second = makeSequencer (8, 5, 0);
    first.setRandomSeed (5);
    second.setRandomSeed (5);

    const auto a = stepsAtEachWrap (first, Mode::random, 50);
    EXPECT_EQ (a, stepsAtEachWrap (second, Mode::random, 50));
    for (const auto step : a)
    {
        // Random steps are bounded by maxStep 5, not by numSteps 8.
        EXPECT_GE (step, 0);
        EXPECT_LE (step, 5);
    }
}

TEST (LfoVowel, SyncPlacesThePositionWithinTheCycle)
{
    auto sequencer = makeSequencer (4, 3, 0);
    sequencer.syncToPosition (256 * 5 + 64, Mode::pingPongUp);
    // Five wraps in ping-pong order from step 0 run 1, 2, 3, 2, 1, and the remaining 64 points set
    // the position within the cycle.
    EXPECT_EQ (sequencer.getCurrentStep(), 1); // 0 1 2 3 2 1
    EXPECT_FLOAT_EQ (sequencer.getPosition(), 64.0f);

    // A rate of 0 keeps the position from advancing, so the hold tick reads step 1 over maxStep 3.
    sequencer.setRate (0.0f);
    EXPECT_FLOAT_EQ (sequencer.tick (Mode::hold), 1.0f / 3.0f);
}

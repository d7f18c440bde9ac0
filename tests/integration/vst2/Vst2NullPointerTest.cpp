// Opcodes whose pointers JUCE's VST 2.4 wrapper writes or reads through without looking, sent with a
// null pointer as a careless host might, straight through the raw dispatcher of the built
// deliverable. Each is answered 0 (as JUCE answers what it does not know) and the effect keeps
// working; with real pointers the same opcodes are answered as before.

#include "tests/integration/vst2/RawVst2Effect.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvane::test::vst2
{

namespace
{
struct NullPointerCase
{
    const char* name;
    int opcode;
    /** The value argument: 0, or a valid pointer for opcodes that take one there. */
    bool validValue;
};

const NullPointerCase nullPointerCases[] = {
    { "effCanDo", effCanDo, false },
    { "effEditGetRect", effEditGetRect, false },
    { "effGetInputProperties", effGetInputProperties, false },
    { "effGetOutputProperties", effGetOutputProperties, false },
    { "effGetChunk", effGetChunk, false },
    { "effGetSpeakerArrangement", effGetSpeakerArrangement, false },
    { "effGetSpeakerArrangement with an input pointer", effGetSpeakerArrangement, true },
};
} // namespace

TEST (Vst2NullPointer, OpcodesGivenANullPointerAreAnsweredZeroAndTheEffectKeepsWorking)
{
    RawVst2Effect effect;
    ASSERT_NE (effect.get(), nullptr) << effect.getError();

    for (const auto& c : nullPointerCases)
    {
        SCOPED_TRACE (c.name);
        VstSpeakerArrangement* input = nullptr;
        const auto value = c.validValue ? reinterpret_cast<std::intptr_t> (&input) : 0;
        EXPECT_EQ (effect.dispatch (c.opcode, 0, value, nullptr), 0);
    }

    // effGetSpeakerArrangement with an output pointer but no input pointer.
    VstSpeakerArrangement* output = nullptr;
    EXPECT_EQ (effect.dispatch (effGetSpeakerArrangement, 0, 0, &output), 0);

    char canDo[] = "receiveVstTimeInfo";
    EXPECT_EQ (effect.dispatch (effCanDo, 0, 0, canDo), 1);

    VstPinProperties pin{};
    EXPECT_EQ (effect.dispatch (effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_NE (pin.flags & kVstPinIsActive, 0);

    void* chunk = nullptr;
    EXPECT_GT (effect.dispatch (effGetChunk, 0, 0, &chunk), 0);
    EXPECT_NE (chunk, nullptr);

    VstSpeakerArrangement* input = nullptr;
    EXPECT_EQ (
        effect.dispatch (effGetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (&input), &output), 1);
    EXPECT_NE (input, nullptr);
    EXPECT_NE (output, nullptr);
}

} // namespace orvane::test::vst2

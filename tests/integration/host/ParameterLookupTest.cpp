/*
 * Tests ParameterLookup::find, which maps a user's key to a processor's parameter index or to -1,
 * and nameOf.
 */
#include "tools/host/ParameterLookup.h"

#include "tests/integration/host/RecordingProcessor.h"

#include <gtest/gtest.h>

namespace orvane::host
{

TEST (ParameterLookup, FindsByNameIdFormCaseAndIndex)
{
    test::RecordingProcessor processor;

    struct Case
    {
        const char* key;
        int expected;
    };
    // Keys match a display name or ID regardless of case, inner blanks and surrounding blanks.
    // "#n" selects by index; an out-of-range or malformed index, a partial name or an empty key
    // gives -1.
    const Case cases[] = {
        { "Gain", 0 },   { "Trip Speed", 1 }, { "TripSpeed", 1 }, { "trip speed", 1 }, { "TRIPSPEED", 1 },
        { " Mode ", 2 }, { "#0", 0 },         { "#2", 2 },        { "#3", -1 },        { "#", -1 },
        { "#x", -1 },    { "Trip", -1 },      { "", -1 },         { "Volume", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_EQ (ParameterLookup::find (processor, c.key), c.expected);
    }

    // nameOf gives the display name, not the ID "TripSpeed".
    EXPECT_EQ (ParameterLookup::nameOf (*processor.tripSpeed), "Trip Speed");
}

} // namespace orvane::host

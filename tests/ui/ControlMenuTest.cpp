// The shared reading of lock menu results, for the controls' ids and for the boxes' ids.

#include "framework/ui/ControlMenu.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using namespace orvane::test;
namespace ControlMenu = zarnik::ControlMenu;

// Round limit handed to dispatchMessagesUntil while waiting for a broadcast message, which JUCE's
// ActionBroadcaster delivers later on the message thread rather than inside the call.
constexpr int idleRounds = 2000;

TEST (ControlMenu, ApplyLockResultSetsTheLockAndSendsItsMessage)
{
    // One row per result. Under lockItem, results 1 to 4 set the lock, clear it, lock all and
    // unlock all. Under boxLockItem the same four come from 5 to 8. A result outside its group
    // changes nothing and sends nothing.
    struct ResultCase
    {
        int firstId;
        int result;
        std::optional<bool> expectedLock;
        const char* expectedMessage; // null: nothing is sent
    };
    const ResultCase cases[] = {
        { ControlMenu::lockItem, 1, true, "LockParameterUpdate" },
        { ControlMenu::lockItem, 2, false, "LockParameterUpdate" },
        { ControlMenu::lockItem, 3, std::nullopt, "LockParameterAll" },
        { ControlMenu::lockItem, 4, std::nullopt, "unLockParameterAll" },
        { ControlMenu::lockItem, 5, std::nullopt, nullptr },
        { ControlMenu::lockItem, ControlMenu::editValueItem, std::nullopt, nullptr },
        { ControlMenu::boxLockItem, 5, true, "LockParameterUpdate" },
        { ControlMenu::boxLockItem, 6, false, "LockParameterUpdate" },
        { ControlMenu::boxLockItem, 7, std::nullopt, "LockParameterAll" },
        { ControlMenu::boxLockItem, 8, std::nullopt, "unLockParameterAll" },
        { ControlMenu::boxLockItem, 1, std::nullopt, nullptr },
        { ControlMenu::boxLockItem, 4, std::nullopt, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("first id " + juce::String (c.firstId) + ", result " + juce::String (c.result));
        // A fresh broadcaster, recorder and lock for each case, so a message or lock left by one
        // case cannot show up in the next.
        juce::ActionBroadcaster broadcaster;
        MessageRecorder log;
        broadcaster.addActionListener (&log);
        std::optional<bool> lock;

        ControlMenu::applyLockResult (
            c.result, broadcaster, [&lock] (bool value) { lock = value; }, c.firstId);

        EXPECT_EQ (lock, c.expectedLock);
        if (c.expectedMessage != nullptr)
        {
            EXPECT_TRUE (dispatchMessagesUntil ([&] { return !log.messages.isEmpty(); }, idleRounds));
            EXPECT_EQ (log.messages, juce::StringArray (c.expectedMessage));
        }
        else
        {
            // Running the loop a few rounds gives a wrongly sent message the chance to arrive
            // before emptiness is checked.
            dispatchMessagesFor (5);
            EXPECT_TRUE (log.messages.isEmpty());
        }
    }
}

} // namespace

// Real-time safety as a host sees it: once the plug-in has settled, steady-state processing (no
// parameter change, nothing to rebuild) allocates nothing on the audio thread, counted by the test
// executables' allocation hooks (operator new and, outside sanitizer builds, malloc) across the host
// layer and the plug-in's library, and takes no lock but the one every plug-in wrapper holds around
// a block: the processor's callback lock, which keeps a state restore from running mid-block. The
// allocations a rebuild on the plug-in's own worker threads causes from the audio thread are
// reported, not judged.

#include "tests/integration/conformance/ConformanceHost.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace orvane::test::conformance
{
namespace
{

struct RealTimeCase
{
    Deliverable deliverable;
    double rate;
    int block;
    int inputs;
    int outputs;
};

/** Processing before counting: response loads, engine reshapes and fades have ended by then. */
constexpr double settleSeconds = 1.5;
constexpr double countedSeconds = 1.0;
constexpr double rebuildSeconds = 0.5;

/** True when code at this address belongs to the test executable (its host layer), not to the
    plug-in library it loaded. */
bool isInTestExecutable (const void* code)
{
    Dl_info self{}, owner{};
    return dladdr (reinterpret_cast<const void*> (&isInTestExecutable), &self) != 0 &&
           dladdr (code, &owner) != 0 && owner.dli_fbase == self.dli_fbase;
}

class ConformanceRealTimeTest : public ::testing::TestWithParam<RealTimeCase>
{
};

TEST_P (ConformanceRealTimeTest, SteadyStateProcessingAllocatesNothing)
{
    const auto c = GetParam();
    auto instance = createInstance (c.deliverable, c.rate, c.block);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (prepare (*instance, c.inputs, c.outputs, c.rate, c.block));

    juce::AudioBuffer<float> block (2, c.block);
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    const auto processFor = [&] (double seconds)
    {
        const auto end = position + static_cast<juce::int64> (seconds * c.rate);
        for (; position < end; position += c.block)
        {
            fillSignal (block, c.block, Signal::noise, position, c.rate);
            instance->processBlock (block, midi);
        }
    };

    processFor (settleSeconds);

    std::size_t steadyAllocations = 0, steadyLockCount = 0;
    std::vector<LockCounter::Lock> steadyLocks;
    {
        AllocationCounter counter;
        LockCounter locks;
        processFor (countedSeconds);
        steadyAllocations = counter.getCount();
        steadyLockCount = locks.getCount();
        steadyLocks = locks.getLocks();
    }
    EXPECT_EQ (steadyAllocations, 0u);

    if (LockCounter::isAvailable())
    {
        // The host layer's own locks are the host's business. Of the plug-in library's, the wrapper's
        // callback lock is the one a state save holds too; any other would be a lock of ours.
        std::vector<LockCounter::Lock> stateSaveLocks;
        {
            LockCounter locks;
            juce::MemoryBlock state;
            instance->getStateInformation (state);
            stateSaveLocks = locks.getLocks();
        }
        const auto takenBySaveToo = [&] (const LockCounter::Lock& lock)
        {
            return std::any_of (stateSaveLocks.begin(), stateSaveLocks.end(),
                                [&] (const auto& saved) { return saved.address == lock.address; });
        };

        int pluginLocks = 0;
        for (const auto& lock : steadyLocks)
        {
            if (isInTestExecutable (lock.caller))
                continue;
            ++pluginLocks;
            EXPECT_TRUE (takenBySaveToo (lock)) << "the plug-in took a lock other than the callback lock";
        }
        EXPECT_LE (pluginLocks, 1);
        std::cout << "[ info ] locks on the audio thread in " << countedSeconds << " s: " << steadyLockCount
                  << ", on " << steadyLocks.size() << " locks (" << pluginLocks << " in the plug-in)"
                  << std::endl;
    }

    // A "Pitch" change rebuilds the responses on the plug-in's worker threads, started from the
    // audio thread when they are idle: reported for the record.
    auto* pitch = findParameter (*instance, "Pitch");
    ASSERT_NE (pitch, nullptr);
    pitch->setValue (pitch->getValue() < 0.5f ? 1.0f : 0.0f);
    std::size_t rebuildAllocations = 0;
    {
        AllocationCounter counter;
        processFor (rebuildSeconds);
        rebuildAllocations = counter.getCount();
    }
    RecordProperty ("SteadyStateAllocations", static_cast<int> (steadyAllocations));
    RecordProperty ("AllocationsDuringPitchRebuild", static_cast<int> (rebuildAllocations));
    std::cout << "[ info ] allocations on the audio thread: steady " << steadyAllocations
              << ", during a Pitch rebuild " << rebuildAllocations << std::endl;

    instance->releaseResources();
}

/** The case's name, for test names and for gtest's printing of parameters. */
std::string nameOf (const RealTimeCase& c)
{
    return nameOf (c.deliverable) + "_" + std::to_string (static_cast<int> (c.rate)) + "Hz_Block" +
           std::to_string (c.block) + "_" + std::to_string (c.inputs) + "to" + std::to_string (c.outputs);
}

void PrintTo (const RealTimeCase& c, std::ostream* os)
{
    *os << nameOf (c);
}

INSTANTIATE_TEST_SUITE_P (Cases, ConformanceRealTimeTest,
                          ::testing::Values (RealTimeCase{ Deliverable::vst2, 48000.0, 512, 2, 2 },
                                             RealTimeCase{ Deliverable::vst2, 44100.0, 64, 1, 2 },
                                             RealTimeCase{ Deliverable::vst2, 22050.0, 1, 1, 1 },
                                             RealTimeCase{ Deliverable::clap, 48000.0, 512, 2, 2 },
                                             RealTimeCase{ Deliverable::clap, 44100.0, 64, 1, 2 },
                                             RealTimeCase{ Deliverable::clap, 22050.0, 1, 1, 1 }),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

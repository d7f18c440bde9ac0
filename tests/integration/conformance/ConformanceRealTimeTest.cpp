// Real-time safety as a host sees it: once the plug-in has settled, steady-state processing (no
// parameter change, nothing to rebuild) allocates nothing on the audio thread, counted by the test
// executables' allocation hooks (operator new and, outside sanitizer builds, malloc) across the host
// layer and the plug-in's library, and takes no lock but the one every plug-in wrapper holds around
// a block: the processor's callback lock, which keeps a state restore from running mid-block. The
// same holds for the blocks after a host moves a parameter, "Pitch" and "Pillow" included, whose
// new settings reach the convolution engines through the plug-in's worker threads.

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
/** Processing counted after a parameter change: the change, the settings push and the responses'
    reshape and switch. */
constexpr double changeSeconds = 0.5;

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

    // The host layer's own locks are the host's business. Of the plug-in library's, the wrapper's
    // callback lock, which a state load holds too, is the only one allowed in a block; any other
    // would be a lock of ours.
    std::vector<LockCounter::Lock> stateLoadLocks;
    if (LockCounter::isAvailable())
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        LockCounter locks;
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        stateLoadLocks = locks.getLocks();
    }
    const auto isAmong = [] (const LockCounter::Lock& lock, const std::vector<LockCounter::Lock>& locks)
    {
        return std::any_of (locks.begin(), locks.end(),
                            [&] (const auto& other) { return other.address == lock.address; });
    };

    std::vector<LockCounter::Lock> blockLocks;
    for (const auto& lock : steadyLocks)
        if (!isInTestExecutable (lock.caller))
            blockLocks.push_back (lock);

    if (LockCounter::isAvailable())
    {
        for (const auto& lock : blockLocks)
            EXPECT_TRUE (isAmong (lock, stateLoadLocks))
                << "the plug-in took a lock other than the callback lock";
        EXPECT_LE (blockLocks.size(), 1u);
        std::cout << "[ info ] locks on the audio thread in " << countedSeconds << " s: " << steadyLockCount
                  << ", on " << steadyLocks.size() << " locks (" << blockLocks.size() << " in the plug-in)"
                  << std::endl;
    }

    // A host moves a parameter: the blocks that apply it, hand "Pitch" and "Pillow" to the plug-in's
    // workers and switch the reshaped responses in allocate nothing and take no lock of ours either.
    for (const auto* name : { "Drive", "Pitch", "Pillow", "Mono Enable" })
    {
        SCOPED_TRACE (name);
        auto* parameter = findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr);
        parameter->setValue (parameter->getValue() < 0.5f ? 1.0f : 0.0f);

        std::size_t changeAllocations = 0;
        std::vector<LockCounter::Lock> changeLocks;
        {
            AllocationCounter counter;
            LockCounter locks;
            processFor (changeSeconds);
            changeAllocations = counter.getCount();
            changeLocks = locks.getLocks();
        }
        EXPECT_EQ (changeAllocations, 0u);
        if (LockCounter::isAvailable())
        {
            for (const auto& lock : changeLocks)
                EXPECT_TRUE (isInTestExecutable (lock.caller) || isAmong (lock, blockLocks))
                    << "the plug-in took a lock that a steady block does not take";
        }
    }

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

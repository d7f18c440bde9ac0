// Creating, destroying and unloading the VST 2.4 deliverable the way hosts and plug-in scanners do.

#include "tests/integration/vst2/RawVst2Library.h"
#include "tests/integration/vst2/Vst2TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace orvane::test::vst2
{

namespace
{
/** Threads of this process right now. */
int countThreads()
{
    const std::filesystem::path tasks ("/proc/self/task");
    return (int)std::distance (std::filesystem::directory_iterator (tasks),
                               std::filesystem::directory_iterator());
}

void createUseAndDestroy (int seed)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    auto instance = createHosted (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);

    instance->prepareToPlay (sampleRate, blockSize);
    auto buffer = makeNoise (2, blockSize, seed);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    instance->releaseResources();
}
} // namespace

// Leaks show up in the AddressSanitizer build; threads left running by a destroyed instance show up
// here: once the first instance has started whatever lives as long as the library, the number of
// threads must not grow.
TEST (Vst2Lifetime, FiftyInstancesInARowAreCreatedUsedAndDestroyed)
{
    constexpr int numInstances = 50;

    createUseAndDestroy (0);
    const auto threadsAfterFirst = countThreads();

    for (int i = 1; i < numInstances; ++i)
    {
        SCOPED_TRACE (i);
        createUseAndDestroy (i);
        ASSERT_FALSE (HasFatalFailure());
    }

    EXPECT_EQ (countThreads(), threadsAfterFirst);
}

// A scanner that opens a second instance, closes only the first and unloads the library while the
// second one (and with it JUCE's message thread inside the library) is still alive. The library
// must stay mapped, so that thread never runs in unmapped code, and loading it again must work.
TEST (Vst2Lifetime, UnloadingWithAnInstanceStillOpenLeavesTheLibraryMapped)
{
    constexpr int rounds = 20;
    const auto path = pluginFile().getFullPathName().toStdString();
    std::vector<AEffect*> leftOpen;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        RawVst2Library library (path);
        ASSERT_TRUE (library.isLoaded()) << library.getError();

        auto* first = library.createEffect();
        auto* second = library.createEffect();
        ASSERT_NE (first, nullptr) << library.getError();
        ASSERT_NE (second, nullptr) << library.getError();
        EXPECT_NE (first, second);

        RawVst2Library::closeEffect (first);
        leftOpen.push_back (second);
        library.unload();

        EXPECT_TRUE (RawVst2Library::isMapped (path))
            << "the library was unmapped with an instance still open";
    }

    // Still mapped, so the instances left open can be used and closed now.
    for (auto* effect : leftOpen)
    {
        EXPECT_EQ (RawVst2Library::dispatch (effect, effGetVstVersion), 2400);
        RawVst2Library::closeEffect (effect);
    }
}

} // namespace orvane::test::vst2

// The deliverable's state through a VST 2.4 host: saved, loaded into another instance, saved again.

#include "tests/integration/vst2/Vst2TestSupport.h"

#include <gtest/gtest.h>

namespace orvane::test::vst2
{

namespace
{
// Fixed so that moveParameters draws the same values on every run.
constexpr juce::int64 valueSeed = 99;
constexpr float valueTolerance = 1.0e-6f;
// Two minutes, the longest runHost waits for the host program to exit after its output has been
// read.
constexpr int hostTimeoutMs = 120000;

/** Gives every automatable parameter a value away from its default, as a user would. */
void moveParameters (juce::AudioProcessor& processor)
{
    juce::Random random (valueSeed);
    // Values come from one seeded generator in parameter order, each in 0..1; parameters that are
    // not automatable keep their defaults.
    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            parameter->setValue (random.nextFloat());
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Runs the host program with the given arguments, collects everything it prints into printed, and
// returns its exit code, or -1 when it cannot be started.
int runHost (const juce::StringArray& arguments, juce::String& printed)
{
    juce::StringArray command{ hostProgram().getFullPathName() };
    command.addArray (arguments);

    juce::ChildProcess host;
    if (!host.start (command))
        return -1;

    // Output is read first and the wait comes after, so the exit code is taken once the process
    // has finished or the timeout has passed.
    printed = host.readAllProcessOutput();
    host.waitForProcessToFinish (hostTimeoutMs);
    return (int)host.getExitCode();
}
} // namespace

TEST (Vst2State, SavedStateLoadedIntoASecondInstanceSavesTheSameBytes)
{
    auto first = createHosted();
    auto second = createHosted();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    moveParameters (*first);
    const auto saved = stateOf (*first);
    ASSERT_GT (saved.getSize(), 0u);

    second->setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (stateOf (*second), saved);

    // Parameters are matched by index, so both instances must list them in the same order.
    for (int i = 0; i < first->getParameters().size(); ++i)
    {
        SCOPED_TRACE (first->getParameters()[i]->getName (1024));
        EXPECT_NEAR (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(),
                     valueTolerance);
    }
}

TEST (Vst2State, HostProgramSavesAndLoadsAStateFile)
{
    const juce::TemporaryFile savedFile (".state");
    const juce::TemporaryFile resavedFile (".state");
    const auto plugin = pluginFile().getFullPathName();
    juce::String printed;

    juce::StringArray saveArguments{ "info", plugin, "--save-state", savedFile.getFile().getFullPathName() };
    auto reference = createReference();
    // Only a plug-in with parameters gets its first one set through the host program, so the saved
    // file carries a value the host program set.
    if (reference->getParameters().size() > 0)
        saveArguments.addArray ({ "--set", "#0=0.25" });

    ASSERT_EQ (runHost (saveArguments, printed), 0) << printed;
    // The second run loads the first run's file and saves it again; the two files must hold the
    // same bytes.
    ASSERT_EQ (runHost ({ "info", plugin, "--load-state", savedFile.getFile().getFullPathName(),
                          "--save-state", resavedFile.getFile().getFullPathName() },
                        printed),
               0)
        << printed;

    juce::MemoryBlock saved, resaved;
    ASSERT_TRUE (savedFile.getFile().loadFileAsData (saved));
    ASSERT_TRUE (resavedFile.getFile().loadFileAsData (resaved));
    EXPECT_GT (saved.getSize(), 0u);
    EXPECT_EQ (saved, resaved);

    // The file also loads into an instance in this process.
    auto instance = createHosted();
    ASSERT_NE (instance, nullptr);
    instance->setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (stateOf (*instance), saved);
}

} // namespace orvane::test::vst2

// `cmake --install` puts the VST 2.4 deliverable into ~/.vst, from where a host loads it. The test
// process's HOME is a temporary folder (see the test main), so this never touches a real one.

#include "tests/integration/vst2/Vst2TestSupport.h"

#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

namespace orvane::test::vst2
{

namespace
{
constexpr int installTimeoutMs = 120000;
}

TEST (Vst2Install, InstallPutsTheDeliverableIntoHomeVstWhereItLoads)
{
    if (juce::String (ORVANE_VST2_INSTALL_DIR).isNotEmpty())
        GTEST_SKIP() << "this build installs into " << ORVANE_VST2_INSTALL_DIR << ", not into HOME";

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (home.getFullPathName().contains ("orvane-test-")) << "HOME is not the test's own folder";

    juce::ChildProcess install;
    ASSERT_TRUE (install.start (juce::StringArray{ ORVANE_CMAKE_COMMAND, "--install", ORVANE_BUILD_DIR }));
    const auto printed = install.readAllProcessOutput();
    ASSERT_TRUE (install.waitForProcessToFinish (installTimeoutMs));
    ASSERT_EQ (install.getExitCode(), 0u) << printed;

    const auto installed = home.getChildFile (".vst").getChildFile (pluginFile().getFileName());
    ASSERT_TRUE (installed.existsAsFile()) << printed;
    EXPECT_EQ (installed.getSize(), pluginFile().getSize());
    EXPECT_TRUE (installed.hasIdenticalContentTo (pluginFile()));

    orvane::host::PluginLoader loader;
    juce::String error;
    auto instance = loader.createInstance (installed, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), "Orvane");
}

} // namespace orvane::test::vst2

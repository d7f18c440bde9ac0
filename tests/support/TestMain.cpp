// Entry point of every test executable. Each process gets a fresh temporary folder for
// XDG_DATA_HOME and HOME before any test runs, so no test can read or write the real user's data,
// and JUCE's message manager exists for the classes that need one. With a display, every X protocol
// error the process receives fails the test it happened in (or the run, when it came after the
// tests).

#include "tests/support/TestEnvironment.h"
#include "tests/support/XErrorMonitor.h"

#include "framework/core/GlobalSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
/** JUCE's VST 2 hosting (the test host's) asks the X server for the children of the window it gives
    a plug-in's editor and never frees the list it gets back: a few bytes each time an editor opens
    in the test host. Nothing else in the process keeps such a list. */
extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto root = orvane::test::makeIsolatedUserFolders();
    if (root.empty())
        return EXIT_FAILURE;

    orvane::test::prepareVirtualDisplay();
    const auto xErrors = orvane::test::XErrorMonitor::start();
    orvane::test::failTestsOnXErrors (xErrors.get());

    int result = EXIT_FAILURE;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        orvane::test::resetUserData();
        result = RUN_ALL_TESTS();
    }

    if (xErrors != nullptr)
    {
        xErrors->settle();
        const auto late = xErrors->takeErrors();
        for (const auto& error : late)
            std::fprintf (stderr, "X protocol error after the tests: %s\n", error.c_str());
        if (!late.empty())
            result = EXIT_FAILURE;
    }

    orvane::test::removeIsolatedUserFolders (root);
    return result;
}

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orvane::test
{

std::string makeTemporaryFolder (const std::string& prefix)
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path (error);
    if (error)
        base = "/tmp";

    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return {};
    }
    return pattern;
}

std::string makeIsolatedUserFolders()
{
    const auto folder = makeTemporaryFolder ("orvane-test");
    if (folder.empty())
        return {};

    std::error_code error;
    const std::filesystem::path root (folder);
    std::filesystem::create_directories (root / "xdg", error);
    std::filesystem::create_directories (root / "home", error);
    if (error)
        return {};

    setenv ("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv ("HOME", (root / "home").c_str(), 1);
    return root.string();
}

void resetUserData()
{
    // Removed without JUCE's folder scan, which a file name that is not UTF-8 (as some tests leave
    // in the presets folder) would break.
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    std::error_code error;
    std::filesystem::remove_all (store.getDataFolder().getFullPathName().toStdString(), error);
    store.loadGlobalSettings (true);
    store.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, 0, true);
}

void keepLibcurlLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    for (const auto* name : { "libcurl.so", "libcurl.so.4" })
        if (dlopen (name, RTLD_NOW | RTLD_NODELETE) != nullptr)
            return;
#endif
}

void prepareVirtualDisplay()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // libX11 is loaded by hand, as JUCE itself does.
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    // Errors are reported as they would be under a JUCE host, without ending the process (see
    // TestEnvironment.h); XErrorMonitor counts each one as a failure of its test.
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setErrorHandler ([] (void*, void*) { return 0; });
}

void removeIsolatedUserFolders (const std::string& root)
{
    std::error_code error;
    std::filesystem::remove_all (root, error);
}

} // namespace orvane::test

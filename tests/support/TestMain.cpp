// Entry point of every test executable. Each process gets a fresh temporary folder for
// XDG_DATA_HOME and HOME before any test runs, so no test can read or write the real user's data,
// and JUCE's message manager exists for the classes that need one.

#include "tests/support/TestEnvironment.h"

#include "framework/core/GlobalSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto root = orvane::test::makeIsolatedUserFolders();
    if (root.empty())
        return EXIT_FAILURE;

    orvane::test::prepareVirtualDisplay();

    int result = EXIT_FAILURE;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        orvane::test::resetUserData();
        result = RUN_ALL_TESTS();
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
    zarnik::GlobalSettings store ("Orvane", "Zentrova");
    store.getDataFolder().deleteRecursively();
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

    // libX11 is loaded by hand, as JUCE itself does, so that the tests need no link to it.
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    auto* display = openDisplay (nullptr); // stays open on purpose
    if (display == nullptr)
        return;

    // X errors are reported as they would be under a JUCE host, without ending the process: the
    // test host and a loaded plug-in each carry their own JUCE, and when one of them shuts down it
    // puts back the handler it found when it started, which may be Xlib's default. That one ends the
    // process on any error, even the harmless one of a drawing request that arrives for a window just
    // closed.
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setErrorHandler ([] (void*, void*) { return 0; });

    for (const auto* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
           "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR" })
        internAtom (display, name, 0);
}

void removeIsolatedUserFolders (const std::string& root)
{
    std::error_code error;
    std::filesystem::remove_all (root, error);
}

} // namespace orvane::test

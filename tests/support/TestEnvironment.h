#pragma once

#include <string>

namespace orvane::test
{

/** Creates a new, empty folder in the system's temporary folder whose name starts with prefix and is
    unique among all processes (tests run in parallel processes). Returns it, or an empty string. */
std::string makeTemporaryFolder (const std::string& prefix);

/** Creates a new temporary folder with "xdg" and "home" inside, and points XDG_DATA_HOME and HOME at
    them. Returns the folder, or an empty string when it could not be made. */
std::string makeIsolatedUserFolders();

/** Deletes the maker's data folder in the isolated user folders and writes a maker-wide settings
    file that switches the news check off, so that no processor made by a test reaches the network.
    The test main calls it once before the tests; tests that clear the user data call it again. */
void resetUserData();

/** For tests that make web requests. JUCE opens libcurl at the first request and closes it among the
    static destructors; libcurl's global state stays allocated, and once the library is unmapped
    nothing points to it, so LeakSanitizer reports it as leaked at exit. Held open for good, the
    library keeps that state reachable. Only where requests are made: with libcurl loaded, the
    LeakSanitizer of this toolchain fails on processes that unload a plug-in library. */
void keepLibcurlLoaded();

/** Installs an X error handler that does not end the process: the test host and a loaded plug-in
    each carry their own JUCE, and when one of them shuts down it puts back the handler it found when
    it started, which may be Xlib's default, which ends the process on any error. Errors are not
    ignored for that: XErrorMonitor counts them and fails the test. Does nothing without a DISPLAY
    or without libX11. */
void prepareVirtualDisplay();

/** Deletes a folder made by makeIsolatedUserFolders, with everything in it. */
void removeIsolatedUserFolders (const std::string& root);

} // namespace orvane::test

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

/** Makes sure the X server knows the window-manager atoms ("WM_STATE", "WM_PROTOCOLS",
    "_NET_WM_PING" and the like) that a window manager would create. The tests run on a bare virtual
    X server without one, and JUCE sets and reads window properties with these atoms without
    checking that they exist: on a server that lacks them, the first window put on the desktop ends
    the process with an X error. Keeps a connection open for the rest of the process so that the
    server does not reset and forget them. Also installs an X error handler that does not end the
    process (see TestMain.cpp). Does nothing without a DISPLAY or without libX11. Call before JUCE
    opens its own connection. */
void prepareVirtualDisplay();

/** Deletes a folder made by makeIsolatedUserFolders, with everything in it. */
void removeIsolatedUserFolders (const std::string& root);

} // namespace orvane::test

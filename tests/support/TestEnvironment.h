#pragma once

#include <string>

namespace orvane::test
{

/** Creates a new temporary folder with "xdg" and "home" inside, and points XDG_DATA_HOME and HOME at
    them. Returns the folder, or an empty string when it could not be made. */
std::string makeIsolatedUserFolders();

/** Deletes the maker's data folder in the isolated user folders and writes a maker-wide settings
    file that switches the news check off, so that no processor made by a test reaches the network.
    The test main calls it once before the tests; tests that clear the user data call it again. */
void resetUserData();

/** Deletes a folder made by makeIsolatedUserFolders, with everything in it. */
void removeIsolatedUserFolders (const std::string& root);

} // namespace orvane::test

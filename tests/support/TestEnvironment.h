#pragma once

#include <string>

namespace orvane::test
{

/** Creates a new temporary folder with "xdg" and "home" inside, and points XDG_DATA_HOME and HOME at
    them. Returns the folder, or an empty string when it could not be made. */
std::string makeIsolatedUserFolders();

/** Deletes a folder made by makeIsolatedUserFolders, with everything in it. */
void removeIsolatedUserFolders (const std::string& root);

} // namespace orvane::test

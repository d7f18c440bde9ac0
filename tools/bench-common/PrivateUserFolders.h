#pragma once

#include <filesystem>

namespace orvane::bench
{

/**
    A fresh temporary data folder for the processors a benchmark creates: they read and may write
    their settings files, and a benchmark must never touch the user's own. Points XDG_DATA_HOME and
    HOME at new folders for the life of the object (ends the process when none can be made) and
    removes them afterwards.
*/
class PrivateUserFolders
{
public:
    PrivateUserFolders();
    ~PrivateUserFolders();

    PrivateUserFolders (const PrivateUserFolders&) = delete;
    PrivateUserFolders& operator= (const PrivateUserFolders&) = delete;

private:
    std::filesystem::path root;
};

} // namespace orvane::bench

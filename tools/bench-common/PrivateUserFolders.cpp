/*
 * Creates a uniquely named temporary folder with xdg and home subfolders, points the process
 * environment at them, and deletes the whole tree on destruction.
 */
#include "tools/bench-common/PrivateUserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvane::bench
{

PrivateUserFolders::PrivateUserFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why pattern is a mutable string that
    // then becomes the root.
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (EXIT_FAILURE);
    }
    root = pattern;
    std::filesystem::create_directories (root / "xdg");
    std::filesystem::create_directories (root / "home");
    setenv ("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv ("HOME", (root / "home").c_str(), 1);
}

PrivateUserFolders::~PrivateUserFolders()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all (root, ignored);
}

} // namespace orvane::bench

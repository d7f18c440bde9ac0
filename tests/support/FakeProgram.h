#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::test
{

/** Points PATH at the given folders for the lifetime of the object, then restores it. Programs that
    the code under test looks up on PATH (the desktop's dialogs) are then only those placed there. */
class ScopedPath
{
public:
    explicit ScopedPath (const std::string& folders)
    {
        if (const char* old = std::getenv ("PATH"))
            previous = old;
        setenv ("PATH", folders.c_str(), 1);
    }

    ~ScopedPath()
    {
        if (previous.has_value())
            setenv ("PATH", previous->c_str(), 1);
        else
            unsetenv ("PATH");
    }

    ScopedPath (const ScopedPath&) = delete;
    ScopedPath& operator= (const ScopedPath&) = delete;

private:
    std::optional<std::string> previous;
};

/** A stand-in for a desktop program in folder: an executable shell script named name that writes its
    arguments, one a line, to folder/name.arguments, prints the bytes of answer and ends with
    exitCode. It runs nothing from PATH (only /bin/cat, by its full path). */
inline bool writeFakeProgram (const std::string& folder, const std::string& name, const std::string& answer,
                              int exitCode)
{
    const auto base = folder + "/" + name;
    {
        std::ofstream answerFile (base + ".answer", std::ios::binary);
        answerFile << answer;
        if (!answerFile)
            return false;
    }
    {
        std::ofstream script (base);
        script << "#!/bin/sh\n"
               << "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" << base
               << ".arguments'\n"
               << "/bin/cat '" << base << ".answer'\n"
               << "exit " << exitCode << "\n";
        if (!script)
            return false;
    }
    return ::chmod (base.c_str(), 0755) == 0;
}

/** The arguments a fake program was last run with, or none when it has not run. */
inline std::vector<std::string> readFakeProgramArguments (const std::string& folder, const std::string& name)
{
    std::ifstream in (folder + "/" + name + ".arguments");
    std::vector<std::string> arguments;
    for (std::string line; std::getline (in, line);)
        arguments.push_back (line);
    return arguments;
}

} // namespace orvane::test

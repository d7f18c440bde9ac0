#include "framework/ui/NativeSaveDialog.h"

#include "framework/core/StrictUtf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace zarnik
{

namespace
{

constexpr const char* zenityName = "zenity";
constexpr const char* kdialogName = "kdialog";
constexpr int endChildTimeoutMs = 1000;

/** The full path of the first executable file of that name in a folder of PATH, or empty.

    Only absolute entries count. An empty entry means the working folder, and a relative one (".",
    "bin") a folder under it: the host's working folder is nobody's choice of program. A path that
    is not strictly UTF-8 is passed over too, as it would not reach the child unchanged through
    juce::String. */
std::string findOnPath (const char* name)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return {};

    const std::string folders (path);
    size_t start = 0;
    while (start <= folders.size())
    {
        auto end = folders.find (':', start);
        if (end == std::string::npos)
            end = folders.size();

        if (end > start && folders[start] == '/')
        {
            const auto candidate = folders.substr (start, end - start) + "/" + name;
            struct stat info
            {
            };
            if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) &&
                ::access (candidate.c_str(), X_OK) == 0 && isStrictUtf8 (candidate.data(), candidate.size()))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool isKdeSession()
{
    const char* value = std::getenv ("KDE_FULL_SESSION");
    return value != nullptr && ::strcasecmp (value, "true") == 0;
}

} // namespace

NativeSaveDialog::Program NativeSaveDialog::findProgram()
{
    const bool hasZenity = !findOnPath (zenityName).empty();
    if (!findOnPath (kdialogName).empty() && (isKdeSession() || !hasZenity))
        return Program::kdialog;
    return hasZenity ? Program::zenity : Program::none;
}

NativeSaveDialog::NativeSaveDialog (Program program, const juce::String& title, const juce::File& initialFile,
                                    const juce::String& filePattern)
{
    const auto initialPath = initialFile.isDirectory()
                                 ? juce::File::addTrailingSeparator (initialFile.getFullPathName())
                                 : initialFile.getFullPathName();

    if (program == Program::none)
        return;

    // The program is started by its full path, so nothing else of that name can run in its place.
    const auto programFile = findOnPath (program == Program::zenity ? zenityName : kdialogName);
    if (programFile.empty())
        return;
    const auto programPath =
        juce::String::fromUTF8 (programFile.data(), static_cast<int> (programFile.size()));

    if (program == Program::zenity)
        arguments = { programPath,
                      "--file-selection",
                      "--save",
                      "--confirm-overwrite",
                      "--title=" + title,
                      "--file-filter=" + filePattern,
                      "--filename=" + initialPath };
    else if (program == Program::kdialog)
        arguments = { programPath, "--title=" + title, "--getsavefilename", initialPath,
                      "(" + filePattern + ")" };
}

NativeSaveDialog::~NativeSaveDialog()
{
    if (!isTimerRunning())
        return;

    stopTimer();
    process.kill();
    process.waitForProcessToFinish (endChildTimeoutMs);
}

bool NativeSaveDialog::launch (Callback whenFinished)
{
    // juce::ChildProcess starts arguments[0] with execvp, which runs a name holding a slash as that
    // very file, without searching PATH.
    jassert (arguments.isEmpty() || juce::File::isAbsolutePath (arguments[0]));
    if (arguments.isEmpty() || isTimerRunning() || !process.start (arguments, juce::ChildProcess::wantStdOut))
        return false;

    onFinished = std::move (whenFinished);
    startTimer (pollIntervalMs);
    return true;
}

std::string NativeSaveDialog::readOutput()
{
    std::string output;
    char buffer[512];
    for (int numRead; (numRead = process.readProcessOutput (buffer, static_cast<int> (sizeof (buffer)))) > 0;)
    {
        output.append (buffer, static_cast<size_t> (numRead));
        if (output.size() > longestAnswerBytes)
            break;
    }
    return output;
}

void NativeSaveDialog::timerCallback()
{
    if (process.isRunning())
        return;

    stopTimer();

    // Both programs answer 0 with the chosen path, and another code when the user cancels.
    auto output = readOutput();
    if (process.getExitCode() != 0)
        output.clear();

    juce::File chosen;
    const auto pathCheck = readAnswer (output, chosen);

    // Called last: the owner may delete this object from the callback.
    const auto callback = std::move (onFinished);
    onFinished = nullptr;
    if (callback != nullptr)
        callback (pathCheck, chosen);
}

juce::Result NativeSaveDialog::readAnswer (const std::string& output, juce::File& chosen)
{
    chosen = juce::File();

    auto length = output.size();
    if (length > 0 && output[length - 1] == '\n')
        --length;

    if (length == 0)
        return juce::Result::ok();

    // One full path in UTF-8 text, without line ends or other control characters: a save dialog
    // answers one path, and anything else is not a file the user chose.
    const auto* const end = output.data() + length;
    const bool hasControlCharacter =
        std::find_if (output.data(), end, [] (char c) { return static_cast<unsigned char> (c) < ' '; }) !=
        end;
    if (length > longestAnswerBytes || output[0] != '/' || hasControlCharacter ||
        !isStrictUtf8 (output.data(), length))
        return juce::Result::fail ("The chosen path cannot be used: it is not one full path in valid UTF-8 "
                                   "text.\nChoose another name or folder.");

    chosen = juce::File (juce::String::fromUTF8 (output.data(), static_cast<int> (length)));
    return juce::Result::ok();
}

} // namespace zarnik

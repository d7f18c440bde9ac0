#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace zarnik
{

/**
    The desktop's own save dialog on Linux: zenity or kdialog, run as a child process with the
    options juce::FileChooser gives them, chosen by the same rule (kdialog in a KDE session or when
    zenity is missing, otherwise zenity).

    It differs from juce::FileChooser in what it does with the answer. JUCE turns the program's
    output into a juce::String, a juce::File and a juce::URL before its caller sees it; a path with
    an overlong form in a name (from a folder the user opened in the dialog) then writes past a
    string's storage inside JUCE. Here the path is read as bytes and only a strictly UTF-8, absolute
    path becomes a juce::File. It also leaves the process's working folder alone (JUCE's zenity
    call changes it): the initial file is passed with its full path.

    Without either program (findProgram gives Program::none) there is no dialog; JUCE would then
    fall back to its own file browser, which scans folders with JUCE's scan, so callers show
    something of their own instead.

    Message thread only. launch returns at once; a timer polls the child every pollIntervalMs and
    calls the callback on the message thread once it has ended. Destroying the object while the
    dialog is open ends the child (SIGKILL) and waits for it, briefly; the callback is not called.
*/
class NativeSaveDialog : private juce::Timer
{
public:
    /** The program that shows the dialog. */
    enum class Program
    {
        none,
        zenity,
        kdialog
    };

    /** Interval between two looks at the child, in milliseconds. */
    static constexpr int pollIntervalMs = 100;
    /** Most bytes of output taken as a path; a longer answer is refused. */
    static constexpr size_t longestAnswerBytes = 16384;

    /** The program to use, looked up on PATH now (executable files only, in absolute folders only:
        empty and relative entries of PATH, which name the working folder or folders under it, are
        skipped). kdialog when KDE_FULL_SESSION is "true" (any letter case) or zenity is
        missing, zenity otherwise, none without either. */
    static Program findProgram();

    /** Prepares a save dialog with the given title, proposing initialFile (a folder opens that
        folder with no name), and offering the files that match filePattern (such as "*.zvp").
        The program is looked up on PATH now, as findProgram looks, and is later started by that
        full path. Program::none, or a program not found, prepares nothing: launch then fails. */
    NativeSaveDialog (Program program, const juce::String& title, const juce::File& initialFile,
                      const juce::String& filePattern);

    /** Ends a dialog that is still open, without calling back. */
    ~NativeSaveDialog() override;

    /** What the dialog ended with. pathCheck fails, with a text for the user, when the program
        answered a path that is refused (see readAnswer); chosen is then empty.
        A dialog the user cancelled gives an ok pathCheck and an empty chosen. */
    using Callback = std::function<void (const juce::Result& pathCheck, const juce::File& chosen)>;

    /** Starts the program; whenFinished is called once when it ends. False when it could not be
        started (or nothing was prepared); whenFinished is then never called. */
    bool launch (Callback whenFinished);

    /** True from a successful launch until the callback has been called. */
    bool isOpen() const noexcept { return isTimerRunning(); }

    /** The command line it runs, the program's full path first; empty when nothing was prepared. */
    const juce::StringArray& getArguments() const noexcept { return arguments; }

    /** Reads a program's answer (the chosen path, followed by a line end): sets chosen and
        returns ok for one absolute path in strict UTF-8 without control characters; returns ok
        with chosen empty for no answer; fails, leaving chosen empty, for anything else. The bytes
        are checked before any juce::String is made of them. */
    static juce::Result readAnswer (const std::string& output, juce::File& chosen);

private:
    void timerCallback() override;
    std::string readOutput();

    juce::StringArray arguments;
    juce::ChildProcess process;
    Callback onFinished;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeSaveDialog)
};

} // namespace zarnik

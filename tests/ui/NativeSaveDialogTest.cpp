// The desktop's save dialog: which program runs it, what it is asked, and how its answer is read.
// Stand-ins for zenity and kdialog (shell scripts) lie on a PATH that holds nothing else.

#include "framework/ui/NativeSaveDialog.h"
#include "tests/support/FakeProgram.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Program = zarnik::NativeSaveDialog::Program;

/** A folder for stand-in programs, removed afterwards, and a PATH that holds only it. */
class NativeSaveDialogTest : public ::testing::Test
{
protected:
    // Every test starts with an empty folder of its own on PATH and with KDE_FULL_SESSION cleared,
    // so the desktop the tests run under cannot choose the program.
    void SetUp() override
    {
        programs = orvane::test::makeTemporaryFolder ("orvane-programs");
        ASSERT_FALSE (programs.empty());
        path = std::make_unique<orvane::test::ScopedPath> (programs);
        unsetenv ("KDE_FULL_SESSION");
    }

    void TearDown() override
    {
        // The old PATH comes back before the folder is removed; errors from remove_all are
        // collected rather than thrown.
        path.reset();
        unsetenv ("KDE_FULL_SESSION");
        std::error_code error;
        std::filesystem::remove_all (programs, error);
    }

    // Writes a fake program that prints answer and exits with exitCode; the fake also writes down
    // its arguments, which readFakeProgramArguments reads back.
    void addProgram (const std::string& name, const std::string& answer = {}, int exitCode = 0)
    {
        ASSERT_TRUE (orvane::test::writeFakeProgram (programs, name, answer, exitCode));
    }

    /** Runs the dialog to its end and returns what it called back with. */
    static std::pair<juce::Result, juce::File> runToEnd (zarnik::NativeSaveDialog& dialog)
    {
        // The outcome starts as a failure, so a callback that never comes cannot pass as success.
        std::pair<juce::Result, juce::File> outcome{ juce::Result::fail ("not called"), {} };
        bool called = false;
        // launch returns true once the program is started. The message loop then runs until the
        // callback fires, after which the dialog must report itself closed.
        EXPECT_TRUE (dialog.launch (
            [&] (const juce::Result& pathCheck, const juce::File& chosen)
            {
                outcome = { pathCheck, chosen };
                called = true;
            }));
        EXPECT_TRUE (orvane::test::dispatchMessagesUntil ([&] { return called; }));
        EXPECT_FALSE (dialog.isOpen());
        return outcome;
    }

    std::string programs;
    std::unique_ptr<orvane::test::ScopedPath> path;
};

TEST_F (NativeSaveDialogTest, TheProgramIsChosenAsJuceChoosesIt)
{
    struct Case
    {
        const char* name;
        bool zenity, kdialog, kdeSession, zenityExecutable;
        Program expected;
    };
    // zenity is preferred when both programs exist, unless KDE_FULL_SESSION is TRUE, which picks
    // kdialog. A zenity without execute permission counts as absent.
    const Case cases[] = {
        { "neither", false, false, false, true, Program::none },
        { "zenity", true, false, false, true, Program::zenity },
        { "kdialog", false, true, false, true, Program::kdialog },
        { "both", true, true, false, true, Program::zenity },
        { "both_in_a_KDE_session", true, true, true, true, Program::kdialog },
        { "zenity_not_executable", true, false, false, false, Program::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::error_code error;
        // Both programs are removed first, with absence ignored through the error code, so each
        // case sees only its own programs.
        std::filesystem::remove (programs + "/zenity", error);
        std::filesystem::remove (programs + "/kdialog", error);
        if (c.zenity)
            addProgram ("zenity");
        if (c.kdialog)
            addProgram ("kdialog");
        if (!c.zenityExecutable)
            std::filesystem::permissions (programs + "/zenity", std::filesystem::perms::owner_read |
                                                                    std::filesystem::perms::owner_write);
        if (c.kdeSession)
            setenv ("KDE_FULL_SESSION", "TRUE", 1);
        else
            unsetenv ("KDE_FULL_SESSION");

        EXPECT_EQ (zarnik::NativeSaveDialog::findProgram(), c.expected);
    }

    // A folder named like the program is no program, and an empty PATH entry (the working folder)
    // is not searched.
    std::error_code error;
    std::filesystem::remove (programs + "/zenity", error);
    std::filesystem::remove (programs + "/kdialog", error);
    // A directory named zenity on PATH is not taken as the program.
    std::filesystem::create_directory (programs + "/zenity");
    EXPECT_EQ (zarnik::NativeSaveDialog::findProgram(), Program::none);
    const auto working = std::filesystem::current_path();
    // Changing into the programs folder puts kdialog in the working folder. With a PATH of
    // ":/nonexistent", which holds an empty entry and a folder that does not exist, kdialog must
    // still not be found. The working folder is restored afterwards.
    std::filesystem::current_path (programs);
    std::filesystem::remove (programs + "/zenity", error);
    addProgram ("kdialog");
    orvane::test::ScopedPath emptyEntry (":/nonexistent");
    EXPECT_EQ (zarnik::NativeSaveDialog::findProgram(), Program::none);
    std::filesystem::current_path (working);
}

TEST_F (NativeSaveDialogTest, EachProgramIsAskedForASaveFileProposingTheInitialFile)
{
    const juce::File folder (programs);
    const auto file = folder.getChildFile ("Bell.zvp");

    struct Case
    {
        const char* name;
        Program program;
        juce::File initial;
        std::vector<std::string> expected;
    };
    const auto folderPath = folder.getFullPathName().toStdString();
    // zenity gets the initial file through --filename, and a folder is given as its path with a
    // trailing slash. kdialog gets the path as a bare argument followed by the filter in
    // parentheses.
    const Case cases[] = {
        { "zenity_with_a_file",
          Program::zenity,
          file,
          { "--file-selection", "--save", "--confirm-overwrite", "--title=Save Preset", "--file-filter=*.zvp",
            "--filename=" + folderPath + "/Bell.zvp" } },
        { "zenity_with_a_folder",
          Program::zenity,
          folder,
          { "--file-selection", "--save", "--confirm-overwrite", "--title=Save Preset", "--file-filter=*.zvp",
            "--filename=" + folderPath + "/" } },
        { "kdialog_with_a_file",
          Program::kdialog,
          file,
          { "--title=Save Preset", "--getsavefilename", folderPath + "/Bell.zvp", "(*.zvp)" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto name = c.program == Program::zenity ? "zenity" : "kdialog";
        // Each fake exits with 1 and prints nothing, which the dialog reads as a cancel: the check
        // passes and the chosen file is empty.
        addProgram (name, {}, 1);
        zarnik::NativeSaveDialog dialog (c.program, "Save Preset", c.initial, "*.zvp");
        const auto [pathCheck, chosen] = runToEnd (dialog);
        EXPECT_TRUE (pathCheck.wasOk());
        EXPECT_EQ (chosen, juce::File()) << "cancelled";
        EXPECT_EQ (orvane::test::readFakeProgramArguments (programs, name), c.expected);
    }

    // With no program, launch returns false and the callback is never called.
    zarnik::NativeSaveDialog none (Program::none, "Save Preset", file, "*.zvp");
    EXPECT_FALSE (none.launch ([] (const juce::Result&, const juce::File&) { FAIL() << "never called"; }));
}

TEST_F (NativeSaveDialogTest, OnlyAStrictlyUtf8FullPathIsTakenFromTheAnswer)
{
    const std::string folder = programs;
    const std::string overlong = folder + "/a\xC0\x80" + std::string (200, 'b') + ".zvp";
    struct Case
    {
        const char* name;
        std::string answer;
        int exitCode;
        bool refused;
        std::string chosen; // empty: none
    };
    // An answer is taken only on exit code 0. The final newline is dropped but a trailing blank is
    // kept, and exit 1 means cancelled with no failure even when a path was printed. The check
    // fails and nothing is chosen for: answers that are not strict UTF-8, as the case names say;
    // relative paths; more than one line; a tab; and an answer longer than longestAnswerBytes.
    const Case cases[] = {
        { "a_path", folder + "/Bell.zvp\n", 0, false, folder + "/Bell.zvp" },
        { "a_path_in_UTF-8", folder + "/Cloche \xC3\xA9.zvp\n", 0, false, folder + "/Cloche \xC3\xA9.zvp" },
        { "a_path_ending_in_a_blank", folder + "/Bell .zvp \n", 0, false, folder + "/Bell .zvp " },
        { "cancelled", "", 1, false, "" },
        { "cancelled_with_output", folder + "/Bell.zvp\n", 1, false, "" },
        { "overlong_zero_in_the_name", overlong + "\n", 0, true, "" },
        { "overlong_zero_in_a_folder", folder + "/a\xC0\x80" + "b/Bell.zvp\n", 0, true, "" },
        { "latin1_name", folder + "/caf\xE9.zvp\n", 0, true, "" },
        { "surrogate", folder + "/\xED\xA0\x80.zvp\n", 0, true, "" },
        { "relative_path", "Bell.zvp\n", 0, true, "" },
        { "two_paths", folder + "/a.zvp\n" + folder + "/b.zvp\n", 0, true, "" },
        { "a_tab", folder + "/a\tb.zvp\n", 0, true, "" },
        { "too_long", "/" + std::string (zarnik::NativeSaveDialog::longestAnswerBytes, 'a') + "\n", 0, true,
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        addProgram ("zenity", c.answer, c.exitCode);
        zarnik::NativeSaveDialog dialog (Program::zenity, "Save Preset", juce::File (programs), "*.zvp");
        const auto [pathCheck, chosen] = runToEnd (dialog);
        EXPECT_EQ (pathCheck.failed(), c.refused) << pathCheck.getErrorMessage();
        EXPECT_EQ (std::string (chosen.getFullPathName().toRawUTF8()), c.chosen);
    }
}

/** A PATH in which "{absolute}" stands for the folder of the real stand-in; the working folder and
    its folder "bin" hold stand-ins that must never run. */
struct PathCase
{
    const char* name;
    const char* path;
    Program expected;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo (const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// The real zenity sits in the absolute folder, placed before or after entries that are empty, "."
// or relative; those entries must be skipped, and a PATH made only of them finds nothing.
constexpr PathCase pathCases[] = {
    { "EmptyEntryFirst", ":{absolute}", Program::zenity },
    { "DotFirst", ".:{absolute}", Program::zenity },
    { "RelativeFolderFirst", "bin:{absolute}", Program::zenity },
    { "DotSlashFolderFirst", "./bin:{absolute}", Program::zenity },
    { "EmptyAndRelativeEntriesFirst", "::bin:.:{absolute}", Program::zenity },
    { "EmptyEntryLast", "{absolute}:", Program::zenity },
    { "OnlyAnEmptyEntry", ":", Program::none },
    { "OnlyRelativeEntries", "bin:.:./bin", Program::none },
};

class NativeSaveDialogPathTest : public NativeSaveDialogTest, public ::testing::WithParamInterface<PathCase>
{
protected:
    // The base SetUp runs first, for the programs folder and PATH. A working folder with a bin
    // folder below it then becomes the current folder, so "." and "bin" entries point at fakes
    // that must not run.
    void SetUp() override
    {
        NativeSaveDialogTest::SetUp();
        working = orvane::test::makeTemporaryFolder ("orvane-working");
        ASSERT_FALSE (working.empty());
        std::filesystem::create_directory (working + "/bin");
        previousWorking = std::filesystem::current_path();
        std::filesystem::current_path (working);
    }

    void TearDown() override
    {
        // The old working folder is restored before this folder is removed and before the base
        // tear-down restores PATH.
        std::filesystem::current_path (previousWorking);
        std::error_code error;
        std::filesystem::remove_all (working, error);
        NativeSaveDialogTest::TearDown();
    }

    std::string working;
    std::filesystem::path previousWorking;
};

TEST_P (NativeSaveDialogPathTest, OnlyAProgramInAnAbsoluteFolderOfPathRuns)
{
    const auto& c = GetParam();
    // Three fakes named zenity answer different paths, so the chosen path shows which one ran.
    addProgram ("zenity", programs + "/Bell.zvp\n");
    ASSERT_TRUE (orvane::test::writeFakeProgram (working, "zenity", working + "/Working.zvp\n", 0));
    ASSERT_TRUE (orvane::test::writeFakeProgram (working + "/bin", "zenity", working + "/Relative.zvp\n", 0));

    // This ScopedPath replaces the fixture's PATH for the length of the test.
    const auto pathText = juce::String (c.path).replace ("{absolute}", juce::String (programs)).toStdString();
    orvane::test::ScopedPath scopedPath (pathText);

    EXPECT_EQ (zarnik::NativeSaveDialog::findProgram(), c.expected);

    zarnik::NativeSaveDialog dialog (Program::zenity, "Save Preset", juce::File (programs), "*.zvp");
    if (c.expected == Program::zenity)
    {
        // The dialog runs the program by its full path, found at construction, not by its bare
        // name.
        EXPECT_EQ (dialog.getArguments()[0], juce::String (programs + "/zenity"));
        const auto [pathCheck, chosen] = runToEnd (dialog);
        EXPECT_TRUE (pathCheck.wasOk()) << pathCheck.getErrorMessage();
        EXPECT_EQ (std::string (chosen.getFullPathName().toRawUTF8()), programs + "/Bell.zvp");
    }
    else
    {
        // With no program found, the arguments are empty and launch refuses to start.
        EXPECT_TRUE (dialog.getArguments().isEmpty());
        EXPECT_FALSE (
            dialog.launch ([] (const juce::Result&, const juce::File&) { FAIL() << "never called"; }));
    }

    // A stand-in that ran wrote down its arguments.
    EXPECT_FALSE (std::filesystem::exists (working + "/zenity.arguments"))
        << "the working folder's program ran";
    EXPECT_FALSE (std::filesystem::exists (working + "/bin/zenity.arguments"))
        << "the relative folder's program ran";
}

INSTANTIATE_TEST_SUITE_P (PathForms, NativeSaveDialogPathTest, ::testing::ValuesIn (pathCases),
                          [] (const ::testing::TestParamInfo<PathCase>& caseInfo)
                          { return caseInfo.param.name; });

TEST_F (NativeSaveDialogTest, ADialogDestroyedWhileOpenEndsItsProgramWithoutCallingBack)
{
    // A program that waits, as a dialog waits for the user, after writing down its process id.
    const auto pidFile = programs + "/zenity.pid";
    // exec keeps the shell's process id, so the recorded id belongs to the sleeping program.
    std::ofstream (programs + "/zenity") << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec /bin/sleep 600\n";
    std::filesystem::permissions (programs + "/zenity", std::filesystem::perms::owner_all);

    auto dialog = std::make_unique<zarnik::NativeSaveDialog> (Program::zenity, "Save Preset",
                                                              juce::File (programs), "*.zvp");
    ASSERT_TRUE (dialog->launch ([] (const juce::Result&, const juce::File&) { FAIL() << "never called"; }));
    // Starting a process can take longer than a message takes to arrive, hence a higher round
    // limit.
    constexpr int idleRoundsForAStart = 20000;
    ASSERT_TRUE (orvane::test::dispatchMessagesUntil (
        [&] { return juce::File (pidFile).loadFileAsString().trim().getIntValue() > 0; },
        idleRoundsForAStart));
    const auto pid = static_cast<pid_t> (juce::File (pidFile).loadFileAsString().trim().getIntValue());
    // Three poll intervals pass with the program still waiting, so the dialog must still be open.
    orvane::test::dispatchMessagesFor (3 * zarnik::NativeSaveDialog::pollIntervalMs);
    EXPECT_TRUE (dialog->isOpen());
    // kill with signal 0 sends nothing; it only checks that the process exists.
    ASSERT_EQ (::kill (pid, 0), 0) << "running";

    dialog.reset();
    // A process that has ended but was not waited for still answers signal 0, so failing with
    // ESRCH shows the dialog's destruction both ended the process and collected it.
    EXPECT_EQ (::kill (pid, 0), -1) << "ended and collected";
    EXPECT_EQ (errno, ESRCH);
    // Messages keep running after destruction, so a late callback would reach FAIL.
    orvane::test::dispatchMessagesFor (3 * zarnik::NativeSaveDialog::pollIntervalMs);
}

} // namespace

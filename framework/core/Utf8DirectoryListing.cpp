/*
 * Lists folder entries while refusing any name that is not strict UTF-8 before JUCE turns it into
 * a juce::String. forEachUtf8Entry walks one folder with std::filesystem, filters each raw name
 * with isStrictUtf8 and fnmatch, and hands a juce::File and a folder flag to a visitor. The two
 * public calls differ only in their visitor. The recursive listing shares one set of canonical
 * paths across its whole descent, so each real folder is read once.
 */
#include "framework/core/Utf8DirectoryListing.h"

#include "framework/core/StrictUtf8.h"

#include <fnmatch.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace zarnik
{

namespace
{

struct Entry
{
    // Refers to the loop's own std::string, so it is valid only during the visit call; a visitor
    // that keeps the name must copy it.
    const std::string& name;
    juce::File file;
    bool isFolder;
};

/** Every entry of the folder whose name is UTF-8 and matches the wildcard, with whether it is a
    folder (links followed). */
template <typename Visit>
void forEachUtf8Entry (const juce::File& folder, const char* wildcard, Visit&& visit)
{
    const auto folderPath = juce::File::addTrailingSeparator (folder.getFullPathName());

    std::error_code error;
    // The error_code overloads never throw: a folder that cannot be opened sets error so the body
    // never runs, and a failed step ends the listing early.
    for (std::filesystem::directory_iterator entry (folderPath.toStdString(), error), end;
         !error && entry != end; entry.increment (error))
    {
        const std::string name = entry->path().filename().native();
        // fnmatch returns 0 on a match, so any other result skips the entry.
        if (!isStrictUtf8 (name.data(), name.size()) || ::fnmatch (wildcard, name.c_str(), FNM_CASEFOLD) != 0)
            continue;

        const auto child = juce::File::createFileWithoutCheckingPath (
            folderPath + juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())));
        visit (Entry{ name, child, child.isDirectory() });
    }
}

/** The folder's path with every link resolved; empty when it cannot be resolved. Kept as bytes: a
    link may point to a path that is not UTF-8. */
std::string realPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? std::string() : real.native();
}

void addFilesBelow (const juce::File& folder, const char* wildcard, std::set<std::string>& listedFolders,
                    juce::Array<juce::File>& found)
{
    const auto realPath = realPathOf (folder);
    // insert fails for a real path already listed, such as a link inside a/ that points back to
    // a/, and this stops the recursion; a folder that cannot be resolved is skipped too.
    if (realPath.empty() || !listedFolders.insert (realPath).second)
        return;

    juce::Array<juce::File> subfolders;
    // Lists with "*" so that subfolders are collected whatever their name; only files are matched
    // against wildcard.
    forEachUtf8Entry (folder, "*",
                      [&] (const Entry& entry)
                      {
                          if (entry.isFolder)
                              subfolders.add (entry.file);
                          else if (::fnmatch (wildcard, entry.name.c_str(), FNM_CASEFOLD) == 0)
                              found.add (entry.file);
                      });

    // Subfolders are entered after the whole folder is read, so a folder's files come before those
    // of its subfolders.
    for (const auto& subfolder : subfolders)
        addFilesBelow (subfolder, wildcard, listedFolders, found);
}

} // namespace

juce::Array<juce::File> findChildrenWithUtf8Names (const juce::File& folder, DirectoryEntryKind kind,
                                                   const char* wildcard)
{
    juce::Array<juce::File> found;
    forEachUtf8Entry (folder, wildcard,
                      [&] (const Entry& entry)
                      {
                          if (entry.isFolder == (kind == DirectoryEntryKind::folders))
                              found.add (entry.file);
                      });
    return found;
}

juce::Array<juce::File> findFilesWithUtf8NamesBelow (const juce::File& folder, const char* wildcard)
{
    juce::Array<juce::File> found;
    std::set<std::string> listedFolders;
    addFilesBelow (folder, wildcard, listedFolders, found);
    return found;
}

} // namespace zarnik

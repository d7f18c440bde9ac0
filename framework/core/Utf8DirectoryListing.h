#pragma once

#include <juce_core/juce_core.h>

namespace zarnik
{

/** What a folder listing collects. */
enum class DirectoryEntryKind
{
    /** Every entry that is not a folder (links followed). */
    files,
    /** Folders, and links to folders. */
    folders
};

/**
    Folder listings that never let JUCE read a raw entry name.

    JUCE's own scans (juce::DirectoryIterator, juce::RangedDirectoryIterator,
    juce::File::findChildFiles and everything built on them: juce::FileBrowserComponent, the
    non-native juce::FileChooser, juce::File::deleteRecursively, the plug-in formats' searches) make
    a juce::String of every name they meet. An overlong form in a name ("a\xC0\x80bbbb.zvp") makes
    that string write past its storage, and other bytes that are not UTF-8 make JUCE read the name
    as another one (the Latin-1 "b\xe9A.zvp" as "b<tab>A.zvp"). A folder the user fills from
    elsewhere, such as the presets folder or a plug-in folder, is therefore listed with these:
    entries whose names are not strict UTF-8 (isStrictUtf8) are left out before any juce::String is
    made of them, so every juce::File returned names its entry exactly.

    Names match the wildcard as fnmatch matches them, ignoring case ("*" matches hidden names too,
    as JUCE's scans do). Results come in the file system's order. A missing or unreadable folder
    gives none.

    Any thread. Reads the file system (blocking calls) and allocates.
*/

/** The direct children of folder of the given kind whose names match wildcard. */
juce::Array<juce::File> findChildrenWithUtf8Names (const juce::File& folder, DirectoryEntryKind kind,
                                                   const char* wildcard);

/** Every file in folder and, recursively, in its subfolders (links followed) whose name matches
    wildcard. A subfolder whose name is not UTF-8 is not entered, and each real folder is listed
    once, so a link back up ends the descent. */
juce::Array<juce::File> findFilesWithUtf8NamesBelow (const juce::File& folder, const char* wildcard);

} // namespace zarnik

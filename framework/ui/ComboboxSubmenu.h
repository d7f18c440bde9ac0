#pragma once

#include "framework/core/GlobalSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarnik
{

/**
    The preset selector: a label with the current preset's name that opens a menu of every preset
    file (*.zvp) of the presets folder when clicked, one submenu per subfolder.

    Menu ids: the preset files are numbered 1, 2, 3, ... depth-first (the files of the deepest
    subfolders first, each folder's own files after those of its subfolders, the root's files
    last); the last item, "Open presets folder", has openFolderItemId. Within a folder, files and
    subfolders are sorted by name in natural order (digit runs by value), ignoring case.

    Choosing a preset from the menu, or stepping with nextPreset and previousPreset, shows its name
    and sends a change message; the listener then reads getCurrentPresetPath and loads that file.
    The selector only reads the presets folder: every path it hands out is one it found there.
    Files and subfolders whose names are not UTF-8 (and links whose targets are not) are left out:
    JUCE would read such a name as another one.

    Threading: message thread only. Rebuilding the menu scans the folder on the calling thread.
*/
class ComboboxSubmenu : public juce::Component, public juce::ChangeBroadcaster, public juce::Timer
{
public:
    /** Menu id of "Open presets folder". */
    static constexpr int openFolderItemId = 99999;
    /** Delay of a deferred rebuild, in milliseconds. */
    static constexpr int deferredRebuildMs = 1000;
    /** Standard height of the menu's items, in pixels. */
    static constexpr int menuItemHeight = 24;
    /** Most columns the menu may use. */
    static constexpr int maximumMenuColumns = 2;
    /** Height of the label's font. */
    static constexpr float labelFontHeight = 14.0f;
    /** Colour of the label's text. */
    static constexpr juce::uint32 labelTextArgb = 0xffd2d2d2;

    /** Makes an empty selector whose settings store finds the presets folder of the given product
        and maker (blanks are removed from both names). Touches no file. */
    ComboboxSubmenu (const juce::String& productName, const juce::String& makerName);

    /** Removes the look and feel from the label and the menu. */
    ~ComboboxSubmenu() override;

    /** Gives the label and the menu this look and feel; null removes it. */
    void setMenuLookAndFeel (juce::LookAndFeel* newLookAndFeel);

    /** Rescans the presets folder and rebuilds the menu, ticking the current preset. Deferred: marks
        no preset as current at once (the menu keeps its items but shows no tick) and rebuilds after
        deferredRebuildMs instead. */
    void rebuildMenu (bool deferred);

    /** Shows a preset.
        @param path         the preset file's full path, or "Init". A Windows path is read with "/"
                            separators and without its drive prefixes ("C:" to "Z:").
        @param textOnly     show path itself as the label's text and change nothing else
        @param rebuildFirst rescan the folder before looking the path up
        An existing file becomes the current preset (none when it lies outside the menu); a missing
        one only shows its name. "Init", the built-in preset, shows "Init" and makes no item
        current. Sends no change message. */
    void setPreset (const juce::String& path, bool textOnly, bool rebuildFirst);

    /** The full path of the current preset, or an empty string when none is current. */
    juce::String getCurrentPresetPath() const;

    /** Steps to the next preset, from the last one to the first, and rescans the folder; shows it
        and sends a change message. When the rescan no longer finds the file stepped to, the
        preset that was current stays current and shown, and no change message is sent. */
    void nextPreset();

    /** Steps to the previous preset, from the first one to the last, like nextPreset. */
    void previousPreset();

    /** Handles the result of the menu: 0 (dismissed) does nothing; openFolderItemId shows the presets
        folder; any other id makes that item current, shows it and sends a change message, unless
        its file has gone, which nextPreset describes. */
    void menuResult (int result);

    /** The menu as it will be shown. */
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** The text the label shows. */
    juce::String getLabelText() const { return label.getText(); }

    /** Shows the presets folder in the system's file browser; by default juce::File::startAsProcess.
        Replaceable, for instance to keep tests from starting programs. */
    std::function<void (const juce::File&)> openFolder;

    //==============================================================================
    /** Opens the menu asynchronously below the selector; a choice made after the selector has been
        deleted is dropped. */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    /** Runs the deferred rebuild, once. */
    void timerCallback() override;

    /** A path as this system reads it: every "\" turned into "/" and every drive prefix "C:" to "Z:"
        (upper case) removed, wherever it stands. */
    static juce::String toLocalPath (const juce::String& path);

private:
    static void menuFinished (int result, ComboboxSubmenu* selector, juce::StringArray shownPaths);
    void menuResult (int result, const juce::StringArray& shownPaths);
    void selectItem (int index, const juce::String& chosenPath);
    void addFolder (const juce::File& folder, juce::PopupMenu& target, juce::StringArray& openFolders);
    void addPresetFiles (const juce::File& folder, juce::PopupMenu& target);
    void setCurrentIndex (int index);
    juce::String pathForIndex (int index) const;
    void showPreset (const juce::String& path);

    juce::Label label;
    juce::PopupMenu menu;
    juce::StringArray presetPaths;
    int nextItemId = 1;
    int currentIndex = -1;
    GlobalSettings settings;
    bool menuBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
};

} // namespace zarnik

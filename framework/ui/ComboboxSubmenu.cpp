#include "framework/ui/ComboboxSubmenu.h"

#include "framework/core/StrictUtf8.h"
#include "framework/core/Utf8DirectoryListing.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace zarnik
{

namespace
{

constexpr const char* initPresetText = "Init";
constexpr const char* presetWildcard = "*.zvp";
constexpr const char* openFolderText = "Open presets folder";

void sortByNameNaturally (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
}

/** Whether bytes of a file name or path are UTF-8 that a juce::String holds as it is. */
bool isUtf8Name (const std::string& bytes)
{
    return isStrictUtf8 (bytes.data(), bytes.size());
}

/** Whether an entry is no link, or a link whose target is written in UTF-8. */
bool hasUtf8LinkTarget (const juce::File& entry)
{
    std::error_code error;
    const auto path = std::filesystem::path (entry.getFullPathName().toStdString());
    if (!std::filesystem::is_symlink (std::filesystem::symlink_status (path, error)))
        return true;
    const auto target = std::filesystem::read_symlink (path, error);
    return !error && isUtf8Name (target.native());
}

/** The folder's path with every link resolved, for telling whether a scan has been there before.
    A link chain may pass through a path that is not UTF-8; the folder's own path stands in then. */
juce::String realPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    if (error || !isUtf8Name (real.native()))
        return folder.getFullPathName();
    return juce::String::fromUTF8 (real.native().data(), static_cast<int> (real.native().size()));
}

/** The file name at the end of a path, without its extension; works for paths that are not
    absolute too (juce::File accepts only absolute ones). */
juce::String nameWithoutExtension (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

} // namespace

ComboboxSubmenu::ComboboxSubmenu (const juce::String& productName, const juce::String& makerName)
    : settings (productName.removeCharacters (" "), makerName.removeCharacters (" "))
{
    openFolder = [] (const juce::File& folder) { folder.startAsProcess(); };

    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (labelFontHeight, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (labelTextArgb));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    menu.setLookAndFeel (&getLookAndFeel());
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    label.setLookAndFeel (nullptr);
    menu.setLookAndFeel (nullptr);
}

void ComboboxSubmenu::setMenuLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    label.setLookAndFeel (newLookAndFeel);
    menu.setLookAndFeel (newLookAndFeel);
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (deferred)
    {
        setCurrentIndex (-1);
        startTimer (deferredRebuildMs);
        return;
    }

    menu.clear();
    presetPaths.clear();
    nextItemId = 1;

    const auto root = settings.getPresetsFolder();
    juce::StringArray openFolders{ realPathOf (root) };
    addFolder (root, menu, openFolders);
    addPresetFiles (root, menu);

    // Added as an item: addSeparator leaves out a separator that would open the menu.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    menu.addItem (std::move (separator));
    menu.addItem (openFolderItemId, openFolderText, true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::addFolder (const juce::File& folder, juce::PopupMenu& target,
                                 juce::StringArray& openFolders)
{
    auto subfolders = findChildrenWithUtf8Names (folder, DirectoryEntryKind::folders, "*");
    sortByNameNaturally (subfolders);

    for (const auto& entry : subfolders)
    {
        // The presets behind a link are listed by the path the link points to.
        if (!hasUtf8LinkTarget (entry))
            continue;

        const auto subfolder = entry.isSymbolicLink() ? entry.getLinkedTarget() : entry;
        if (!subfolder.isDirectory())
            continue;

        // A link back to a folder that is being listed would make the scan endless.
        const auto realPath = realPathOf (subfolder);
        if (openFolders.contains (realPath))
            continue;

        openFolders.add (realPath);
        juce::PopupMenu submenu;
        addFolder (subfolder, submenu, openFolders);
        addPresetFiles (subfolder, submenu);
        target.addSubMenu (entry.getFileName(), submenu, true);
        openFolders.removeString (realPath);
    }
}

void ComboboxSubmenu::addPresetFiles (const juce::File& folder, juce::PopupMenu& target)
{
    auto files = findChildrenWithUtf8Names (folder, DirectoryEntryKind::files, presetWildcard);
    sortByNameNaturally (files);

    for (const auto& file : files)
    {
        const int id = nextItemId++;
        target.addItem (id, file.getFileNameWithoutExtension(), true, id == currentIndex);
        presetPaths.add (file.getFullPathName());
    }
}

void ComboboxSubmenu::setCurrentIndex (int index)
{
    currentIndex = index;
    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
        if (item.getItem().itemID > 0 && item.getItem().itemID != openFolderItemId)
            item.getItem().isTicked = item.getItem().itemID == currentIndex;
}

juce::String ComboboxSubmenu::pathForIndex (int index) const
{
    return index > 0 && index < nextItemId ? presetPaths[index - 1] : juce::String();
}

void ComboboxSubmenu::showPreset (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

juce::String ComboboxSubmenu::toLocalPath (const juce::String& path)
{
    auto local = path.replaceCharacter ('\\', '/');
    for (char drive = 'C'; drive <= 'Z'; ++drive)
        local = local.replace (juce::String::charToString (drive) + ":", {});
    return local;
}

void ComboboxSubmenu::setPreset (const juce::String& path, bool textOnly, bool rebuildFirst)
{
    if (rebuildFirst)
        rebuildMenu (false);

    if (textOnly)
    {
        showPreset (path);
        return;
    }

    if (path == initPresetText)
    {
        // The built-in Init is no file of the menu: no item may stand for it, or saving and
        // deleting would act on a preset the user never chose.
        showPreset (initPresetText);
        setCurrentIndex (0);
    }
    else
    {
        const auto local = toLocalPath (path);
        showPreset (nameWithoutExtension (local));
        if (juce::File::isAbsolutePath (local) && juce::File (local).existsAsFile())
            setCurrentIndex (1 + presetPaths.indexOf (local));
    }

    if (!menuBuilt)
        rebuildMenu (false);
}

juce::String ComboboxSubmenu::getCurrentPresetPath() const
{
    return pathForIndex (currentIndex);
}

void ComboboxSubmenu::nextPreset()
{
    // While a deferred rebuild is pending no preset is current; the step then lands on the first.
    int index = juce::jmax (currentIndex, 0) + 1;
    if (index >= nextItemId)
        index = 1;
    selectItem (index, pathForIndex (index));
}

void ComboboxSubmenu::previousPreset()
{
    const int index = currentIndex == 1 || currentIndex - 1 < 0 ? nextItemId - 1 : currentIndex - 1;
    selectItem (index, pathForIndex (index));
}

void ComboboxSubmenu::selectItem (int index, const juce::String& chosenPath)
{
    const auto previousPath = getCurrentPresetPath();
    const auto previousText = label.getText();

    setCurrentIndex (index);
    rebuildMenu (false);

    // The item was numbered by the previous scan. When its file has gone since, the same number
    // now names another preset: the choice is dropped, the preset that was current stays current
    // (under its new number), and no change message asks the listener to load anything.
    if (chosenPath.isNotEmpty() && !presetPaths.contains (chosenPath))
    {
        setCurrentIndex (1 + presetPaths.indexOf (previousPath));
        showPreset (previousText);
        return;
    }

    setPreset (chosenPath, false, false);
    sendChangeMessage();
}

void ComboboxSubmenu::menuResult (int result)
{
    menuResult (result, presetPaths);
}

void ComboboxSubmenu::menuResult (int result, const juce::StringArray& shownPaths)
{
    if (result == 0)
        return;

    if (result == openFolderItemId)
    {
        if (openFolder)
            openFolder (settings.getPresetsFolder());
        return;
    }

    selectItem (result, result > 0 && result <= shownPaths.size() ? shownPaths[result - 1] : juce::String());
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maximumMenuColumns)
                             .withStandardItemHeight (menuItemHeight);
    // The paths go with the menu: a rescan while it is open must not change what an item stands for.
    menu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (menuFinished, this, presetPaths));
}

void ComboboxSubmenu::menuFinished (int result, ComboboxSubmenu* selector, juce::StringArray shownPaths)
{
    if (selector != nullptr)
        selector->menuResult (result, shownPaths);
}

void ComboboxSubmenu::resized()
{
    label.setBounds (getLocalBounds());
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::timerCallback()
{
    stopTimer();
    rebuildMenu (false);
}

} // namespace zarnik

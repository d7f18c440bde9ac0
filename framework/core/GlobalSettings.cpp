/*
 * Works out the maker's data folder from the environment, builds the subfolders and file paths
 * under it, and keeps the product and maker-wide settings as two XML documents held in memory.
 * Each folder getter rebuilds its path from getDataFolder on every call, so the environment is
 * read again and missing folders are created each time. The typed getters and setters go through
 * productDocument or globalDocument, which load a document, sorted, only when none is held. The
 * setters change only that document in memory and write the whole of it out only when asked.
 * getCustomSamplesPath always reloads from disk before reading.
 */
#include "framework/core/GlobalSettings.h"

#include "framework/core/OutsideXml.h"

namespace zarnik
{

namespace
{

constexpr const char* xdgDataHomeVariable = "XDG_DATA_HOME";
constexpr const char* homeVariable = "HOME";
constexpr const char* homeDataPath = "/.local/share/";
constexpr const char* fallbackDataPath = "~/.local/share/";

// These names begin with "/" so they can be appended straight to a full path. The last three also
// end with "/", so the product name becomes the last part of the path, as in ".../Presets/Orvane".
constexpr const char* settingsFolderName = "/Settings";
constexpr const char* tempFolderName = "/Temp";
constexpr const char* newsFolderName = "/News";
constexpr const char* presetsFolderName = "/Presets/";
constexpr const char* samplesFolderName = "/Samples/";
constexpr const char* languagesFolderName = "/Languages/";

constexpr const char* settingsExtension = ".zvs";
constexpr const char* productXmlExtension = ".zml";
constexpr const char* newsExtension = ".zvn";
// The leading "/" lets this be appended straight to the settings folder's path.
constexpr const char* globalSettingsFileName = "/Zentrova.zvs";

// Appended to the product name to make that file's root tag, so "Orvane" gives
// "Orvane_GLOBAL_SETTINGS".
constexpr const char* productRootTagSuffix = "_GLOBAL_SETTINGS";
constexpr const char* globalRootTag = "ZENTROVA_GLOBAL_SETTINGS";

// Only getCustomSamplesPath uses this; it removes every occurrence from the stored path.
constexpr const char* damagedSeparator = "||";

/** A path as a file without JUCE's absolute-path assertion: relative text is taken from the
    working folder, "~" from the home folder. */
juce::File fileFromPath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** The folder at path, or the target of path when it is a symbolic link. */
juce::File followLink (const juce::String& path)
{
    auto folder = fileFromPath (path);
    // Only the folder itself is tested for being a link.
    if (folder.isSymbolicLink())
        folder = folder.getLinkedTarget();
    return folder;
}

/** Follows a symbolic link and creates the folder with its parents when missing. A folder that
    cannot be created is returned all the same: file operations inside it then fail. */
juce::File followAndCreate (const juce::String& path)
{
    auto folder = followLink (path);
    // createDirectory also makes missing parents. Its result is ignored, so a failure shows up
    // only later, when file operations inside the folder fail.
    if (!folder.exists())
        folder.createDirectory();
    return folder;
}

/** A new element with the same tag and the attributes of source in name order, ignoring case. */
std::unique_ptr<juce::XmlElement> withSortedAttributes (const juce::XmlElement& source)
{
    juce::StringArray names;
    for (int i = 0; i < source.getNumAttributes(); ++i)
        names.add (source.getAttributeName (i));
    // The sort ignores case, so the names "b", "A" and "c" come out as "A", "b", "c". Only
    // attributes are copied, so child elements and text are lost.
    names.sort (true);

    auto sorted = std::make_unique<juce::XmlElement> (source.getTagName());
    // Setting attributes on a new element appends them, which keeps them in the sorted order.
    for (const auto& name : names)
        sorted->setAttribute (name, source.getStringAttribute (name));
    return sorted;
}

/** Reads a settings document, creating the file empty when missing. Never returns null: a file
    that gives no element yields an empty element with rootTag. The file may have been written or
    replaced by anyone, so it is read as outside text (parseOutsideXmlFile): a file that fails any of
    those checks gives no element either. */
std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file, const juce::String& rootTag,
                                                bool sortAttributes)
{
    if (!file.exists())
        file.create();

    // existsAsFile is false when a folder stands at the path, so nothing is parsed then.
    auto document = file.existsAsFile() ? parseOutsideXmlFile (file) : nullptr;
    if (document == nullptr)
        return std::make_unique<juce::XmlElement> (rootTag);

    // The parsed element is discarded here, and the rebuilt copy is returned in its place.
    if (sortAttributes)
        return withSortedAttributes (*document);
    return document;
}

/** Writes a settings document in JUCE's default text format. False when the file could not be
    written; a folder standing where the file should be is never replaced. */
bool writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    if (file.isDirectory())
        return false;
    // writeTo returns false when the file could not be written, and that becomes the caller's
    // result.
    return document.writeTo (file);
}

} // namespace

GlobalSettings::GlobalSettings (const juce::String& productNameWithoutBlanks,
                                const juce::String& makerNameWithoutBlanks)
    : productName (productNameWithoutBlanks)
    , makerName (makerNameWithoutBlanks)
{
}

GlobalSettings::~GlobalSettings() = default;

//==============================================================================
juce::File GlobalSettings::getDataFolder() const
{
    // Only leading whitespace is trimmed; trailing whitespace stays in the path. XDG_DATA_HOME="
    // /data" with maker "Zentrova" gives "/data/Zentrova".
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable (xdgDataHomeVariable, {}).trimStart();
    if (xdgDataHome.isNotEmpty())
        return followAndCreate (xdgDataHome + "/" + makerName);

    const auto home = juce::SystemStats::getEnvironmentVariable (homeVariable, {}).trimStart();
    if (home.isNotEmpty())
        return followAndCreate (home + homeDataPath + makerName);

    // Used when both variables are empty or unset. The leading "~" is resolved from the home
    // folder by fileFromPath.
    return followAndCreate (fallbackDataPath + makerName);
}

juce::File GlobalSettings::getSettingsFolder() const
{
    // Each call runs getDataFolder again, so a single getNewsFile call may create the data, Temp
    // and News folders in turn.
    return followAndCreate (getDataFolder().getFullPathName() + settingsFolderName);
}

juce::File GlobalSettings::getTempFolder() const
{
    return followAndCreate (getDataFolder().getFullPathName() + tempFolderName);
}

juce::File GlobalSettings::getNewsFolder() const
{
    return followAndCreate (getTempFolder().getFullPathName() + newsFolderName);
}

juce::File GlobalSettings::getPresetsFolder() const
{
    return followAndCreate (getDataFolder().getFullPathName() + presetsFolderName + productName);
}

juce::File GlobalSettings::getDefaultSamplesFolder() const
{
    return followAndCreate (getDataFolder().getFullPathName() + samplesFolderName + productName);
}

juce::File GlobalSettings::getLanguagesFolder (bool shared) const
{
    // Shared gives "<data>/Languages/" with its trailing "/"; otherwise the path ends in the
    // product name, as in "<data>/Languages/Orvane".
    return followAndCreate (getDataFolder().getFullPathName() + languagesFolderName +
                            (shared ? juce::String() : productName));
}

juce::File GlobalSettings::getProductSettingsFile() const
{
    // The file getters create the folders on the way but not the file itself; readDocument creates
    // the file when it is first read.
    return fileFromPath (getSettingsFolder().getFullPathName() + "/" + productName + settingsExtension);
}

juce::File GlobalSettings::getGlobalSettingsFile() const
{
    return fileFromPath (getSettingsFolder().getFullPathName() + globalSettingsFileName);
}

juce::File GlobalSettings::getProductXmlFile() const
{
    return fileFromPath (getSettingsFolder().getFullPathName() + "/" + productName + productXmlExtension);
}

juce::File GlobalSettings::getNewsFile() const
{
    return fileFromPath (getNewsFolder().getFullPathName() + "/" + productName + newsExtension);
}

//==============================================================================
juce::XmlElement& GlobalSettings::loadProductSettings (bool sortAttributes)
{
    // This replaces the held document, so any setter changes that were not saved are lost.
    productXml = readDocument (getProductSettingsFile(), productName + productRootTagSuffix, sortAttributes);
    return *productXml;
}

bool GlobalSettings::saveProductSettings()
{
    // When no document is held, productDocument loads one first, so this save writes the file's
    // own content back with its attributes sorted.
    return writeDocument (productDocument(), getProductSettingsFile());
}

juce::XmlElement& GlobalSettings::loadGlobalSettings (bool sortAttributes)
{
    globalXml = readDocument (getGlobalSettingsFile(), globalRootTag, sortAttributes);
    return *globalXml;
}

bool GlobalSettings::saveGlobalSettings()
{
    return writeDocument (globalDocument(), getGlobalSettingsFile());
}

juce::XmlElement& GlobalSettings::productDocument()
{
    // After the first load, later changes on disk stay unseen until loadProductSettings is called
    // again.
    if (productXml == nullptr)
        return loadProductSettings (true);
    return *productXml;
}

juce::XmlElement& GlobalSettings::globalDocument()
{
    if (globalXml == nullptr)
        return loadGlobalSettings (true);
    return *globalXml;
}

//==============================================================================
juce::String GlobalSettings::getString (const juce::String& key, const juce::String& defaultValue)
{
    return productDocument().getStringAttribute (key, defaultValue);
}

bool GlobalSettings::getBool (const juce::String& key, bool defaultValue)
{
    return productDocument().getBoolAttribute (key, defaultValue);
}

int GlobalSettings::getInt (const juce::String& key, int defaultValue)
{
    return productDocument().getIntAttribute (key, defaultValue);
}

double GlobalSettings::getDouble (const juce::String& key, double defaultValue)
{
    return productDocument().getDoubleAttribute (key, defaultValue);
}

bool GlobalSettings::setString (const juce::String& key, const juce::String& value, bool saveNow)
{
    productDocument().setAttribute (key, value);
    // Without saveNow the short-circuit skips the save and returns true.
    return !saveNow || saveProductSettings();
}

bool GlobalSettings::setInt (const juce::String& key, int value, bool saveNow)
{
    productDocument().setAttribute (key, value);
    return !saveNow || saveProductSettings();
}

bool GlobalSettings::setDouble (const juce::String& key, double value, bool saveNow)
{
    productDocument().setAttribute (key, value);
    return !saveNow || saveProductSettings();
}

//==============================================================================
juce::String GlobalSettings::getGlobalString (const juce::String& key, const juce::String& defaultValue)
{
    return globalDocument().getStringAttribute (key, defaultValue);
}

bool GlobalSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
    return globalDocument().getBoolAttribute (key, defaultValue);
}

int GlobalSettings::getGlobalInt (const juce::String& key, int defaultValue)
{
    return globalDocument().getIntAttribute (key, defaultValue);
}

double GlobalSettings::getGlobalDouble (const juce::String& key, double defaultValue)
{
    return globalDocument().getDoubleAttribute (key, defaultValue);
}

bool GlobalSettings::setGlobalString (const juce::String& key, const juce::String& value, bool saveNow)
{
    globalDocument().setAttribute (key, value);
    return !saveNow || saveGlobalSettings();
}

bool GlobalSettings::setGlobalInt (const juce::String& key, int value, bool saveNow)
{
    globalDocument().setAttribute (key, value);
    return !saveNow || saveGlobalSettings();
}

bool GlobalSettings::setGlobalDouble (const juce::String& key, double value, bool saveNow)
{
    globalDocument().setAttribute (key, value);
    return !saveNow || saveGlobalSettings();
}

//==============================================================================
juce::String GlobalSettings::getCustomSamplesPath()
{
    // Reloading picks up a path that another holder has saved, but it also throws away any unsaved
    // changes in this store's product document.
    auto path = loadProductSettings (true).getStringAttribute (customSamplesPathKey, {});

    if (path.contains (damagedSeparator))
    {
        path = path.replace (damagedSeparator, {});
        // "/a||/b" is stored as "/a/b". The result of the save is ignored, so the repaired path is
        // returned even when the save failed.
        setString (customSamplesPathKey, path, true);
    }

    return path;
}

juce::File GlobalSettings::getSamplesFolder()
{
    const auto customPath = getCustomSamplesPath();
    if (customPath.isNotEmpty())
        return followLink (customPath);
    return getDefaultSamplesFolder();
}

} // namespace zarnik

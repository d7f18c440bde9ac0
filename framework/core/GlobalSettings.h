#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zarnik
{

/**
    The maker's per-user data folders and the two XML settings files.

    All user data lives in one data folder of the maker: $XDG_DATA_HOME/<maker> when XDG_DATA_HOME is
    set, otherwise $HOME/.local/share/<maker>. Inside it are "Settings" (the settings files), "Temp"
    (with "News", the cached news file), the presets folder and the default samples folder. Every
    folder getter follows a symbolic link to its target and creates a missing folder with its parents.

    Two settings documents are kept: one for the product (<product>.zvs, root tag
    "<product>_GLOBAL_SETTINGS") and one shared by all of the maker's products (Zentrova.zvs, root tag
    "ZENTROVA_GLOBAL_SETTINGS"). Each stores every setting as an attribute of its root element;
    booleans are written as the integers 0 and 1. A load re-reads the file and rebuilds the root with
    its attributes sorted by name (ignoring case); a setter replaces an attribute in place or appends
    a new one; a save writes the whole document. Several holders may keep their own store on the same
    files: to change a setting without losing what others wrote, load, set, then save.

    Threading: message thread only. Loading, saving and the folder getters touch the file system and
    may allocate; none of this may run on the audio thread. No lock is taken, and no lock protects the
    files across holders: the last save of a file wins.
*/
class GlobalSettings
{
public:
    //==============================================================================
    /** Product file: window size factor, double, read clamped to [0.5, 2.0]; default 1.0. */
    static constexpr const char* windowSizeKey = "WindowSize";
    /** Product file: artwork brightness, double, read clamped to [-0.5, 0.5]; default 0. */
    static constexpr const char* brightnessKey = "Brightness";
    /** Product file: artwork contrast, double, read clamped to [-0.5, 0.5]; default 0. */
    static constexpr const char* contrastKey = "Contrast";
    /** Product file: the click sound of the gong picture, boolean written as int; default true. */
    static constexpr const char* caseSoundKey = "CaseSound";
    /** Product file: convolution tail block size in samples, int; below 1 means 8192 (the default). */
    static constexpr const char* tailBlockSizeKey = "TailBlockSize";
    /** Product file: a user-chosen samples folder, string; default empty. */
    static constexpr const char* customSamplesPathKey = "CustomSamplesPath";
    /** Maker-wide file: left-handed mouse, boolean written as int; default false. */
    static constexpr const char* leftHandedMouseKey = "ZV-LHMouse";
    /** Maker-wide file: OpenGL drawing of the window, boolean written as int; default false. */
    static constexpr const char* accelerateGuiKey = "ZV-AccelerateGUI";
    /** Maker-wide file: news notifications on or off, boolean written as int; default true. The one
        key for this setting: the news check, the notifications button and the options menu all read
        it, and the options menu writes it. */
    static constexpr const char* notificationsEnabledKey = "ZV-pn1";

    //==============================================================================
    /** Creates a store for a product and its maker. Both names are used in paths and tags as given,
        so holders pass them with their blanks removed ("Orvane", "Zentrova"). Touches no file. */
    GlobalSettings (const juce::String& productNameWithoutBlanks, const juce::String& makerNameWithoutBlanks);

    /** Releases both documents; saves nothing. */
    ~GlobalSettings();

    /** The product name this store was created with. */
    const juce::String& getProductName() const noexcept { return productName; }

    /** The maker name this store was created with. */
    const juce::String& getMakerName() const noexcept { return makerName; }

    //==============================================================================
    /** The maker's data folder: $XDG_DATA_HOME/<maker> when XDG_DATA_HOME is non-empty after leading
        whitespace, else $HOME/.local/share/<maker> when HOME is, else ~/.local/share/<maker>.
        Follows a symbolic link and creates the folder when missing. */
    juce::File getDataFolder() const;

    /** Data folder + "/Settings"; followed and created. */
    juce::File getSettingsFolder() const;

    /** Data folder + "/Temp"; followed and created. */
    juce::File getTempFolder() const;

    /** Temporary folder + "/News"; followed and created. */
    juce::File getNewsFolder() const;

    /** Data folder + "/Presets/" + product name; followed and created. */
    juce::File getPresetsFolder() const;

    /** Data folder + "/Samples/" + product name; followed and created. */
    juce::File getDefaultSamplesFolder() const;

    /** Data folder + "/Languages/", followed by the product name unless the folder shared by all of
        the maker's products is asked for; followed and created. */
    juce::File getLanguagesFolder (bool shared) const;

    /** Settings folder + "/" + product name + ".zvs". */
    juce::File getProductSettingsFile() const;

    /** Settings folder + "/Zentrova.zvs", shared by all of the maker's products. */
    juce::File getGlobalSettingsFile() const;

    /** Settings folder + "/" + product name + ".zml". */
    juce::File getProductXmlFile() const;

    /** News folder + "/" + product name + ".zvn": the cached news file. */
    juce::File getNewsFile() const;

    //==============================================================================
    /** Re-reads the product settings file, creating it empty when missing, and replaces the document
        held. A missing, empty or malformed file, or one that fails the checks of outside text
        (zarnik::parseOutsideXmlFile), gives an empty root element, so every getter then returns its
        default. With sortAttributes the root is rebuilt with its attributes in name
        order, ignoring case (child elements are dropped). Returns the document held; never null. */
    juce::XmlElement& loadProductSettings (bool sortAttributes);

    /** Writes the product document to its file (XML declaration, UTF-8, attributes wrapped at 60
        columns, CR LF line ends), loading it first when none is held. Returns false when the file
        could not be written. */
    bool saveProductSettings();

    /** As loadProductSettings, for the maker-wide file. */
    juce::XmlElement& loadGlobalSettings (bool sortAttributes);

    /** As saveProductSettings, for the maker-wide file. */
    bool saveGlobalSettings();

    //==============================================================================
    // Product file. A getter reads the document in memory (loading it, sorted, only when none is
    // held) and never saves; call loadProductSettings first for fresh values from disk. A setter
    // replaces the attribute or appends it and, with saveNow, saves the file; it returns false only
    // when that save failed.

    /** The text of key, or defaultValue when absent. */
    juce::String getString (const juce::String& key, const juce::String& defaultValue);
    /** True when the text of key starts, after whitespace, with 1, t, T, y or Y; defaultValue when
        absent. */
    bool getBool (const juce::String& key, bool defaultValue);
    /** The integer value of key, or defaultValue when absent. */
    int getInt (const juce::String& key, int defaultValue);
    /** The double value of key, or defaultValue when absent. */
    double getDouble (const juce::String& key, double defaultValue);

    /** Sets key to a text. */
    bool setString (const juce::String& key, const juce::String& value, bool saveNow);
    /** Sets key to an integer; booleans are stored this way, as 0 or 1. */
    bool setInt (const juce::String& key, int value, bool saveNow);
    /** Sets key to a double in JUCE's attribute text form. */
    bool setDouble (const juce::String& key, double value, bool saveNow);

    //==============================================================================
    // Maker-wide file: the same contracts as the product file's accessors.

    /** The text of key in the maker-wide file, or defaultValue when absent. */
    juce::String getGlobalString (const juce::String& key, const juce::String& defaultValue);
    /** A boolean of the maker-wide file, read as getBool reads it. */
    bool getGlobalBool (const juce::String& key, bool defaultValue);
    /** The integer value of key in the maker-wide file, or defaultValue when absent. */
    int getGlobalInt (const juce::String& key, int defaultValue);
    /** The double value of key in the maker-wide file, or defaultValue when absent. */
    double getGlobalDouble (const juce::String& key, double defaultValue);

    /** Sets key in the maker-wide file to a text. */
    bool setGlobalString (const juce::String& key, const juce::String& value, bool saveNow);
    /** Sets key in the maker-wide file to an integer (booleans as 0 or 1). */
    bool setGlobalInt (const juce::String& key, int value, bool saveNow);
    /** Sets key in the maker-wide file to a double. */
    bool setGlobalDouble (const juce::String& key, double value, bool saveNow);

    //==============================================================================
    /** Reloads the product file and returns "CustomSamplesPath" (empty by default). A value holding
        "||" is repaired: every "||" is removed and the repaired text is stored and saved. */
    juce::String getCustomSamplesPath();

    /** The custom samples folder when one is set (a symbolic link followed, the folder not created),
        otherwise the default samples folder. */
    juce::File getSamplesFolder();

private:
    juce::XmlElement& productDocument();
    juce::XmlElement& globalDocument();

    juce::String productName;
    juce::String makerName;
    std::unique_ptr<juce::XmlElement> productXml;
    std::unique_ptr<juce::XmlElement> globalXml;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSettings)
};

} // namespace zarnik

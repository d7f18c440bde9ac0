/*
 * Tests GlobalSettings inside a temporary folder that each test makes for itself. The fixture
 * points XDG_DATA_HOME and HOME at "xdg" and "home" folders under that root, and
 * ScopedUserEnvironment puts the outer values back afterwards. Each test builds one or more
 * GlobalSettings from the product and maker names, then either calls setters with a save flag or
 * calls load and save directly. It then checks the result in two ways: by parsing the written file
 * with juce::XmlDocument, or by building a fresh GlobalSettings that reads the file again. Because
 * getters work on a copy held in memory, tests that need the file's current content use a new
 * instance or reload.
 */
#include "framework/core/GlobalSettings.h"
#include "tests/support/HostileStateText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace
{

using zarnik::GlobalSettings;

// Besides the file names, the tests expect these names in the root tags: the product file's tag is
// the product name plus "_GLOBAL_SETTINGS", and the global file's tag is the maker name in
// capitals plus the same suffix.
constexpr const char* productName = "Orvane";
constexpr const char* makerName = "Zentrova";

/** Remembers XDG_DATA_HOME and HOME and puts them back when it goes. */
class ScopedUserEnvironment
{
public:
    // As a fixture member this runs before SetUp changes anything, so it records the values from
    // outside the test.
    ScopedUserEnvironment()
        : xdg (read ("XDG_DATA_HOME"))
        , home (read ("HOME"))
    {
    }

    // A remembered nullopt unsets the variable again, so a variable that was absent before the
    // test does not come back as an empty string.
    ~ScopedUserEnvironment()
    {
        restore ("XDG_DATA_HOME", xdg);
        restore ("HOME", home);
    }

    /** Sets a variable, or removes it when no value is given. */
    static void set (const char* name, const std::optional<juce::String>& value)
    {
        // An empty string still sets the variable, which is not the same as unset. The data-folder
        // test depends on this, because it has separate "empty" and "unset" cases; the overwrite
        // flag 1 replaces any value already there.
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    static std::optional<juce::String> read (const char* name)
    {
        // getenv gives null only for an unset variable. A variable set to "" becomes an empty
        // String here, not nullopt, so it is restored as set-but-empty.
        if (const auto* value = std::getenv (name))
            return juce::String (value);
        return std::nullopt;
    }

    // Same as set: a stored nullopt unsets the variable, and a stored value sets it back.
    static void restore (const char* name, const std::optional<juce::String>& value) { set (name, value); }

    // Values seen at construction; nullopt means the variable was absent.
    std::optional<juce::String> xdg;
    std::optional<juce::String> home;
};

/** Each test gets its own folder with "xdg" and "home" in it, and the environment pointed at them. */
class GlobalSettingsTest : public ::testing::Test
{
protected:
    // A fatal ASSERT here stops the test body from running, so no test writes outside the
    // temporary root.
    void SetUp() override
    {
        root = juce::File (orvane::test::makeTemporaryFolder ("orvane-settings-test"));
        ASSERT_TRUE (root.isDirectory());
        xdg = root.getChildFile ("xdg");
        home = root.getChildFile ("home");
        ASSERT_TRUE (xdg.createDirectory());
        ASSERT_TRUE (home.createDirectory());
        // Every test builds its GlobalSettings after these calls, so the data folder is looked up
        // under this test's own folders and never under the real user's.
        ScopedUserEnvironment::set ("XDG_DATA_HOME", xdg.getFullPathName());
        ScopedUserEnvironment::set ("HOME", home.getFullPathName());
    }

    // The error_code overload keeps a failure here from throwing during teardown. Giving the owner
    // full rights on the root first lets deleteRecursively remove it, even after a test has
    // changed permissions.
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::permissions (root.getFullPathName().toStdString(), std::filesystem::perms::owner_all,
                                      std::filesystem::perm_options::add, error);
        root.deleteRecursively();
    }

    // These paths are what the tests expect whenever XDG_DATA_HOME is set: <xdg>/<maker>, with the
    // settings files in its Settings subfolder.
    juce::File xdgDataFolder() const { return xdg.getChildFile (makerName); }
    juce::File productFile() const { return xdgDataFolder().getChildFile ("Settings/Orvane.zvs"); }
    juce::File globalFile() const { return xdgDataFolder().getChildFile ("Settings/Zentrova.zvs"); }

    // Returns attribute names in file order. A missing or unparsable file gives an empty vector,
    // so a comparison fails cleanly instead of dereferencing null.
    static std::vector<juce::String> attributeNamesIn (const juce::File& file)
    {
        std::vector<juce::String> names;
        if (auto xml = juce::XmlDocument::parse (file))
            for (int i = 0; i < xml->getNumAttributes(); ++i)
                names.push_back (xml->getAttributeName (i));
        return names;
    }

    // Declared first, so it is built before SetUp sets the environment and destroyed after
    // TearDown has deleted the root.
    ScopedUserEnvironment environment;
    juce::File root, xdg, home;
};

//==============================================================================
struct DataFolderCase
{
    const char* description;
    // A set value that has no "@" in it, such as "   ", is used exactly as written.
    std::optional<const char*> xdgValue;  // nullopt: unset; "@" stands for the test's xdg folder
    std::optional<const char*> homeValue; // nullopt: unset; "@" stands for the test's home folder
    // True expects the data folder to be <xdg>/<maker>; false expects <home>/.local/share/<maker>.
    bool expectUnderXdg;
};

// XDG_DATA_HOME counts only when it holds more than blanks. Empty, blank-only or unset values all
// fall back to HOME.
TEST_F (GlobalSettingsTest, DataFolderComesFromXdgDataHomeElseFromHome)
{
    // In the last case " \t@" becomes " \t<xdg path>", and the test still expects the xdg folder,
    // so the leading blanks must not end up in the path.
    const DataFolderCase cases[] = {
        { "XDG_DATA_HOME set", "@", "@", true },
        { "XDG_DATA_HOME blanks only", "   ", "@", false },
        { "XDG_DATA_HOME empty", "", "@", false },
        { "XDG_DATA_HOME unset", std::nullopt, "@", false },
        { "XDG_DATA_HOME with leading blanks", " \t@", "@", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Replaces "@" with the folder's full path. For example, "@" with the xdg folder becomes
        // "<root>/xdg".
        auto resolve = [] (const char* value, const juce::File& folder)
        { return juce::String (value).replace ("@", folder.getFullPathName()); };
        // Both branches are wrapped so that the conditional has one type,
        // std::optional<juce::String>.
        ScopedUserEnvironment::set ("XDG_DATA_HOME", c.xdgValue.has_value()
                                                         ? std::optional (resolve (*c.xdgValue, xdg))
                                                         : std::nullopt);
        ScopedUserEnvironment::set (
            "HOME", c.homeValue.has_value() ? std::optional (resolve (*c.homeValue, home)) : std::nullopt);

        // A new instance for each case, because the folder depends on the environment set just
        // above.
        GlobalSettings settings (productName, makerName);
        const auto expected =
            c.expectUnderXdg ? xdg.getChildFile ("Zentrova") : home.getChildFile (".local/share/Zentrova");

        EXPECT_EQ (settings.getDataFolder(), expected);
        // Construction alone creates nothing (see ConstructionTouchesNoFile), so the test expects
        // asking for the data folder to create it.
        EXPECT_TRUE (expected.isDirectory());
        EXPECT_EQ (settings.getProductSettingsFile(), expected.getChildFile ("Settings/Orvane.zvs"));
    }
}

// Each folder getter is expected to return a path under the data folder and to create that folder.
TEST_F (GlobalSettingsTest, EveryFolderAndFileLiesInTheDataFolder)
{
    GlobalSettings settings (productName, makerName);
    const auto data = xdgDataFolder();

    struct FolderCase
    {
        const char* description;
        juce::File actual;
        juce::String relativePath;
    };

    const FolderCase folders[] = {
        { "data", settings.getDataFolder(), "" },
        { "settings", settings.getSettingsFolder(), "Settings" },
        { "temp", settings.getTempFolder(), "Temp" },
        { "news", settings.getNewsFolder(), "Temp/News" },
        { "presets", settings.getPresetsFolder(), "Presets/Orvane" },
        { "default samples", settings.getDefaultSamplesFolder(), "Samples/Orvane" },
        { "product languages", settings.getLanguagesFolder (false), "Languages/Orvane" },
        { "shared languages", settings.getLanguagesFolder (true), "Languages" },
    };

    for (const auto& f : folders)
    {
        SCOPED_TRACE (f.description);
        // An empty relative path stands for the data folder itself.
        const auto expected = f.relativePath.isEmpty() ? data : data.getChildFile (f.relativePath);
        EXPECT_EQ (f.actual, expected);
        EXPECT_TRUE (expected.isDirectory());
    }

    EXPECT_EQ (settings.getProductSettingsFile(), data.getChildFile ("Settings/Orvane.zvs"));
    EXPECT_EQ (settings.getGlobalSettingsFile(), data.getChildFile ("Settings/Zentrova.zvs"));
    // The XML file sits next to the product settings file, with the extension "zml" in place of
    // "zvs".
    EXPECT_EQ (settings.getProductXmlFile(), data.getChildFile ("Settings/Orvane.zml"));
    EXPECT_EQ (settings.getNewsFile(), data.getChildFile ("Temp/News/Orvane.zvn"));
    EXPECT_TRUE (settings.getPresetsFolder().getFullPathName().endsWith (productName));
}

// SetUp creates only <root>/xdg, so <xdg>/<maker> can exist here only if construction created it.
TEST_F (GlobalSettingsTest, ConstructionTouchesNoFile)
{
    GlobalSettings settings (productName, makerName);
    EXPECT_FALSE (xdgDataFolder().exists());
}

TEST_F (GlobalSettingsTest, SymlinkedDataFolderPutsEverythingInTheTarget)
{
    const auto target = root.getChildFile ("elsewhere");
    ASSERT_TRUE (target.createDirectory());
    // JUCE's createSymbolicLink is called on the target and takes the link's path, so
    // <xdg>/<maker> becomes a link that points at "elsewhere".
    ASSERT_TRUE (target.createSymbolicLink (xdgDataFolder(), false));

    GlobalSettings settings (productName, makerName);
    EXPECT_TRUE (settings.setInt (GlobalSettings::caseSoundKey, 0, true));
    EXPECT_TRUE (settings.setGlobalInt (GlobalSettings::leftHandedMouseKey, 1, true));
    // Called only so that it creates the presets folder.
    settings.getPresetsFolder();

    EXPECT_TRUE (target.getChildFile ("Settings/Orvane.zvs").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Settings/Zentrova.zvs").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Presets/Orvane").isDirectory());
    // Writing through the link must not replace it with a real folder.
    EXPECT_TRUE (xdgDataFolder().isSymbolicLink());
}

TEST_F (GlobalSettingsTest, SymlinkToAMissingFolderCreatesTheTarget)
{
    const auto target = root.getChildFile ("not-yet/there");
    // The link points at "not-yet/there", which does not exist and whose parent is missing too.
    // The save is expected to create the whole chain through the link.
    ASSERT_TRUE (target.createSymbolicLink (xdgDataFolder(), false));

    GlobalSettings settings (productName, makerName);
    EXPECT_TRUE (settings.saveProductSettings());
    EXPECT_TRUE (target.getChildFile ("Settings/Orvane.zvs").existsAsFile());
}

//==============================================================================
TEST_F (GlobalSettingsTest, FileIsWrittenInJucesDefaultXmlFormat)
{
    // Loading first gives the settings a root element. The setters below pass false, so they only
    // change memory, and the single save writes all five values together.
    GlobalSettings settings (productName, makerName);
    settings.loadProductSettings (true);
    settings.setDouble (GlobalSettings::windowSizeKey, 1.5, false);
    settings.setDouble (GlobalSettings::brightnessKey, 0.25, false);
    settings.setInt (GlobalSettings::caseSoundKey, 1, false);
    settings.setDouble (GlobalSettings::contrastKey, -0.5, false);
    settings.setInt (GlobalSettings::tailBlockSizeKey, 8192, false);
    ASSERT_TRUE (settings.saveProductSettings());

    // The attributes stay in the order they were set; a line wraps once it has passed 60 columns,
    // continuing under the first attribute.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Orvane_GLOBAL_SETTINGS WindowSize=\"1.5\" Brightness=\"0.25\" CaseSound=\"1\""
        " Contrast=\"-0.5\"\r\n"
        "                        TailBlockSize=\"8192\"/>\r\n";
    // Compares the whole text, including the CRLF line ends. The continuation line is indented 24
    // spaces: one for "<", 22 for the tag name and one for the space after it.
    EXPECT_EQ (productFile().loadFileAsString(), expected);

    // A global setter with save set to true writes the maker's file, whose tag is the maker name
    // in capitals.
    ASSERT_TRUE (settings.setGlobalInt (GlobalSettings::accelerateGuiKey, 1, true));
    EXPECT_EQ (globalFile().loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                "\r\n"
                                                "<ZENTROVA_GLOBAL_SETTINGS ZV-AccelerateGUI=\"1\"/>\r\n");
}

TEST_F (GlobalSettingsTest, SuccessiveWritersKeepNameOrderExceptForNewKeys)
{
    {
        // Each writer lives in its own block, so it is gone before the file is inspected.
        GlobalSettings first (productName, makerName);
        first.loadProductSettings (true);
        ASSERT_TRUE (first.setDouble (GlobalSettings::windowSizeKey, 1.25, true));
    }
    EXPECT_EQ (attributeNamesIn (productFile()), (std::vector<juce::String>{ "WindowSize" }));

    {
        GlobalSettings second (productName, makerName);
        second.loadProductSettings (true);
        ASSERT_TRUE (second.setDouble (GlobalSettings::contrastKey, 0.1, true));
    }
    EXPECT_EQ (attributeNamesIn (productFile()), (std::vector<juce::String>{ "WindowSize", "Contrast" }));

    {
        // Loading with sorting reorders the names already in the file, while a new key is added at
        // the end. The second writer sees WindowSize and appends Contrast. The third loads them
        // sorted as Contrast, WindowSize and appends Brightness.
        GlobalSettings third (productName, makerName);
        third.loadProductSettings (true);
        ASSERT_TRUE (third.setDouble (GlobalSettings::brightnessKey, -0.1, true));
    }
    EXPECT_EQ (attributeNamesIn (productFile()),
               (std::vector<juce::String>{ "Contrast", "WindowSize", "Brightness" }));

    // The reader never calls load, so the first get must read the file on its own.
    GlobalSettings reader (productName, makerName);
    EXPECT_DOUBLE_EQ (reader.getDouble (GlobalSettings::windowSizeKey, 1.0), 1.25);
    EXPECT_DOUBLE_EQ (reader.getDouble (GlobalSettings::contrastKey, 0.0), 0.1);
    EXPECT_DOUBLE_EQ (reader.getDouble (GlobalSettings::brightnessKey, 0.0), -0.1);
}

TEST_F (GlobalSettingsTest, SortingIgnoresCaseAndUnsortedLoadKeepsFileOrder)
{
    ASSERT_TRUE (productFile().create());
    ASSERT_TRUE (
        productFile().replaceWithText ("<Orvane_GLOBAL_SETTINGS b=\"2\" C=\"3\" a=\"1\" B0=\"4\"/>"));

    GlobalSettings settings (productName, makerName);

    // Without sorting, the attributes come back in the order they appear in the file.
    auto& unsorted = settings.loadProductSettings (false);
    ASSERT_EQ (unsorted.getNumAttributes(), 4);
    EXPECT_EQ (unsorted.getAttributeName (0), "b");
    EXPECT_EQ (unsorted.getAttributeName (2), "a");

    // Loading again on the same instance reads the file again, this time sorted without regard to
    // case, with "B0" placed after "b".
    auto& sorted = settings.loadProductSettings (true);
    ASSERT_EQ (sorted.getNumAttributes(), 4);
    const char* expectedOrder[] = { "a", "b", "B0", "C" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (sorted.getAttributeName (i), expectedOrder[i]);
    EXPECT_EQ (sorted.getTagName(), "Orvane_GLOBAL_SETTINGS");
    EXPECT_EQ (sorted.getIntAttribute ("B0"), 4);
}

TEST_F (GlobalSettingsTest, SettersReplaceInPlaceAndAppendNewKeys)
{
    GlobalSettings settings (productName, makerName);
    // These three values are held only in memory. The reload below replaces them, because nothing
    // has been written yet.
    settings.setInt ("First", 1, false);
    settings.setInt ("Second", 2, false);
    settings.setInt ("First", 3, false);

    auto& xml = settings.loadProductSettings (true); // nothing saved yet: the file is empty
    EXPECT_EQ (xml.getNumAttributes(), 0);

    // Setting "Zed" again changes it where it stands instead of moving it to the end. The save
    // does not sort, so the file reads Zed, Alpha.
    settings.setInt ("Zed", 1, false);
    settings.setInt ("Alpha", 2, false);
    settings.setInt ("Zed", 5, true);
    EXPECT_EQ (attributeNamesIn (productFile()), (std::vector<juce::String>{ "Zed", "Alpha" }));
    EXPECT_EQ (settings.getInt ("Zed", 0), 5);
}

//==============================================================================
struct BoolCase
{
    const char* text; // nullptr: attribute absent
    bool defaultValue;
    // For an absent attribute this equals defaultValue. For a present one, defaultValue is set to
    // the opposite of expected, so returning the default would fail.
    bool expected;
};

// The table matches a rule on the first character after leading blanks: 1, y or t in either case
// reads as true, and anything else reads as false. For example, "  y" gives true and "2" gives
// false. Only an absent attribute uses the default.
TEST_F (GlobalSettingsTest, BooleansFollowJucesAttributeRule)
{
    ASSERT_TRUE (productFile().getParentDirectory().createDirectory());

    const BoolCase cases[] = {
        { "0", true, false },      { "1", false, true },    { "yes", false, true }, { "Yes", false, true },
        { "true", false, true },   { "True", false, true }, { "  y", false, true }, { "no", true, false },
        { "false", true, false },  { "", true, false },     { "2", true, false },   { nullptr, true, true },
        { nullptr, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text == nullptr ? juce::String ("(absent)") : "\"" + juce::String (c.text) + "\"");

        // Both files are rewritten for every case, so a value from the previous case cannot
        // remain.
        juce::XmlElement product ("Orvane_GLOBAL_SETTINGS");
        juce::XmlElement global ("ZENTROVA_GLOBAL_SETTINGS");
        if (c.text != nullptr)
        {
            product.setAttribute (GlobalSettings::caseSoundKey, c.text);
            global.setAttribute (GlobalSettings::notificationsEnabledKey, c.text);
        }
        ASSERT_TRUE (product.writeTo (productFile()));
        ASSERT_TRUE (global.writeTo (globalFile()));

        // A fresh instance for each case, since an older one would keep reading the copy it
        // already holds.
        GlobalSettings settings (productName, makerName);
        EXPECT_EQ (settings.getBool (GlobalSettings::caseSoundKey, c.defaultValue), c.expected);
        EXPECT_EQ (settings.getGlobalBool (GlobalSettings::notificationsEnabledKey, c.defaultValue),
                   c.expected);
    }
}

TEST_F (GlobalSettingsTest, TypedValuesRoundTripThroughTheFiles)
{
    {
        GlobalSettings writer (productName, makerName);
        // The value holds <, >, & and quotes, which XML must escape on write; reading must restore
        // them exactly.
        EXPECT_TRUE (writer.setString (GlobalSettings::customSamplesPathKey, "/a b/<c>&\"d\"", false));
        EXPECT_TRUE (writer.setInt (GlobalSettings::tailBlockSizeKey, -5, false));
        // One save writes the product values set without saving above it, and the global save
        // below does the same for the global file.
        EXPECT_TRUE (writer.setDouble (GlobalSettings::windowSizeKey, 0.75, true));
        EXPECT_TRUE (writer.setGlobalString ("ZV-Text", "x y", false));
        EXPECT_TRUE (writer.setGlobalDouble ("ZV-Double", -1.0e-7, false));
        EXPECT_TRUE (writer.setGlobalInt (GlobalSettings::notificationsEnabledKey, 0, true));
    }

    GlobalSettings reader (productName, makerName);
    EXPECT_EQ (reader.getString (GlobalSettings::customSamplesPathKey, {}), "/a b/<c>&\"d\"");
    EXPECT_EQ (reader.getInt (GlobalSettings::tailBlockSizeKey, 8192), -5); // readers apply the rules
    EXPECT_DOUBLE_EQ (reader.getDouble (GlobalSettings::windowSizeKey, 1.0), 0.75);
    EXPECT_EQ (reader.getGlobalString ("ZV-Text", {}), "x y");
    EXPECT_DOUBLE_EQ (reader.getGlobalDouble ("ZV-Double", 0.0), -1.0e-7);
    EXPECT_EQ (reader.getGlobalInt (GlobalSettings::notificationsEnabledKey, 1), 0);
    EXPECT_FALSE (reader.getGlobalBool (GlobalSettings::notificationsEnabledKey, true));

    // Absent keys give the defaults, in either file.
    EXPECT_EQ (reader.getString ("Missing", "fallback"), "fallback");
    EXPECT_EQ (reader.getInt ("Missing", 7), 7);
    EXPECT_DOUBLE_EQ (reader.getDouble ("Missing", 2.5), 2.5);
    EXPECT_EQ (reader.getGlobalString ("Missing", "g"), "g");
    EXPECT_EQ (reader.getGlobalInt ("Missing", -3), -3);
    EXPECT_DOUBLE_EQ (reader.getGlobalDouble ("Missing", 0.5), 0.5);
}

// holder loads a copy before other writes. It keeps returning the default 1.0 until the explicit
// reload picks up 2.0.
TEST_F (GlobalSettingsTest, GettersReadTheCopyInMemoryUntilReloaded)
{
    GlobalSettings holder (productName, makerName);
    GlobalSettings other (productName, makerName);

    EXPECT_DOUBLE_EQ (holder.getDouble (GlobalSettings::windowSizeKey, 1.0), 1.0);
    ASSERT_TRUE (other.setDouble (GlobalSettings::windowSizeKey, 2.0, true));

    EXPECT_DOUBLE_EQ (holder.getDouble (GlobalSettings::windowSizeKey, 1.0), 1.0);
    holder.loadProductSettings (true);
    EXPECT_DOUBLE_EQ (holder.getDouble (GlobalSettings::windowSizeKey, 1.0), 2.0);
}

TEST_F (GlobalSettingsTest, ReloadBeforeWritingKeepsOtherHoldersKeys)
{
    GlobalSettings window (productName, makerName);
    GlobalSettings menu (productName, makerName);
    window.loadProductSettings (true);
    menu.loadProductSettings (true);

    ASSERT_TRUE (menu.setInt (GlobalSettings::caseSoundKey, 0, true));

    // window reloads so its copy includes menu's CaseSound before its save writes the file.
    window.loadProductSettings (true);
    ASSERT_TRUE (window.setDouble (GlobalSettings::windowSizeKey, 1.5, true));

    GlobalSettings reader (productName, makerName);
    EXPECT_FALSE (reader.getBool (GlobalSettings::caseSoundKey, true));
    EXPECT_DOUBLE_EQ (reader.getDouble (GlobalSettings::windowSizeKey, 1.0), 1.5);
}

//==============================================================================
struct BadFileCase
{
    const char* description;
    const char* content; // nullptr: no file at all
};

// Each case starts from a deleted file. Loading is expected to leave a file on disk and to give an
// empty element with the right tag. The first save then rewrites the file as valid XML.
TEST_F (GlobalSettingsTest, MissingEmptyOrMalformedFileGivesDefaultsAndIsReplacedAtSave)
{
    const BadFileCase cases[] = {
        { "missing", nullptr },
        { "empty", "" },
        { "garbage", "this is { not xml at all ]]>" },
        { "declaration only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        productFile().deleteFile();
        if (c.content != nullptr)
        {
            ASSERT_TRUE (productFile().create());
            ASSERT_TRUE (productFile().replaceWithText (c.content));
        }

        GlobalSettings settings (productName, makerName);
        auto& xml = settings.loadProductSettings (true);
        // Holds for the missing case too, so loading creates the file when none exists.
        EXPECT_TRUE (productFile().existsAsFile());
        EXPECT_EQ (xml.getTagName(), "Orvane_GLOBAL_SETTINGS");
        EXPECT_EQ (xml.getNumAttributes(), 0);
        EXPECT_DOUBLE_EQ (settings.getDouble (GlobalSettings::windowSizeKey, 1.0), 1.0);
        EXPECT_TRUE (settings.getBool (GlobalSettings::caseSoundKey, true));

        ASSERT_TRUE (settings.setInt (GlobalSettings::caseSoundKey, 0, true));
        auto written = juce::XmlDocument::parse (productFile());
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getTagName(), "Orvane_GLOBAL_SETTINGS");
        EXPECT_EQ (written->getNumAttributes(), 1);
        EXPECT_EQ (written->getStringAttribute (GlobalSettings::caseSoundKey), "0");
    }
}

TEST_F (GlobalSettingsTest, ReferencesToNoCharacterOrDeepNestingMakeAMalformedFile)
{
    // A settings file may come from anywhere (a copied home folder, another program). A reference
    // that names no character would reach the window's settings and the news check's address as
    // bytes that are not UTF-8; deep nesting would overflow the parser's stack.
    const auto document = [] (const juce::String& tag, const std::string& value, const std::string& inside)
    {
        // The value goes into CustomSamplesPath next to a valid WindowSize. The expected zero
        // attributes therefore show that the whole file is rejected, not just the bad attribute.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + tag.toStdString() +
               " CustomSamplesPath=\"/x/" + value + "\" WindowSize=\"1.5\">" + inside + "</" +
               tag.toStdString() + ">\r\n";
    };
    std::vector<std::pair<std::string, std::string>> malformed;
    // The references come from the shared test support list and are used here exactly as given.
    for (const auto& reference : orvane::test::badCharacterReferences)
        malformed.emplace_back (reference.reference, "");
    std::string nesting;
    // 50000 unclosed <a> elements, which also leave the document out of balance.
    for (int i = 0; i < 50000; ++i)
        nesting += "<a>";
    malformed.emplace_back ("deep", nesting);

    const std::pair<juce::File, juce::String> files[] = { { productFile(), "Orvane_GLOBAL_SETTINGS" },
                                                          { globalFile(), "ZENTROVA_GLOBAL_SETTINGS" } };
    // Both files must go through the same rejection, each checked with its own loader.
    for (const auto& [file, tag] : files)
    {
        for (const auto& [value, inside] : malformed)
        {
            // Only the first 12 characters of the value go into the trace, so the long nesting
            // string stays readable.
            SCOPED_TRACE (file.getFileName() + " " + juce::String (value.substr (0, 12)));
            const auto text = document (tag, value, inside);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

            GlobalSettings settings (productName, makerName);
            auto& xml = file == productFile() ? settings.loadProductSettings (true)
                                              : settings.loadGlobalSettings (true);
            EXPECT_EQ (xml.getTagName(), tag);
            EXPECT_EQ (xml.getNumAttributes(), 0);
        }

        // A reference that does name a character is still accepted: &#xE9; decodes to the two
        // UTF-8 bytes of U+00E9, and WindowSize reads normally next to it.
        SCOPED_TRACE (file.getFileName() + " e acute");
        const auto text = document (tag, "&#xE9;", "");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        GlobalSettings settings (productName, makerName);
        auto& xml =
            file == productFile() ? settings.loadProductSettings (true) : settings.loadGlobalSettings (true);
        EXPECT_EQ (xml.getStringAttribute (GlobalSettings::customSamplesPathKey),
                   juce::String::fromUTF8 ("/x/\xc3\xa9"));
        EXPECT_DOUBLE_EQ (xml.getDoubleAttribute (GlobalSettings::windowSizeKey), 1.5);
    }
}

// The save is expected to load the file (sorted) before writing. That is why Zed, Alpha comes back
// as Alpha, Zed and nothing is lost.
TEST_F (GlobalSettingsTest, SaveWithoutLoadLoadsFirstAndKeepsTheFile)
{
    ASSERT_TRUE (productFile().create());
    ASSERT_TRUE (productFile().replaceWithText ("<Orvane_GLOBAL_SETTINGS Zed=\"1\" Alpha=\"2\"/>"));

    GlobalSettings settings (productName, makerName);
    ASSERT_TRUE (settings.saveProductSettings());
    EXPECT_EQ (attributeNamesIn (productFile()), (std::vector<juce::String>{ "Alpha", "Zed" }));
}

//==============================================================================
TEST_F (GlobalSettingsTest, SaveReportsFailureWhenADirectoryStandsForTheFile)
{
    // A folder in place of each settings file makes every save fail, while a load still gives an
    // empty element.
    ASSERT_TRUE (productFile().createDirectory());
    ASSERT_TRUE (globalFile().createDirectory());

    GlobalSettings settings (productName, makerName);
    EXPECT_EQ (settings.loadProductSettings (true).getNumAttributes(), 0);
    EXPECT_FALSE (settings.saveProductSettings());
    EXPECT_FALSE (settings.setInt (GlobalSettings::caseSoundKey, 1, true));
    // With save set to false nothing is written, so the call reports success.
    EXPECT_TRUE (settings.setInt (GlobalSettings::caseSoundKey, 1, false)); // no save asked for
    EXPECT_FALSE (settings.setGlobalInt (GlobalSettings::leftHandedMouseKey, 1, true));
    EXPECT_FALSE (settings.setGlobalString ("ZV-Text", "x", true));
    EXPECT_FALSE (settings.setGlobalDouble ("ZV-Double", 1.0, true));
    EXPECT_FALSE (settings.setString ("Text", "x", true));
    EXPECT_FALSE (settings.setDouble ("Double", 1.0, true));

    EXPECT_TRUE (productFile().isDirectory()); // the folder is left alone
    EXPECT_TRUE (globalFile().isDirectory());
}

// XDG_DATA_HOME points below a plain file, so the data folder can never be created there.
TEST_F (GlobalSettingsTest, SaveReportsFailureWhenTheDataFolderCannotBeCreated)
{
    const auto blocker = root.getChildFile ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    ScopedUserEnvironment::set ("XDG_DATA_HOME", blocker.getChildFile ("below").getFullPathName());

    GlobalSettings settings (productName, makerName);
    auto& xml = settings.loadProductSettings (true);
    EXPECT_EQ (xml.getTagName(), "Orvane_GLOBAL_SETTINGS");
    EXPECT_EQ (xml.getNumAttributes(), 0);
    EXPECT_FALSE (settings.setDouble (GlobalSettings::windowSizeKey, 1.5, true));
    EXPECT_FALSE (settings.saveGlobalSettings());
    // A failed save still leaves the new value in the copy held in memory.
    EXPECT_DOUBLE_EQ (settings.getDouble (GlobalSettings::windowSizeKey, 1.0), 1.5); // kept in memory
}

TEST_F (GlobalSettingsTest, SaveReportsFailureInAReadOnlyFolder)
{
    GlobalSettings settings (productName, makerName);
    ASSERT_TRUE (settings.setInt (GlobalSettings::caseSoundKey, 1, true));

    const auto folder = settings.getSettingsFolder().getFullPathName().toStdString();
    // Removes every write bit from the Settings folder, which the save above has already created.
    std::filesystem::permissions (folder,
                                  std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                      std::filesystem::perms::others_write,
                                  std::filesystem::perm_options::remove);

    const auto probe = settings.getSettingsFolder().getChildFile ("probe");
    // Some users, such as root, can still create files in the folder; for them the check below
    // would mean nothing.
    const bool permissionsIgnored = probe.create().wasOk();
    probe.deleteFile();

    const bool saved = settings.setInt (GlobalSettings::caseSoundKey, 0, true);
    // Write access is restored before the possible skip, because GTEST_SKIP returns at once and
    // TearDown must be able to delete the folder.
    std::filesystem::permissions (folder, std::filesystem::perms::owner_all,
                                  std::filesystem::perm_options::add);

    if (permissionsIgnored)
        GTEST_SKIP() << "file permissions do not apply to this user";

    EXPECT_FALSE (saved);
    GlobalSettings reader (productName, makerName);
    // The file written before the folder became read-only still holds 1.
    EXPECT_TRUE (reader.getBool (GlobalSettings::caseSoundKey, false)); // the old file is intact
}

//==============================================================================
TEST_F (GlobalSettingsTest, CustomSamplesPathIsRepairedAndSaved)
{
    {
        GlobalSettings writer (productName, makerName);
        // Saved as raw text, so the file holds the unrepaired value until getCustomSamplesPath is
        // called.
        ASSERT_TRUE (writer.setString (GlobalSettings::customSamplesPathKey, "||/mnt||/samples||", true));
    }

    GlobalSettings settings (productName, makerName);
    // For example, "||/mnt||/samples||" becomes "/mnt/samples". The reader afterwards shows that
    // the repaired value was written back to the file.
    EXPECT_EQ (settings.getCustomSamplesPath(), "/mnt/samples");

    GlobalSettings reader (productName, makerName);
    EXPECT_EQ (reader.getString (GlobalSettings::customSamplesPathKey, {}), "/mnt/samples");
}

TEST_F (GlobalSettingsTest, SamplesFolderIsTheCustomPathOrTheDefault)
{
    GlobalSettings settings (productName, makerName);
    // With no custom path, the samples folder is the default one under the data folder.
    EXPECT_EQ (settings.getCustomSamplesPath(), juce::String());
    EXPECT_EQ (settings.getSamplesFolder(), xdgDataFolder().getChildFile ("Samples/Orvane"));

    const auto custom = root.getChildFile ("my samples");
    ASSERT_TRUE (settings.setString (GlobalSettings::customSamplesPathKey, custom.getFullPathName(), true));
    EXPECT_EQ (settings.getSamplesFolder(), custom);
    EXPECT_FALSE (custom.exists()); // a custom folder is not created

    const auto linkedTarget = root.getChildFile ("real samples");
    ASSERT_TRUE (linkedTarget.createDirectory());
    // Once the custom path is a link, getSamplesFolder is expected to return the folder the link
    // points to, not the link itself.
    ASSERT_TRUE (linkedTarget.createSymbolicLink (custom, false));
    EXPECT_EQ (settings.getSamplesFolder(), linkedTarget);
}

TEST_F (GlobalSettingsTest, NotificationsSettingHasOneKey)
{
    // The key text is fixed, so the menu and the news check read and write one attribute.
    EXPECT_STREQ (GlobalSettings::notificationsEnabledKey, "ZV-pn1");

    GlobalSettings menu (productName, makerName);
    EXPECT_TRUE (menu.getGlobalBool (GlobalSettings::notificationsEnabledKey, true));
    ASSERT_TRUE (menu.setGlobalInt (GlobalSettings::notificationsEnabledKey, 0, true));

    GlobalSettings newsCheck (productName, makerName);
    // A separate instance has to load the global file to see what menu wrote; the raw file text is
    // then checked as well.
    newsCheck.loadGlobalSettings (true);
    EXPECT_FALSE (newsCheck.getGlobalBool (GlobalSettings::notificationsEnabledKey, true));
    EXPECT_EQ (globalFile().loadFileAsString().contains ("ZV-pn1=\"0\""), true);
}

} // namespace

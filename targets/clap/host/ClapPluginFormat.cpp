/*
 * Adapts CLAP libraries to JUCE's plug-in format interface on top of ClapModule and
 * ClapPluginInstance. Scanning lists *.clap files under the search paths, then findAllTypesForFile
 * opens each library and turns every descriptor into a juce::PluginDescription. Creating an
 * instance opens the library again, which returns the loaded module while one is alive, and maps
 * the description's uniqueId back to a CLAP id through the same makeUniqueId used when scanning.
 * Errors are not thrown; they are returned or passed to the callback as text.
 */
#include "targets/clap/host/ClapPluginFormat.h"

#include "framework/core/Utf8DirectoryListing.h"

namespace orvane::host
{

namespace
{
constexpr const char* kClapFileExtension = ".clap";
constexpr const char* kClapFileWildcard = "*.clap";
} // namespace

std::unique_ptr<ClapPluginInstance>
ClapPluginFormat::createInstanceFromFile (const juce::File& file, const juce::String& clapId,
                                          double sampleRate, int blockSize, juce::String& error,
                                          const ClapHostOptions& options)
{
    auto module = ClapModule::open (file, error);
    if (module == nullptr)
        return nullptr;
    // The module is moved into the instance, which keeps the library loaded for as long as the
    // instance exists.
    return ClapPluginInstance::create (std::move (module), clapId, sampleRate, blockSize, error, options);
}

void ClapPluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                                            const juce::String& fileOrIdentifier)
{
    // Directories and files without the .clap extension are skipped without opening anything.
    if (!fileMightContainThisPluginType (fileOrIdentifier))
        return;

    const juce::File file (fileOrIdentifier);
    juce::String error;
    // A local shared pointer: if nothing else holds the module, the library is de-initialised and
    // closed when this function returns.
    const auto module = ClapModule::open (file, error);
    if (module == nullptr)
        return;

    for (const auto& info : module->getDescriptors())
    {
        auto description = std::make_unique<juce::PluginDescription>();
        description->name = info.name;
        description->descriptiveName = info.description;
        description->pluginFormatName = getName();
        // CLAP features become a space-separated category, for example "instrument synthesizer".
        description->category = info.features.joinIntoString (" ");
        description->manufacturerName = info.vendor;
        description->version = info.version;
        description->fileOrIdentifier = file.getFullPathName();
        // Recorded so pluginNeedsRescanning can compare it later.
        description->lastFileModTime = file.getLastModificationTime();
        description->lastInfoUpdateTime = juce::Time::getCurrentTime();
        // createPluginInstance finds the CLAP id again by comparing this value, so both sides must
        // keep using makeUniqueId.
        description->uniqueId = description->deprecatedUid = makeUniqueId (info.id);
        // Needs an exact "instrument" entry in the feature list.
        description->isInstrument = info.features.contains ("instrument");
        results.add (description.release());
    }
}

bool ClapPluginFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    const juce::File file (fileOrIdentifier);
    return file.existsAsFile() && file.hasFileExtension (kClapFileExtension);
}

juce::String ClapPluginFormat::getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier)
{
    // For example "/usr/lib/clap/Synth.clap" gives "Synth"; the file is not opened.
    return juce::File (fileOrIdentifier).getFileNameWithoutExtension();
}

bool ClapPluginFormat::pluginNeedsRescanning (const juce::PluginDescription& description)
{
    // Any change of the modification time, earlier or later, counts.
    return juce::File (description.fileOrIdentifier).getLastModificationTime() != description.lastFileModTime;
}

bool ClapPluginFormat::doesPluginStillExist (const juce::PluginDescription& description)
{
    return juce::File (description.fileOrIdentifier).existsAsFile();
}

juce::StringArray ClapPluginFormat::searchPathsForPlugins (const juce::FileSearchPath& directoriesToSearch,
                                                           bool recursive, bool)
{
    // Plug-in folders hold whatever was installed there: JUCE's own scan would make strings of raw
    // entry names (see Utf8DirectoryListing.h).
    juce::StringArray found;
    for (int i = 0; i < directoriesToSearch.getNumPaths(); ++i)
    {
        const auto folder = directoriesToSearch[i];
        // Recursive search looks at every level below the folder; otherwise only the folder's
        // direct file children are listed.
        const auto files = recursive ? zarnik::findFilesWithUtf8NamesBelow (folder, kClapFileWildcard)
                                     : zarnik::findChildrenWithUtf8Names (
                                           folder, zarnik::DirectoryEntryKind::files, kClapFileWildcard);
        for (const auto& file : files)
            found.add (file.getFullPathName());
    }
    return found;
}

juce::FileSearchPath ClapPluginFormat::getDefaultLocationsToSearch()
{
    juce::FileSearchPath paths;
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("CLAP_PATH", {});
    // CLAP_PATH is colon-separated and empty pieces are dropped, so "a::b" adds only a and b;
    // these folders come before the two fixed ones.
    for (const auto& path : juce::StringArray::fromTokens (fromEnvironment, ":", ""))
        if (path.isNotEmpty())
            paths.add (juce::File (path));

    paths.add (juce::File ("~/.clap"));
    paths.add (juce::File ("/usr/lib/clap"));
    return paths;
}

void ClapPluginFormat::createPluginInstance (const juce::PluginDescription& description,
                                             double initialSampleRate, int initialBufferSize,
                                             PluginCreationCallback callback)
{
    juce::String error;
    auto module = ClapModule::open (juce::File (description.fileOrIdentifier), error);
    if (module == nullptr)
    {
        callback (nullptr, error);
        return;
    }

    juce::String clapId;
    // With a uniqueId of 0 no lookup is made and the empty id is passed on to create.
    if (description.uniqueId != 0)
    {
        for (const auto& info : module->getDescriptors())
            if (makeUniqueId (info.id) == description.uniqueId)
                clapId = info.id;

        if (clapId.isEmpty())
        {
            callback (nullptr, "the library offers no plug-in for this description");
            return;
        }
    }

    auto instance =
        ClapPluginInstance::create (std::move (module), clapId, initialSampleRate, initialBufferSize, error);
    // The callback gets whatever create produced, a null instance included, along with its error
    // text.
    callback (std::move (instance), error);
}

} // namespace orvane::host

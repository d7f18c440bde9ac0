/*
 * Chooses a plug-in format from a file's extension and turns the file into descriptions and
 * instances, reporting each failure through the error string. The file overload of
 * createInstance() runs describe() and then the description overload, which looks the format up
 * again from fileOrIdentifier, so that field must be a path ending in .so or .clap.
 */
#include "tools/host/PluginLoader.h"

#if ORVANE_HOST_WITH_CLAP
#include "targets/clap/host/ClapPluginFormat.h"
#endif

namespace orvane::host
{

PluginLoader::PluginLoader()
    : vst2 (std::make_unique<juce::VSTPluginFormat>())
{
#if ORVANE_HOST_WITH_CLAP
    // When this line is not compiled, clap stays null, so findFormatFor() returns nullptr for a
    // .clap file.
    clap = std::make_unique<orvane::host::ClapPluginFormat>();
#endif
}

PluginLoader::~PluginLoader() = default;

bool PluginLoader::canLoadClap() noexcept
{
#if ORVANE_HOST_WITH_CLAP
    return true;
#else
    return false;
#endif
}

juce::AudioPluginFormat* PluginLoader::findFormatFor (const juce::File& file) const noexcept
{
    // Only the extension is checked, never the file's contents.
    if (file.hasFileExtension (".clap"))
        return clap.get();

    if (file.hasFileExtension (".so"))
        return vst2.get();

    return nullptr;
}

juce::OwnedArray<juce::PluginDescription> PluginLoader::describe (const juce::File& file,
                                                                  juce::String& error) const
{
    juce::OwnedArray<juce::PluginDescription> found;

    if (!file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return found;
    }

    auto* format = findFormatFor (file);
    if (format == nullptr)
    {
        // The extension is tested again to tell a CLAP file this build cannot load from a file of
        // an unknown kind.
        error = file.hasFileExtension (".clap")
                    ? juce::String ("this build of the host cannot load CLAP files")
                    : "not a plug-in file (expected .so or .clap): " + file.getFullPathName();
        return found;
    }

    format->findAllTypesForFile (found, file.getFullPathName());
    if (found.isEmpty())
        error = "the " + format->getName() + " format found no plug-in in " + file.getFullPathName();

    return found;
}

std::unique_ptr<juce::AudioPluginInstance>
PluginLoader::createInstance (const juce::PluginDescription& description, double sampleRate, int blockSize,
                              juce::String& error) const
{
    const juce::File file (description.fileOrIdentifier);
    auto* format = findFormatFor (file);
    if (format == nullptr)
    {
        error = "no format for " + description.fileOrIdentifier;
        return nullptr;
    }

    auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
    // A format may fail without filling error, so this keeps a null result from coming back with
    // an empty error.
    if (instance == nullptr && error.isEmpty())
        error = "could not create " + description.name;

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::createInstance (const juce::File& file,
                                                                         double sampleRate, int blockSize,
                                                                         juce::String& error) const
{
    auto descriptions = describe (file, error);
    // describe() sets error whenever it returns an empty array, so the caller already has its
    // message.
    if (descriptions.isEmpty())
        return nullptr;

    // A file holding several plug-ins yields only the first of them.
    return createInstance (*descriptions.getFirst(), sampleRate, blockSize, error);
}

} // namespace orvane::host

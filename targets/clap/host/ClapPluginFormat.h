#pragma once

#include "targets/clap/host/ClapModule.h"
#include "targets/clap/host/ClapPluginInstance.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::host
{

/**
    Finds and loads CLAP plug-ins through the project's own CLAP layer, as a JUCE plug-in format.

    Register it with a juce::AudioPluginFormatManager (addFormat (new ClapPluginFormat())) or use it
    directly. Instances are ClapPluginInstances: dynamic_cast the created instance to reach the
    descriptor fields (getDescriptorInfo) and the CLAP-specific calls.

    A PluginDescription names a plug-in by its library file (fileOrIdentifier) and by the hash of its
    CLAP id (uniqueId, see makeUniqueId); a description with uniqueId 0 means the library's first
    plug-in.

    Creation is synchronous on the message thread.
*/
class ClapPluginFormat final : public juce::AudioPluginFormat
{
public:
    ClapPluginFormat() = default;
    ~ClapPluginFormat() override = default;

    /** The uniqueId of the PluginDescription of the plug-in with CLAP id @p clapId. */
    static int makeUniqueId (const juce::String& clapId) noexcept { return clapId.hashCode(); }

    /** Loads @p file and creates its plug-in @p clapId (the first one when empty), activated for
        @p sampleRate and @p blockSize, hosted with @p options. Returns nullptr and sets @p error on
        failure. Message thread. */
    static std::unique_ptr<ClapPluginInstance>
    createInstanceFromFile (const juce::File& file, const juce::String& clapId, double sampleRate,
                            int blockSize, juce::String& error, const ClapHostOptions& options = {});

    // juce::AudioPluginFormat
    juce::String getName() const override { return "CLAP"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                              const juce::String& fileOrIdentifier) override;
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override;
    bool pluginNeedsRescanning (const juce::PluginDescription& description) override;
    bool doesPluginStillExist (const juce::PluginDescription& description) override;
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& directoriesToSearch, bool recursive,
                                             bool allowPluginsWhichRequireAsynchronousInstantiation) override;
    juce::FileSearchPath getDefaultLocationsToSearch() override;
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override
    {
        return false;
    }

private:
    void createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                               int initialBufferSize, PluginCreationCallback callback) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginFormat)
};

} // namespace orvane::host

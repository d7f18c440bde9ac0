#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvane::host
{

/**
    Loads plug-in files the way a host does: a VST 2.4 shared object (".so") through JUCE's
    juce::VSTPluginFormat and, when the project's CLAP host layer is built, a ".clap" file through
    orvane::host::ClapPluginFormat. Both give a juce::AudioPluginInstance, so everything after
    loading (parameters, state, rendering) runs the same code for both formats.

    Instances must be destroyed before the loader that created them (a format may keep state for
    its instances).

    Threads: message thread only (JUCE's formats create and destroy instances there).
*/
class PluginLoader
{
public:
    PluginLoader();
    ~PluginLoader();

    PluginLoader (const PluginLoader&) = delete;
    PluginLoader& operator= (const PluginLoader&) = delete;

    /** True when this build can load CLAP files. */
    static bool canLoadClap() noexcept;

    /** The format that handles the file, chosen by its extension; nullptr for other files. */
    juce::AudioPluginFormat* findFormatFor (const juce::File& file) const noexcept;

    /** Loads the file once and describes the plug-ins inside it. Returns an empty array and sets
        error when the file cannot be loaded or holds no plug-in. */
    juce::OwnedArray<juce::PluginDescription> describe (const juce::File& file, juce::String& error) const;

    /** Creates an instance of the plug-in described, with an initial sample rate (Hz) and block
        size (samples). Returns nullptr and sets error on failure. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                               double sampleRate, int blockSize,
                                                               juce::String& error) const;

    /** Creates an instance of the first plug-in in the file; see describe() and the overload above. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& file, double sampleRate,
                                                               int blockSize, juce::String& error) const;

private:
    std::unique_ptr<juce::AudioPluginFormat> vst2;
    std::unique_ptr<juce::AudioPluginFormat> clap;
};

} // namespace orvane::host

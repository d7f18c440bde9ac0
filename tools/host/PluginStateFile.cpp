/*
 * Moves a processor's state block between memory and disk with no header or conversion, so a saved
 * file loads back byte for byte.
 */
#include "tools/host/PluginStateFile.h"

namespace orvane::host
{

bool PluginStateFile::save (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (!file.replaceWithData (state.getData(), state.getSize()))
    {
        error = "could not write " + file.getFullPathName();
        return false;
    }

    return true;
}

bool PluginStateFile::load (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    if (!file.existsAsFile() || !file.loadFileAsData (state))
    {
        error = "could not read " + file.getFullPathName();
        return false;
    }

    // setStateInformation takes an int size, so a file beyond the int range is refused instead of
    // being cut short by the cast.
    if (state.getSize() > (size_t)std::numeric_limits<int>::max())
    {
        error = file.getFullPathName() + " is too large for a plug-in state";
        return false;
    }

    processor.setStateInformation (state.getData(), (int)state.getSize());
    return true;
}

} // namespace orvane::host

// Writes the seed corpus of the fuzz targets: host states and preset files saved by a real
// processor in a handful of settings (defaults, every parameter moved, extremes, locks and a
// preset path). Usage: orvane-fuzz-corpus <state folder> <preset folder>

#include "tools/fuzz/FuzzSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

/** Step between the values given to consecutive parameters in the "varied" setting; any value
    that is not a simple fraction spreads them over 0..1. */
constexpr float variedStep = 0.37f;

struct Setting
{
    const char* name;
    /** Normalised value for the parameter with this index; negative leaves the default. */
    float (*valueFor) (int index);
    const char* lockText;
    const char* presetPath;
};

const Setting settings[] = {
    { "default", [] (int) { return -1.0f; }, "", nullptr },
    { "varied",
      [] (int index)
      {
          float whole;
          return std::modf (variedStep * static_cast<float> (index + 1), &whole);
      },
      "", nullptr },
    { "all-zero", [] (int) { return 0.0f; }, "", nullptr },
    { "all-one", [] (int) { return 1.0f; }, "", nullptr },
    { "locked", [] (int index) { return index % 2 == 0 ? 0.25f : 0.75f; }, "Drive|Wet|Pitch",
      "/presets/Locked.zvp" },
};

bool writeBlock (const juce::File& file, const juce::MemoryBlock& block)
{
    if (file.replaceWithData (block.getData(), block.getSize()))
        return true;
    std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <state folder> <preset folder>\n", argv[0]);
        return EXIT_FAILURE;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto stateFolder = cwd.getChildFile (argv[1]);
    const auto presetFolder = cwd.getChildFile (argv[2]);
    if (!stateFolder.createDirectory() || !presetFolder.createDirectory())
        return EXIT_FAILURE;

    FuzzSession session;
    auto& processor = session.getProcessor();
    const auto defaults = [&processor]
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }();

    for (const auto& setting : settings)
    {
        processor.setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));
        int index = 0;
        for (auto* parameter : processor.getParameters())
        {
            const auto value = setting.valueFor (index++);
            if (value >= 0.0f)
                parameter->setValueNotifyingHost (value);
        }

        // The lock list and the preset path travel only in a host state: set them through one.
        auto xml = processor.createStateXml();
        xml->setAttribute ("ParameterLock", setting.lockText);
        xml->setAttribute ("Preset", setting.presetPath != nullptr ? juce::String (setting.presetPath)
                                                                   : juce::String ("Init"));
        juce::MemoryBlock withLocks;
        juce::AudioProcessor::copyXmlToBinary (*xml, withLocks);
        processor.setStateInformation (withLocks.getData(), static_cast<int> (withLocks.getSize()));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        if (!writeBlock (stateFolder.getChildFile (juce::String (setting.name) + ".state"), state))
            return EXIT_FAILURE;

        const auto preset = processor.getPresetFileForName (setting.name);
        if (processor.savePresetFile (preset).failed() ||
            !preset.copyFileTo (presetFolder.getChildFile (preset.getFileName())))
        {
            std::fprintf (stderr, "cannot save the preset %s\n", setting.name);
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}

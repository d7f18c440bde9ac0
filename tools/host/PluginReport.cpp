/*
 * Builds the plain-text report for a loaded plug-in: describe() joins fields of the JUCE
 * description with answers asked of the live processor, listParameters() prints one line per
 * parameter, and formatUniqueId() renders the 32-bit ID. Each function keeps no state and returns
 * a new string, so they can be called in any order.
 */
#include "tools/host/PluginReport.h"

#include "tools/host/ParameterLookup.h"

#include <cmath>

namespace orvane::host
{

namespace
{
constexpr int hexDigitsOfUniqueId = 8;
constexpr int bitsPerCharacter = 8;
constexpr int charactersInUniqueId = 4;

juce::String yesNo (bool value)
{
    return value ? "yes" : "no";
}

juce::String formatTail (double seconds)
{
    // Infinity of either sign prints as a word; any finite value prints in seconds.
    if (std::isinf (seconds))
        return "infinite";

    return juce::String (seconds) + " s";
}
} // namespace

juce::String PluginReport::formatUniqueId (int uniqueId)
{
    // Converting to unsigned before widening stops a negative ID from sign-extending, so -1 prints
    // as 0xffffffff rather than sixteen digits.
    const auto bits = (juce::uint32)uniqueId;
    auto text = "0x" + juce::String::toHexString ((juce::int64)bits).paddedLeft ('0', hexDigitsOfUniqueId);

    juce::String characters;
    // Bytes are taken from the most significant down, so 0x41424344 reads 'ABCD'; any byte outside
    // space to tilde, such as the zero top byte of ID 1, leaves the hex alone.
    for (int i = charactersInUniqueId - 1; i >= 0; --i)
    {
        const auto c = (char)((bits >> (i * bitsPerCharacter)) & 0xff);
        if (c < ' ' || c > '~')
            return text;

        characters += c;
    }

    return text + " '" + characters + "'";
}

juce::String PluginReport::describe (const juce::PluginDescription& description,
                                     juce::AudioProcessor& processor)
{
    juce::String text;
    text << "Name: " << description.name << "\n"
         << "Descriptive name: " << description.descriptiveName << "\n"
         << "Format: " << description.pluginFormatName << "\n"
         << "Vendor: " << description.manufacturerName << "\n"
         << "Version: " << description.version << "\n"
         << "Unique ID: " << formatUniqueId (description.uniqueId) << "\n"
         << "Category: " << description.category << "\n"
         << "Instrument: " << yesNo (description.isInstrument) << "\n"
         << "File: " << description.fileOrIdentifier << "\n"
         << "Inputs: " << processor.getTotalNumInputChannels() << "\n"
         << "Outputs: " << processor.getTotalNumOutputChannels() << "\n"
         << "Accepts MIDI: " << yesNo (processor.acceptsMidi()) << "\n"
         << "Produces MIDI: " << yesNo (processor.producesMidi()) << "\n"
         << "Has editor: " << yesNo (processor.hasEditor()) << "\n"
         << "Programs: " << processor.getNumPrograms() << "\n"
         << "Latency: " << processor.getLatencySamples() << " samples\n"
         << "Tail: " << formatTail (processor.getTailLengthSeconds()) << "\n";
    return text;
}

juce::String PluginReport::listParameters (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();

    juce::String text;
    text << "Parameters: " << parameters.size() << "\n";

    for (auto* parameter : parameters)
    {
        auto valueText = parameter->getCurrentValueAsText();
        const auto label = parameter->getLabel();
        // The label is added only when the text lacks it: "440" with label "Hz" becomes "440 Hz",
        // while "440 Hz" stays as it is.
        if (label.isNotEmpty() && !valueText.endsWith (label))
            valueText << " " << label;

        // The index is right-aligned to width 2 and the normalised value shown with six decimals,
        // giving lines such as "   3  Trip Speed = "1.2 s" (0.250000)".
        text << "  " << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 2) << "  "
             << ParameterLookup::nameOf (*parameter) << " = \"" << valueText << "\" ("
             << juce::String (parameter->getValue(), 6) << ")"
             << (parameter->isAutomatable() ? "" : " not automatable") << "\n";
    }

    return text;
}

} // namespace orvane::host

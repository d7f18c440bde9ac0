#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::host
{

/**
    The text the test host prints about a loaded plug-in: its descriptor (name, format, vendor,
    version, unique ID, category, file, channels), its latency and tail, and one line per parameter
    with its index, name, current value text (with the parameter's unit label, if any) and normalised
    value. Printed right after loading, the value texts are the plug-in's default texts.
*/
class PluginReport
{
public:
    /** The descriptor and the processor's answers, one "Key: value" line each. */
    static juce::String describe (const juce::PluginDescription& description,
                                  juce::AudioProcessor& processor);

    /** The parameter table: a "Parameters: N" line, then one line per parameter. */
    static juce::String listParameters (juce::AudioProcessor& processor);

    /** A 32-bit unique ID as hexadecimal and, when printable, its four characters ("0x566b3372 'Vk3r'"). */
    static juce::String formatUniqueId (int uniqueId);
};

} // namespace orvane::host

/*
 * Resolves a user's parameter key to an index. It tries "#n" as a direct index, then an exact
 * name, then a name compared case-insensitively, both as written and without blanks.
 */
#include "tools/host/ParameterLookup.h"

namespace orvane::host
{

namespace
{
constexpr int longestName = 1024;

juce::String withoutBlanks (const juce::String& text)
{
    return text.removeCharacters (" \t");
}
} // namespace

juce::String ParameterLookup::nameOf (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (longestName);
}

int ParameterLookup::find (juce::AudioProcessor& processor, const juce::String& key)
{
    const auto& parameters = processor.getParameters();
    const auto wanted = key.trim();

    // The length check rejects a bare "#", which would pass the digit test on an empty remainder;
    // such a key falls through to name matching.
    if (wanted.startsWithChar ('#') && wanted.substring (1).containsOnly ("0123456789") &&
        wanted.length() > 1)
    {
        const auto index = wanted.substring (1).getIntValue();
        // An out-of-range index gives -1 without trying names.
        return juce::isPositiveAndBelow (index, parameters.size()) ? index : -1;
    }

    for (int i = 0; i < parameters.size(); ++i)
        if (nameOf (*parameters[i]) == wanted)
            return i;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto name = nameOf (*parameters[i]);
        // "cutoff freq" and "CutoffFreq" both find a parameter named "Cutoff Freq".
        if (name.equalsIgnoreCase (wanted) || withoutBlanks (name).equalsIgnoreCase (withoutBlanks (wanted)))
            return i;
    }

    return -1;
}

} // namespace orvane::host

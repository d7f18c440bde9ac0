#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::host
{

/**
    Finds a processor's parameter from what a user types on the command line: its name ("Trip
    Speed"), its name without blanks (the parameter ID form, "TripSpeed"), either in any letter
    case, or its index written as "#3".
*/
class ParameterLookup
{
public:
    /** Index of the parameter, or -1 when none matches. */
    static int find (juce::AudioProcessor& processor, const juce::String& key);

    /** The parameter's full name as the host sees it. */
    static juce::String nameOf (const juce::AudioProcessorParameter& parameter);
};

} // namespace orvane::host

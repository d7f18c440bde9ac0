#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::host
{

/**
    Saves a processor's state (the block a host stores in its project, from getStateInformation)
    to a file and loads such a file back through setStateInformation. The file holds the bytes
    exactly as the plug-in gave them.

    Threads: the thread that owns the processor (the message thread for hosted plug-ins).
*/
class PluginStateFile
{
public:
    /** Writes the processor's state to the file, replacing it. False and an error on failure. */
    static bool save (juce::AudioProcessor& processor, const juce::File& file, juce::String& error);

    /** Reads the file and hands its bytes to the processor. False and an error when the file
        cannot be read (the plug-in itself gives no result). */
    static bool load (juce::AudioProcessor& processor, const juce::File& file, juce::String& error);
};

} // namespace orvane::host

#pragma once

#include "plugin/processor/OrvaneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>

/**
    What every fuzz target and the corpus writer share: private user folders, JUCE's message
    manager and one long-lived processor.

    The constructor first points XDG_DATA_HOME and HOME at a new temporary folder (so the real
    user's data is never read or written), turns the news check off in the maker-wide settings
    file there (so no network request is made), and only then creates the processor. The temporary
    folder is removed by the destructor.

    Threading: message thread (the fuzzer's thread) only. Construction touches the file system.
*/
class FuzzSession
{
public:
    /** Sets up the folders, the settings, the message manager and the processor. Aborts the
        process when the temporary folder cannot be made. */
    FuzzSession();

    /** Destroys the processor, then removes the temporary folder with everything in it. */
    ~FuzzSession();

    /** The processor every input is fed to. */
    OrvaneAudioProcessor& getProcessor() noexcept { return *processor; }

    /** The presets folder inside the temporary data folder. */
    juce::File getPresetsFolder() const;

    /** Aborts the process unless every text the processor kept (the current preset path, the
        locked parameters' text and names, each parameter's value text) is well-formed UTF-8, every
        parameter is finite and inside 0..1, and getStateInformation gives a block that reads back
        as a state of this product. */
    void checkProcessor();

private:
    juce::File root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<OrvaneAudioProcessor> processor;

    JUCE_DECLARE_NON_COPYABLE (FuzzSession)
};

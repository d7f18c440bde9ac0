#pragma once

#include "tools/host/HostPlayHead.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvane::host
{

/**
    The test host's command line:

        orvane-host info   PLUGIN [options]
        orvane-host render PLUGIN INPUT.wav OUTPUT.wav [options]

    PLUGIN is a VST 2.4 ".so" or a ".clap" file. Options (each may be given where it makes sense):

        --rate HZ              sample rate (render: default the input file's; info: 48000)
        --block N              block size in samples (default 512)
        --set NAME=VALUE       set a parameter to a normalised value 0..1 before rendering
        --set-text NAME=TEXT   set a parameter from a value text, converted by the plug-in's format
        --automate NAME=T:V,.. automate a parameter during the render (seconds : normalised value)
        --tempo BPM            transport tempo (default 120)
        --signature N/D        transport time signature (default 4/4)
        --stopped              transport stopped (default playing)
        --tail SECONDS         render this much silence after the input (default 0)
        --load-state FILE      load a saved state after creating the plug-in
        --save-state FILE      save the state at the end (after the render)

    NAME is a parameter's name, its name without blanks, or "#index".
*/
class HostCommandLine
{
public:
    enum class Command
    {
        help,
        info,
        render
    };

    /** A NAME=VALUE pair from --set, --set-text or --automate. */
    struct Assignment
    {
        juce::String name;
        juce::String value;
    };

    struct Options
    {
        Command command = Command::help;
        juce::File plugin;
        juce::File input;
        juce::File output;
        std::optional<double> sampleRate;
        int blockSize = 512;
        std::vector<Assignment> values;
        std::vector<Assignment> texts;
        std::vector<Assignment> automations;
        HostPlayHead::Transport transport;
        double tailSeconds = 0.0;
        juce::File loadState;
        juce::File saveState;
    };

    /** Parses the arguments after the program name. Relative paths are resolved against the
        current working directory. Returns nothing and sets error when they are not valid. */
    static std::optional<Options> parse (const juce::StringArray& arguments, juce::String& error);

    /** The usage text printed by "orvane-host help" and after a usage error. */
    static juce::String usage();
};

} // namespace orvane::host

// orvane-host: loads a VST 2.4 or CLAP plug-in as a host does, prints what it finds, renders WAV
// files through it and saves or loads its state. See HostCommandLine.h for the command line.

#include "tools/host/HostCommandLine.h"
#include "tools/host/HostCommands.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
/** Drops the messages JUCE's plug-in formats log while loading ("Attempting to load VST: ..."), so
    that the output is the report alone; failures reach the user through the command's own errors. */
struct SilentLogger : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

void print (const juce::MemoryOutputStream& text, std::FILE* stream)
{
    std::fwrite (text.getData(), 1, text.getDataSize(), stream);
    std::fflush (stream);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::MemoryOutputStream out;
    juce::MemoryOutputStream err;
    int result = orvane::host::HostCommands::exitUsage;

    juce::String error;
    if (const auto options = orvane::host::HostCommandLine::parse (arguments, error))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SilentLogger silent;
        juce::Logger::setCurrentLogger (&silent);
        result = orvane::host::HostCommands::run (*options, out, err);
        juce::Logger::setCurrentLogger (nullptr);
    }
    else
    {
        err << "orvane-host: " << error << "\n\n" << orvane::host::HostCommandLine::usage();
    }

    print (out, stdout);
    print (err, stderr);
    return result;
}

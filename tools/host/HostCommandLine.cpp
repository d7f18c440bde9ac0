/*
 * Turns the host's argument list into HostCommandLine::Options in one pass. Arguments starting
 * with "--" are options; all others are collected as positionals and checked after the loop to
 * pick the command and its files. Numbers go through parseNumber, which accepts only a whole
 * finite number, or parseInteger, which also wants no fraction; each option then checks its own
 * range. Parameter assignments are kept as raw NAME=VALUE text and only checked against the
 * plug-in later. The first error stops parsing, fills error and returns nothing.
 */
#include "tools/host/HostCommandLine.h"

#include <cmath>
#include <cstdlib>

namespace orvane::host
{

namespace
{
// Upper bound for --block and the magnitude limit in parseInteger, which keeps the later cast to
// int from overflowing.
constexpr int largestBlockSize = 1 << 16;
// --rate accepts 1000 to 768000 Hz, both ends included.
constexpr double lowestSampleRate = 1000.0;
constexpr double highestSampleRate = 768000.0;

// strtod must consume the whole trimmed text, so "12abc" stops at 'a' and is rejected. "inf" and
// "nan" fail the finiteness check. An empty string returns nothing before strtod sees it.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || !std::isfinite (value))
        return std::nullopt;

    return value;
}

// "3" gives 3, while "2.5" and "70000" give nothing. The time-signature parts also come through
// here, so they share the 65536 bound.
std::optional<int> parseInteger (const juce::String& text)
{
    const auto value = parseNumber (text);
    if (!value.has_value() || *value != std::floor (*value) || std::abs (*value) > largestBlockSize)
        return std::nullopt;

    return (int)*value;
}

std::optional<HostCommandLine::Assignment> parseAssignment (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    // equals is -1 without '=' and 0 for "=x", and both are rejected. The name is trimmed but the
    // value keeps its blanks, so "Gain = 0.5" gives name "Gain" and value " 0.5".
    if (equals <= 0)
        return std::nullopt;

    return HostCommandLine::Assignment{ text.substring (0, equals).trim(), text.substring (equals + 1) };
}

juce::File resolve (const juce::String& path)
{
    // Relative paths are taken against the working directory at parse time.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

juce::String HostCommandLine::usage()
{
    return "usage:\n"
           "  orvane-host info   PLUGIN [options]\n"
           "  orvane-host render PLUGIN INPUT.wav OUTPUT.wav [options]\n"
           "\n"
           "PLUGIN is a VST 2.4 .so or a .clap file.\n"
           "\n"
           "options:\n"
           "  --rate HZ              sample rate (render: the input file's; info: 48000)\n"
           "  --block N              block size in samples (default 512)\n"
           "  --set NAME=VALUE       set a parameter to a normalised value 0..1\n"
           "  --set-text NAME=TEXT   set a parameter from a value text\n"
           "  --automate NAME=T:V,.. automate a parameter during the render\n"
           "                         (T seconds, V normalised; linear between points)\n"
           "  --tempo BPM            transport tempo (default 120)\n"
           "  --signature N/D        transport time signature (default 4/4)\n"
           "  --stopped              transport stopped (default playing)\n"
           "  --tail SECONDS         render silence after the input (default 0)\n"
           "  --load-state FILE      load a saved state after creating the plug-in\n"
           "  --save-state FILE      save the state at the end\n"
           "\n"
           "NAME is a parameter's name, its name without blanks, or #index.\n";
}

std::optional<HostCommandLine::Options> HostCommandLine::parse (const juce::StringArray& arguments,
                                                                juce::String& error)
{
    Options options;
    juce::StringArray positional;

    // Options and positionals may be mixed in any order. A repeated scalar option keeps its last
    // value, while --set, --set-text and --automate accumulate.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (!argument.startsWith ("--"))
        {
            positional.add (argument);
            continue;
        }

        if (argument == "--stopped")
        {
            options.transport.playing = false;
            continue;
        }

        // --help wins at once, even over errors in later arguments, which are never read.
        if (argument == "--help")
        {
            options.command = Command::help;
            return options;
        }

        // Every remaining option takes the next argument as its value, even one starting with
        // "--". In "--rate --block", "--block" becomes the rate text and fails there.
        if (i + 1 >= arguments.size())
        {
            error = argument + " needs a value";
            return std::nullopt;
        }

        const auto value = arguments[++i];

        if (argument == "--rate")
        {
            const auto rate = parseNumber (value);
            if (!rate.has_value() || *rate < lowestSampleRate || *rate > highestSampleRate)
            {
                error = "--rate wants a sample rate in Hz, not \"" + value + "\"";
                return std::nullopt;
            }
            options.sampleRate = *rate;
        }
        else if (argument == "--block")
        {
            const auto block = parseInteger (value);
            if (!block.has_value() || *block < 1 || *block > largestBlockSize)
            {
                error =
                    "--block wants a whole number of samples from 1 to " + juce::String (largestBlockSize);
                return std::nullopt;
            }
            options.blockSize = *block;
        }
        else if (argument == "--set" || argument == "--set-text" || argument == "--automate")
        {
            // All three assignment options share this syntax check. The 0..1 range of --set is
            // checked only when applied, and --automate points only when the automation is built.
            const auto assignment = parseAssignment (value);
            if (!assignment.has_value())
            {
                error = argument + " wants NAME=VALUE, not \"" + value + "\"";
                return std::nullopt;
            }

            auto& list = argument == "--set"        ? options.values
                         : argument == "--set-text" ? options.texts
                                                    : options.automations;
            list.push_back (*assignment);
        }
        else if (argument == "--tempo")
        {
            const auto bpm = parseNumber (value);
            if (!bpm.has_value() || *bpm <= 0.0)
            {
                error = "--tempo wants beats per minute above 0";
                return std::nullopt;
            }
            options.transport.bpm = *bpm;
        }
        else if (argument == "--signature")
        {
            const auto slash = value.indexOfChar ('/');
            // Without '/' both parts are nothing, so the error below follows. "3/4" splits at
            // index 1 into "3" and "4".
            const auto numerator = slash < 0 ? std::nullopt : parseInteger (value.substring (0, slash));
            const auto denominator = slash < 0 ? std::nullopt : parseInteger (value.substring (slash + 1));
            if (!numerator.has_value() || !denominator.has_value() || *numerator < 1 || *denominator < 1)
            {
                error = "--signature wants N/D, for example 3/4";
                return std::nullopt;
            }
            options.transport.numerator = *numerator;
            options.transport.denominator = *denominator;
        }
        else if (argument == "--tail")
        {
            const auto seconds = parseNumber (value);
            if (!seconds.has_value() || *seconds < 0.0)
            {
                error = "--tail wants seconds, 0 or more";
                return std::nullopt;
            }
            options.tailSeconds = *seconds;
        }
        else if (argument == "--load-state")
        {
            options.loadState = resolve (value);
        }
        else if (argument == "--save-state")
        {
            options.saveState = resolve (value);
        }
        else
        {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }

    // No command at all, or "help", gives the help command with whatever options were parsed.
    if (positional.isEmpty() || positional[0] == "help")
    {
        options.command = Command::help;
        return options;
    }

    const auto& command = positional[0];
    // The expected count includes the command word: info takes only the plug-in, render takes the
    // plug-in, input and output.
    const auto expectedPositionals = command == "info" ? 2 : command == "render" ? 4 : 0;

    if (expectedPositionals == 0)
    {
        error = "unknown command " + command;
        return std::nullopt;
    }

    if (positional.size() != expectedPositionals)
    {
        error = command == "info" ? "info wants one plug-in file"
                                  : "render wants a plug-in file, an input WAV file and an output WAV file";
        return std::nullopt;
    }

    options.command = command == "info" ? Command::info : Command::render;
    options.plugin = resolve (positional[1]);

    if (options.command == Command::render)
    {
        options.input = resolve (positional[2]);
        options.output = resolve (positional[3]);
    }
    else if (!options.automations.empty())
    {
        error = "--automate only applies to render";
        return std::nullopt;
    }

    return options;
}

} // namespace orvane::host

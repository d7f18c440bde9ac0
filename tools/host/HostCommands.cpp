/*
 * Carries out a parsed command against one plug-in. For render it first reads the input WAV, whose
 * rate becomes the default sample rate. It then describes the plug-in file, creates an instance of
 * the first description, loads a saved state and applies the --set and --set-text values. Finally
 * it prints a report or renders and writes the output, then saves state. Parameter names are
 * resolved through ParameterLookup, and each failure writes one message to err and returns
 * exitFailure.
 */
#include "tools/host/HostCommands.h"

#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterLookup.h"
#include "tools/host/PluginLoader.h"
#include "tools/host/PluginReport.h"
#include "tools/host/PluginStateFile.h"
#include "tools/host/WavFile.h"

namespace orvane::host
{

namespace
{
// Rate used for info, which has no input file, unless --rate is given.
constexpr double infoSampleRate = 48000.0;

/** Index of the named parameter, or -1 after writing an error that lists the names. */
int findOrReport (juce::AudioProcessor& processor, const juce::String& name, juce::OutputStream& err)
{
    const auto index = ParameterLookup::find (processor, name);
    if (index >= 0)
        return index;

    // The message quotes every parameter name, so one can be copied back as NAME.
    err << "no parameter \"" << name << "\"; the plug-in has:";
    for (auto* parameter : processor.getParameters())
        err << " \"" << ParameterLookup::nameOf (*parameter) << "\"";
    err << "\n";
    return -1;
}

bool applyValues (juce::AudioProcessor& processor, const HostCommandLine::Options& options,
                  juce::OutputStream& err)
{
    const auto& parameters = processor.getParameters();

    // Values are set before texts, so a --set-text for the same parameter wins. The first unknown
    // name or bad value stops here, with the earlier assignments already applied.
    for (const auto& assignment : options.values)
    {
        const auto index = findOrReport (processor, assignment.name, err);
        if (index < 0)
            return false;

        const auto parsed = ParameterAutomation::parseValue (assignment.value);
        if (!parsed.has_value())
        {
            err << "--set " << assignment.name << ": wants a normalised value 0..1, not \""
                << assignment.value << "\"\n";
            return false;
        }

        const auto value = *parsed;
        // setValue changes the stored value; the notification after it lets the plug-in react as
        // if its host had changed it.
        parameters[index]->setValue (value);
        parameters[index]->sendValueChangedMessageToListeners (value);
    }

    for (const auto& assignment : options.texts)
    {
        const auto index = findOrReport (processor, assignment.name, err);
        if (index < 0)
            return false;

        // The plug-in's text conversion may return any float, so the result is clamped to the
        // normalised range.
        const auto value = juce::jlimit (0.0f, 1.0f, parameters[index]->getValueForText (assignment.value));
        parameters[index]->setValue (value);
        parameters[index]->sendValueChangedMessageToListeners (value);
    }

    return true;
}

bool buildAutomation (juce::AudioProcessor& processor, const HostCommandLine::Options& options,
                      ParameterAutomation& automation, juce::OutputStream& err)
{
    for (const auto& assignment : options.automations)
    {
        const auto index = findOrReport (processor, assignment.name, err);
        if (index < 0)
            return false;

        juce::String error;
        auto points = ParameterAutomation::parsePoints (assignment.value, error);
        if (!points.has_value())
        {
            err << "--automate " << assignment.name << ": " << error << "\n";
            return false;
        }

        // A second --automate for the same parameter replaces the first lane.
        automation.addLane (index, std::move (*points));
    }

    return true;
}
} // namespace

int HostCommands::run (const HostCommandLine::Options& options, juce::OutputStream& out,
                       juce::OutputStream& err)
{
    if (options.command == HostCommandLine::Command::help)
    {
        out << HostCommandLine::usage();
        return exitSuccess;
    }

    juce::String error;
    juce::AudioBuffer<float> input;
    double inputRate = infoSampleRate;

    // The input is read before the plug-in is loaded, so a bad file fails without creating an
    // instance.
    if (options.command == HostCommandLine::Command::render &&
        !WavFile::read (options.input, input, inputRate, error))
    {
        err << error << "\n";
        return exitFailure;
    }

    // --rate wins; otherwise the input file's rate is used for render, or 48000 for info.
    const auto sampleRate = options.sampleRate.value_or (inputRate);

    PluginLoader loader;
    auto descriptions = loader.describe (options.plugin, error);
    if (descriptions.isEmpty())
    {
        err << error << "\n";
        return exitFailure;
    }

    // Only the first description found in the plug-in file is used.
    const auto& description = *descriptions.getFirst();
    auto instance = loader.createInstance (description, sampleRate, options.blockSize, error);
    if (instance == nullptr)
    {
        err << error << "\n";
        return exitFailure;
    }

    // An empty File means no --load-state. The state is loaded before applyValues, so --set and
    // --set-text override it.
    if (options.loadState != juce::File() && !PluginStateFile::load (*instance, options.loadState, error))
    {
        err << error << "\n";
        return exitFailure;
    }

    if (!applyValues (*instance, options, err))
        return exitFailure;

    if (options.command == HostCommandLine::Command::info)
    {
        out << PluginReport::describe (description, *instance) << PluginReport::listParameters (*instance);
    }
    else
    {
        ParameterAutomation automation;
        // Automation lanes are built only for render; parse already refuses --automate for info.
        if (!buildAutomation (*instance, options, automation, err))
            return exitFailure;

        OfflineRenderer::Settings settings;
        settings.sampleRate = sampleRate;
        settings.blockSize = options.blockSize;
        settings.transport = options.transport;
        settings.tailSeconds = options.tailSeconds;

        const auto output = OfflineRenderer (*instance).render (input, settings, automation);
        if (!WavFile::write (options.output, output, sampleRate, error))
        {
            err << error << "\n";
            return exitFailure;
        }

        out << "Rendered " << output.getNumSamples() << " samples, " << output.getNumChannels()
            << " channels, at " << sampleRate << " Hz in blocks of " << options.blockSize << " through "
            << description.name << " (" << description.pluginFormatName << ") into "
            << options.output.getFullPathName() << "\n";
    }

    // The state is saved after the render, so it holds the values set for the last automated
    // block.
    if (options.saveState != juce::File() && !PluginStateFile::save (*instance, options.saveState, error))
    {
        err << error << "\n";
        return exitFailure;
    }

    return exitSuccess;
}

} // namespace orvane::host

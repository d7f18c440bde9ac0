/*
 * Tests PluginReport's unique ID formatting, the descriptor summary and the parameter listing.
 */
#include "tools/host/PluginReport.h"

#include "tests/integration/host/RecordingProcessor.h"

#include <gtest/gtest.h>

namespace orvane::host
{

TEST (PluginReport, FormatsUniqueIds)
{
    // A nonzero ID gets lowercase eight-digit hex plus a quoted text form, while 0 and 0xff000041
    // get the hex alone.
    EXPECT_EQ (PluginReport::formatUniqueId (0x566B3372), "0x566b3372 'Vk3r'");
    EXPECT_EQ (PluginReport::formatUniqueId (0), "0x00000000");
    EXPECT_EQ (PluginReport::formatUniqueId ((int)0xff000041), "0xff000041");
}

TEST (PluginReport, DescribesTheDescriptorAndListsParametersWithTheirTexts)
{
    test::RecordingProcessor processor;
    juce::PluginDescription description;
    description.name = "Recording";
    description.pluginFormatName = "VST";
    description.manufacturerName = "Zentrova";
    description.version = "1.2.0";
    description.uniqueId = 0x566B3372;

    // Each expected "Key: value" line must appear in full; channel counts and tail come from the
    // processor, the rest from the description.
    const auto text = PluginReport::describe (description, processor);
    for (const auto* line :
         { "Name: Recording\n", "Format: VST\n", "Vendor: Zentrova\n", "Version: 1.2.0\n",
           "Unique ID: 0x566b3372 'Vk3r'\n", "Inputs: 2\n", "Outputs: 2\n", "Tail: 0 s\n" })
    {
        SCOPED_TRACE (line);
        EXPECT_TRUE (text.contains (line)) << text;
    }

    *processor.mode = 1;
    // Mode was set to index 1 first, so the listing must show the choice text "Mid". Trip Speed is
    // compared with the parameter's own text, which keeps the test free of number formatting.
    const auto parameters = PluginReport::listParameters (processor);
    EXPECT_TRUE (parameters.startsWith ("Parameters: 3\n")) << parameters;
    EXPECT_TRUE (
        parameters.contains ("Trip Speed = \"" + processor.tripSpeed->getCurrentValueAsText() + "\""))
        << parameters;
    EXPECT_TRUE (parameters.contains ("Mode = \"Mid\"")) << parameters;
}

} // namespace orvane::host

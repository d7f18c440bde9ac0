// Host states from a hostile project, given to the built Orvane.clap through state.load: numeric
// references that name no character, in the preset path or in a parameter's value, and nesting
// deep enough to overflow the XML parser's stack. Each is refused whole; a preset path with e acute
// references is taken. The window is opened afterwards, as a user does; the AddressSanitizer build
// must report nothing. state.load answers whether the state was applied.

#include "targets/clap/ClapStateFormat.h"
#include "targets/clap/host/ClapPluginFormat.h"

#include "tests/support/HostileStateText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace orvane::clap;
using orvane::host::ClapPluginFormat;
using orvane::host::ClapPluginInstance;
using orvane::test::HostStateCase;

constexpr const char* kOrvaneId = "com.Zentrova.Orvane";
constexpr float valueTolerance = 1.0e-6f;
constexpr int windowTaskMs = 100;

std::unique_ptr<ClapPluginInstance> loadOrvane()
{
    juce::String error;
    auto instance = ClapPluginFormat::createInstanceFromFile (juce::File (ORVANE_CLAP_LIBRARY), kOrvaneId,
                                                              48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::MemoryBlock stateOf (ClapPluginInstance& instance)
{
    juce::MemoryBlock state;
    EXPECT_TRUE (instance.saveState (state));
    return state;
}

/** The state element inside a state the plug-in saved. */
std::unique_ptr<juce::XmlElement> elementOf (const juce::MemoryBlock& saved)
{
    const auto payload = ClapStateFormat::unwrap (saved);
    if (!payload.has_value())
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (payload->getData(), static_cast<int> (payload->getSize()));
}

/** Creates the plug-in's window in a window of this process, shows it and lets it run, then closes
    it, as a host does. */
void openAndCloseTheWindow (ClapPluginInstance& instance)
{
    const auto* plugin = instance.getClapPlugin();
    const auto* gui = static_cast<const clap_plugin_gui_t*> (instance.getPluginExtension (kClapExtGui));
    ASSERT_NE (gui, nullptr);
    ASSERT_TRUE (gui->create (plugin, kClapWindowApiX11, false));

    juce::Component hostWindow;
    hostWindow.setSize (700, 700);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    clap_window_t window{};
    window.api = kClapWindowApiX11;
    window.x11 = static_cast<unsigned long> (
        reinterpret_cast<juce::pointer_sized_uint> (hostWindow.getWindowHandle()));

    EXPECT_TRUE (gui->set_parent (plugin, &window));
    EXPECT_TRUE (gui->show (plugin));
    instance.runMainThreadTasks (windowTaskMs);
    EXPECT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    hostWindow.removeFromDesktop();
}

class OrvaneClapOutsideTextTest : public ::testing::TestWithParam<HostStateCase>
{
};

} // namespace

TEST_P (OrvaneClapOutsideTextTest, AHostStateIsTakenOrRefusedWholeAndTheWindowOpens)
{
    const auto& c = GetParam();
    const auto instance = loadOrvane();
    ASSERT_NE (instance, nullptr);
    const auto before = stateOf (*instance);

    const auto envelope = ClapStateFormat::wrap (orvane::test::hostStateBlock (c.makeText()));
    instance->loadState (envelope.getData(), envelope.getSize());

    const auto after = stateOf (*instance);
    if (c.taken)
    {
        const auto xml = elementOf (after);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("Preset"),
                   juce::String::fromUTF8 (orvane::test::eAcutePresetPath));
        EXPECT_NEAR (xml->getDoubleAttribute ("Drive"), orvane::test::hostileStateDrive, valueTolerance);
    }
    else
    {
        EXPECT_EQ (after, before);
    }

    openAndCloseTheWindow (*instance);
}

INSTANTIATE_TEST_SUITE_P (States, OrvaneClapOutsideTextTest,
                          ::testing::ValuesIn (orvane::test::hostStateCases()),
                          [] (const auto& testInfo) { return testInfo.param.name; });

namespace
{

/** The host state text of a state with e acute references in its preset path, Mono's value
    replaced. */
std::string stateTextWithMono (const std::string& value)
{
    auto text = orvane::test::stateTextWithPresetPath (orvane::test::eAcutePresetPathText);
    const auto valueStart = text.find (" Mono=\"") + std::strlen (" Mono=\"");
    return text.replace (valueStart, text.find ('"', valueStart) - valueStart, value);
}

/** Every host state case, a state whose values are made legal, and documents of no state of ours. */
std::vector<HostStateCase> stateLoadCases()
{
    auto cases = orvane::test::hostStateCases();
    cases.push_back ({ "ValuesHeldInsideTheRange", [] { return stateTextWithMono ("7.5"); }, true });
    cases.push_back (
        { "AnotherProductsElement", [] { return std::string ("<Other_SETTINGS Drive=\"0.9\"/>"); }, false });
    cases.push_back ({ "NoXml", [] { return std::string ("not a state"); }, false });
    return cases;
}

class OrvaneClapStateLoadTest : public ::testing::TestWithParam<HostStateCase>
{
};

} // namespace

TEST_P (OrvaneClapStateLoadTest, StateLoadAnswersWhetherTheStateWasApplied)
{
    // A host believes that the project was restored when state.load answers true.
    const auto& c = GetParam();
    const auto instance = loadOrvane();
    ASSERT_NE (instance, nullptr);
    const auto before = stateOf (*instance);
    const auto logged = instance->getLogMessages().size();

    const auto envelope = ClapStateFormat::wrap (orvane::test::hostStateBlock (c.makeText()));
    EXPECT_EQ (instance->loadState (envelope.getData(), envelope.getSize()), c.taken);

    const auto after = stateOf (*instance);
    if (c.taken)
    {
        const auto xml = elementOf (after);
        ASSERT_NE (xml, nullptr);
        EXPECT_NEAR (xml->getDoubleAttribute ("Drive"), orvane::test::hostileStateDrive, valueTolerance);
        EXPECT_EQ (instance->getLogMessages().size(), logged);
    }
    else
    {
        EXPECT_EQ (after, before);
        EXPECT_GT (instance->getLogMessages().size(), logged) << "the plug-in says why it refused";
    }
}

INSTANTIATE_TEST_SUITE_P (States, OrvaneClapStateLoadTest, ::testing::ValuesIn (stateLoadCases()),
                          [] (const auto& testInfo) { return testInfo.param.name; });

// Host states from a hostile project, given to the built VST 2.4 plug-in with the raw effSetChunk
// call: numeric references that name no character, in the preset path or in a parameter's value,
// and nesting deep enough to overflow the XML parser's stack. Each is refused whole; a preset path
// with e acute references is taken. The window is opened afterwards the way a host opens it; the
// AddressSanitizer build must report nothing.

#include "tests/integration/vst2/RawVst2Library.h"
#include "tests/integration/vst2/Vst2Abi.h"
#include "tests/integration/vst2/Vst2TestSupport.h"
#include "tests/support/HostileStateText.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace orvane::test::vst2
{

namespace
{
/** effGetChunk and effSetChunk with this index carry the whole state (a bank), as hosts save it. */
constexpr int bankChunk = 0;
constexpr float valueTolerance = 1.0e-6f;
constexpr int windowRunMs = 200;

/** The effect JUCE's VST 2.4 host opened for an instance, for raw dispatcher calls. */
AEffect* effectOf (juce::AudioPluginInstance& instance)
{
    struct Finder : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
        AEffect* effect = nullptr;
    } finder;
    instance.getExtensions (finder);
    return finder.effect;
}

juce::MemoryBlock chunkOf (AEffect* effect)
{
    void* data = nullptr;
    const auto size = RawVst2Library::dispatch (effect, effGetChunk, bankChunk, 0, &data);
    if (data == nullptr || size <= 0)
        return {};
    return juce::MemoryBlock (data, static_cast<size_t> (size));
}

class Vst2OutsideTextTest : public ::testing::TestWithParam<HostStateCase>
{
};
} // namespace

TEST_P (Vst2OutsideTextTest, AHostStateIsTakenOrRefusedWholeAndTheWindowOpens)
{
    const auto& c = GetParam();
    auto instance = createHosted();
    ASSERT_NE (instance, nullptr);
    auto* effect = effectOf (*instance);
    ASSERT_NE (effect, nullptr);
    const auto before = chunkOf (effect);
    ASSERT_FALSE (before.isEmpty());

    auto block = hostStateBlock (c.makeText());
    RawVst2Library::dispatch (effect, effSetChunk, bankChunk, static_cast<std::intptr_t> (block.getSize()),
                              block.getData());

    const auto after = chunkOf (effect);
    if (c.taken)
    {
        const auto xml =
            juce::AudioProcessor::getXmlFromBinary (after.getData(), static_cast<int> (after.getSize()));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("Preset"), juce::String::fromUTF8 (eAcutePresetPath));
        EXPECT_NEAR (xml->getDoubleAttribute ("Drive"), hostileStateDrive, valueTolerance);
    }
    else
    {
        EXPECT_EQ (after, before);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    dispatchMessagesFor (windowRunMs);
    editor.reset(); // closes the plug-in's window before its host window goes, as hosts do
    dispatchMessagesFor (windowRunMs / 4);
}

INSTANTIATE_TEST_SUITE_P (States, Vst2OutsideTextTest, ::testing::ValuesIn (hostStateCases()),
                          [] (const auto& testInfo) { return testInfo.param.name; });

} // namespace orvane::test::vst2

// The deliverable's parameters as a VST 2.4 host sees them, compared with the processor created
// directly: count, names, units, default texts, automatability, and automation reaching the
// processor.

#include "tests/integration/vst2/Vst2TestSupport.h"

#include "tools/host/OfflineRenderer.h"

#include <gtest/gtest.h>

namespace orvane::test::vst2
{

namespace
{
// JUCE's VST 2.4 wrapper writes names into 32 characters and value texts and labels into 24.
constexpr int vstNameLength = 32;
constexpr int vstTextLength = 24;
constexpr float valueTolerance = 1.0e-6f;

/** Index of the first automatable parameter of the processor, or -1. */
int firstAutomatable (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            return parameter->getParameterIndex();

    return -1;
}
} // namespace

TEST (Vst2Parameters, HostSeesTheProcessorsParametersWithTheirDefaultTexts)
{
    auto hosted = createHosted();
    auto reference = createReference();
    ASSERT_NE (hosted, nullptr);

    const auto& expected = reference->getParameters();
    const auto& seen = hosted->getParameters();
    ASSERT_EQ (seen.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
    {
        const auto& want = *expected[i];
        const auto& got = *seen[i];
        SCOPED_TRACE (want.getName (vstNameLength));

        EXPECT_EQ (got.getName (1024), want.getName (vstNameLength));
        EXPECT_EQ (got.getLabel(), want.getLabel().substring (0, vstTextLength));
        EXPECT_EQ (got.getCurrentValueAsText(),
                   want.getText (want.getDefaultValue(), 1024).substring (0, vstTextLength));
        EXPECT_NEAR (got.getValue(), want.getDefaultValue(), valueTolerance);
        EXPECT_EQ (got.isAutomatable(), want.isAutomatable());
    }
}

TEST (Vst2Parameters, AutomationThroughTheHostReachesTheProcessor)
{
    auto hosted = createHosted();
    auto reference = createReference();
    ASSERT_NE (hosted, nullptr);

    const auto index = firstAutomatable (*reference);
    if (index < 0)
        GTEST_SKIP() << "the processor has no automatable parameter yet";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = 40;
    constexpr double rampSeconds = blockSize * (numBlocks - 1) / sampleRate;

    orvane::host::ParameterAutomation automation;
    automation.addLane (index, { { 0.0, 0.0f }, { rampSeconds, 1.0f } });

    // Each value the processor should hold after a block: the automated value at the block's start,
    // as the processor itself stores it (a stepped parameter rounds it).
    auto* referenceParameter = reference->getParameters()[index];
    auto* hostedParameter = hosted->getParameters()[index];
    int blocksChecked = 0;

    orvane::host::OfflineRenderer renderer (*hosted);
    renderer.onBlockRendered = [&] (juce::int64 firstSample, int)
    {
        const auto automated = orvane::host::ParameterAutomation::valueAt (
            automation.getLanes().front().points, (double)firstSample / sampleRate);
        referenceParameter->setValue (automated);
        EXPECT_NEAR (hostedParameter->getValue(), referenceParameter->getValue(), valueTolerance)
            << "block starting at sample " << firstSample;
        ++blocksChecked;
    };

    orvane::host::OfflineRenderer::Settings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = blockSize;
    renderer.render (makeNoise (2, blockSize * numBlocks, 7), settings, automation);

    EXPECT_EQ (blocksChecked, numBlocks);
    EXPECT_NEAR (hostedParameter->getValue(), referenceParameter->getValue(), valueTolerance);
}

} // namespace orvane::test::vst2

// The host's own bypass of the VST 2.4 deliverable: JUCE's VST 2.4 host sends effSetBypass for its
// bypass parameter, and the plug-in then processes its blocks as bypassed.

#include "tests/integration/vst2/Vst2TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace orvane::test::vst2
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
/** Sanitizer instrumentation makes the rebuilds several times slower. */
constexpr int slowdown = 3;
#else
constexpr int slowdown = 1;
#endif

/** What a host that bypasses the plug-in gives a "Pitch" change to apply: far more than the
    rebuild of the three paths' responses at "High" takes. */
constexpr int bypassedMs = 3000 * slowdown;
/** What the host plays once it lets go: longer than such a rebuild, which, left for then, would
    silence the wet signal. */
constexpr int playedMs = 2000 * slowdown;

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

/** Runs blocks of noise through the plug-in, about as fast as they play, for the given time; each
    block bypassed by the host or not. Calls check with each block's input and output, and stops
    early when it returns false. */
template <typename Check>
void play (juce::AudioPluginInstance& plugin, bool hostBypasses, int milliseconds, juce::int64& seed,
           Check&& check)
{
    juce::MidiBuffer midi;
    const auto blockMs = static_cast<int> (1000.0 * blockSize / sampleRate);
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto input = makeNoise (2, blockSize, seed++);
        juce::AudioBuffer<float> block (input);
        if (hostBypasses)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);
        if (!check (input, block))
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (blockMs));
    }
}
} // namespace

TEST (Vst2HostBypass, APitchChangeMadeWhileTheHostBypassesIsReadyWhenItLetsGo)
{
    // While the host bypasses the plug-in its audio passes untouched. A "Pitch" change made
    // meanwhile (which rebuilds every response) is applied during the bypass, so that when the host
    // lets go the effect plays on at once: the wet signal never goes through the fade-out and the
    // silence of a rebuild.
    auto plugin = createHosted (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr) << "the plug-in does not tell the host that it can be bypassed";
    auto* dry = findParameter (*plugin, "Dry");
    auto* pitch = findParameter (*plugin, "Pitch");
    auto* bypass = findParameter (*plugin, "Bypass");
    ASSERT_TRUE (dry != nullptr && pitch != nullptr && bypass != nullptr);

    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    dry->setValueNotifyingHost (0.0f); // the wet signal alone
    juce::int64 seed = 1;
    play (*plugin, false, 500, seed, [] (const auto&, const auto&) { return true; });

    pitch->setValueNotifyingHost (1.0f); // "High": the quickest rebuild
    play (*plugin, true, bypassedMs, seed,
          [] (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
          {
              EXPECT_EQ (maxDifference (input, output), 0.0f) << "the bypassed audio was changed";
              return maxDifference (input, output) == 0.0f;
          });
    EXPECT_EQ (hostBypass->getValue(), 1.0f);
    EXPECT_EQ (bypass->getValue(), 1.0f) << "the host's bypass is not \"Bypass\"";

    // Let go, the convolvers start from a cleared history, so the wet signal rises from near
    // silence; once it has risen it must not fall back to it, as a rebuild's silence would make it.
    std::vector<float> levels;
    play (*plugin, false, playedMs, seed,
          [&levels] (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>& output)
          {
              levels.push_back (output.getMagnitude (0, blockSize));
              return true;
          });
    ASSERT_FALSE (levels.empty());
    const auto loudest = *std::max_element (levels.begin(), levels.end());
    const auto risen =
        std::find_if (levels.begin(), levels.end(), [&] (float level) { return level > 0.1f * loudest; });
    const auto quietest = *std::min_element (risen, levels.end());
    EXPECT_GT (quietest, 0.01f * loudest)
        << "the wet signal fell silent at block "
        << std::distance (levels.begin(), std::min_element (risen, levels.end())) << " of " << levels.size()
        << ", having risen at block " << std::distance (levels.begin(), risen);
    EXPECT_EQ (hostBypass->getValue(), 0.0f);
    plugin->releaseResources();
}

} // namespace orvane::test::vst2

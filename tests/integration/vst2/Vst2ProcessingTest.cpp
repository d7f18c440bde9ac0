// Audio through the VST 2.4 deliverable at the sample rates and block sizes hosts use, compared
// with the processor run directly; and a WAV file rendered by the test host program.

#include "tests/integration/vst2/Vst2TestSupport.h"

#include "tools/host/OfflineRenderer.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace orvane::test::vst2
{

namespace
{
constexpr juce::int64 noiseSeed = 1234;
// The input length is 2 × blockSize + 1000 samples. At 512 that is 2024 samples, or three full
// blocks and 488. At 4096 it is 9192, or two full blocks and 1000. At block size 1, every block is
// full.
constexpr int extraSamples = 1000;
// Limit for the child process to finish: two minutes.
constexpr int hostTimeoutMs = 120000;

// Returns false at the first NaN or infinite sample in any channel.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

// Highest RMS over the channels; 0 only when every channel is silent.
float loudestChannelRms (const juce::AudioBuffer<float>& buffer)
{
    float loudest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        loudest = juce::jmax (loudest, buffer.getRMSLevel (c, 0, buffer.getNumSamples()));

    return loudest;
}
} // namespace

// Parameterised by sample rate and host block size, giving twelve combinations through the
// instantiation below.
class Vst2Processing : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (Vst2Processing, HostedOutputEqualsTheProcessorRunDirectly)
{
    const auto [sampleRate, blockSize] = GetParam();

    auto hosted = createHosted (sampleRate, blockSize);
    auto reference = createReference();
    ASSERT_NE (hosted, nullptr);

    // Several full blocks and a shorter last one.
    const auto input = makeNoise (2, 2 * blockSize + extraSamples, noiseSeed);

    orvane::host::OfflineRenderer::Settings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = blockSize;
    // Rendered through the hosted plug-in with no automation lanes.
    const auto output = orvane::host::OfflineRenderer (*hosted).render (input, settings, {});
    const auto expected = processDirectly (*reference, input, sampleRate, blockSize);

    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    EXPECT_TRUE (allFinite (output));
    EXPECT_GT (loudestChannelRms (output), 0.0f) << "no audio came out";
    // Exact equality: the wrapper may not change a single sample relative to the processor run in
    // the same blocks.
    EXPECT_EQ (maxDifference (output, expected), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Vst2Processing,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 64, 512, 4096)),
                          [] (const auto& testInfo)
                          {
                              // Names such as "44100Hz_64samples".
                              return std::to_string ((int)std::get<0> (testInfo.param)) + "Hz_" +
                                     std::to_string (std::get<1> (testInfo.param)) + "samples";
                          });

// The host program is driven through its command line and judged only by the WAV file it writes.
TEST (Vst2Render, HostProgramRendersAWavFileLikeTheProcessorRunDirectly)
{
    constexpr double sampleRate = 44100.0;
    // A block size that is not a power of two. 20000 samples are 60 blocks of 333 (19980) followed
    // by a last block of 20.
    constexpr int blockSize = 333;
    constexpr int length = 20000;

    const juce::TemporaryFile inputFile (".wav");
    const juce::TemporaryFile outputFile (".wav");
    const auto input = makeNoise (2, length, noiseSeed);
    juce::String error;
    ASSERT_TRUE (orvane::host::WavFile::write (inputFile.getFile(), input, sampleRate, error)) << error;

    juce::ChildProcess host;
    // The same tempo and metre go to processDirectly below, so both renders see the same host
    // time.
    ASSERT_TRUE (host.start (
        juce::StringArray{ hostProgram().getFullPathName(), "render", pluginFile().getFullPathName(),
                           inputFile.getFile().getFullPathName(), outputFile.getFile().getFullPathName(),
                           "--block", juce::String (blockSize), "--tempo", "97", "--signature", "7/8" }));
    const auto printed = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (hostTimeoutMs));
    // On failure, the program's output is printed with the exit code.
    ASSERT_EQ (host.getExitCode(), 0u) << printed;

    juce::AudioBuffer<float> rendered;
    double renderedRate = 0.0;
    ASSERT_TRUE (orvane::host::WavFile::read (outputFile.getFile(), rendered, renderedRate, error)) << error;
    // The WAV file must carry the input's rate, or a sample-by-sample comparison would not be
    // meaningful.
    EXPECT_EQ (renderedRate, sampleRate);

    auto reference = createReference();
    const auto expected = processDirectly (*reference, input, sampleRate, blockSize, { 97.0, 7, 8, true });
    EXPECT_EQ (maxDifference (rendered, expected), 0.0f);
}

} // namespace orvane::test::vst2

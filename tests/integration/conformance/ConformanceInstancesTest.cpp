// Many instances and fast open and close: eight instances processing at once on eight threads; a
// hundred create/prepare/process/destroy cycles, each destruction within a second; the library
// unloaded and loaded again in one process.

#include "tests/integration/conformance/ConformanceHost.h"

#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvane::test::conformance
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numInstances = 8;
constexpr double instanceSeconds = 0.5;
/** The cycles run in shards, one process each, so that a parallel test run spreads them. */
constexpr int numShards = 4;
constexpr int numCycles = 100;
constexpr int soakCycles = 500;
constexpr int cycleBlocks = 8;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
/** Sanitizer instrumentation makes the whole teardown several times slower; the one-second limit
    is measured in the normal build. */
constexpr double destructionLimitMs = 10000.0;
#else
constexpr double destructionLimitMs = 1000.0;
#endif
constexpr int numReloads = 3;

/** Processes seconds of noise; returns the output of every block appended. */
juce::AudioBuffer<float> processNoise (juce::AudioProcessor& processor, double seconds)
{
    const auto total = static_cast<int> (seconds * sampleRate) / blockSize * blockSize;
    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < total; done += blockSize)
    {
        fillSignal (block, blockSize, Signal::noise, done, sampleRate);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, done, block, ch, 0, blockSize);
    }
    return output;
}

class ConformanceInstancesTest : public ::testing::TestWithParam<Deliverable>
{
};

TEST_P (ConformanceInstancesTest, EightInstancesProcessAtOnce)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (createInstance (GetParam(), sampleRate, blockSize));
        ASSERT_NE (instances.back(), nullptr);
        ASSERT_TRUE (prepare (*instances.back(), 2, 2, sampleRate, blockSize));
    }

    std::vector<juce::AudioBuffer<float>> outputs (numInstances);
    std::vector<std::thread> threads;
    for (int i = 0; i < numInstances; ++i)
        threads.emplace_back (
            [&, i] {
                outputs[static_cast<size_t> (i)] =
                    processNoise (*instances[static_cast<size_t> (i)], instanceSeconds);
            });
    for (auto& t : threads)
        t.join();

    // Same input, same settings: every instance gives the same, sound output.
    for (int i = 0; i < numInstances; ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        const auto& out = outputs[static_cast<size_t> (i)];
        OutputStats stats;
        stats.add (out, 2, out.getNumSamples());
        EXPECT_EQ (stats.nonFinite, 0);
        EXPECT_EQ (stats.subnormal, 0);
        EXPECT_GT (stats.peak, 0.0f);
        EXPECT_LE (stats.peak, outputBound);

        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < out.getNumSamples(); ++s)
                largest = std::max (largest, std::abs (out.getSample (ch, s) - outputs[0].getSample (ch, s)));
        EXPECT_LE (largest, 1.0e-5f);
    }

    for (auto& instance : instances)
        instance->releaseResources();
}

TEST_P (ConformanceInstancesTest, LibraryUnloadsAndLoadsAgain)
{
    for (int round = 0; round < numReloads; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        // A loader of its own each round: destroying it, with its last instance gone, unloads the file.
        orvane::host::PluginLoader loader;
        juce::String error;
        auto instance = loader.createInstance (fileOf (GetParam()), sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_TRUE (prepare (*instance, 2, 2, sampleRate, blockSize));
        const auto out = processNoise (*instance, 0.1);
        OutputStats stats;
        stats.add (out, 2, out.getNumSamples());
        EXPECT_EQ (stats.nonFinite, 0);
        instance->releaseResources();
        instance.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, ConformanceInstancesTest,
                          ::testing::Values (Deliverable::vst2, Deliverable::clap),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

struct CycleShard
{
    Deliverable deliverable;
    int shard;
};

class ConformanceCyclesTest : public ::testing::TestWithParam<CycleShard>
{
};

TEST_P (ConformanceCyclesTest, CreatePrepareProcessDestroyCyclesDestroyWithinASecond)
{
    const auto cycles = (soakRun ? soakCycles : numCycles) / numShards;
    double longestMs = 0.0, totalMs = 0.0, createMs = 0.0, prepareMs = 0.0;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        const auto created = juce::Time::getMillisecondCounterHiRes();
        auto instance = createInstance (GetParam().deliverable, sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        const auto prepared = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (prepare (*instance, 2, 2, sampleRate, blockSize));
        createMs += prepared - created;
        prepareMs += juce::Time::getMillisecondCounterHiRes() - prepared;
        const auto out = processNoise (*instance, static_cast<double> (cycleBlocks * blockSize) / sampleRate);
        OutputStats stats;
        stats.add (out, 2, out.getNumSamples());
        ASSERT_EQ (stats.nonFinite, 0) << "cycle " << cycle;

        // A host may destroy a prepared instance without releasing it first; half the cycles do.
        if (cycle % 2 == 0)
            instance->releaseResources();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        instance.reset();
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
        longestMs = std::max (longestMs, ms);
        totalMs += ms;
        ASSERT_LT (ms, destructionLimitMs) << "cycle " << cycle;
    }

    RecordProperty ("LongestDestructionMs", juce::String (longestMs, 1).toStdString());
    RecordProperty ("MeanDestructionMs", juce::String (totalMs / cycles, 1).toStdString());
    std::cout << "[ info ] shard " << GetParam().shard << ": " << cycles << " destructions: longest "
              << longestMs << " ms, mean " << totalMs / cycles << " ms; creation " << createMs / cycles
              << " ms and preparation " << prepareMs / cycles << " ms on average" << std::endl;
}

/** The case's name, for test names and for gtest's printing of parameters. */
std::string nameOf (const CycleShard& c)
{
    return nameOf (c.deliverable) + "_Shard" + std::to_string (c.shard);
}

void PrintTo (const CycleShard& c, std::ostream* os)
{
    *os << nameOf (c);
}

INSTANTIATE_TEST_SUITE_P (Shards, ConformanceCyclesTest,
                          ::testing::ValuesIn (
                              []
                              {
                                  std::vector<CycleShard> shards;
                                  for (const auto d : { Deliverable::vst2, Deliverable::clap })
                                      for (int shard = 0; shard < numShards; ++shard)
                                          shards.push_back ({ d, shard });
                                  return shards;
                              }()),
                          [] (const auto& testInfo) { return nameOf (testInfo.param); });

} // namespace
} // namespace orvane::test::conformance

// orvane-bench-plugin: the CPU cost of the whole effect, OrvaneAudioProcessor run directly, on 60 s
// of stereo noise at 48 kHz, with the default settings and with all three paths and every stage on,
// at host blocks of 64, 256 and 1024 samples; side by side with zita-convolver convolving the same
// input with the same three stereo responses ("Lo" set, decoded from the embedded files and brought
// to 48 kHz), zero latency with the smallest partition equal to the block.
//
// CPU: feeding is unpaced, blocks follow each other as fast as the process allows. The CPU time
// counted is that of every thread of the process (getrusage RUSAGE_SELF) from the first measured
// block to the last; loading, the wait for the engines to settle and a short warm-up come before
// it. Both contenders wait for their background work where it must be done (zita-convolver in
// synchronous mode, the engines at a tail-block boundary), so no work is skipped.
//
// Worst block: a second, real-time paced run of the effect (a fresh instance, 20 s, one block per
// period as a host's audio thread feeds it, at normal priority) gives the longest wall time of one
// processBlock call over the block's period. Unpaced, a block that waits for a background job
// would count that job's remaining time, which real-time feeding leaves it to do in the gaps.
//
// Paths: "orvane-bench-plugin paths" measures only the CPU cost of the effect with one convolution
// path on against all three (default settings, 256-sample blocks), one line per run:
//   paths on=<3|1> block=256 cpu=<cpu s per s>
//
// Usage: orvane-bench-plugin (no arguments). The last six lines are the result:
//   plugin block=<N> setting=<default|all> ours=<cpu s per s> reference=<cpu s per s>
//   ratio=<ours/reference> worst=<fraction of period>

#include "plugin/processor/OrvaneAudioProcessor.h"
#include "tools/bench-common/LoopingNoise.h"
#include "tools/bench-common/PrivateUserFolders.h"
#include "tools/bench-common/ProcessCpuSeconds.h"
#include "tools/bench-common/ProcessorSettled.h"
#include "tools/bench-common/ZitaReference.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr double measureSeconds = 60.0;
constexpr double warmUpSeconds = 2.0;
constexpr double pacedSeconds = 20.0;
constexpr int blockSizes[] = { 64, 256, 1024 };
constexpr int numPaths = OrvaneAudioProcessor::numPaths;
constexpr int settleSleepMs = 5;

using orvane::bench::processCpuSeconds;

using orvane::bench::PrivateUserFolders;

/** One stereo contender, processing in place. */
class Contender
{
public:
    virtual ~Contender() = default;
    virtual void process (juce::AudioBuffer<float>& block) = 0;
};

//==============================================================================
enum class Setting
{
    defaults,
    everything
};

const char* nameOf (Setting setting)
{
    return setting == Setting::defaults ? "default" : "all";
}

class Plugin final : public Contender
{
public:
    Plugin (Setting setting, int blockSize)
    {
        if (setting == Setting::everything)
        {
            // The three paths are on by default; this turns on every other stage.
            for (auto* parameter : { processor.chain1, processor.chain2, processor.pillow, processor.howl,
                                     processor.softClip, processor.tripEnable })
                parameter->setValueNotifyingHost (1.0f);
            processor.modulation->setValueNotifyingHost (0.5f);
            processor.drive->setValueNotifyingHost (0.5f);
        }

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** True once no worker thread and no engine build is running. */
    bool isSettled() const { return orvane::bench::isSettled (processor); }

    void process (juce::AudioBuffer<float>& block) override { processor.processBlock (block, midi); }

    OrvaneAudioProcessor processor;
    juce::MidiBuffer midi;
};

//==============================================================================
/** The three "Lo" responses as the engines get them: decoded and brought to the host rate. */
std::vector<juce::AudioBuffer<float>> decodeResponses()
{
    const auto shared = SharedData::getInstance();
    juce::FlacAudioFormat flac;
    std::vector<juce::AudioBuffer<float>> responses;

    for (int path = 0; path < numPaths; ++path)
    {
        // Ordered path by path, "Lo" before "Hi".
        const auto& descriptor = shared->impulseResponses[(size_t)(2 * path)];
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (
            new juce::MemoryInputStream (descriptor.data, (size_t)descriptor.size, false), true));
        if (reader == nullptr)
        {
            std::fprintf (stderr, "response %d could not be decoded\n", path);
            std::exit (EXIT_FAILURE);
        }

        const auto length = (int)reader->lengthInSamples;
        juce::AudioBuffer<float> decoded (2, length);
        reader->read (&decoded, 0, length, 0, true, true);

        const auto ratio = reader->sampleRate / sampleRate;
        const auto outLength = (int)std::ceil ((double)length / ratio);
        juce::AudioBuffer<float> atHostRate (2, outLength);
        for (int c = 0; c < 2; ++c)
        {
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, decoded.getReadPointer (c), atHostRate.getWritePointer (c),
                                  outLength, length, 0);
        }
        responses.push_back (std::move (atHostRate));
    }
    return responses;
}

/** zita-convolver with the three stereo responses: left into outputs 0, 2, 4 and right into 1, 3,
    5, summed per side, as the effect sums its three paths. */
class Reference final : public Contender
{
public:
    Reference (const std::vector<juce::AudioBuffer<float>>& responses, int blockSize)
        : convolver (2 * numPaths, longestOf (responses), blockSize)
    {
        for (int path = 0; path < numPaths; ++path)
            convolver.addStereoResponse (responses[(size_t)path], 2 * path);
        convolver.start (0, SCHED_OTHER);
    }

    void process (juce::AudioBuffer<float>& block) override
    {
        const auto n = block.getNumSamples();

        // Synchronous: unpaced, the background levels are waited for instead of skipped.
        convolver.process (block.getArrayOfReadPointers(), n, true);

        for (int c = 0; c < 2; ++c)
        {
            auto* out = block.getWritePointer (c);
            std::copy_n (convolver.getOutput (c), n, out);
            for (int path = 1; path < numPaths; ++path)
                juce::FloatVectorOperations::add (out, convolver.getOutput (2 * path + c), n);
        }
    }

private:
    static int longestOf (const std::vector<juce::AudioBuffer<float>>& responses)
    {
        int longest = 0;
        for (const auto& response : responses)
            longest = std::max (longest, response.getNumSamples());
        return longest;
    }

    orvane::bench::ZitaReference convolver;
};

//==============================================================================
struct Result
{
    double cpuPerSecond = 0.0;
    double worstFraction = 0.0;
    /** Blocks whose call took longer than their period. */
    long lateBlocks = 0;
};

class Feeder
{
public:
    explicit Feeder (int blockSizeToUse)
        : blockSize (blockSizeToUse)
        , noise ((int)sampleRate, blockSizeToUse)
    {
    }

    /** Warms up unpaced, then feeds `seconds` of audio, unpaced or one block per period. */
    Result run (Contender& contender, double seconds, bool paced)
    {
        for (long b = 0; b < (long)(warmUpSeconds * sampleRate / blockSize); ++b)
            contender.process (noise.next());

        const auto period = (double)blockSize / sampleRate;
        const auto blocks = (long)(seconds * sampleRate / blockSize);
        Result result;
        const auto cpuStart = processCpuSeconds();
        auto deadline = std::chrono::steady_clock::now();

        for (long b = 0; b < blocks; ++b)
        {
            auto& channels = noise.next();
            const auto start = std::chrono::steady_clock::now();
            contender.process (channels);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            result.worstFraction = std::max (result.worstFraction, elapsed.count() / period);
            if (elapsed.count() > period)
                ++result.lateBlocks;

            if (paced)
            {
                deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                    std::chrono::duration<double> (period));
                std::this_thread::sleep_until (deadline);
            }
        }

        result.cpuPerSecond = (processCpuSeconds() - cpuStart) / ((double)blocks * blockSize / sampleRate);
        return result;
    }

private:
    int blockSize;
    orvane::bench::LoopingNoise noise;
};

Result measurePlugin (Setting setting, int blockSize, double seconds, bool paced)
{
    Plugin plugin (setting, blockSize);
    while (!plugin.isSettled())
        std::this_thread::sleep_for (std::chrono::milliseconds (settleSleepMs));

    Feeder feeder (blockSize);
    return feeder.run (plugin, seconds, paced);
}

/** The "paths" section: the default settings with all three paths on, then with only "Mono" on
    ("Stereo Enable" and "Resonate Enable" off), at 256-sample blocks, unpaced, all threads. */
int measurePathsOnAndOff()
{
    constexpr int block = 256;
    constexpr double seconds = 30.0;
    std::printf ("CPU: %.0f s of stereo noise per run, unpaced, all threads, block %d\n", seconds, block);

    for (const auto pathsOn : { 3, 1 })
    {
        Plugin plugin (Setting::defaults, block);
        if (pathsOn == 1)
        {
            plugin.processor.stereoEnable->setValueNotifyingHost (0.0f);
            plugin.processor.resonateEnable->setValueNotifyingHost (0.0f);
        }
        while (!plugin.isSettled())
            std::this_thread::sleep_for (std::chrono::milliseconds (settleSleepMs));

        Feeder feeder (block);
        const auto result = feeder.run (plugin, seconds, false);
        std::printf ("paths on=%d block=%d cpu=%.5f\n", pathsOn, block, result.cpuPerSecond);
        std::fflush (stdout);
    }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    const PrivateUserFolders folders;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    if (argc > 1 && std::string (argv[1]) == "paths")
        return measurePathsOnAndOff();

    const auto responses = decodeResponses();
    for (size_t path = 0; path < responses.size(); ++path)
        std::printf ("response %zu: %d samples at 48 kHz, %d channels\n", path,
                     responses[path].getNumSamples(), responses[path].getNumChannels());
    std::printf (
        "CPU: %.0f s of stereo noise per run, unpaced, all threads; worst block: %.0f s paced in real time\n",
        measureSeconds, pacedSeconds);
    std::fflush (stdout);

    struct Line
    {
        int block;
        Setting setting;
        Result ours;
        double reference;
    };
    std::vector<Line> lines;

    for (const auto blockSize : blockSizes)
    {
        Feeder feeder (blockSize);
        double reference = 0.0;
        {
            Reference contender (responses, blockSize);
            const auto result = feeder.run (contender, measureSeconds, false);
            reference = result.cpuPerSecond;
            std::printf ("reference block=%d cpu=%.5f worst=%.4f\n", blockSize, reference,
                         result.worstFraction);
            std::fflush (stdout);
        }

        for (const auto setting : { Setting::defaults, Setting::everything })
        {
            auto ours = measurePlugin (setting, blockSize, measureSeconds, false);
            const auto unpacedWorst = ours.worstFraction;
            const auto paced = measurePlugin (setting, blockSize, pacedSeconds, true);
            ours.worstFraction = paced.worstFraction;
            std::printf ("measured block=%d setting=%s cpu=%.5f worst unpaced=%.4f worst paced=%.4f "
                         "late paced blocks=%ld of %ld\n",
                         blockSize, nameOf (setting), ours.cpuPerSecond, unpacedWorst, paced.worstFraction,
                         paced.lateBlocks, (long)(pacedSeconds * sampleRate / blockSize));
            std::fflush (stdout);
            lines.push_back ({ blockSize, setting, ours, reference });
        }
    }

    for (const auto& line : lines)
        std::printf ("plugin block=%d setting=%s ours=%.5f reference=%.5f ratio=%.3f worst=%.4f\n",
                     line.block, nameOf (line.setting), line.ours.cpuPerSecond, line.reference,
                     line.ours.cpuPerSecond / line.reference, line.ours.worstFraction);
    return 0;
}

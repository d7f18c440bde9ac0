// orvane-bench-memory: the resident memory of the process while effect instances come and go and
// their responses are rebuilt. OrvaneAudioProcessor is run directly, as a host runs it through the
// wrapper: stereo, 48 kHz, blocks of 512 samples, every playing instance fed noise block by block.
//
// Phases, each figure read from /proc/self/statm once every instance has finished loading and
// rebuilding (the engines are polled while audio is fed, so each rebuild completes) and has then
// played on for a moment:
//   1. for "Pitch" Low, Normal and High, each in a fresh child process: before any instance, with
//      one, two and three playing instances, and after all of them are destroyed;
//   1b. for each "Pitch" again, each in a fresh child process: one instance playing the "Lo" set
//      alone, then after "Dynamic" has switched it to "Hi" and back to "Lo";
//   1c. for each "Pitch" again, each in a fresh child process: one instance playing the "Hi" set,
//      before and after the options menu's tail block size has changed (to 2048 samples);
//   1d. in a fresh child process, not a memory figure but a time: how long destroying an instance
//      takes at 192 kHz with "Pitch" Low while its loader loads the "Hi" set after "Dynamic" has
//      switched it (at several points into that load), against destroying it once settled;
//   2. in the main process, one instance: "Pitch" Low, Normal and High in turn with a deactivation
//      and activation between renders, four rounds; then four more deactivations and activations at
//      "Low";
//   3. the same instance playing through 100 changes of "Pitch" and "Pillow", a figure after the
//      first 10 and after every 20;
//   4. after the instance is destroyed, against the figure before it was created.
//
// Usage: orvane-bench-memory (no arguments). The allocator keeps its default settings. Every figure
// is one line "memory <what> rss_mb=<MB>", each destroy time one line "destroy <what> ms=<ms>"; the
// summary lines at the end start with "summary". ORVANE_BENCH_ONLY=destroy runs phase 1d alone.

#include "plugin/processor/OrvaneAudioProcessor.h"
#include "tools/bench-common/PrivateUserFolders.h"
#include "tools/bench-common/ProcessorSettled.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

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
constexpr int blockSize = 512;
/** Audio every instance plays once the engines have settled, before a figure is read. */
constexpr double playAfterSettleSeconds = 1.0;
/** Settled must hold over this much audio: a change handed over late would otherwise be missed. */
constexpr double settledForSeconds = 0.25;
/** Wall time after which a build that never ends stops the benchmark. */
constexpr double settleTimeoutSeconds = 300.0;
constexpr int instancesPerSetting = 3;
constexpr int activationRounds = 4;
constexpr int settingChanges = 100;
/** The tail block size that phase 1c chooses, against the automatic 8192. */
constexpr int changedTailBlockSize = 2048;
/** Phase 1d: the host rate whose loads take longest, and how far into the load the destroy comes. */
constexpr double destroyRate = 192000.0;
constexpr int destroyDelaysMs[] = { 0, 100, 250, 500, 1000, 1500 };
constexpr int lowPitch = 0;

const char* const pitchNames[] = { "Low", "Normal", "High" };
constexpr float pitchValues[] = { 0.0f, 0.5f, 1.0f };

using orvane::bench::PrivateUserFolders;

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (file);
    }
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

double report (const std::string& what)
{
    const auto megabytes = residentMegabytes();
    std::printf ("memory %-44s rss_mb=%.1f\n", what.c_str(), megabytes);
    std::fflush (stdout);
    return megabytes;
}

/** One second of stereo noise at half scale, played in a loop. */
class Noise
{
public:
    Noise()
        : samples (2, (int)sampleRate)
    {
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                samples.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    }

    void fill (juce::AudioBuffer<float>& block)
    {
        if (position + blockSize > samples.getNumSamples())
            position = 0;
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, samples, c, position, blockSize);
        position += blockSize;
    }

private:
    juce::AudioBuffer<float> samples;
    int position = 0;
};

class Instance
{
public:
    explicit Instance (int pitch)
    {
        setPitch (pitch);
        activate();
    }

    void setPitch (int pitch) { processor.pitch->setValueNotifyingHost (pitchValues[pitch]); }
    void setPillow (bool on) { processor.pillow->setValueNotifyingHost (on ? 1.0f : 0.0f); }
    void setDynamic (bool on) { processor.dynamic->setValueNotifyingHost (on ? 1.0f : 0.0f); }
    /** As the options menu's item does it. */
    void setTailBlockSize (int size) { processor.applyTailBlockSize (size); }

    void activate()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void deactivate() { processor.releaseResources(); }

    void play (Noise& noise)
    {
        noise.fill (block);
        processor.processBlock (block, midi);
    }

    /** True while a worker, a load, a rebuild, a pending rebuild or a switch is under way. */
    bool isBusy() const
    {
        if (processor.thread1.isBusy() || processor.thread2.isBusy() ||
            processor.setSwitchState.load() != OrvaneAudioProcessor::switchIdle)
            return true;
        for (const auto& path : processor.engines)
            for (const auto& engine : path)
                if (engine.isBuilding() || engine.isReshapeJobRunning() ||
                    engine.getSwitchState() != zarnik::ConvolverEngine::steady ||
                    engine.getCountdown() != zarnik::ConvolverEngine::noCountdown)
                    return true;
        return false;
    }

private:
    OrvaneAudioProcessor processor;
    juce::AudioBuffer<float> block{ 2, blockSize };
    juce::MidiBuffer midi;
};

using Instances = std::vector<std::unique_ptr<Instance>>;

/** Feeds every instance block by block until none is busy over settledForSeconds of audio, then
    plays playAfterSettleSeconds more. Blocks are fed unpaced except for a short pause per block
    while something is busy, which leaves the machine to the builds. */
void playUntilSettled (Instances& instances, Noise& noise)
{
    const auto settledBlocks = (int)(settledForSeconds * sampleRate / blockSize);
    const auto start = std::chrono::steady_clock::now();
    int quietBlocks = 0;

    while (quietBlocks < settledBlocks)
    {
        for (auto& instance : instances)
            instance->play (noise);

        const bool busy = std::any_of (instances.begin(), instances.end(),
                                       [] (const auto& instance) { return instance->isBusy(); });
        quietBlocks = busy ? 0 : quietBlocks + 1;
        if (busy)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        if (waited.count() > settleTimeoutSeconds)
        {
            std::fprintf (stderr, "the engines did not settle within %.0f s\n", settleTimeoutSeconds);
            std::exit (EXIT_FAILURE);
        }
    }

    for (int b = 0; b < (int)(playAfterSettleSeconds * sampleRate / blockSize); ++b)
        for (auto& instance : instances)
            instance->play (noise);
}

/** Phase 2, in a process of its own: what one setting leaves behind in the allocator would otherwise
    hide what the next one costs. */
void measureInstances (int pitch)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    Noise noise;
    const std::string name = std::string ("pitch=") + pitchNames[pitch];

    const auto before = report (name + " before instances");
    double figures[instancesPerSetting] = {};
    {
        Instances instances;
        for (int n = 1; n <= instancesPerSetting; ++n)
        {
            instances.push_back (std::make_unique<Instance> (pitch));
            playUntilSettled (instances, noise);
            figures[n - 1] = report (name + " instances=" + std::to_string (n));
        }
    }
    const auto after = report (name + " destroyed");
    if (std::getenv ("ORVANE_BENCH_MALLOC_STATS") != nullptr)
        malloc_stats();

    std::printf ("summary %s first=%.1f further=%.1f,%.1f destroyed-before=%.1f MB\n", name.c_str(),
                 figures[0] - before, figures[1] - figures[0], figures[2] - figures[1], after - before);
    std::fflush (stdout);
}

/** Phase 1d, in a process of its own: the wall time of destroying an instance while its loader
    loads a response set, the host's thread waiting all along. */
void measureDestroyDuringLoad (int)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto makeInstance = [&]
    {
        auto processor = std::make_unique<OrvaneAudioProcessor>();
        processor->pitch->setValueNotifyingHost (pitchValues[lowPitch]);
        processor->setRateAndBufferSizeDetails (destroyRate, blockSize);
        processor->prepareToPlay (destroyRate, blockSize);
        return processor;
    };
    const auto timeDestroy = [] (std::unique_ptr<OrvaneAudioProcessor>& processor)
    {
        const auto start = std::chrono::steady_clock::now();
        processor.reset();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        return took.count();
    };

    double worst = 0.0;
    for (const int delayMs : destroyDelaysMs)
    {
        auto processor = makeInstance();
        processor->dynamic->setValueNotifyingHost (1.0f);

        // The switch fades the "Lo" set out and then hands the "Hi" set to the loader.
        while (processor->setSwitchState.load() != OrvaneAudioProcessor::switchLoading)
        {
            block.clear();
            processor->processBlock (block, midi);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
        const bool loading = processor->thread1.isBusy();

        const auto ms = timeDestroy (processor);
        if (loading)
            worst = std::max (worst, ms);
        std::printf ("destroy rate=%.0f pitch=Low load+%dms%s ms=%.1f\n", destroyRate, delayMs,
                     loading ? "" : " (load over)", ms);
        std::fflush (stdout);
    }

    auto processor = makeInstance();
    while (!orvane::bench::isSettled (*processor))
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto idle = timeDestroy (processor);
    std::printf ("destroy rate=%.0f pitch=Low settled ms=%.1f\n", destroyRate, idle);
    std::printf ("summary destroy during a load worst=%.1f ms, settled=%.1f ms\n", worst, idle);
    std::fflush (stdout);
}

/** Phase 1b, in a process of its own: what an instance holds once it has used both response sets,
    against what it holds with only the "Lo" set loaded. */
void measureSetSwitch (int pitch)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    Noise noise;
    const std::string name = std::string ("pitch=") + pitchNames[pitch];

    Instances single;
    single.push_back (std::make_unique<Instance> (pitch));
    auto& instance = *single.front();
    playUntilSettled (single, noise);
    const auto loOnly = report (name + " sets=Lo");

    instance.setDynamic (true);
    playUntilSettled (single, noise);
    report (name + " sets=Lo,Hi");

    instance.setDynamic (false);
    playUntilSettled (single, noise);
    const auto both = report (name + " sets=Lo,Hi,Lo");

    std::printf ("summary %s set switch Lo,Hi,Lo/Lo=%.3f\n", name.c_str(), both / loOnly);
    std::fflush (stdout);
}

/** Phase 1c, in a process of its own: what an instance playing the "Hi" set holds after a change
    of the tail block size, against what it held before. */
void measureTailBlockSizeChange (int pitch)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    Noise noise;
    const std::string name = std::string ("pitch=") + pitchNames[pitch];

    Instances single;
    single.push_back (std::make_unique<Instance> (pitch));
    auto& instance = *single.front();
    instance.setDynamic (true);
    playUntilSettled (single, noise);
    const auto before = report (name + " sets=Hi");

    instance.setTailBlockSize (changedTailBlockSize);
    playUntilSettled (single, noise);
    const auto after = report (name + " sets=Hi tail=" + std::to_string (changedTailBlockSize));

    std::printf ("summary %s Hi playing, tail block size changed/before=%.3f\n", name.c_str(),
                 after / before);
    std::fflush (stdout);
}

/** Phases 3 to 5 on one instance. */
void measureSession()
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    Noise noise;
    double rounds[activationRounds] = {}, sameSetting[activationRounds] = {};
    double afterTenChanges = 0.0, afterAllChanges = 0.0, highestDuringChanges = 0.0;

    const auto before = report ("session before instances");
    {
        Instances single;
        single.push_back (std::make_unique<Instance> (1));
        auto& instance = *single.front();
        playUntilSettled (single, noise);
        report ("session pitch=Normal");

        for (int round = 0; round < activationRounds; ++round)
        {
            for (int pitch = 0; pitch < 3; ++pitch)
            {
                instance.deactivate();
                instance.setPitch (pitch);
                instance.activate();
                playUntilSettled (single, noise);
            }
            rounds[round] =
                report ("session activation round=" + std::to_string (round + 1) + " Low,Normal,High");
        }

        instance.setPitch (0);
        playUntilSettled (single, noise);
        for (int round = 0; round < activationRounds; ++round)
        {
            instance.deactivate();
            instance.activate();
            playUntilSettled (single, noise);
            sameSetting[round] = report ("session activation pitch=Low repeat=" + std::to_string (round + 1));
        }

        for (int change = 1; change <= settingChanges; ++change)
        {
            // Every change moves "Pitch" on; "Pillow" flips every third, so all six pairs come round.
            instance.setPitch (change % 3);
            instance.setPillow ((change / 3) % 2 == 1);
            playUntilSettled (single, noise);

            if (change == 10 || change % 20 == 0)
            {
                const auto megabytes = report ("session changes=" + std::to_string (change) +
                                               " pitch=" + pitchNames[change % 3] +
                                               ((change / 3) % 2 == 1 ? " pillow=on" : " pillow=off"));
                highestDuringChanges = std::max (highestDuringChanges, megabytes);
                if (change == 10)
                    afterTenChanges = megabytes;
                afterAllChanges = megabytes;
            }
        }
    }
    const auto after = report ("session destroyed");

    std::printf (
        "summary session activation rounds growth=%.1f MB (round 1 to %d); same setting growth=%.1f MB\n",
        rounds[activationRounds - 1] - rounds[0], activationRounds,
        sameSetting[activationRounds - 1] - sameSetting[0]);
    // Changes 10 and 100 leave the same setting in place.
    std::printf ("summary session changes after100/after10=%.3f highest=%.1f MB\n",
                 afterAllChanges / afterTenChanges, highestDuringChanges);
    std::printf ("summary session destroyed-before=%.1f MB\n", after - before);
}

/** Runs measure (pitch) in a child process and waits for it; false when it failed. */
bool runInChild (void (*measure) (int), int pitch)
{
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror ("fork");
        return false;
    }
    if (child == 0)
    {
        measure (pitch);
        std::fflush (stdout);
        _exit (EXIT_SUCCESS);
    }

    int status = 0;
    return waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace

int main()
{
    const PrivateUserFolders folders;
    std::printf ("stereo noise, %.0f Hz, blocks of %d; figures once the engines have settled\n", sampleRate,
                 blockSize);
    std::fflush (stdout);

    // Each setting's instances in a child process; the children start before this process has any
    // thread of its own. ORVANE_BENCH_ONLY=<Low|Normal|High> measures that setting alone, in this
    // process (for memory profilers).
    if (const auto* only = std::getenv ("ORVANE_BENCH_ONLY"))
    {
        if (std::string (only) == "destroy")
            measureDestroyDuringLoad (lowPitch);
        for (int pitch = 0; pitch < 3; ++pitch)
            if (std::string (only) == pitchNames[pitch])
                measureInstances (pitch);
        return 0;
    }

    for (auto* const measure : { &measureInstances, &measureSetSwitch, &measureTailBlockSizeChange })
        for (int pitch = 0; pitch < 3; ++pitch)
            if (!runInChild (measure, pitch))
            {
                std::fprintf (stderr, "the measurement at pitch %s failed\n", pitchNames[pitch]);
                return EXIT_FAILURE;
            }

    if (!runInChild (&measureDestroyDuringLoad, lowPitch))
    {
        std::fprintf (stderr, "the destroy measurement failed\n");
        return EXIT_FAILURE;
    }

    measureSession();
    return 0;
}

// orvane-bench-convolution: the CPU cost of one convolver engine convolving stereo audio with a
// 15 s stereo 48 kHz response, side by side with zita-convolver (zero latency, smallest partition
// equal to the host block) on the same response, at host blocks of 64, 256 and 512 samples.
//
// Audio is fed block by block in real time from a thread with real-time priority when the system
// allows it, so that background threads work as they would in a host. The CPU time counted is that
// of every thread of the process while the contender runs, minus the feeding thread's own time
// outside the contender's calls (its sleeping and waking). Before each measurement the contender
// runs 16 s of audio unpaced, so that its input history covers the whole response.
//
// Usage: orvane-bench-convolution [--seconds S] [--normal-priority] [--profile-ours BLOCK]
// The last three lines are the result, one per block size:
//   convolution block=<N> ours=<cpu s per s> zita=<cpu s per s> ratio=<ours/zita> worst=<fraction of period>

#include "framework/dsp/ConvolverEngine.h"
#include "tools/bench-common/LoopingNoise.h"
#include "tools/bench-common/ProcessCpuSeconds.h"
#include "tools/bench-common/ZitaReference.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr double responseSeconds = 15.0;
constexpr double warmUpSeconds = 16.0;
constexpr int blockSizes[] = { 64, 256, 512 };
constexpr int feedingPriority = 70;
constexpr float pitchNormalStretch = 0.5f;
constexpr float pitchLowStretch = 0.25f;

struct Settings
{
    double measureSeconds = 12.0;
    int profileBlock = 0;
    bool realtime = true;
};

bool feedingIsRealtime = false;

using orvane::bench::processCpuSeconds;

//==============================================================================
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
}

double residentMegabytes()
{
    malloc_trim (0);
    std::ifstream statm ("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void tryRealtimeFeeding()
{
    sched_param parameter{};
    parameter.sched_priority = feedingPriority;
    feedingIsRealtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter) == 0;
}

/** A gong-like stereo response: noise under an exponential decay, a different noise per channel. */
juce::AudioBuffer<float> makeResponse()
{
    const auto length = (int)(responseSeconds * sampleRate);
    juce::AudioBuffer<float> response (2, length);
    std::mt19937 generator (2024);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
    {
        auto* samples = response.getWritePointer (c);
        for (int i = 0; i < length; ++i)
            samples[i] = 0.05f * noise (generator) * (float)std::exp (-4.0 * (double)i / (double)length);
    }
    return response;
}

juce::MemoryBlock encodeFlac (const juce::AudioBuffer<float>& response)
{
    juce::MemoryBlock file;
    juce::FlacAudioFormat flac;
    auto stream = std::make_unique<juce::MemoryOutputStream> (file, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
    {
        std::fprintf (stderr, "FLAC encoding failed\n");
        std::exit (EXIT_FAILURE);
    }
    stream.release();
    writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    return file;
}

//==============================================================================
/** One stereo convolution under test, processing in place. */
class Contender
{
public:
    virtual ~Contender() = default;
    virtual void process (float* const* channels, int numSamples) = 0;
    virtual void beginMeasurement() {}
};

class OurEngine final : public Contender
{
public:
    OurEngine (const juce::MemoryBlock& file, int blockSize, float stretch)
    {
        if (!engine.loadImpulseResponse (file.getData(), file.getSize(), 0, false, false, sampleRate,
                                         blockSize, -1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f,
                                         false, false, 0, 20000.0f, 0.707f))
        {
            std::fprintf (stderr, "the engine could not load the response\n");
            std::exit (EXIT_FAILURE);
        }

        // The settings the processor gives every engine after a load ("Pillow" off), then the
        // rebuild they start, run through to its end.
        engine.setParameters (false, false, true, false, 0, 1.0f, stretch, 0.0f, 1.0f, 0.01f, 0.5f, 1.0f,
                              1.0f, 20000.0f, 0.707f, false, 100, 20000.0f);
        juce::AudioBuffer<float> silence (2, blockSize);
        bool started = false;
        while (!started || engine.getSwitchState() != zarnik::ConvolverEngine::steady)
        {
            silence.clear();
            engine.process (silence, blockSize);
            started = started || engine.getSwitchState() != zarnik::ConvolverEngine::steady;
            if (engine.getSwitchState() == zarnik::ConvolverEngine::rebuilding)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    void process (float* const* channels, int numSamples) override
    {
        juce::AudioBuffer<float> buffer (channels, 2, numSamples);
        engine.process (buffer, numSamples);
    }

private:
    zarnik::ConvolverEngine engine;
};

class Zita final : public Contender
{
public:
    Zita (const juce::AudioBuffer<float>& response, int blockSize)
        : convolver (2, response.getNumSamples(), blockSize)
    {
        convolver.addStereoResponse (response, 0);
        convolver.start (feedingIsRealtime ? feedingPriority - 1 : 0,
                         feedingIsRealtime ? SCHED_FIFO : SCHED_OTHER);
    }

    void beginMeasurement() override
    {
        synchronous = false;
        lateCycles = 0;
    }

    void process (float* const* channels, int numSamples) override
    {
        if ((convolver.process (channels, numSamples, synchronous) & Convproc::FL_LATE) != 0)
            ++lateCycles;
        for (int c = 0; c < 2; ++c)
            std::copy_n (convolver.getOutput (c), numSamples, channels[c]);
    }

    int lateCycles = 0;

private:
    orvane::bench::ZitaReference convolver;
    bool synchronous = true; // while warming up unpaced, wait for the background levels
};

//==============================================================================
struct Result
{
    double cpuPerSecond = 0.0;
    double worstFraction = 0.0;
};

class Feeder
{
public:
    explicit Feeder (int blockSizeToUse)
        : blockSize (blockSizeToUse)
        , noise ((int)sampleRate, blockSizeToUse)
    {
    }

    /** Copies the next block of input into the block buffer and returns its channels. */
    float* const* next() { return noise.next().getArrayOfWritePointers(); }

    void warmUp (Contender& contender)
    {
        const auto blocks = (long)(warmUpSeconds * sampleRate / blockSize);
        for (long b = 0; b < blocks; ++b)
            contender.process (next(), blockSize);
    }

    /** Feeds the contender in real time for the given audio time and measures it. */
    Result measure (Contender& contender, double seconds)
    {
        const auto period = std::chrono::duration<double> ((double)blockSize / sampleRate);
        const auto blocks = (long)(seconds * sampleRate / blockSize);

        Result result;
        double insideCalls = 0.0;
        const double processStart = processCpuSeconds();
        const double threadStart = threadCpuSeconds();
        auto deadline = std::chrono::steady_clock::now();

        for (long b = 0; b < blocks; ++b)
        {
            auto* const* channels = next();
            const double cpuBefore = threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            contender.process (channels, blockSize);
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start);
            insideCalls += threadCpuSeconds() - cpuBefore;
            result.worstFraction = std::max (result.worstFraction, elapsed / period);

            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (deadline);
        }

        const double otherThreads = (processCpuSeconds() - processStart) - (threadCpuSeconds() - threadStart);
        const double audioSeconds = (double)blocks * blockSize / sampleRate;
        result.cpuPerSecond = (insideCalls + otherThreads) / audioSeconds;
        return result;
    }

private:
    int blockSize;
    orvane::bench::LoopingNoise noise;
};

/** Runs only our engine, unpaced, for a profiler. */
void profileOurs (const juce::MemoryBlock& file, int blockSize)
{
    OurEngine contender (file, blockSize, pitchNormalStretch);
    Feeder feeder (blockSize);
    feeder.warmUp (contender);
    const double start = processCpuSeconds();
    constexpr double audioSeconds = 60.0;
    for (long b = 0; b < (long)(audioSeconds * sampleRate / blockSize); ++b)
        contender.process (feeder.next(), blockSize);
    std::printf ("profile block=%d cpu per second of audio (unpaced)=%.5f\n", blockSize,
                 (processCpuSeconds() - start) / audioSeconds);
}

double engineMegabytes (const juce::MemoryBlock& file, float stretch)
{
    const double before = residentMegabytes();
    OurEngine contender (file, 256, stretch);
    return residentMegabytes() - before;
}

} // namespace

int main (int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option (argv[i]);
        if (option == "--normal-priority")
            settings.realtime = false;
        else if (option == "--seconds" && i + 1 < argc)
            settings.measureSeconds = std::max (1.0, std::atof (argv[++i]));
        else if (option == "--profile-ours" && i + 1 < argc)
            settings.profileBlock = std::atoi (argv[++i]);
    }

    const auto response = makeResponse();
    const auto file = encodeFlac (response);

    if (settings.profileBlock > 0)
    {
        profileOurs (file, settings.profileBlock);
        return 0;
    }

    std::printf ("memory of one loaded engine: Pitch Normal %.1f MB, Pitch Low %.1f MB (resident)\n",
                 engineMegabytes (file, pitchNormalStretch), engineMegabytes (file, pitchLowStretch));

    if (settings.realtime)
        tryRealtimeFeeding();
    std::printf ("feeding thread: %s; %.0f s measured per run\n",
                 feedingIsRealtime ? "SCHED_FIFO" : "normal priority", settings.measureSeconds);

    std::vector<Result> ours, theirs;
    for (int blockSize : blockSizes)
    {
        Feeder feeder (blockSize);
        {
            OurEngine contender (file, blockSize, pitchNormalStretch);
            feeder.warmUp (contender);
            ours.push_back (feeder.measure (contender, settings.measureSeconds));
        }
        {
            Zita contender (response, blockSize);
            feeder.warmUp (contender);
            contender.beginMeasurement();
            theirs.push_back (feeder.measure (contender, settings.measureSeconds));
            std::printf ("zita block=%d worst=%.4f late cycles=%d\n", blockSize, theirs.back().worstFraction,
                         contender.lateCycles);
        }
    }

    for (std::size_t i = 0; i < std::size (blockSizes); ++i)
        std::printf ("convolution block=%d ours=%.5f zita=%.5f ratio=%.3f worst=%.4f\n", blockSizes[i],
                     ours[i].cpuPerSecond, theirs[i].cpuPerSecond,
                     ours[i].cpuPerSecond / theirs[i].cpuPerSecond, ours[i].worstFraction);
    return 0;
}

// orvane-bench-callbacks: how evenly the effect spreads its work over the host's callbacks. One
// instance of OrvaneAudioProcessor with the default settings at 48 kHz is fed stereo noise in real
// time, one block per period as a host's audio thread feeds it (normal priority), for 20 s at host
// blocks of 64 and 256 samples.
//
// Each processBlock call is timed with the calling thread's CPU clock (CLOCK_THREAD_CPUTIME_ID),
// which load from other processes does not inflate, and expressed as a fraction of the block
// period. The result gives the median, 99th and 99.9th percentiles (nearest rank), the worst call
// and the mean of those fractions. Work moved to other threads of the process (the convolvers'
// background threads) does not show on that clock, so the CPU time of the whole process
// (CLOCK_PROCESS_CPUTIME_ID) per second of audio is given too. The wall time of the worst call
// (which includes any wait for a background thread, and preemption) is given for reference.
//
// On a shared machine the rarest, largest calls are mostly noise (a sibling hyperthread, cache
// eviction, page faults). The work itself repeats every tail block (8192 samples, the default and
// largest): calls at the same position in that cycle do the same block work. So the median of the
// calls at each position is taken too, and the largest of those medians (cyclemax) shows a burst
// that the effect itself causes, whatever the machine does meanwhile.
//
// Usage: orvane-bench-callbacks [seconds] [runs]   (defaults 20 and 1)
// One line per block size and run:
//   callbacks block=<N> run=<i> median=<f> p99=<f> p999=<f> worst=<f> mean=<f>
//             process=<cpu s per s of audio> cyclemax=<f> wallworst=<f> late=<calls over their period>

#include "plugin/processor/OrvaneAudioProcessor.h"
#include "tools/bench-common/LoopingNoise.h"
#include "tools/bench-common/PrivateUserFolders.h"
#include "tools/bench-common/ProcessorSettled.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr double warmUpSeconds = 2.0;
constexpr int blockSizes[] = { 64, 256 };
constexpr int settleSleepMs = 5;
constexpr int cycleSamples = OrvaneAudioProcessor::maximumTailBlockSize;

using orvane::bench::PrivateUserFolders;

double clockSeconds (clockid_t clock)
{
    timespec now{};
    clock_gettime (clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
}

using orvane::bench::isSettled;

double percentile (const std::vector<double>& sorted, double fraction)
{
    const auto rank = (std::size_t)std::ceil (fraction * (double)sorted.size());
    return sorted[std::min (sorted.size(), std::max<std::size_t> (rank, 1)) - 1];
}

void measure (int blockSize, double seconds, int run)
{
    OrvaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    while (!isSettled (processor))
        std::this_thread::sleep_for (std::chrono::milliseconds (settleSleepMs));

    orvane::bench::LoopingNoise noise ((int)sampleRate, blockSize);
    juce::MidiBuffer midi;
    for (long b = 0; b < (long)(warmUpSeconds * sampleRate / blockSize); ++b)
        processor.processBlock (noise.next(), midi);

    const double period = (double)blockSize / sampleRate;
    const auto blocks = (std::size_t) (seconds * sampleRate / blockSize);
    std::vector<double> fractions (blocks);
    double wallWorst = 0.0;
    long late = 0;

    const auto processStart = clockSeconds (CLOCK_PROCESS_CPUTIME_ID);
    auto deadline = std::chrono::steady_clock::now();

    for (std::size_t b = 0; b < blocks; ++b)
    {
        auto& channels = noise.next();
        const auto wallStart = std::chrono::steady_clock::now();
        const auto cpuStart = clockSeconds (CLOCK_THREAD_CPUTIME_ID);
        processor.processBlock (channels, midi);
        const auto cpu = clockSeconds (CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;

        fractions[b] = cpu / period;
        wallWorst = std::max (wallWorst, wall.count() / period);
        if (wall.count() > period)
            ++late;

        deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (period));
        std::this_thread::sleep_until (deadline);
    }

    const auto processCpu = clockSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;

    const auto positions = (std::size_t)std::max (1, cycleSamples / blockSize);
    double cycleMax = 0.0;
    std::vector<double> samePosition;
    for (std::size_t position = 0; position < positions; ++position)
    {
        samePosition.clear();
        for (std::size_t b = position; b < blocks; b += positions)
            samePosition.push_back (fractions[b]);
        std::sort (samePosition.begin(), samePosition.end());
        if (!samePosition.empty())
            cycleMax = std::max (cycleMax, percentile (samePosition, 0.5));
    }

    double sum = 0.0;
    for (const auto f : fractions)
        sum += f;
    std::sort (fractions.begin(), fractions.end());

    std::printf ("callbacks block=%d run=%d median=%.4f p99=%.4f p999=%.4f worst=%.4f mean=%.4f "
                 "process=%.4f cyclemax=%.4f wallworst=%.4f late=%ld\n",
                 blockSize, run, percentile (fractions, 0.5), percentile (fractions, 0.99),
                 percentile (fractions, 0.999), fractions.back(), sum / (double)blocks,
                 processCpu / ((double)blocks * period), cycleMax, wallWorst, late);
    std::fflush (stdout);
}

} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 20.0;
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 1;
    if (!(seconds > 0.0))
    {
        std::fprintf (stderr, "usage: orvane-bench-callbacks [seconds] [runs]\n");
        return EXIT_FAILURE;
    }

    const PrivateUserFolders folders;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::printf ("one instance, default settings, 48 kHz, %.0f s per run, fractions of the block period\n",
                 seconds);

    for (int run = 1; run <= runs; ++run)
        for (const auto blockSize : blockSizes)
            measure (blockSize, seconds, run);
    return 0;
}

/*
 * Wraps one zita-convolver Convproc for the benchmarks: the constructor configures it,
 * addStereoResponse loads responses, start launches its threads, process feeds and runs one cycle,
 * and the destructor stops and frees it. Any call zita-convolver answers with a nonzero result
 * ends the process with a message.
 */
#include "tools/bench-common/ZitaReference.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace orvane::bench
{

namespace
{

constexpr int numInputs = 2;
constexpr float density = 0.5f;
constexpr int stopPollMs = 1;

void checkAccepted (int zitaResult)
{
    if (zitaResult != 0)
    {
        std::fprintf (stderr, "zita-convolver could not be configured\n");
        std::exit (EXIT_FAILURE);
    }
}

} // namespace

ZitaReference::ZitaReference (int numOutputs, int maxLengthSamples, int blockSize)
{
    // The quantum and the smallest partition are both set to blockSize, and the largest partition
    // is Convproc::MAXPART.
    checkAccepted (convolver.configure (numInputs, (unsigned)numOutputs, (unsigned)maxLengthSamples,
                                        (unsigned)blockSize, (unsigned)blockSize, Convproc::MAXPART,
                                        density));
}

ZitaReference::~ZitaReference()
{
    convolver.stop_process();
    // Polls each millisecond until check_stop reports the background threads ended, so cleanup
    // does not free memory they may still be using.
    while (!convolver.check_stop())
        std::this_thread::sleep_for (std::chrono::milliseconds (stopPollMs));
    convolver.cleanup();
}

void ZitaReference::addStereoResponse (const juce::AudioBuffer<float>& response, int firstOutput)
{
    jassert (response.getNumChannels() == numInputs);
    for (int c = 0; c < numInputs; ++c)
    {
        // zita-convolver's pointer is not const, but it only reads the samples.
        auto* samples = const_cast<float*> (response.getReadPointer (c));
        // Maps input c to output firstOutput + c, reading samples 0 up to numSamples with a stride
        // of 1.
        checkAccepted (convolver.impdata_create ((unsigned)c, (unsigned)(firstOutput + c), 1, samples, 0,
                                                 response.getNumSamples()));
    }
}

void ZitaReference::start (int priority, int policy)
{
    checkAccepted (convolver.start_process (priority, policy));
}

int ZitaReference::process (const float* const* channels, int numSamples, bool synchronous) noexcept
{
    for (int c = 0; c < numInputs; ++c)
        std::copy_n (channels[c], numSamples, convolver.inpdata ((unsigned)c));
    return convolver.process (synchronous);
}

const float* ZitaReference::getOutput (int output) const noexcept
{
    return convolver.outdata ((unsigned)output);
}

} // namespace orvane::bench

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <string>

namespace orvane::test::conformance
{

/** True in the soak configuration: the full cross product and the long runs. */
constexpr bool soakRun = ORVANE_CONFORMANCE_SOAK != 0;

/** The two built deliverables. */
enum class Deliverable
{
    vst2,
    clap
};

/** "Vst2" or "Clap", for test names. */
std::string nameOf (Deliverable deliverable);

/** Prints the deliverable's name, for gtest's printing of parameters. */
void PrintTo (Deliverable deliverable, std::ostream* os);

/** The deliverable's file. */
juce::File fileOf (Deliverable deliverable);

/** A new instance of the deliverable, loaded through the test host's library; fails the current test
    and returns nullptr when it cannot be made. Message thread. */
std::unique_ptr<juce::AudioPluginInstance> createInstance (Deliverable deliverable, double sampleRate,
                                                           int blockSize);

/** Sets the layout (inputs -> outputs, 1 or 2 each), the rate and the maximum block size, and prepares.
    False when the instance refuses the layout. Message thread, while no block runs. */
bool prepare (juce::AudioPluginInstance& instance, int inputs, int outputs, double sampleRate, int blockSize);

/** Test signals a host feeds. */
enum class Signal
{
    silence,
    noise,
    sweep,
    dc
};

std::string nameOf (Signal signal);

/**
    Writes numSamples of a signal into every channel of buffer, starting at sample position `first`
    of the signal (so consecutive blocks continue it). Full-scale noise is uniform in -1..1 and
    different per channel; the sweep is a full-scale sine gliding exponentially from 20 Hz to the
    rate's Nyquist frequency over sweepSeconds; DC is a constant 0.5.
*/
void fillSignal (juce::AudioBuffer<float>& buffer, int numSamples, Signal signal, juce::int64 first,
                 double sampleRate);

/** Length of one sweep, in seconds. */
constexpr double sweepSeconds = 1.0;

/** What a stretch of output looked like. */
struct OutputStats
{
    juce::int64 nonFinite = 0;
    juce::int64 subnormal = 0;
    float peak = 0.0f;

    /** Adds the first numSamples of the first numChannels of buffer. */
    void add (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
};

/** Largest output magnitude accepted as "bounded": the gong's resonances may build up well above the
    input's level (no "Soft Clip"), but never towards overflow. */
constexpr float outputBound = 64.0f;

/** A uniformly random normalised value for every parameter of the instance, set as a host's
    automation sets it (setValue). Any thread. */
void setRandomValues (juce::AudioProcessor& processor, juce::Random& random);

/** The parameter with this name, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);

} // namespace orvane::test::conformance

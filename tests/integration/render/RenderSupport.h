#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace orvane::test::render
{

/** The two built deliverables. */
enum class Deliverable
{
    vst2,
    clap
};

/** The channel layouts a host inserts the effect with. */
enum class Layout
{
    stereo,
    monoToStereo
};

/** Rate and block size of every render here. */
constexpr double renderRate = 48000.0;
constexpr int renderBlock = 512;

/** Parameter values by the name a host shows, normalised 0..1; every other parameter keeps its
    default. */
using ParameterValues = std::vector<std::pair<const char*, float>>;

/** A synthetic drum loop: decaying sine kicks, noise-and-tone snares and short noise hats on a
    sixteenth grid at 120 bpm, velocities from a seeded generator, silence after the last hit. */
struct DrumLoop
{
    juce::AudioBuffer<float> audio;
    /** First sample after the last hit has ended (the input is exactly 0 from here on). */
    int endOfLastHit = 0;
};

/** Makes a loop of lengthSeconds at renderRate whose hits all end by hitsEndSeconds. With two
    channels the hats sit a little apart and the channels differ. */
DrumLoop makeDrumLoop (int numChannels, double lengthSeconds, double hitsEndSeconds, juce::int64 seed);

/** A file name for test output and messages. */
const char* nameOf (Deliverable deliverable) noexcept;

/**
    Loads the deliverable through the test host's library, sets the layout and the values, and
    brings the instance to the point where a render starts with the response set and shapes those
    values select. Fails the current test and returns nullptr on error. Message thread.
*/
std::unique_ptr<juce::AudioPluginInstance> loadDeliverable (Deliverable deliverable, Layout layout,
                                                            const ParameterValues& values);

/** Renders the input through the instance with the test host's offline renderer at renderRate and
    renderBlock; returns the outputs, as long as the input. */
juce::AudioBuffer<float> renderThrough (juce::AudioPluginInstance& instance,
                                        const juce::AudioBuffer<float>& input);

/** Loads, renders and unloads in one step. Returns an empty buffer when loading failed. */
juce::AudioBuffer<float> render (Deliverable deliverable, Layout layout, const ParameterValues& values,
                                 const juce::AudioBuffer<float>& input);

/** Energy of all channels in octave bands centred on 62.5 Hz to 16 kHz, in dB, over the samples
    [start, end), from averaged Hann-windowed spectra. */
std::vector<double> octaveBandLevelsDb (const juce::AudioBuffer<float>& audio, int start, int end);

/** The largest level difference of any octave band, dB. */
double largestBandDifferenceDb (const std::vector<double>& a, const std::vector<double>& b);

/** RMS level of all channels over [start, end), dBFS (-400 for digital silence). */
double rmsDb (const juce::AudioBuffer<float>& audio, int start, int end);

/** Largest absolute sample of all channels, dBFS. */
double peakDb (const juce::AudioBuffer<float>& audio);

/** True when every sample is a finite number. */
bool isFinite (const juce::AudioBuffer<float>& audio);

} // namespace orvane::test::render

// Measures the six embedded gong responses as decoded by JUCE's FLAC reader: decay into silence,
// energy in every octave from 63 Hz to 8 kHz, medium sweeps brighter than soft ones for each
// microphone, headroom, no DC and no click at the end, and decorrelated stereo channels.

#include "framework/core/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
// Length of each energy window; at 48 kHz a block is 4800 samples, and the decay scan starts a new
// window every 2400 samples.
constexpr double blockSeconds = 0.1;
// Minimum ratio between the loudest window and the final window; 60 dB is a factor of a million in
// energy, for example loudest 1.0 against last 1e-6.
constexpr double requiredDecayDb = 60.0;
constexpr double octaveFloorDb = -45.0; // weakest octave relative to the strongest
// Bins at or above this frequency make up the high share in the brightness comparison.
constexpr double highSplitHz = 2000.0;
constexpr float peakLimit = 0.8912509f; // -1 dBFS
constexpr int fftOrder = 20;            // 2^20 points cover the longest response (720000 frames)

// One embedded FLAC file with its label; the microphone string pairs the soft and medium takes of
// one microphone, and the medium flag picks which slot of that pair the brightness test fills.
struct Response
{
    const char* name;
    const char* data;
    int size;
    const char* microphone;
    bool medium;
};

// The parameterised suite indexes this array directly with 0 to 5.
const Response responses[] = {
    { "-0dB Medium Sweeps EXP", EmbeddedResources::_0dB_Medium_Sweeps_EXP_flac,
      EmbeddedResources::_0dB_Medium_Sweeps_EXP_flacSize, "EXP", true },
    { "-0dB Medium Sweeps GEFELL", EmbeddedResources::_0dB_Medium_Sweeps_GEFELL_flac,
      EmbeddedResources::_0dB_Medium_Sweeps_GEFELL_flacSize, "GEFELL", true },
    { "-0dB Medium Sweeps RIBBON", EmbeddedResources::_0dB_Medium_Sweeps_RIBBON_flac,
      EmbeddedResources::_0dB_Medium_Sweeps_RIBBON_flacSize, "RIBBON", true },
    { "-16dB Soft Sweep EXP", EmbeddedResources::_16dB_Soft_Sweep_EXP_flac,
      EmbeddedResources::_16dB_Soft_Sweep_EXP_flacSize, "EXP", false },
    { "-16dB Soft Sweep GEFELL", EmbeddedResources::_16dB_Soft_Sweep_GEFELL_flac,
      EmbeddedResources::_16dB_Soft_Sweep_GEFELL_flacSize, "GEFELL", false },
    { "-16dB Soft Sweep RIBBON", EmbeddedResources::_16dB_Soft_Sweep_RIBBON_flac,
      EmbeddedResources::_16dB_Soft_Sweep_RIBBON_flacSize, "RIBBON", false },
};

struct Decoded
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Decodes the whole file into a float buffer sized from the reader's reported length; if no
// registered format recognises the bytes, it returns an empty buffer with sample rate 0, which the
// sample-count assertions then reject.
Decoded decode (const Response& response)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (
        std::make_unique<juce::MemoryInputStream> (response.data, (size_t)response.size, false)));
    Decoded out;
    if (reader == nullptr)
        return out;
    out.sampleRate = reader->sampleRate;
    out.audio.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
    // The two trailing true flags read both the left and the right channel.
    reader->read (&out.audio, 0, (int)reader->lengthInSamples, 0, true, true);
    return out;
}

/** Power spectrum of the channel sum, |X(k)|^2 for k = 0 .. N/2. */
std::vector<double> powerSpectrum (const juce::AudioBuffer<float>& audio)
{
    const int n = 1 << fftOrder;
    // Twice the transform length, as JUCE's frequency-only transform needs; everything past the
    // summed samples stays zero as padding.
    std::vector<float> data ((size_t)(2 * n), 0.0f);
    // Channels are summed before the transform, so content that cancels between left and right
    // does not show up in the spectrum.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < std::min (n, audio.getNumSamples()); ++i)
            data[(size_t)i] += audio.getSample (ch, i);

    juce::dsp::FFT fft (fftOrder);
    // The first half of the buffer now holds magnitudes, and squaring them gives the power in each
    // bin.
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> power ((size_t)(n / 2 + 1));
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = (double)data[k] * (double)data[k];
    return power;
}

double bandEnergy (const std::vector<double>& power, double sampleRate, double lowHz, double highHz)
{
    // At 48 kHz each bin spans 48000 / 1048576, about 0.046 Hz.
    const double binHz = sampleRate / (double)(1 << fftOrder);
    double sum = 0.0;
    // Starting at bin 1 keeps DC out of every band, and the half-open range stops bands that share
    // an edge from counting a bin twice; an upper limit of sampleRate takes every bin up to
    // Nyquist, because power ends at N/2.
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double f = (double)k * binHz;
        if (f >= lowHz && f < highHz)
            sum += power[k];
    }
    return sum;
}

class ResponsesTest : public ::testing::TestWithParam<int>
{
};

TEST_P (ResponsesTest, DecaysSixtyDecibelsIntoSilence)
{
    const auto& response = responses[GetParam()];
    SCOPED_TRACE (response.name);
    const auto decoded = decode (response);
    ASSERT_GT (decoded.audio.getNumSamples(), 0);

    const int block = (int)(blockSeconds * decoded.sampleRate);
    auto energyAt = [&] (int start)
    {
        double sum = 0.0;
        for (int ch = 0; ch < decoded.audio.getNumChannels(); ++ch)
            for (int i = start; i < start + block; ++i)
                sum += (double)decoded.audio.getSample (ch, i) * decoded.audio.getSample (ch, i);
        return sum;
    };

    double loudest = 0.0;
    // Windows overlap by half, and only windows that fit entirely inside the buffer are measured.
    for (int start = 0; start + block <= decoded.audio.getNumSamples(); start += block / 2)
        loudest = std::max (loudest, energyAt (start));
    // The final window ends exactly on the last sample, so it can overlap the windows scanned
    // above.
    const double last = energyAt (decoded.audio.getNumSamples() - block);

    ASSERT_GT (loudest, 0.0);
    // A final window of exact digital silence counts as 1000 dB and passes any threshold.
    const double decayDb = last > 0.0 ? 10.0 * std::log10 (loudest / last) : 1000.0;
    EXPECT_GE (decayDb, requiredDecayDb);

    // No click at the end and no DC.
    for (int ch = 0; ch < decoded.audio.getNumChannels(); ++ch)
    {
        // The last sample of each channel must be within 1e-4 of zero, so playback does not end on
        // a step.
        EXPECT_LT (std::abs (decoded.audio.getSample (ch, decoded.audio.getNumSamples() - 1)), 1.0e-4f);
        double mean = 0.0;
        for (int i = 0; i < decoded.audio.getNumSamples(); ++i)
            mean += decoded.audio.getSample (ch, i);
        EXPECT_LT (std::abs (mean / decoded.audio.getNumSamples()), 1.0e-4);
    }
}

TEST_P (ResponsesTest, HasEnergyInEveryOctaveAndHeadroom)
{
    const auto& response = responses[GetParam()];
    SCOPED_TRACE (response.name);
    const auto decoded = decode (response);
    ASSERT_GT (decoded.audio.getNumSamples(), 0);

    // getMagnitude returns the absolute peak across all channels.
    EXPECT_LE (decoded.audio.getMagnitude (0, decoded.audio.getNumSamples()), peakLimit);

    const auto power = powerSpectrum (decoded.audio);
    std::vector<double> octaves;
    // Each band runs from centre/√2 to centre·√2, one octave; for 1000 Hz that is about 707 to
    // 1414 Hz.
    for (double centre : { 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 })
        octaves.push_back (
            bandEnergy (power, decoded.sampleRate, centre / std::sqrt (2.0), centre * std::sqrt (2.0)));

    const double strongest = *std::max_element (octaves.begin(), octaves.end());
    for (size_t i = 0; i < octaves.size(); ++i)
        EXPECT_GT (10.0 * std::log10 (octaves[i] / strongest), octaveFloorDb) << "octave " << i;
}

TEST_P (ResponsesTest, StereoChannelsAreDecorrelated)
{
    const auto& response = responses[GetParam()];
    SCOPED_TRACE (response.name);
    const auto decoded = decode (response);
    // A mono file passes only if it is a GEFELL entry; every other microphone must supply two
    // channels.
    if (decoded.audio.getNumChannels() < 2)
    {
        EXPECT_STREQ (response.microphone, "GEFELL") << "only the small condenser is mono";
        return;
    }

    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < decoded.audio.getNumSamples(); ++i)
    {
        const double l = decoded.audio.getSample (0, i);
        const double r = decoded.audio.getSample (1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    // Normalised zero-lag correlation: 1 for identical channels, -1 for inverted ones, near 0 for
    // unrelated ones.
    const double correlation = lr / std::sqrt (ll * rr);
    EXPECT_LT (std::abs (correlation), 0.6);
    // A stable image: neither side is much louder than the other.
    EXPECT_LT (std::abs (10.0 * std::log10 (ll / rr)), 3.0);
}

// Range excludes its end, so the parameters are 0 to 5, one for each entry in responses.
INSTANTIATE_TEST_SUITE_P (SixResponses, ResponsesTest, ::testing::Range (0, 6));

TEST (ResponsesBrightnessTest, MediumSweepsAreBrighterThanSoftForEachMicrophone)
{
    // Each pair holds the fraction of spectral energy at or above highSplitHz.
    std::map<std::string, std::pair<double, double>> shares; // microphone -> (soft, medium)
    for (const auto& response : responses)
    {
        const auto decoded = decode (response);
        ASSERT_GT (decoded.audio.getNumSamples(), 0) << response.name;
        const auto power = powerSpectrum (decoded.audio);
        // Spans every bin except DC, which bandEnergy always skips.
        const double total = bandEnergy (power, decoded.sampleRate, 0.0, decoded.sampleRate);
        const double high = bandEnergy (power, decoded.sampleRate, highSplitHz, decoded.sampleRate);
        // operator[] creates a zero pair the first time a microphone appears; each microphone then
        // gets its soft and its medium share filled.
        auto& entry = shares[response.microphone];
        (response.medium ? entry.second : entry.first) = high / total;
    }

    // Exactly three microphones are expected, each with one soft and one medium take.
    ASSERT_EQ (shares.size(), 3u);
    for (const auto& [microphone, share] : shares)
    {
        SCOPED_TRACE (microphone);
        // The medium take's high-frequency share must exceed the soft take's for the same
        // microphone.
        EXPECT_GT (share.second, share.first);
    }
}
} // namespace

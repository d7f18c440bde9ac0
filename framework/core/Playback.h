#pragma once

#include "framework/core/LinearRamp.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>

namespace zarnik
{

/**
    Sample voice: holds one decoded sample in memory and hands it out one sample at a time at a rate
    that compensates for the difference between the file's and the host's sample rates, looping or
    once, with a smoothed gain and a smoothed balance (0.5 = centre, which passes the sample at unity).

    Filling (setReader, prepareFromReader) decodes the whole sample and allocates; it runs on the
    owner's thread while the audio thread is not reading the voice. Reading (getNextSample,
    addNextStereoSample) allocates nothing and takes no lock. rewind may be called from another thread
    while the audio thread reads: it clears `finished` at once and the audio thread moves the read
    positions back at its next read. The flags `loop`, `finished` and `playing` are atomic and may be
    read and written by the owner from any thread.
*/
class Playback
{
public:
    static constexpr int maxChannels = 2;

    /** An empty, stopped voice at 44.1 kHz; registers JUCE's basic formats with the format manager. */
    Playback();
    ~Playback();

    /** Installs the source of the next prepareFromReader, deleting any previous one. */
    void setReader (std::unique_ptr<juce::AudioFormatReader> newReader) noexcept;

    /** Decodes the installed reader's whole sample (its first two channels) and sets the rates from its
        sample rate; positions return to 0; `playing` becomes autoplay. Without a reader the voice
        becomes silent and unloaded. Allocates. */
    void prepareFromReader (bool autoplay);

    /** Sets the host rate, recomputes the read rate, gives the gain and balance smoothers 10 ms and
        snaps them, and recomputes the crossfade length. Allocates nothing. */
    void prepare (double newHostRate) noexcept;

    /** For a sample longer than 100 samples, moves the read position to a random whole sample in
        [1, length - 100); shorter samples keep their position. */
    void startAtRandomPosition() noexcept;

    /** Back to the start and not finished (see the class comment for the threads). */
    void rewind() noexcept;

    /** Next mono output sample (channel 0), linearly interpolated, times the gain and the balance.
        Returns 0 while not playing, empty, or finished. */
    float getNextSample() noexcept;

    /** Adds channel 0 and (for a stereo sample, else channel 0 again) channel 1 times the gain to left
        and right, then applies the balance to both (below 0.5 the right value is scaled by
        2 x balance, otherwise the left by 2 x (1 - balance)). Looping reads crossfade over fadeMs at
        the seam. */
    void addNextStereoSample (float& left, float& right) noexcept;

    /** Speed factor of the read rate (stored in single precision). */
    void setSpeed (float newSpeed) noexcept;

    /** Output gain target (glides over 10 ms once prepared). */
    void setGain (float newGain) noexcept { gain.setTarget (newGain); }

    /** Balance target, 0 to 1 (0.5 = centre). */
    void setBalance (float newBalance) noexcept { balance.setTarget (newBalance); }

    /** Length of the loop crossfade of the stereo reads in ms (0: a plain wrap). Takes effect at the
        next prepare or prepareFromReader. */
    void setFadeMs (double ms) noexcept { fadeMs = ms; }

    /** Reseeds the generator of startAtRandomPosition (for repeatable tests). */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** Read position of channel 0, in samples of the decoded sample. Audio thread. */
    double getPosition() const noexcept { return position[0]; }
    /** Read increment per output sample: file rate / host rate x speed, at least 0.001. */
    double getRate() const noexcept { return rate; }
    /** fileRate / hostRate. */
    double getRatio() const noexcept { return ratio; }
    double getHostRate() const noexcept { return hostRate; }
    double getFileRate() const noexcept { return fileRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getLength() const noexcept { return length; }
    /** Crossfade length of the looping stereo reads, in samples. */
    int getFadeSamples() const noexcept { return fadeSamples; }
    bool isLoaded() const noexcept { return loaded; }
    /** The decoded sample. */
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }

    /** Wrap at the end instead of stopping. */
    std::atomic<bool> loop{ false };
    /** A one-shot read has reached its end. */
    std::atomic<bool> finished{ false };
    /** The voice produces output. */
    std::atomic<bool> playing{ false };

    /** The voice's own format objects, with which an owner creates readers for setReader. */
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    juce::OggVorbisAudioFormat oggFormat;
    juce::FlacAudioFormat flacFormat;
    /** A manager with JUCE's basic formats registered. */
    juce::AudioFormatManager formatManager;

private:
    void updateRate() noexcept;
    void updateFadeSamples() noexcept;
    void applyPendingRewind() noexcept;
    void moveToStart() noexcept;
    float readChannel (int channel) noexcept;
    float interpolate (int channel, double place) const noexcept;

    std::array<double, maxChannels> position{};
    double rate = 1.0;
    double speed = 1.0;
    double hostRate = 44100.0;
    double fileRate = 44100.0;
    double ratio = 1.0;
    int numChannels = 0;
    int length = 0;
    juce::AudioBuffer<float> buffer;
    std::unique_ptr<juce::AudioFormatReader> reader;
    LinearRamp<float> gain;
    LinearRamp<float> balance;
    double fadeMs = 0.0;
    int fadeSamples = 0;
    std::array<double, maxChannels> tailPosition{};
    std::array<int, maxChannels> tailRemaining{};
    bool loaded = false;
    std::atomic<bool> rewindRequested{ false };
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playback)
};

} // namespace zarnik

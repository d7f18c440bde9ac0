#pragma once

#include "framework/core/LinearRamp.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace zarnik
{

/**
    Peak envelope follower: a one-pole detector per channel with separate attack and release times,
    each the time to come within 1 % of a step (coefficient 0.01^(1 / (ms x rate / 1000))), plus a
    smoothed output gain applied by the level getters.

    processBlock takes every second sample of the stream (counted across blocks, so the result does not
    depend on how the host cuts its blocks, and a 1-sample block counts): fed in blocks the follower
    therefore rises and falls twice as slowly as its nominal times. processSample keeps the nominal times.

    Threads: prepare, setAttack, setRelease, updateCoefficients and the process functions belong to the
    audio side (prepare while audio is stopped). The level getters (getLevel, getChannelLevel,
    getLevelDb) may run on one other thread, for example a display timer: the envelopes are atomic, and
    the output-gain smoother belongs to the thread that reads levels; prepare and setGain hand their gain
    settings to it lock-free. No allocation, no lock.
*/
class EnvelopeFollower
{
public:
    static constexpr int numChannels = 2;

    /** 5 ms attack and 100 ms release at 44.1 kHz; the output gain ramps from 0.01 to 1 over the first
        44 level reads. */
    EnvelopeFollower() noexcept;

    /** Stores the rate and both times (0 ms or less counts as 0.01 ms) and computes the coefficients;
        the output gain snaps to its previous target and then glides to gain over 1 ms of level reads.
        The envelopes stay as they are. */
    void prepare (double newSampleRate, double newAttackMs, double newReleaseMs, float gain) noexcept;

    /** Clears both envelopes to 0 and recomputes both coefficients from the stored times and rate. */
    void updateCoefficients() noexcept;

    /** Attack time in ms (0 or less becomes 0.01); the envelopes stay as they are. */
    void setAttack (double ms) noexcept;

    /** Release time in ms (0 or less becomes 0.01); the envelopes stay as they are. */
    void setRelease (double ms) noexcept;

    /** Runs the detectors over every second sample of the block: channel 0's detector over channel 0
        only when mono is set, otherwise each detector over its own channel (two channels needed). */
    void processBlock (int numSamples, const float* const* channels, bool mono) noexcept;

    /** Runs channel 0's detector on one sample and returns its envelope. */
    float processSample (float sample) noexcept;

    /** Channel 0's detector on one sample; returns the envelope times the next output gain. Steps the
        output-gain smoother, so call it only from the thread that reads levels. */
    float processSampleWithGain (float sample) noexcept;

    /** min (1, mean of both envelopes x next output gain). Level-reading thread. */
    float getLevel() noexcept;

    /** min (1, one envelope x next output gain). Level-reading thread. */
    float getChannelLevel (int channel) noexcept;

    /** One envelope times the next output gain in dB plus 3: 3 above unity, -97 at or below -100 dB.
        Level-reading thread. */
    float getLevelDb (int channel) noexcept;

    /** Target of the output gain (glides over the prepared 1 ms of level reads). Any thread. */
    void setGain (float gain) noexcept;

    /** Raw envelope of a channel, linear magnitude. Any thread. */
    double getEnvelope (int channel) const noexcept;

    double getAttackMs() const noexcept { return attackMs; }
    double getReleaseMs() const noexcept { return releaseMs; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }

    /** One detector step: moves envelope towards |input| with the attack coefficient when rising and
        the release coefficient otherwise. */
    static double detectorStep (double envelope, double input, double attack, double release) noexcept;

private:
    static double coefficientFor (double ms, double sampleRate) noexcept;
    float nextGain() noexcept;
    void requestGain (float gain, int steps) noexcept;

    // Written by the audio side, read by the level reader. Relaxed order suffices: each is a
    // self-contained display value, and no other data is published through it.
    std::array<std::atomic<double>, numChannels> envelope{};
    double attackCoefficient = 0.9793314582608171;
    double releaseCoefficient = 0.9989562887678463;
    double attackMs = 5.0;
    double releaseMs = 100.0;
    double sampleRate = 44100.0;
    LinearRamp<float> outputGain;

    // Gain hand-over to the level reader: the request packs the gain's bits with a length in samples
    // (negative: keep the length and only retarget); the count tells the reader a request is new.
    std::atomic<std::uint64_t> gainRequest{ 0 };
    std::atomic<std::uint32_t> gainRequestCount{ 0 };
    std::uint32_t appliedGainRequests = 0;
    int sampleParity = 0;
};

} // namespace zarnik

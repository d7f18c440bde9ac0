#pragma once

// Fixtures for the convolver engine tests: responses encoded as audio files in memory, an engine
// whose reshaping job the test runs itself, and a counter of change messages.

#include "framework/dsp/ConvolverEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvane::test
{

/** JUCE's FLAC reader shifts negative samples left, which UndefinedBehaviorSanitizer stops at in
    the sanitizer build (ORVANE_SANITIZE, which always pairs it with AddressSanitizer). There the
    FLAC cases use WAV files instead; the normal build covers FLAC. */
#if defined(__SANITIZE_ADDRESS__)
constexpr bool flacDecodingIsSanitized = true;
#else
constexpr bool flacDecodingIsSanitized = false;
#endif

/** The buffer as a 24-bit FLAC (WAV where FLAC decoding is sanitized) or WAV file in memory. */
inline juce::MemoryBlock encodeAudioFile (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                          bool flac = true)
{
    flac = flac && !flacDecodingIsSanitized;
    juce::MemoryBlock file;
    std::unique_ptr<juce::AudioFormat> format;
    if (flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto stream = std::make_unique<juce::MemoryOutputStream> (file, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned)buffer.getNumChannels(), 24, {}, 0));
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return file;
}

/** A buffer holding the given samples on every channel. */
inline juce::AudioBuffer<float> responseBuffer (const std::vector<float>& samples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, (int)samples.size());
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < (int)samples.size(); ++i)
            buffer.setSample (c, i, samples[(std::size_t)i]);
    return buffer;
}

/** Loads a decoded response with neutral settings (no shaping) and the given level. */
inline bool prepareResponse (zarnik::ConvolverEngine& engine, const juce::AudioBuffer<float>& response,
                             double fileRate, double hostRate, double blockSize, float normaliseGain)
{
    return engine.prepareImpulseResponse (response, fileRate, 0, false, false, hostRate, blockSize,
                                          normaliseGain, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f,
                                          false, false, 0, 20000.0f, 0.707f);
}

/** Loads an audio file in memory with neutral settings. */
inline bool loadFile (zarnik::ConvolverEngine& engine, const juce::MemoryBlock& file, double hostRate,
                      double blockSize, float normaliseGain = -1.0f)
{
    return engine.loadImpulseResponse (file.getData(), file.getSize(), 0, false, false, hostRate, blockSize,
                                       normaliseGain, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.5f, false,
                                       false, 0, 20000.0f, 0.707f);
}

/** Settings that change nothing but the given stretch. */
inline zarnik::ConvolverEngine::Settings neutralSettings (float stretch = 0.5f)
{
    zarnik::ConvolverEngine::Settings settings;
    settings.irFilterMode = 0;
    settings.gain = 1.0f;
    settings.stretch = stretch;
    settings.trimStart = 0.0f;
    settings.trimEnd = 1.0f;
    settings.fadeInLength = 0.0f;
    settings.fadeInCurve = 0.5f;
    settings.fadeOutStart = 1.0f;
    settings.fadeOutCurve = 0.5f;
    return settings;
}

/** An engine whose reshaping job waits until the test runs it, between two blocks. It keeps the
    shaped response of every build for the tests to look at. */
class InlineJobEngine final : public zarnik::ConvolverEngine
{
public:
    InlineJobEngine() { setKeepsShapedResponse (true); }

    bool hasPendingJob() const noexcept { return pending; }

    /** Runs the job that process() started, if any. Call it outside process(). */
    void runPendingJob()
    {
        if (pending)
        {
            pending = false;
            runReshapeJob();
        }
    }

protected:
    void startReshapeJob() noexcept override { pending = true; }

private:
    bool pending = false;
};

/** An engine whose rebuilds, once they hold the engine, wait there until the test lets them go.
    Whatever else wants the engine meanwhile has to wait for it. */
class HeldRebuildEngine final : public zarnik::ConvolverEngine
{
public:
    /** Lets a held rebuild go on and waits until no job runs, so that nothing uses this class's
        members once they are gone. */
    ~HeldRebuildEngine() override
    {
        letGo();
        while (isReshapeJobRunning())
            juce::Thread::sleep (1);
    }

    /** Waits until a rebuild holds the engine; false after timeoutMs. */
    bool waitUntilHeld (int timeoutMs) { return held.wait (timeoutMs); }

    /** Lets a held rebuild go on, and every later one pass. */
    void letGo() { released.signal(); }

protected:
    void rebuildHoldsEngine() override
    {
        held.signal();
        released.wait (-1);
    }

private:
    juce::WaitableEvent held, released{ true };
};

/** Counts the change messages an engine sends, delivered synchronously on the message thread. */
class ChangeCounter final : public juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& broadcasterToWatch)
        : broadcaster (broadcasterToWatch)
    {
        broadcaster.addChangeListener (this);
    }

    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    /** Delivers a pending message now and returns the count so far. */
    int count()
    {
        broadcaster.dispatchPendingMessages();
        return received;
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++received; }

private:
    juce::ChangeBroadcaster& broadcaster;
    int received = 0;
};

} // namespace orvane::test

#pragma once

#include "framework/dsp/Convolver.h"
#include "framework/dsp/ConvolverEngineThread.h"
#include "framework/dsp/FadeRamp.h"
#include "framework/dsp/FadeSettings.h"
#include "framework/dsp/MappedChannels.h"
#include "framework/dsp/SharedResponses.h"
#include "framework/dsp/StateVariableFilter.h"
#include "framework/dsp/StopQuery.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace zarnik
{

/**
    One impulse response, given as an audio file in memory, turned into a stereo zero-latency
    convolution that the audio thread runs, reshaped on request and switched in without a click.

    Loading decodes the file (WAV, AIFF, FLAC or Ogg Vorbis), sets the level (a given gain, or
    normalisation of the response's Euclidean norm), resamples it to the host rate and initialises a
    pair of zarnik::Convolver objects, one per channel, with a head partition from the host block size
    and a tail block from setTailBlockSize(). The owner gives each engine a stagger slot
    (setStaggerSlot(), 0 by default); slot s gives channel c a block phase of (3s + c) head blocks,
    so that the two channels of an engine and the engines of neighbouring slots (which the owner
    runs one after another on one audio thread) do their block work in different calls. The phases
    depend on the slot alone, so two instances set up alike give bit-identical output.
    setParameters() stores the shaping settings (trim, pre-filter, stretch, reverse, fades, gain,
    polarity, response filter) and arms a rebuild countdown counted in audio samples; when it runs
    out, process() fades the path out over 25 ms, keeps it silent while the engine's own thread
    ("ConvolverEngineParameters") initialises the pair again with the reshaped response, and fades
    it back in over 25 ms.

    Memory (per engine, for a response of L samples at the host rate, head H, tail block T):
    - The loaded response (file rate, one or two channels, 4 bytes a sample) is shared by every
      engine in the process that loaded the same file with the same level (zarnik::SharedResponses)
      and freed with the last of them.
    - Each channel's convolver: about 16 bytes per response sample, half for the response spectra
      and half for the ring of input spectra (the head and first-tail stages cover the first 2T
      samples, the tail stage the rest); plus blocks of a few T samples (result rings, the tail
      blocks) and the transforms' tables, about half a megabyte. A mono response convolves both
      channels and costs the same. So a stereo 13 s response at 48 kHz holds about 20 MB; stretched
      4.5 times (the longest "Pitch"), about 90 MB.
    - A build works in two blocks sized at preparation for the longest response the settings can
      make (8 times the loaded response, at the host rate). They are mappings of address space:
      resident only while a build writes them (at most two copies of the new response), handed back
      to the system when it ends.
    - Nothing else of the response stays: the shaped response is copied for getShapedResponse() only
      when asked (setKeepsShapedResponse).
    Storage is reused: a rebuild initialises the same pair of convolvers again (their threads and
    their storage stay; the tail spectra grow and shrink within what preparation set aside for the
    longest response), and every block of 128 KB or more lives in a mapping of its own, so
    rebuilds neither grow the heap nor leave it fragmented.

    Threads and hand-over:
    - process() runs on the audio thread. It allocates nothing, takes no lock and never waits except
      for a convolver's tail job at a tail-block boundary; it only wakes the engine thread. skip(),
      its stand-in for audio nobody hears, runs the same switch without convolving, and counts as
      being inside process() for everything below.
    - Loads, preparations and rebuilds ("builds") run one at a time on an engine: each takes the
      building flag, polling 110 ms at a time, at most 15 times, and does nothing when it stays taken.
      An unload polls the same way but without a limit: what the engine holds goes once the build
      that holds it has ended.
    - A load may be given a stop query (zarnik::StopQuery), which the owner of the loading thread
      answers, typically with that thread's exit request. The load asks it while it waits for the
      building flag (every 10 ms), between its steps, and every 65536 samples inside its long loops
      (stretching, resampling, the convolvers' transforms), so a stop ends it within a few tens of
      milliseconds. A load stopped once it has taken the engine leaves the engine unloaded, as by
      unload(): out of the audio path, holding no convolvers and no response, not building.
    - A load first takes the engine out of the audio path and waits until the audio thread has
      confirmed that it left process(); only then are the convolvers, buffers and fades touched.
      A rebuild publishes its new pair and frees the old one only after the same confirmation, so the
      audio thread never uses freed convolvers, whoever the loader is.
    - resetConvolvers() and deactivate() only set flags and may be called from any thread, the audio
      thread included; the reset itself is done by the audio thread at the start of the next block
      and costs little (the convolvers forget their history without clearing it).
    - setParameters() may be called from any thread but the audio thread.
    - The owner must not destroy the engine while process() runs.
*/
class ConvolverEngine : public juce::ChangeBroadcaster
{
public:
    /** The stored shaping settings. Floats start outside their ranges so that the first
        setParameters() always counts as a change. */
    struct Settings
    {
        bool reverse = false;
        bool invertPolarity = false;
        bool irFilterOn = false;
        /** 0, 1 low-pass; 2, 3 high-pass; 4, 5 unit-gain band-pass; 6, 7 notch; odd: two in series. */
        int irFilterMode = -1;
        /** Linear gain of the shaped response; negative means 1. */
        float gain = -1.0f;
        /** 0.5 none, below longer and lower (0 is 8 times as long), above shorter and higher (1 is
            half as long); negative means 0.5. */
        float stretch = -1.0f;
        /** Start and end of the used section as fractions of the response; negative: 0 and 1. */
        float trimStart = -1.0f;
        float trimEnd = -1.0f;
        /** Fades as fractions of the section, curves 0 .. 1 (see zarnik::FadeSettings). */
        float fadeInLength = -1.0f;
        float fadeInCurve = -1.0f;
        float fadeOutStart = -1.0f;
        float fadeOutCurve = -1.0f;
        float irFilterCutoff = 20000.0f;
        /** Resonance of the response filter, 0 .. 1. */
        float irFilterQ = 0.707f;
        bool preFilterOn = false;
        /** Samples at the start of the section that the low-pass pre-filter shapes. */
        int preFilterSamples = 100;
        float preFilterCutoff = 20000.0f;
    };

    /** Phases of the click-free switch (switchState). */
    enum SwitchState : int
    {
        steady = -1,
        requested = 0,
        fadingOut = 1,
        rebuilding = 2,
        fadingIn = 3
    };

    /** countdown value meaning that no rebuild is pending. */
    static constexpr int noCountdown = -9999999;
    /** Smallest head partition: a host block of a few samples must not make every sample cost a
        pair of transforms over the whole head. Latency stays zero whatever the head size. */
    static constexpr int minimumHeadSize = 32;
    /** Head partition when the host block size is unknown (negative). */
    static constexpr int unknownBlockHeadSize = 128;
    /** Limits of the tail block size, samples. */
    static constexpr int minimumTailBlockSize = 32;
    static constexpr int maximumTailBlockSize = 8192;
    /** Length of the switch fades, seconds. */
    static constexpr float switchFadeSeconds = 0.025f;
    /** Busy-flag polling: interval and number of tries. */
    static constexpr int busyPollMs = 110;
    static constexpr int busyPollTries = 15;
    ConvolverEngine();

    /** Cancels a running rebuild, stops the engine thread and frees the convolvers (each stopping
        its tail thread). Must not run while process() runs. */
    ~ConvolverEngine() override;

    /** Decodes an audio file in memory (read in place for the duration of the call) and prepares it
        for the host: see prepareImpulseResponse(). sampleRate and blockSize are the host's;
        normaliseGain > 0 is applied as gain, otherwise the response is normalised. Runs on the
        caller's thread (not the audio thread); blocks until done, or until shouldStop answers true
        (see the class comment). Returns false when no registered format can read the data, another
        build kept the engine busy or shouldStop stopped the load; the engine then stays as it was,
        or unprepared if decoding failed, or unloaded if the load was stopped after taking it. */
    bool loadImpulseResponse (const void* data, std::size_t sizeBytes, int fadeInSamples, bool applySettings,
                              bool reverse, double sampleRate, double blockSize, float normaliseGain,
                              float gain, float stretch, float trimStart, float trimEnd, float fadeInLength,
                              float fadeInCurve, float fadeOutStart, float fadeOutCurve, bool invertPolarity,
                              bool irFilterOn, int irFilterMode, float irFilterCutoff, float irFilterQ,
                              const StopQuery& shouldStop = {});

    /** The part of a load after decoding: level, optional linear fade-in over fadeInSamples, and
        either the reshaping job with the given settings (applySettings) or the plain response
        resampled to the host rate, in a new pair of convolvers. The engine is then prepared and
        ready, and listeners get a change message. Same threading and result as the load. */
    bool prepareImpulseResponse (const juce::AudioBuffer<float>& decoded, double fileSampleRate,
                                 int fadeInSamples, bool applySettings, bool reverse, double sampleRate,
                                 double blockSize, float normaliseGain, float gain, float stretch,
                                 float trimStart, float trimEnd, float fadeInLength, float fadeInCurve,
                                 float fadeOutStart, float fadeOutCurve, bool invertPolarity, bool irFilterOn,
                                 int irFilterMode, float irFilterCutoff, float irFilterQ,
                                 const StopQuery& shouldStop = {});

    /** Stores the shaping settings when any differs from the stored ones (exact comparison; the
        response-filter group counts as unchanged while it is off before and after, likewise the
        pre-filter group) or when force is set, and arms the rebuild countdown: 10 ms of samples
        (16 ms when stretch is below 0.5), 0.5 s more while a rebuild runs. Unchanged settings send
        one change message if a change is pending. Does nothing while the engine is not prepared.
        Any thread but the audio thread. */
    void setParameters (bool reverse, bool invertPolarity, bool force, bool irFilterOn, int irFilterMode,
                        float gain, float stretch, float trimStart, float trimEnd, float fadeInLength,
                        float fadeInCurve, float fadeOutStart, float fadeOutCurve, float irFilterCutoff,
                        float irFilterQ, bool preFilterOn, int preFilterSamples, float preFilterCutoff);

    /** setParameters() with a settings record. */
    void setParameters (const Settings& settings, bool force);

    /** The same for the pre-filter group alone; arms the countdown with the stored stretch. */
    void setPreFilter (bool force, bool preFilterOn, int preFilterSamples, float preFilterCutoff);

    /** Resets the convolvers of a prepared engine (first), then stores the tail block size for the
        next preparation, clamped to 32 .. 8192 samples. Any thread. */
    void setTailBlockSize (int sizeSamples);

    /** Asks for the convolvers of a prepared engine to forget their input: the audio thread does it
        at the start of its next block, keeping the response. A switch under way continues (a path
        silenced by a rebuild stays silent until the rebuild ends, then fades in). Any thread. */
    void resetConvolvers() noexcept;

    /** Takes the engine out of the audio path until the next load or rebuild: process() then
        leaves the audio untouched. Any thread. */
    void deactivate() noexcept;

    /** Takes the engine out of the audio path and gives back what it holds for its response: the
        convolvers, the work storage and its share of the loaded response. The next load starts
        afresh. A rebuild under way or still to start is cancelled first; then the call waits for
        the building flag, polling 110 ms at a time for as long as another build holds it, and for
        the audio thread to leave process(). Only a calling juce::Thread that is asked to exit stops
        waiting, unloading nothing: its owner is going, and the engine with it. Not the audio
        thread. */
    void unload();

    /** Convolves channels 0 and 1 of buffer in place and runs the switch (fades act on every
        channel). Not prepared: the buffer is left untouched. Prepared without a usable response
        (silent, empty, or being rebuilt): silence. Audio thread; real-time safe. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Takes the place of process() for numSamples samples that nobody hears, for an owner whose path
        is silent: the switch, its fades and the rebuild countdown advance as process() would advance
        them, and a rebuild that falls due starts and hands over, but nothing is convolved. Costs a few
        atomic operations. The convolvers miss this input, so an owner that goes back to process()
        resets them first (resetConvolvers). Audio thread; real-time safe. */
    void skip (int numSamples) noexcept;

    int getSwitchState() const noexcept { return switchState.load(); }
    int getCountdown() const noexcept { return countdown.load(); }
    bool isPrepared() const noexcept { return prepared.load(); }
    bool isReady() const noexcept { return ready.load(); }
    /** True while a load, preparation or rebuild holds the engine. */
    bool isBuilding() const noexcept { return building.load(); }
    bool isReshapeJobRunning() const noexcept { return jobRunning.load(); }
    int getTailBlockSize() const noexcept { return tailBlockSize.load(); }
    int getHeadSize() const noexcept { return headSize.load(); }
    int getTailSize() const noexcept { return tailSize.load(); }
    int getNumChannels() const noexcept { return numChannels.load(); }
    double getHostRate() const noexcept { return hostRate.load(); }
    double getFileRate() const noexcept { return fileRate.load(); }
    Settings getSettings() const;

    /** Sets this engine's stagger slot (see the class comment), which chooses the block phases of
        its convolvers. Any thread; applies from the next build or load on, so the owner sets it
        before the first load. */
    void setStaggerSlot (int slot) noexcept { staggerSlot.store ((unsigned)juce::jmax (0, slot)); }

    /** Whether builds keep a copy of the response they give to the convolvers, for
        getShapedResponse(). Off by default: the convolvers hold the response in their own form,
        and a second copy would double what an engine holds. Any thread; applies from the next
        build on. */
    void setKeepsShapedResponse (bool keep) noexcept { keepShaped.store (keep); }

    /** The response at the host rate as last given to the convolvers, when builds keep it
        (setKeepsShapedResponse), otherwise empty; read it only while no build runs (tests,
        diagnostics). */
    const juce::AudioBuffer<float>& getShapedResponse() const noexcept { return keptShape; }

    /** The loaded response at the file rate after level and fade-in (empty before the first load);
        same caveat. */
    const juce::AudioBuffer<float>& getLoadedResponse() const noexcept
    {
        static const juce::AudioBuffer<float> none;
        return loaded != nullptr ? loaded->getSamples() : none;
    }

protected:
    /** Hands the reshaping job to the engine thread. Called by process() on the audio thread with
        the job marked as running; must not block. A test may instead call runReshapeJob() itself,
        outside process(). */
    virtual void startReshapeJob() noexcept;

    /** Runs the reshaping job on the calling thread and marks it as no longer running. */
    void runReshapeJob();

    /** Called by every reshaping job that runs as a rebuild (not as part of a load), on its thread,
        once it holds the building flag and before it shapes anything. Does nothing; a test may hold
        a rebuild here to see what waits for the engine meanwhile. */
    virtual void rebuildHoldsEngine() {}

private:
    friend class ConvolverEngineThread;

    struct ConvolverPair
    {
        Convolver left, right;
    };

    enum class JobCaller
    {
        engineThread,
        preparation
    };

    /** How long acquireBuilding() waits while another build holds the flag. */
    enum class BusyWait
    {
        /** busyPollTries polls, then it gives up. */
        limited,
        /** As long as it takes; only a calling juce::Thread asked to exit gives up. */
        untilFree
    };

    /** Marks a requested job that will not run as over. */
    void abandonReshapeJob() noexcept { jobRunning.store (false); }

    bool acquireBuilding (JobCaller caller, const StopQuery& stop, BusyWait wait = BusyWait::limited);
    void releaseBuilding() noexcept { building.store (false); }
    /** A rebuild on the engine thread gives up when cancelled or when the thread is asked to exit; a
        load or preparation when its stop query asks it to. */
    bool shouldGiveUp (JobCaller caller, const StopQuery& stop) const;
    void waitUntilAudioHasLeft() const noexcept;
    void withdrawFromAudio() noexcept;
    void reserveStorage();
    /** Takes the pair out of the audio path and frees it, the work storage and the loaded response.
        Called while holding the building flag, with the engine out of the audio path. */
    void dropResponse();
    /** Ends a load stopped after it took the engine: dropResponse(), then the flag goes. Returns
        false, the load's result. */
    bool abandonLoad();
    /** Initialises the pair with response and puts it in the audio path; false when stop asked the
        pair's initialisation to stop, which leaves it empty and out of the audio path. */
    bool rebuildPair (const juce::AudioBuffer<float>& response, const StopQuery& stop);
    bool prepareWhileBuilding (std::shared_ptr<const LoadedResponse> response, int channels,
                               bool applySettings, double sampleRate, double blockSize,
                               const Settings& settings, const StopQuery& stop);
    bool reshape (JobCaller caller, const StopQuery& stop);
    bool resampleToHost (juce::AudioBuffer<float>& source, MappedChannels& spare,
                         juce::AudioBuffer<float>& destination, double fromRate, double toRate,
                         JobCaller caller, const StopQuery& stop);
    void storeSettings (const Settings& settings);
    void armCountdown (float stretch) noexcept;
    void serveResetRequest() noexcept;
    /** The fade the switch applies in its present state, or null when steady. */
    FadeRamp* getSwitchFade() noexcept;
    void stepSwitch() noexcept;
    void stepCountdown (int numSamples) noexcept;
    void convolve (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Shared with the audio thread.
    std::atomic<int> countdown{ noCountdown };
    std::atomic<int> switchState{ steady };
    std::atomic<bool> prepared{ false };
    std::atomic<bool> ready{ false };
    std::atomic<bool> building{ false };
    std::atomic<bool> resetRequested{ false };
    std::atomic<bool> jobRunning{ false };
    std::atomic<bool> cancelRequested{ false };
    std::atomic<ConvolverPair*> livePair{ nullptr };
    /** Odd while the audio thread is inside process(); each entry and exit adds one. */
    std::atomic<std::uint32_t> audioEpoch{ 0 };
    std::atomic<double> hostRate{ 44100.0 };
    std::atomic<int> tailBlockSize{ maximumTailBlockSize };

    // Audio side; written by a load only while the engine is out of the audio path.
    FadeRamp fadeIn{ 0.01f, 1.0f, 0.0f, 0 };
    FadeRamp fadeOut{ 0.01f, 1.0f, 0.0f, 1 };
    juce::AudioBuffer<float> work;

    /** This engine's stagger slot (see the class comment). */
    std::atomic<unsigned> staggerSlot{ 0 };

    // Build side; touched only by whoever holds the building flag.
    std::atomic<double> fileRate{ 44100.0 };
    std::atomic<int> numChannels{ 0 };
    std::atomic<int> headSize{ 256 };
    std::atomic<int> tailSize{ 512 };
    std::shared_ptr<const LoadedResponse> loaded;
    /** Work storage of the reshaping job, sized by each preparation for the longest response the
        settings can make and given back to the system after each build. */
    MappedChannels sectionStorage, stretchStorage;
    std::atomic<bool> keepShaped{ false };
    juce::AudioBuffer<float> keptShape;
    juce::AudioFormatManager formatManager;
    juce::LagrangeInterpolator interpolators[2];
    StateVariableFilter responseFilterA, responseFilterB, preFilter;

    // The pair in use, made by the first preparation and initialised again by every build; touched
    // only by whoever holds the building flag, never on the audio thread.
    std::unique_ptr<ConvolverPair> currentPair;

    // Stored settings, written by setParameters() and read once by each rebuild.
    mutable std::mutex settingsLock;
    Settings stored;
    bool changePending = true;
    FadeSettings fades;

    // Last member: its thread starts once everything it touches exists, and stops first.
    std::unique_ptr<ConvolverEngineThread> engineThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverEngine)
};

} // namespace zarnik

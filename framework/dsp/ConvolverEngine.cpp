#include "framework/dsp/ConvolverEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace zarnik
{

namespace
{

/** A settings record from the shaping arguments; the pre-filter group keeps its defaults. */
ConvolverEngine::Settings makeLoadSettings (bool reverse, bool invertPolarity, bool irFilterOn,
                                            int irFilterMode, float gain, float stretch, float trimStart,
                                            float trimEnd, float fadeInLength, float fadeInCurve,
                                            float fadeOutStart, float fadeOutCurve, float irFilterCutoff,
                                            float irFilterQ)
{
    ConvolverEngine::Settings settings;
    settings.reverse = reverse;
    settings.invertPolarity = invertPolarity;
    settings.irFilterOn = irFilterOn;
    settings.irFilterMode = irFilterMode;
    settings.gain = gain;
    settings.stretch = stretch;
    settings.trimStart = trimStart;
    settings.trimEnd = trimEnd;
    settings.fadeInLength = fadeInLength;
    settings.fadeInCurve = fadeInCurve;
    settings.fadeOutStart = fadeOutStart;
    settings.fadeOutCurve = fadeOutCurve;
    settings.irFilterCutoff = irFilterCutoff;
    settings.irFilterQ = irFilterQ;
    return settings;
}

/** Whether a pre-filter (on, length, cutoff) acts as the record's does: both off, or both on with the
    same length and cutoff. */
bool preFilterMatches (bool on, int samples, float cutoff, const ConvolverEngine::Settings& record) noexcept
{
    return (!on && !record.preFilterOn) || (on && record.preFilterOn && samples == record.preFilterSamples &&
                                            cutoff == record.preFilterCutoff);
}

constexpr int initialWorkSamples = 4096;
constexpr double sameRateTolerance = 1.0e-6;
constexpr float minimumNormalisingGain = 0.005f;
constexpr float maximumNormalisingGain = 2.0f;
constexpr double rebuildDelaySeconds = 0.01;
constexpr double lowStretchRebuildDelaySeconds = 0.016;
constexpr double busyRebuildDelaySeconds = 0.5;
constexpr double retryRebuildDelaySeconds = 1.5;
constexpr float neutralStretch = 0.5f;
/** A stretch of 0 makes the response 1 + 14 * 0.5 = 8 times as long. */
constexpr float longestStretchFactor = 14.0f;
constexpr float lastTrimStart = 0.99999f;
constexpr float smallestTrim = 0.00001f;
constexpr int shortestWidenedSection = 64;
/** Samples between two looks at the cancel flag in the long loops of a rebuild. */
constexpr int samplesPerCheck = 1 << 16;
/** Slice of a wait for the building flag on a thread other than the engine's: a stop is noticed
    within one. */
constexpr int stopPollMs = 10;
/** Pause between two looks at the audio thread's epoch while waiting for it to leave process(). */
constexpr auto audioPollInterval = std::chrono::microseconds (200);

/** Head blocks between the block phases of consecutive stagger slots (an engine's two channels are
    one head block apart). The six channels of three consecutive slots, or of three slots two apart
    (a processor's three paths of one set), then have distinct phases modulo 16 head blocks,
    and at most two of them share a phase modulo the four head blocks of the smallest first-tail
    stage. */
constexpr unsigned staggerStride = 3;

int nextPowerOfTwo (int value) noexcept
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

double euclideanNorm (const float* samples, int count) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double)samples[i] * (double)samples[i];
    return std::sqrt (sum);
}

/** Sets the level of a response just decoded (normaliseGain > 0 as a gain, otherwise the Euclidean
    norm normalised within limits) and fades in its first fadeInSamples samples linearly. */
void applyLevelAndFadeIn (juce::AudioBuffer<float>& samples, int channels, float normaliseGain,
                          int fadeInSamples) noexcept
{
    const int length = samples.getNumSamples();

    if (normaliseGain > 0.0f)
    {
        samples.applyGain (normaliseGain);
    }
    else if (channels > 0)
    {
        double level = 1.0 / euclideanNorm (samples.getReadPointer (0), length);
        if (channels > 1)
            level = juce::jmin (level, 1.0 / euclideanNorm (samples.getReadPointer (1), length));
        samples.applyGain (juce::jlimit (minimumNormalisingGain, maximumNormalisingGain, (float)level));
    }

    if (fadeInSamples > 0)
        for (int c = 0; c < channels; ++c)
        {
            auto* channel = samples.getWritePointer (c);
            for (int i = 0; i < juce::jmin (fadeInSamples, length); ++i)
                channel[i] *= (float)i / (float)fadeInSamples;
        }
}

/** Marks the audio thread as inside process() for the lifetime of the object. */
struct AudioEpochScope
{
    explicit AudioEpochScope (std::atomic<std::uint32_t>& epochToUse) noexcept
        : epoch (epochToUse)
    {
        epoch.fetch_add (1);
    }

    ~AudioEpochScope() { epoch.fetch_add (1); }

    AudioEpochScope (const AudioEpochScope&) = delete;
    AudioEpochScope& operator= (const AudioEpochScope&) = delete;

    std::atomic<std::uint32_t>& epoch;
};

} // namespace

ConvolverEngine::ConvolverEngine()
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::FlacAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);

    work.setSize (2, initialWorkSamples);
    work.clear();

    engineThread = std::make_unique<ConvolverEngineThread> (*this);
    engineThread->startThread (juce::Thread::Priority::highest);
}

ConvolverEngine::~ConvolverEngine()
{
    // Stopped before the pointer goes: the job reads it until its last step.
    cancelRequested.store (true);
    engineThread->stop (ConvolverEngineThread::stopTimeoutMs);
    engineThread.reset();

    livePair.store (nullptr);
    currentPair.reset();
}

//==============================================================================
void ConvolverEngine::startReshapeJob() noexcept
{
    engineThread->requestJob();
}

void ConvolverEngine::runReshapeJob()
{
    reshape (JobCaller::engineThread, {});
    jobRunning.store (false);
}

bool ConvolverEngine::shouldGiveUp (JobCaller caller, const StopQuery& stop) const
{
    if (caller == JobCaller::engineThread)
        return cancelRequested.load() || engineThread->threadShouldExit();
    return isStopRequested (stop);
}

bool ConvolverEngine::acquireBuilding (JobCaller caller, const StopQuery& stop, BusyWait wait)
{
    const bool onEngineThread = juce::Thread::getCurrentThread() == engineThread.get();
    const auto stopWaiting = [&]
    {
        return shouldGiveUp (caller, stop) ||
               (wait == BusyWait::untilFree && juce::Thread::currentThreadShouldExit());
    };

    for (int attempt = 0;; ++attempt)
    {
        if (shouldGiveUp (caller, stop))
            return false;

        bool expected = false;
        if (building.compare_exchange_strong (expected, true))
            return true;

        if (wait == BusyWait::limited ? attempt == busyPollTries : juce::Thread::currentThreadShouldExit())
            return false;

        // The engine thread pauses so that a stop or a cancel wakes it at once; another thread
        // pauses in slices, so that a stop ends its wait within one.
        if (onEngineThread)
            engineThread->waitForWake (busyPollMs);
        else
            for (int waitedMs = 0; waitedMs < busyPollMs && !stopWaiting(); waitedMs += stopPollMs)
                juce::Thread::sleep (stopPollMs);
    }
}

void ConvolverEngine::waitUntilAudioHasLeft() const noexcept
{
    // Everything published before this call is seen by the audio thread's next process(): the epoch
    // is odd only while a call is under way, and each call reads the shared state after entering.
    const auto epoch = audioEpoch.load();
    if ((epoch & 1u) == 0)
        return;

    while (audioEpoch.load() == epoch)
        std::this_thread::sleep_for (audioPollInterval);
}

void ConvolverEngine::withdrawFromAudio() noexcept
{
    prepared.store (false);
    waitUntilAudioHasLeft();
}

void ConvolverEngine::reserveStorage()
{
    // The longest response the settings can make: the whole loaded response (a widened section at
    // least), stretched to the longest, at the host rate. Address space only until written.
    const int length = juce::jmax (loaded->getSamples().getNumSamples(), shortestWidenedSection);
    const double longestStretch = 1.0 + (double)longestStretchFactor * (double)neutralStretch;
    const double rateRatio = juce::jmax (1.0, hostRate.load() / fileRate.load());
    const auto stretchedLongest = (int)std::ceil ((double)length * longestStretch) + 1;
    const auto shapedLongest = (int)std::ceil ((double)stretchedLongest * rateRatio) + 1;

    sectionStorage.reserve (shapedLongest);
    stretchStorage.reserve (shapedLongest);

    if (currentPair == nullptr)
        currentPair = std::make_unique<ConvolverPair>();
    currentPair->left.reserve (headSize.load(), tailSize.load(), shapedLongest);
    currentPair->right.reserve (headSize.load(), tailSize.load(), shapedLongest);
}

void ConvolverEngine::dropResponse()
{
    livePair.store (nullptr);
    waitUntilAudioHasLeft();
    currentPair.reset();
    keptShape.setSize (2, 1);
    keptShape.clear();
    sectionStorage.release();
    stretchStorage.release();
    loaded.reset();
}

bool ConvolverEngine::abandonLoad()
{
    dropResponse();
    releaseBuilding();
    return false;
}

bool ConvolverEngine::rebuildPair (const juce::AudioBuffer<float>& response, const StopQuery& stop)
{
    // The pair is initialised again in place, keeping its storage and threads: the audio thread
    // must have left it first, since a reset request would otherwise reach it during the init.
    livePair.store (nullptr);
    waitUntilAudioHasLeft();

    if (currentPair == nullptr)
        currentPair = std::make_unique<ConvolverPair>();

    const int channels = juce::jmin (response.getNumChannels(), numChannels.load());
    const int length = channels > 0 ? response.getNumSamples() : 0;
    const float* left = channels > 0 ? response.getReadPointer (0) : nullptr;
    const float* right = channels > 1 ? response.getReadPointer (1) : left;

    const int head = headSize.load();
    const int tail = tailSize.load();
    const auto phases = (unsigned)juce::jmax (1, tail / head);
    const auto slot = staggerSlot.load();
    const auto phaseOf = [&] (unsigned channel)
    { return head * (int)((staggerStride * slot + channel) % phases); };

    // Stopped, the pair is left empty and out of the audio path.
    if (!currentPair->left.init (head, tail, left, length, phaseOf (0), stop) ||
        !currentPair->right.init (head, tail, right, length, phaseOf (1), stop))
        return false;
    livePair.store (currentPair.get());

    if (keepShaped.load())
        keptShape.makeCopyOf (response);
    else if (keptShape.getNumSamples() > 0)
        keptShape.setSize (0, 0);

    // The reshaping work is done: its pages go back to the system until the next rebuild.
    sectionStorage.discard();
    stretchStorage.discard();
    return true;
}

//==============================================================================
bool ConvolverEngine::loadImpulseResponse (const void* data, std::size_t sizeBytes, int fadeInSamples,
                                           bool applySettings, bool reverse, double sampleRate,
                                           double blockSize, float normaliseGain, float gain, float stretch,
                                           float trimStart, float trimEnd, float fadeInLength,
                                           float fadeInCurve, float fadeOutStart, float fadeOutCurve,
                                           bool invertPolarity, bool irFilterOn, int irFilterMode,
                                           float irFilterCutoff, float irFilterQ, const StopQuery& shouldStop)
{
    if (!acquireBuilding (JobCaller::preparation, shouldStop))
        return false;

    withdrawFromAudio();
    if (isStopRequested (shouldStop))
        return abandonLoad();

    // Every engine that loads these bytes with this level shares one loaded response.
    const auto key = SharedResponses::makeKey (data, sizeBytes, normaliseGain, fadeInSamples);
    auto response = data != nullptr && sizeBytes > 0 ? SharedResponses::find (key) : nullptr;

    if (response == nullptr)
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        if (data != nullptr && sizeBytes > 0)
            reader.reset (formatManager.createReaderFor (
                std::make_unique<juce::MemoryInputStream> (data, sizeBytes, false)));

        const auto length = reader != nullptr ? reader->lengthInSamples : 0;
        if (reader == nullptr || length > std::numeric_limits<int>::max() || reader->numChannels < 1)
        {
            releaseBuilding();
            return false;
        }

        // Channels past the second are not used: only the first two are decoded.
        const int channels = juce::jmin (2, (int)reader->numChannels);
        auto decoded = std::make_shared<LoadedResponse> (channels, (int)length, reader->sampleRate);
        auto& samples = decoded->getSamplesToWrite();
        reader->read (&samples, 0, (int)length, 0, true, true);
        applyLevelAndFadeIn (samples, channels, normaliseGain, fadeInSamples);
        response = SharedResponses::publish (key, std::move (decoded));
    }

    if (isStopRequested (shouldStop))
        return abandonLoad();

    const auto settings = makeLoadSettings (reverse, invertPolarity, irFilterOn, irFilterMode, gain, stretch,
                                            trimStart, trimEnd, fadeInLength, fadeInCurve, fadeOutStart,
                                            fadeOutCurve, irFilterCutoff, irFilterQ);

    const int channels = response->getSamples().getNumChannels();
    return prepareWhileBuilding (std::move (response), channels, applySettings, sampleRate, blockSize,
                                 settings, shouldStop);
}

bool ConvolverEngine::prepareImpulseResponse (const juce::AudioBuffer<float>& decoded, double fileSampleRate,
                                              int fadeInSamples, bool applySettings, bool reverse,
                                              double sampleRate, double blockSize, float normaliseGain,
                                              float gain, float stretch, float trimStart, float trimEnd,
                                              float fadeInLength, float fadeInCurve, float fadeOutStart,
                                              float fadeOutCurve, bool invertPolarity, bool irFilterOn,
                                              int irFilterMode, float irFilterCutoff, float irFilterQ,
                                              const StopQuery& shouldStop)
{
    if (!acquireBuilding (JobCaller::preparation, shouldStop))
        return false;

    withdrawFromAudio();
    if (isStopRequested (shouldStop))
        return abandonLoad();

    const auto settings = makeLoadSettings (reverse, invertPolarity, irFilterOn, irFilterMode, gain, stretch,
                                            trimStart, trimEnd, fadeInLength, fadeInCurve, fadeOutStart,
                                            fadeOutCurve, irFilterCutoff, irFilterQ);

    const int channels = juce::jmin (2, decoded.getNumChannels());
    const int length = decoded.getNumSamples();
    auto response = std::make_shared<LoadedResponse> (channels, length, fileSampleRate);
    auto& samples = response->getSamplesToWrite();
    for (int c = 0; c < channels; ++c)
        samples.copyFrom (c, 0, decoded, c, 0, length);
    applyLevelAndFadeIn (samples, channels, normaliseGain, fadeInSamples);

    return prepareWhileBuilding (std::move (response), channels, applySettings, sampleRate, blockSize,
                                 settings, shouldStop);
}

bool ConvolverEngine::prepareWhileBuilding (std::shared_ptr<const LoadedResponse> response, int channels,
                                            bool applySettings, double sampleRate, double blockSize,
                                            const Settings& settings, const StopQuery& stop)
{
    // A rebuild still waiting for the building flag would work on the old response and settings.
    if (jobRunning.load())
    {
        cancelRequested.store (true);
        engineThread->wake();
    }

    const auto block = (int)blockSize;
    const int head = block < 0 ? unknownBlockHeadSize : juce::jmax (minimumHeadSize, nextPowerOfTwo (block));
    headSize.store (head);
    tailSize.store (juce::jmax (tailBlockSize.load(), 2 * head));

    if (block > work.getNumSamples())
    {
        work.setSize (2, block + 1);
        work.clear();
    }

    const float fadeStep = 1.0f / (switchFadeSeconds * (float)sampleRate);
    fadeIn = { fadeStep, 0.0f, 0.0f, 0 };
    fadeOut = { fadeStep, 1.0f, 0.0f, 1 };
    switchState.store (steady);
    resetRequested.store (false);

    numChannels.store (channels);
    hostRate.store (sampleRate);
    fileRate.store (response->getSampleRate());
    loaded = std::move (response);
    reserveStorage();

    if (applySettings)
    {
        // The response is shaped here with these settings: a rebuild that an earlier change still
        // had waiting would only silence the path to build the same response again.
        countdown.store (noCountdown);
        storeSettings (settings);
        return reshape (JobCaller::preparation, stop);
    }

    const auto& samples = loaded->getSamples();
    auto copy = sectionStorage.view (samples.getNumChannels(), samples.getNumSamples());
    for (int c = 0; c < copy.getNumChannels(); ++c)
        copy.copyFrom (c, 0, samples, c, 0, samples.getNumSamples());
    juce::AudioBuffer<float> shaped;
    if (!resampleToHost (copy, stretchStorage, shaped, fileRate.load(), sampleRate, JobCaller::preparation,
                         stop) ||
        !rebuildPair (shaped, stop))
        return abandonLoad();

    ready.store (true);
    prepared.store (true);
    releaseBuilding();
    sendChangeMessage();
    return true;
}

//==============================================================================
bool ConvolverEngine::resampleToHost (juce::AudioBuffer<float>& source, MappedChannels& spare,
                                      juce::AudioBuffer<float>& destination, double fromRate, double toRate,
                                      JobCaller caller, const StopQuery& stop)
{
    const int channels = source.getNumChannels();
    const int length = source.getNumSamples();

    if (std::abs (fromRate - toRate) < sameRateTolerance)
    {
        // The source is the response at the host rate already: the destination refers to it.
        destination = juce::AudioBuffer<float> (source.getArrayOfWritePointers(), channels, length);
        return true;
    }

    const double ratio = fromRate / toRate;
    const auto outputLength = (int)std::ceil ((double)length / ratio);
    // Cleared chunk by chunk below, like the rest of the work, so that a stop comes between chunks.
    destination = spare.view (channels, outputLength);

    static const float silence = 0.0f;
    for (int c = 0; c < juce::jmin (2, channels); ++c)
    {
        auto& interpolator = interpolators[c];
        interpolator.reset();
        const float* input = source.getReadPointer (c);
        int available = length;
        float* output = destination.getWritePointer (c);

        for (int produced = 0; produced < outputLength; produced += samplesPerCheck)
        {
            if (shouldGiveUp (caller, stop))
                return false;

            const int count = juce::jmin (samplesPerCheck, outputLength - produced);
            juce::FloatVectorOperations::clear (output + produced, count);
            // With nothing left to read the interpolator is fed silence from a valid address.
            const float* from = available > 0 ? input : &silence;
            const int used =
                interpolator.process (ratio, from, output + produced, count, juce::jmax (1, available), 0);
            if (available > 0)
            {
                input += used;
                available -= used;
            }
        }
    }

    destination.applyGain ((float)ratio);
    return true;
}

//==============================================================================
bool ConvolverEngine::reshape (JobCaller caller, const StopQuery& stop)
{
    // The filters' decays would otherwise end in denormal numbers, slow to compute with.
    const juce::ScopedNoDenormals noDenormals;
    const bool heldByCaller = caller == JobCaller::preparation;
    bool holding = heldByCaller;

    const auto giveUp = [&]
    {
        ready.store (true);
        if (heldByCaller && isStopRequested (stop))
            return abandonLoad();
        if (holding)
        {
            sectionStorage.discard();
            stretchStorage.discard();
            releaseBuilding();
        }
        return false;
    };

    if (shouldGiveUp (caller, stop))
        return giveUp();

    if (!heldByCaller)
    {
        if (!acquireBuilding (caller, stop))
            return giveUp();
        holding = true;
        rebuildHoldsEngine();
    }

    ready.store (false);

    Settings s = getSettings();
    if (s.gain < 0.0f)
        s.gain = 1.0f;
    if (s.stretch < 0.0f)
        s.stretch = neutralStretch;
    if (s.trimStart < 0.0f)
        s.trimStart = 0.0f;
    if (s.trimEnd < 0.0f)
        s.trimEnd = 1.0f;

    if (shouldGiveUp (caller, stop))
        return giveUp();

    if (loaded == nullptr)
        return giveUp();

    const auto& loadedSamples = loaded->getSamples();
    const int length = loadedSamples.getNumSamples();
    const int channels = numChannels.load();
    if (length == 0 || channels == 0)
        return giveUp();

    // Section.
    float start = s.trimStart, end = s.trimEnd;
    if (start >= 1.0f)
    {
        start = lastTrimStart;
        if (end == 0.0f)
            end = 1.0f;
    }
    else if (end == 0.0f)
    {
        end = smallestTrim;
    }
    if (end <= start)
        end = start + smallestTrim;

    const int first = juce::jmin (length, (int)((float)length * start));
    const int last = juce::jmin (length, (int)((float)length * end));
    int count = last - first;
    if (count < 1)
        count = length > shortestWidenedSection ? shortestWidenedSection : 1;

    // The work buffers refer to storage sized at preparation: the section and, after the stretch,
    // the response at the host rate in one block, the stretched section in the other.
    auto section = sectionStorage.view (channels, count);
    section.clear();
    const int copied = juce::jmax (0, juce::jmin (count, length - first));
    for (int c = 0; c < channels; ++c)
        section.copyFrom (c, 0, loadedSamples, c, first, copied);

    if (shouldGiveUp (caller, stop))
        return giveUp();

    // Pre-filter: a low-pass over the first samples of the section.
    if (s.preFilterOn)
    {
        const double rate = hostRate.load();
        preFilter.prepare (rate);
        preFilter.reset (false);
        preFilter.setCutoff (false, s.preFilterCutoff);
        preFilter.updateCoefficients();

        const int filtered = juce::jmin (juce::jmax (0, s.preFilterSamples), count);
        for (int i = 0; i < filtered; ++i)
            for (int c = 0; c < channels; ++c)
            {
                float& sample = section.getWritePointer (c)[i];
                sample = preFilter.processSample (sample, c);
            }
    }

    // Stretch. Limited to 0 .. 1 so that the length stays positive (1 gives half the length).
    const float stretch = juce::jlimit (0.0f, 1.0f, s.stretch);
    juce::AudioBuffer<float> stretched;
    MappedChannels* spare = &stretchStorage;
    if (stretch != neutralStretch)
    {
        const float factor = stretch > neutralStretch
                                 ? 1.0f - (stretch - neutralStretch)
                                 : 1.0f + longestStretchFactor * (neutralStretch - stretch);
        const double speed = 1.0 / (double)factor;
        const int stretchedLength = juce::jmax (1, (int)std::ceil ((double)count / speed));
        // Cleared chunk by chunk below, so that a stop comes between chunks.
        stretched = stretchStorage.view (channels, stretchedLength);
        spare = &sectionStorage;

        for (int c = 0; c < juce::jmin (2, channels); ++c)
        {
            auto& interpolator = interpolators[c];
            interpolator.reset();
            const float* input = section.getReadPointer (c);
            int available = count;
            float* output = stretched.getWritePointer (c);
            static const float silence = 0.0f;

            for (int produced = 0; produced < stretchedLength; produced += samplesPerCheck)
            {
                if (shouldGiveUp (caller, stop))
                    return giveUp();

                const int chunk = juce::jmin (samplesPerCheck, stretchedLength - produced);
                juce::FloatVectorOperations::clear (output + produced, chunk);
                const float* from = available > 0 ? input : &silence;
                const int used = interpolator.process (speed, from, output + produced, chunk,
                                                       juce::jmax (1, available), 0);
                if (available > 0)
                {
                    input += used;
                    available -= used;
                }
            }
        }

        // Scaling by the speed keeps the response's sum, its gain at DC.
        stretched.applyGain ((float)speed);
    }
    else
    {
        // Unstretched, the section itself goes on (it is not used again).
        stretched = sectionStorage.view (channels, count);
    }

    if (shouldGiveUp (caller, stop))
        return giveUp();

    if (s.reverse)
        stretched.reverse (0, stretched.getNumSamples());

    fades.apply (stretched, stretched.getNumSamples());

    if (shouldGiveUp (caller, stop))
        return giveUp();

    juce::AudioBuffer<float> shaped;
    if (!resampleToHost (stretched, *spare, shaped, fileRate.load(), hostRate.load(), caller, stop))
        return giveUp();

    if (s.gain != 1.0f)
        shaped.applyGain (s.gain);
    if (s.invertPolarity)
        shaped.applyGain (-1.0f);

    if (shouldGiveUp (caller, stop))
        return giveUp();

    if (s.irFilterOn)
    {
        const double rate = hostRate.load();
        static constexpr int modeTypes[] = { StateVariableFilter::lowPass,
                                             StateVariableFilter::lowPass,
                                             StateVariableFilter::highPass,
                                             StateVariableFilter::highPass,
                                             StateVariableFilter::unitGainBandPass,
                                             StateVariableFilter::unitGainBandPass,
                                             StateVariableFilter::notch,
                                             StateVariableFilter::notch };
        const bool knownMode = s.irFilterMode >= 0 && s.irFilterMode < (int)std::size (modeTypes);
        const bool cascaded = (s.irFilterMode % 2) != 0;

        for (auto* filter : { &responseFilterA, &responseFilterB })
        {
            filter->prepare (rate);
            if (knownMode)
                filter->setType (modeTypes[s.irFilterMode]);
            filter->reset (false);
            filter->setCutoff (false, s.irFilterCutoff);
            filter->setResonance (false, s.irFilterQ);
            filter->updateCoefficients();
        }

        const int shapedLength = shaped.getNumSamples();
        const int filteredChannels = juce::jmin (2, shaped.getNumChannels());
        for (int i = 0; i < shapedLength; ++i)
        {
            if (i % samplesPerCheck == 0 && shouldGiveUp (caller, stop))
                return giveUp();

            for (int c = 0; c < filteredChannels; ++c)
            {
                float& sample = shaped.getWritePointer (c)[i];
                sample = responseFilterA.processSample (sample, c);
                if (cascaded)
                    sample = responseFilterB.processSample (sample, c);
            }
        }
    }

    if (shouldGiveUp (caller, stop))
        return giveUp();

    // A rebuild that a newer change cancels still completes its pair, which the next rebuild then
    // replaces: stopped, the path would stay silent until that one. Only an exit stops it here.
    const StopQuery engineExit = [this] { return engineThread->threadShouldExit(); };
    if (!rebuildPair (shaped, caller == JobCaller::engineThread ? engineExit : stop))
        return giveUp();

    ready.store (true);
    prepared.store (true);
    releaseBuilding();
    sendChangeMessage();
    return true;
}

//==============================================================================
void ConvolverEngine::setParameters (bool reverse, bool invertPolarity, bool force, bool irFilterOn,
                                     int irFilterMode, float gain, float stretch, float trimStart,
                                     float trimEnd, float fadeInLength, float fadeInCurve, float fadeOutStart,
                                     float fadeOutCurve, float irFilterCutoff, float irFilterQ,
                                     bool preFilterOn, int preFilterSamples, float preFilterCutoff)
{
    auto settings = makeLoadSettings (reverse, invertPolarity, irFilterOn, irFilterMode, gain, stretch,
                                      trimStart, trimEnd, fadeInLength, fadeInCurve, fadeOutStart,
                                      fadeOutCurve, irFilterCutoff, irFilterQ);
    settings.preFilterOn = preFilterOn;
    settings.preFilterSamples = preFilterSamples;
    settings.preFilterCutoff = preFilterCutoff;
    setParameters (settings, force);
}

void ConvolverEngine::setParameters (const Settings& s, bool force)
{
    if (!prepared.load())
        return;

    bool changed = false;
    bool notifyUnchanged = false;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);

        const bool filterUnchanged =
            (!s.irFilterOn && !stored.irFilterOn) ||
            (s.irFilterOn && stored.irFilterOn && s.irFilterMode == stored.irFilterMode &&
             s.irFilterCutoff == stored.irFilterCutoff && s.irFilterQ == stored.irFilterQ);
        const bool preFilterUnchanged =
            preFilterMatches (s.preFilterOn, s.preFilterSamples, s.preFilterCutoff, stored);
        const bool unchanged = filterUnchanged && preFilterUnchanged && s.gain == stored.gain &&
                               s.stretch == stored.stretch && s.trimStart == stored.trimStart &&
                               s.trimEnd == stored.trimEnd && s.fadeInLength == stored.fadeInLength &&
                               s.fadeInCurve == stored.fadeInCurve && s.fadeOutStart == stored.fadeOutStart &&
                               s.fadeOutCurve == stored.fadeOutCurve && s.reverse == stored.reverse &&
                               s.invertPolarity == stored.invertPolarity;

        if (unchanged && !force)
        {
            notifyUnchanged = changePending;
            changePending = false;
        }
        else
        {
            stored = s;
            changePending = true;
            fades.set (s.fadeInLength, s.fadeInCurve, s.fadeOutStart, s.fadeOutCurve,
                       FadeSettings::defaultRangeDb);
            changed = true;
        }
    }

    if (notifyUnchanged)
        sendChangeMessage();
    if (changed)
        armCountdown (s.stretch);
}

void ConvolverEngine::setPreFilter (bool force, bool preFilterOn, int preFilterSamples, float preFilterCutoff)
{
    if (!prepared.load())
        return;

    bool notifyUnchanged = false;
    float stretch = neutralStretch;
    {
        const std::lock_guard<std::mutex> lock (settingsLock);
        const bool unchanged = preFilterMatches (preFilterOn, preFilterSamples, preFilterCutoff, stored);

        if (unchanged && !force)
        {
            notifyUnchanged = changePending;
            changePending = false;
        }
        else
        {
            stored.preFilterOn = preFilterOn;
            stored.preFilterSamples = preFilterSamples;
            stored.preFilterCutoff = preFilterCutoff;
            changePending = true;
            stretch = stored.stretch;
        }
    }

    if (notifyUnchanged)
        sendChangeMessage();
    else
        armCountdown (stretch);
}

void ConvolverEngine::storeSettings (const Settings& s)
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    stored = s;
    fades.set (s.fadeInLength, s.fadeInCurve, s.fadeOutStart, s.fadeOutCurve, FadeSettings::defaultRangeDb);
}

ConvolverEngine::Settings ConvolverEngine::getSettings() const
{
    const std::lock_guard<std::mutex> lock (settingsLock);
    return stored;
}

void ConvolverEngine::armCountdown (float stretch) noexcept
{
    const double rate = hostRate.load();
    int samples =
        (int)((stretch < neutralStretch ? lowStretchRebuildDelaySeconds : rebuildDelaySeconds) * rate);
    if (jobRunning.load())
        samples += (int)(busyRebuildDelaySeconds * rate);
    countdown.store (samples);
}

void ConvolverEngine::setTailBlockSize (int sizeSamples)
{
    if (prepared.load())
        resetConvolvers();
    tailBlockSize.store (juce::jlimit (minimumTailBlockSize, maximumTailBlockSize, sizeSamples));
}

void ConvolverEngine::resetConvolvers() noexcept
{
    if (prepared.load())
        resetRequested.store (true);
}

void ConvolverEngine::deactivate() noexcept
{
    prepared.store (false);
}

void ConvolverEngine::unload()
{
    // A rebuild would only shape a response that is about to go: it gives up at its next step.
    if (jobRunning.load())
    {
        cancelRequested.store (true);
        engineThread->wake();
    }

    // However long a build holds the engine, what it holds goes once that build has ended: giving up
    // after a load's wait would leave it in memory for good.
    if (!acquireBuilding (JobCaller::preparation, {}, BusyWait::untilFree))
        return;

    // An engine taken out of the audio path by deactivate() may still hold its response.
    if (currentPair == nullptr && loaded == nullptr)
    {
        releaseBuilding();
        return;
    }

    withdrawFromAudio();
    if (jobRunning.load())
    {
        cancelRequested.store (true);
        engineThread->wake();
    }

    dropResponse();
    releaseBuilding();
    sendChangeMessage();
}

//==============================================================================
void ConvolverEngine::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const AudioEpochScope inside (audioEpoch);
    const juce::ScopedNoDenormals noDenormals;

    if (!prepared.load())
        return;

    jassert (numSamples <= buffer.getNumSamples());
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    serveResetRequest();
    stepSwitch();
    convolve (buffer, numSamples);

    if (auto* fade = getSwitchFade())
        fade->apply (buffer, numSamples);

    stepCountdown (numSamples);
}

void ConvolverEngine::skip (int numSamples) noexcept
{
    // Inside process() as far as a build is concerned: the switch below touches the live pair.
    const AudioEpochScope inside (audioEpoch);

    if (!prepared.load())
        return;

    numSamples = juce::jmax (0, numSamples);

    serveResetRequest();
    stepSwitch();

    if (auto* fade = getSwitchFade())
        fade->advance (numSamples);

    stepCountdown (numSamples);
}

FadeRamp* ConvolverEngine::getSwitchFade() noexcept
{
    switch (switchState.load())
    {
    case fadingIn:
        return &fadeIn;
    case fadingOut:
    case rebuilding:
        return &fadeOut;
    default:
        return nullptr;
    }
}

void ConvolverEngine::serveResetRequest() noexcept
{
    if (resetRequested.exchange (false))
        if (auto* pair = livePair.load())
        {
            pair->left.reset();
            pair->right.reset();
        }
}

void ConvolverEngine::stepSwitch() noexcept
{
    switch (switchState.load())
    {
    case requested:
        // A rebuild that is still running would build from settings older than the switch.
        if (jobRunning.load())
            cancelRequested.store (true);
        fadeOut.reset();
        switchState.store (fadingOut);
        break;

    case fadingOut:
        if (fadeOut.isFinished() && !jobRunning.load())
        {
            // Should the rebuild give up, the old convolvers fade back in from silence.
            if (auto* pair = livePair.load())
            {
                pair->left.reset();
                pair->right.reset();
            }
            ready.store (false);
            cancelRequested.store (false);
            jobRunning.store (true);
            startReshapeJob();
            switchState.store (rebuilding);
        }
        break;

    case rebuilding:
        if (ready.load() && !jobRunning.load())
        {
            fadeIn.reset();
            switchState.store (fadingIn);
        }
        break;

    case fadingIn:
        if (fadeIn.isFinished())
            switchState.store (steady);
        break;

    default:
        break;
    }
}

void ConvolverEngine::stepCountdown (int numSamples) noexcept
{
    int remaining = countdown.load();

    if (remaining > 0)
    {
        // Counts only while steady; a store from setParameters() in between wins.
        if (switchState.load() == steady)
            countdown.compare_exchange_strong (remaining, remaining - numSamples);
        return;
    }

    if (remaining == noCountdown || !countdown.compare_exchange_strong (remaining, noCountdown))
        return;

    if (jobRunning.load())
    {
        cancelRequested.store (true);
        countdown.store ((int)(retryRebuildDelaySeconds * hostRate.load()));
    }
    else
    {
        switchState.store (requested);
    }
}

void ConvolverEngine::convolve (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* pair = ready.load() ? livePair.load() : nullptr;
    const int channels = juce::jmin (2, buffer.getNumChannels());
    const int workLength = work.getNumSamples();

    for (int c = 0; c < channels; ++c)
    {
        Convolver* convolver = pair == nullptr ? nullptr : (c == 0 ? &pair->left : &pair->right);
        float* samples = buffer.getWritePointer (c);

        if (convolver == nullptr || !convolver->isReady())
        {
            // Nothing usable to convolve with (a silent or empty response, or a rebuild under way):
            // the path is silent, never the unconvolved input.
            juce::FloatVectorOperations::clear (samples, numSamples);
            continue;
        }

        float* scratch = work.getWritePointer (c);
        for (int offset = 0; offset < numSamples; offset += workLength)
        {
            const int count = juce::jmin (workLength, numSamples - offset);
            convolver->process (samples + offset, scratch, count);
            juce::FloatVectorOperations::copy (samples + offset, scratch, count);
        }
    }
}

} // namespace zarnik

// Response loading, the response-set switch and the two worker threads of OrvaneAudioProcessor.

#include "plugin/processor/OrvaneAudioProcessor.h"

namespace
{
/** The response descriptors are ordered path by path, "Lo" before "Hi". */
constexpr size_t descriptorIndex (size_t path, size_t set) noexcept
{
    return 2 * path + set;
}

/** Let the engine set its own level. */
constexpr float normaliseResponse = -1.0f;
} // namespace

void OrvaneAudioProcessor::loadImpulseResponses (int set, const zarnik::StopQuery& shouldStop)
{
    const auto s = static_cast<size_t> (juce::jlimit (0, numSets - 1, set));
    const auto shaping = getEngineSettings();

    // Each response is shaped as part of its load, so that it enters the audio path in its final
    // form; the settings pushed below then find nothing changed in the engines just loaded.
    for (size_t path = 0; path < numPaths; ++path)
    {
        if (zarnik::isStopRequested (shouldStop))
            return;

        const auto& response = sharedData->impulseResponses[descriptorIndex (path, s)];
        engines[path][s].loadImpulseResponse (
            response.data, static_cast<std::size_t> (response.size), 0, true, shaping.reverse, sampleRate,
            static_cast<double> (blockSize), normaliseResponse, shaping.gain, shaping.stretch,
            shaping.trimStart, shaping.trimEnd, shaping.fadeInLength, shaping.fadeInCurve,
            shaping.fadeOutStart, shaping.fadeOutCurve, shaping.invertPolarity, shaping.irFilterOn,
            shaping.irFilterMode, shaping.irFilterCutoff, shaping.irFilterQ, shouldStop);
    }

    // Stopped, the processor is going: the engines would only start rebuilds that it must stop.
    if (zarnik::isStopRequested (shouldStop))
        return;

    configureEngines (false);
}

void OrvaneAudioProcessor::unloadImpulseResponses (int set)
{
    const auto s = static_cast<size_t> (juce::jlimit (0, numSets - 1, set));
    for (auto& path : engines)
        path[s].unload();
}

void OrvaneAudioProcessor::applyTailBlockSize (int size)
{
    tailBlockSize = size;

    // A prepared engine has its convolvers reset by the audio thread at its next block, so the reset
    // never meets a block in progress; the size is used from the engine's next load.
    for (auto& path : engines)
        for (auto& engine : path)
            engine.setTailBlockSize (size > 0 ? size : maximumTailBlockSize);

    // The loader of the set switch loads the set that plays: it gives back the idle set first, and
    // the switch, which waits while it runs, cannot change the set that plays under it. Each load
    // takes its engine out of the audio path before touching it.
    thread1.requestRun();
    thread1.waitUntilIdle (-1);
}

//==============================================================================
bool OrvaneAudioProcessor::isActiveSetBusy() const noexcept
{
    const auto set = static_cast<size_t> (activeSet.load());
    for (const auto& path : engines)
        if (path[set].isBuilding())
            return true;
    return false;
}

void OrvaneAudioProcessor::updateImpulseSet() noexcept
{
    const auto wanted = dynamic->isOn() ? 1 : 0;

    switch (setSwitchState.load())
    {
    case switchIdle:
        if (wanted == activeSet.load() || isActiveSetBusy())
            return;
        setFadeOut.reset();
        setSwitchState.store (switchFadingOut);
        return;

    case switchFadingOut:
    {
        if (!setFadeOut.isFinished() || thread1.isBusy() || isActiveSetBusy())
            return;

        // Only flags here: the engines clear or replace their convolvers away from this thread.
        const auto old = static_cast<size_t> (activeSet.load());
        for (auto& path : engines)
            path[old].resetConvolvers();

        const auto next = static_cast<size_t> (dynamic->isOn() ? 1 : 0);
        activeSet.store (static_cast<int> (next));
        for (auto& path : engines)
            path[next].deactivate();

        thread1.requestRun();
        setSwitchState.store (switchLoading);
        return;
    }

    case switchLoading:
        if (thread1.isBusy() || isActiveSetBusy())
            return;
        setFadeIn.reset();
        setSwitchState.store (switchFadingIn);
        return;

    case switchFadingIn:
        if (setFadeIn.isFinished())
            setSwitchState.store (switchIdle);
        return;

    default:
        setSwitchState.store (switchIdle);
        return;
    }
}

//==============================================================================
OrvaneThread1::OrvaneThread1 (OrvaneAudioProcessor& owner)
    : OrvaneWorkerThread ("OrvaneThread1")
    , processor (owner)
{
}

OrvaneThread1::~OrvaneThread1()
{
    stop (-1);
}

void OrvaneThread1::runWork()
{
    // The set that has just left the audio path is loaded anew when it comes back, so what it holds
    // would never be used again: it goes first, and the two sets are never held at once.
    // Each step gives up as soon as the thread is asked to exit: the processor is going, and its
    // destructor must not wait for a whole load.
    const auto set = processor.activeSet.load();
    processor.unloadImpulseResponses (1 - set);
    processor.loadImpulseResponses (set, [this] { return threadShouldExit(); });
}

OrvaneThread2::OrvaneThread2 (OrvaneAudioProcessor& owner)
    : OrvaneWorkerThread ("OrvaneThread2")
    , processor (owner)
{
}

OrvaneThread2::~OrvaneThread2()
{
    stop (-1);
}

void OrvaneThread2::runWork()
{
    processor.configureEngines (false);
}

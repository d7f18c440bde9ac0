#pragma once

#include "plugin/processor/OrvaneWorkerThread.h"

class OrvaneAudioProcessor;

/**
    Loads the responses of the processor's active set after a response-set switch, away from the
    audio thread, once the set that left the audio path has given back what it held. One load per
    request; the audio thread asks only while it is idle. The options menu's tail block size asks
    too, from the message thread, at any time: should that request meet a switch that the audio
    thread is starting, the switch asks for a run of its own, which loads the set it switched to
    and gives back the other. The processor stops and joins it before anything it touches goes; a
    load under way then ends at its next step, leaving the engine it was loading unloaded, so the
    stop waits tens of milliseconds, not for the whole load.
*/
class OrvaneThread1 final : public OrvaneWorkerThread
{
public:
    explicit OrvaneThread1 (OrvaneAudioProcessor& owner);
    ~OrvaneThread1() override;

private:
    void runWork() override;

    OrvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneThread1)
};

#pragma once

#include <juce_core/juce_core.h>

class OrvaneAudioProcessor;

/**
    Loads the responses of the processor's active set after a response-set switch, away from the
    audio thread. One job per start; the audio thread starts it only while it is not running. The
    processor stops and joins it before anything it touches goes.
*/
class OrvaneThread1 : public juce::Thread
{
public:
    explicit OrvaneThread1 (OrvaneAudioProcessor& owner);
    ~OrvaneThread1() override;

    void run() override;

private:
    OrvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneThread1)
};

#pragma once

#include <juce_core/juce_core.h>

class OrvaneAudioProcessor;

/**
    Hands the "Pitch" and "Pillow" settings to the six convolution engines, away from the audio
    thread. One job per start (a change that arrives meanwhile is handed over by the next start); the
    audio thread starts it only while it is not running. The processor stops and joins it before the
    engines go.
*/
class OrvaneThread2 : public juce::Thread
{
public:
    explicit OrvaneThread2 (OrvaneAudioProcessor& owner);
    ~OrvaneThread2() override;

    void run() override;

private:
    OrvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneThread2)
};

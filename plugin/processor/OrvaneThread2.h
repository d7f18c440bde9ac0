#pragma once

#include "plugin/processor/OrvaneWorkerThread.h"

class OrvaneAudioProcessor;

/**
    Hands the "Pitch" and "Pillow" settings to the six convolution engines, away from the audio
    thread. Each run reads the current values, so a change that arrives while it runs is handed over
    by the run that its request asks for. The processor stops and joins it before the engines go.
*/
class OrvaneThread2 final : public OrvaneWorkerThread
{
public:
    explicit OrvaneThread2 (OrvaneAudioProcessor& owner);
    ~OrvaneThread2() override;

private:
    void runWork() override;

    OrvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneThread2)
};

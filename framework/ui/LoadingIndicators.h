#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar that shows how far the impulse responses have loaded. The owner sets value (the filled
    fraction, 0..1) and repaints; a full bar disappears. Lets clicks through. */
class LoadingProgress : public juce::Component
{
public:
    LoadingProgress();

    void paint (juce::Graphics&) override;

    double value = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingProgress)
};

namespace zarnik
{

/** A veil over the whole window with a notice and running dots, shown while the pictures are
    prepared again. The owner shows it and starts its timer (each tick adds a dot: ".", "..",
    "...", then none again), and later stops the timer and hides it. Always on top. */
class LoadingOverlay : public juce::Component, private juce::Timer
{
public:
    /** The notice, followed by the dots. */
    static constexpr const char* message = "Preparing the artwork";

    LoadingOverlay();

    void paint (juce::Graphics&) override;

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;

    /** The dots now shown after the notice. */
    const juce::String& getDots() const noexcept { return dots; }

    /** Advances the dots by one step and repaints, as each timer tick does. */
    void timerCallback() override;

private:
    juce::String dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};

} // namespace zarnik

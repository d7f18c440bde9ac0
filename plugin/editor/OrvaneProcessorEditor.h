#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvaneAudioProcessor;
class OrvanePluginWindow;

/** The editor the host shows: a thin frame that holds the plug-in window, always laid out at its
    design size, and shows it scaled to whatever size the user drags the frame to (at the window's
    aspect ratio, 0.5 to 2 times). It remembers the scale in the processor, goes back to scale 1 on
    a double click of the resize corner, and writes the window settings to the product's settings
    file 1.5 s after it was opened or resized (a resize during that wait does not restart it).

    Message thread only.
*/
class OrvaneProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;
    static constexpr int saveDelayMs = 1500;
    static constexpr int resetDelayMs = 100;

    explicit OrvaneProcessorEditor (OrvaneAudioProcessor& owner);
    ~OrvaneProcessorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The window settings, as flags for writeWindowSettings. */
    enum WindowSetting
    {
        sizeSetting = 1,          // "WindowSize"
        brightnessSetting = 2,    // "Brightness"
        contrastSetting = 4,      // "Contrast"
        caseSoundSetting = 8,     // "CaseSound"
        tailBlockSizeSetting = 16 // "TailBlockSize"
    };

    /** Writes the window settings ("WindowSize", "Brightness", "Contrast", "CaseSound",
        "TailBlockSize") that this instance has changed since it last read or wrote them, and those
        the user has just chosen (`chosenSettings`, WindowSetting flags), into the product settings
        file as it is now (reloaded first), and saves it once. Settings another instance wrote
        meanwhile stay as they are unless this one changed them too. Nothing is written when
        nothing changed. Message thread. */
    static void writeWindowSettings (OrvaneAudioProcessor& processor, int chosenSettings = 0);

    /** The frame's size for a stored scale ("WindowSize", the processor's windowScale). */
    static juce::Point<int> sizeForScale (double scale) noexcept;

    /** The scale stored for a frame of width x height: within [minimumScale, maximumScale], and one
        that sizeForScale turns back into exactly this size for every size the resize limits give
        (and for the sizes of the "Window Size" menu). width / designWidth where that does, as it
        always was. Any other size (a host may set one off the window's proportions) gets
        width / designWidth, held within the limits. */
    static double scaleForSize (int width, int height) noexcept;

    OrvanePluginWindow& getPluginWindow() noexcept { return *pluginWindow; }

    /** The period of the pending save (saveDelayMs) or scale reset (resetDelayMs); 0 when idle. */
    int getPendingTimerMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** Runs what the timer would run now: the scale reset when pending, then the settings save. */
    void timerCallback() override;

private:
    std::unique_ptr<OrvanePluginWindow> pluginWindow;
    OrvaneAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneProcessorEditor)
};

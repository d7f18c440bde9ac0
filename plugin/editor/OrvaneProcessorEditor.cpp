#include "plugin/editor/OrvaneProcessorEditor.h"

#include "plugin/editor/OrvanePluginWindow.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

namespace
{
constexpr int designWidth = OrvanePluginWindow::designWidth;
constexpr int designHeight = OrvanePluginWindow::designHeight;
constexpr double aspectRatio = static_cast<double> (designWidth) / designHeight;
const juce::Colour frameColour (0xff2c2c2d);
} // namespace

OrvaneProcessorEditor::OrvaneProcessorEditor (OrvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , audioProcessor (owner)
{
    setLookAndFeel (&audioProcessor.getLookAndFeel());
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (aspectRatio);

    const auto scale = audioProcessor.windowScale;
    setSize (static_cast<int> (designWidth * scale), static_cast<int> (designHeight * scale));
    setOpaque (true);

    pluginWindow = std::make_unique<OrvanePluginWindow> (audioProcessor, this);
    addAndMakeVisible (*pluginWindow);
    resized();

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);
    pluginWindow->addMouseListener (this, true);
}

OrvaneProcessorEditor::~OrvaneProcessorEditor()
{
    setLookAndFeel (nullptr);
    stopTimer(); // a pending save is dropped
    pluginWindow.reset();
}

void OrvaneProcessorEditor::resized()
{
    if (pluginWindow == nullptr)
        return;

    const auto scale =
        juce::jlimit (minimumScale, maximumScale, static_cast<double> (getWidth()) / designWidth);
    audioProcessor.windowScale = scale;
    pluginWindow->setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    pluginWindow->setTopLeftPosition (0, 0);

    // The save happens 1.5 s after the first of a series of resizes; a pending reset stays pending.
    if (!isTimerRunning())
        startTimer (saveDelayMs);
}

void OrvaneProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (resizableCorner != nullptr && event.eventComponent == resizableCorner.get() &&
        event.getNumberOfClicks() > 1)
        startTimer (resetDelayMs);
}

void OrvaneProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (frameColour);
}

void OrvaneProcessorEditor::timerCallback()
{
    int chosenSettings = 0;
    if (getTimerInterval() == resetDelayMs)
    {
        audioProcessor.windowScale = 1.0;
        setSize (designWidth, designHeight);
        resized();
        repaint();
        pluginWindow->repaint();
        chosenSettings = sizeSetting; // the user asked for this size, whatever the file holds
    }

    writeWindowSettings (audioProcessor, chosenSettings);
    stopTimer();
}

void OrvaneProcessorEditor::writeWindowSettings (OrvaneAudioProcessor& processor, int chosenSettings)
{
    using zarnik::GlobalSettings;
    auto& saved = processor.savedWindowSettings;
    const OrvaneAudioProcessor::WindowSettings current{
        juce::jlimit (minimumScale, maximumScale, processor.windowScale), processor.brightness,
        processor.contrast, processor.caseSound, processor.tailBlockSize
    };

    // Scales that give the same frame width are the same window size: reopening the frame at a
    // stored 1.25 gives 791 / 633, which is no choice of the user's.
    const auto sameSize = [] (double a, double b)
    { return juce::roundToInt (a * designWidth) == juce::roundToInt (b * designWidth); };

    const auto chosen = [chosenSettings] (WindowSetting setting) { return (chosenSettings & setting) != 0; };
    const bool sizeChanged = chosen (sizeSetting) || !sameSize (current.windowScale, saved.windowScale);
    const bool brightnessChanged = chosen (brightnessSetting) || current.brightness != saved.brightness;
    const bool contrastChanged = chosen (contrastSetting) || current.contrast != saved.contrast;
    const bool caseSoundChanged = chosen (caseSoundSetting) || current.caseSound != saved.caseSound;
    const bool tailBlockSizeChanged =
        chosen (tailBlockSizeSetting) || current.tailBlockSize != saved.tailBlockSize;

    if (!sizeChanged && !brightnessChanged && !contrastChanged && !caseSoundChanged && !tailBlockSizeChanged)
        return;

    // Only this instance's changes go into the file as it is now: other instances write it too, and
    // the settings they changed meanwhile stay theirs.
    auto& store = processor.settings;
    store.loadProductSettings (true);
    if (sizeChanged)
        store.setDouble (GlobalSettings::windowSizeKey, current.windowScale, false);
    if (brightnessChanged)
        store.setDouble (GlobalSettings::brightnessKey, static_cast<double> (current.brightness), false);
    if (contrastChanged)
        store.setDouble (GlobalSettings::contrastKey, static_cast<double> (current.contrast), false);
    if (caseSoundChanged)
        store.setInt (GlobalSettings::caseSoundKey, current.caseSound ? 1 : 0, false);
    if (tailBlockSizeChanged)
        store.setInt (GlobalSettings::tailBlockSizeKey, current.tailBlockSize, false);

    if (store.saveProductSettings())
        saved = current;
}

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
    if (getTimerInterval() == resetDelayMs)
    {
        audioProcessor.windowScale = 1.0;
        setSize (designWidth, designHeight);
        resized();
        repaint();
        pluginWindow->repaint();
    }

    writeWindowSettings (audioProcessor);
    stopTimer();
}

void OrvaneProcessorEditor::writeWindowSettings (OrvaneAudioProcessor& processor)
{
    using zarnik::GlobalSettings;
    auto& store = processor.settings;
    store.loadProductSettings (true);
    store.setDouble (GlobalSettings::windowSizeKey,
                     juce::jlimit (minimumScale, maximumScale, processor.windowScale), false);
    store.setDouble (GlobalSettings::brightnessKey, static_cast<double> (processor.brightness), false);
    store.setDouble (GlobalSettings::contrastKey, static_cast<double> (processor.contrast), false);
    store.setInt (GlobalSettings::caseSoundKey, processor.caseSound ? 1 : 0, false);
    store.setInt (GlobalSettings::tailBlockSizeKey, processor.tailBlockSize, false);
    store.saveProductSettings();
}

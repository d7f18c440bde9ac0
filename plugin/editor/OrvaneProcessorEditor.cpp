#include "plugin/editor/OrvaneProcessorEditor.h"

#include "plugin/editor/OrvanePluginWindow.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int designWidth = OrvanePluginWindow::designWidth;
constexpr int designHeight = OrvanePluginWindow::designHeight;
constexpr double aspectRatio = static_cast<double> (designWidth) / designHeight;
const juce::Colour frameColour (0xff2c2c2d);

/** How far below the next pixel designWidth x scale may fall and still reach it (see sizeForScale). */
constexpr double widthReach = 0.2;
} // namespace

juce::Point<int> OrvaneProcessorEditor::sizeForScale (double scale) noexcept
{
    // The height is the nearest pixel, as the resize limits round it from the width. The width is
    // counted in whole pixels, as the frame has always opened (a stored 0.75, the "Small" window,
    // is 474 wide, not 475), but reaches the next pixel from a fifth of a pixel below it: a stored
    // width / designWidth may come back a rounding error short of the width, and a size whose
    // width the limits round up from its height has no scale without that reach (330 x 354 needs
    // 680 x scale < 354.5 and 633 x scale >= 330, but 354.5 / 680 < 330 / 633). The reach stays
    // below a quarter, so that 0.75 keeps its 474.
    return { static_cast<int> (std::floor (designWidth * scale + widthReach)),
             juce::roundToInt (designHeight * scale) };
}

double OrvaneProcessorEditor::scaleForSize (int width, int height) noexcept
{
    const juce::Point<int> size (width, height);
    const auto limited = [] (double scale) { return juce::jlimit (minimumScale, maximumScale, scale); };
    const auto fromWidth = limited (static_cast<double> (width) / designWidth);

    // The scale of the width, else that of the height (0.75 for the menu's 474 x 510), else the
    // middle of the scales that give both.
    const double lowest = juce::jmax ((width - widthReach) / designWidth, (height - 0.5) / designHeight);
    const double highest = juce::jmin ((width + 1 - widthReach) / designWidth, (height + 0.5) / designHeight);
    for (const auto scale : { fromWidth, limited (static_cast<double> (height) / designHeight),
                              limited ((lowest + highest) / 2) })
        if (sizeForScale (scale) == size)
            return scale;
    return fromWidth;
}

OrvaneProcessorEditor::OrvaneProcessorEditor (OrvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , audioProcessor (owner)
{
    setLookAndFeel (&audioProcessor.getLookAndFeel());
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (aspectRatio);

    const auto size = sizeForScale (audioProcessor.windowScale);
    setSize (size.x, size.y);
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
    audioProcessor.windowScale = scaleForSize (getWidth(), getHeight());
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

    // Scales that open the frame at the same size are the same window size: reopening the frame at
    // a stored 1.25 gives 791 / 633, which is no choice of the user's.
    const auto sameSize = [] (double a, double b) { return sizeForScale (a) == sizeForScale (b); };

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

// The options menu and the re-rendering of the pictures for a new brightness or contrast.

#include "plugin/editor/OrvanePluginWindow.h"

#include "framework/core/SharedData.h"
#include "plugin/editor/OrvaneProcessorEditor.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

namespace
{
constexpr int tailBlockSizes[] = { 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192 };

/** Brightness and contrast steps of the graphics submenus. */
constexpr float artworkSteps[] = { -0.3f, -0.25f, -0.2f, -0.15f, -0.1f, -0.05f, 0.0f,
                                   0.05f, 0.1f,   0.15f, 0.2f,   0.25f, 0.3f };

/** The three window sizes: scale and the frame's size for it. */
struct WindowSize
{
    const char* text;
    double scale;
    int width, height;
};
constexpr WindowSize windowSizes[] = { { "Small", 0.75, 474, 510 },
                                       { "Normal", 1.0, 633, 680 },
                                       { "Large", 1.25, 791, 850 } };

// Scale ranges that tick each size item.
constexpr double smallestScale = 0.5;
constexpr double normalScaleLow = 0.99;
constexpr double normalScaleHigh = 1.01;
constexpr double largestScale = 2.0;

/** Period of the loading overlay's running dots. */
constexpr int overlayDotsMs = 350;

constexpr const char* makerWebPage = "https://www.zentrova.com";

/** A menu action that runs `action` on the window only while the window exists: the menu calls a
    chosen item's action later, from the message queue, when the window may already be closed. */
template <typename Action>
std::function<void()> whileOpen (OrvanePluginWindow* window, Action action)
{
    // The SafePointer turns null once the window is deleted, so a menu action chosen after closing
    // does nothing. The action itself is copied into the lambda.
    return [safeWindow = juce::Component::SafePointer<OrvanePluginWindow> (window), action]
    {
        if (auto* w = safeWindow.getComponent())
            action (*w);
    };
}

// Formats a step as a signed percentage. For example, 0.05f gives "+5%", -0.3f gives "-30%", and
// 0.0f gives "0%" because only a positive value gets a plus sign.
juce::String artworkStepText (float value)
{
    // Rounding absorbs float error: 0.15f * 100 may come out slightly below 15, and plain
    // truncation would show 14.
    const auto percent = juce::roundToInt (value * 100.0f);
    return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
}
} // namespace

// The whole menu is rebuilt before each showing, so every tick reflects the processor's fields and
// the global settings as they are now.
void OrvanePluginWindow::initMorePopupMenu()
{
    using zarnik::GlobalSettings;
    auto& p = audioProcessor;
    // Without clearing, each showing would append a second copy of every item.
    moreMenu.clear();

    // The maker-wide switches may have been changed by another instance since the last showing.
    settings.loadGlobalSettings (true);

    juce::PopupMenu tailMenu;
    // "Auto" stands for a tail block size of 0, which is why it is ticked and chosen separately
    // from the numeric sizes.
    tailMenu.addItem ("Auto", true, p.tailBlockSize == 0,
                      whileOpen (this, [] (OrvanePluginWindow& w) { w.setTailBlockSize (0); }));
    tailMenu.addSeparator();
    for (const auto size : tailBlockSizes)
        tailMenu.addItem (juce::String (size), true, p.tailBlockSize == size,
                          whileOpen (this, [size] (OrvanePluginWindow& w) { w.setTailBlockSize (size); }));
    moreMenu.addSubMenu ("Tail Block Size", tailMenu);

    // The toggle reads caseSound through the window at click time, not the value that was ticked
    // when the menu was built.
    moreMenu.addItem ("Case Sound", true, p.caseSound,
                      whileOpen (this,
                                 [] (OrvanePluginWindow& w)
                                 {
                                     w.audioProcessor.caseSound = !w.audioProcessor.caseSound;
                                     OrvaneProcessorEditor::writeWindowSettings (
                                         w.audioProcessor, OrvaneProcessorEditor::caseSoundSetting);
                                 }));
    moreMenu.addSeparator();

    juce::PopupMenu clipboardMenu;
    clipboardMenu.addItem ("Copy Settings", whileOpen (this, [] (OrvanePluginWindow& w)
                                                       { w.audioProcessor.copyStateToClipboard(); }));
    clipboardMenu.addItem ("Paste Settings", whileOpen (this, [] (OrvanePluginWindow& w)
                                                        { w.audioProcessor.pasteStateFromClipboard(); }));
    moreMenu.addSubMenu ("Clipboard", clipboardMenu);
    moreMenu.addSeparator();

    // The switch defaults to on when the key is absent. The captured value decides the new one, so
    // choosing the item always stores the opposite of what the menu showed.
    const auto notificationsOn = settings.getGlobalBool (GlobalSettings::notificationsEnabledKey, true);
    moreMenu.addItem ("Show Notifications", true, notificationsOn,
                      whileOpen (this,
                                 [notificationsOn] (OrvanePluginWindow& w)
                                 {
                                     w.settings.setGlobalInt (GlobalSettings::notificationsEnabledKey,
                                                              notificationsOn ? 0 : 1, false);
                                     w.settings.saveGlobalSettings();
                                 }));
    moreMenu.addItem ("Left-Handed Mouse", true, p.leftHandedMouse,
                      whileOpen (this, [] (OrvanePluginWindow& w) { w.toggleLeftHandedMouse(); }));
    moreMenu.addSeparator();

    // The processor's flag is refreshed from the global settings here, so both the tick and
    // toggleOpenGL's inversion start from the shared value.
    p.useOpenGL = settings.getGlobalBool (GlobalSettings::accelerateGuiKey, false);
    moreMenu.addItem ("OpenGL Drawing", true, p.useOpenGL,
                      whileOpen (this, [] (OrvanePluginWindow& w) { w.toggleOpenGL(); }));

    juce::PopupMenu brightnessMenu, contrastMenu;
    for (const auto step : artworkSteps)
    {
        // A step is ticked only when the stored value equals it exactly, as it does when it was
        // set from this same table.
        brightnessMenu.addItem (artworkStepText (step), true, p.brightness == step,
                                whileOpen (this,
                                           [step] (OrvanePluginWindow& w) {
                                               // A brightness item keeps the contrast current at
                                               // click time and writes only the brightness setting.
                                               // Contrast items mirror this.
                                               w.setArtwork (step, w.audioProcessor.contrast,
                                                             OrvaneProcessorEditor::brightnessSetting);
                                           }));
        contrastMenu.addItem (artworkStepText (step), true, p.contrast == step,
                              whileOpen (this,
                                         [step] (OrvanePluginWindow& w) {
                                             w.setArtwork (w.audioProcessor.brightness, step,
                                                           OrvaneProcessorEditor::contrastSetting);
                                         }));
    }
    juce::PopupMenu graphicsMenu;
    graphicsMenu.addSubMenu ("Brightness", brightnessMenu);
    graphicsMenu.addSubMenu ("Contrast", contrastMenu);
    graphicsMenu.addSeparator();
    graphicsMenu.addItem ("Reset", whileOpen (this,
                                              [] (OrvanePluginWindow& w)
                                              {
                                                  // Reset zeroes both values and writes both settings
                                                  // bits in one call.
                                                  w.setArtwork (0.0f, 0.0f,
                                                                OrvaneProcessorEditor::brightnessSetting |
                                                                    OrvaneProcessorEditor::contrastSetting);
                                              }));
    moreMenu.addSubMenu ("Graphics", graphicsMenu);

    const auto scale = p.windowScale;
    // The entries line up with windowSizes by index. For example, 0.75 ticks Small, 1.0 ticks
    // Normal, 1.25 ticks Large, and 2.5 ticks nothing.
    const bool sizeTicks[] = { scale >= smallestScale && scale < normalScaleLow,
                               scale >= normalScaleLow && scale <= normalScaleHigh,
                               scale > normalScaleHigh && scale <= largestScale };
    juce::PopupMenu sizeMenu;
    for (size_t i = 0; i < std::size (windowSizes); ++i)
    {
        const auto& size = windowSizes[i];
        sizeMenu.addItem (
            size.text, true, sizeTicks[i],
            whileOpen (this, [&size] (OrvanePluginWindow& w) { w.setWindowScale (size.scale); }));
    }
    moreMenu.addSubMenu ("Window Size", sizeMenu);
    moreMenu.addSeparator();

    // Not wrapped in whileOpen, because this action touches no window member.
    moreMenu.addItem ("Visit Website", [] { juce::URL (makerWebPage).launchInDefaultBrowser(); });
    moreMenu.addItem ("About", whileOpen (this, [] (OrvanePluginWindow& w) { w.aboutWindow.show (1); }));
}

void OrvanePluginWindow::showMoreMenu()
{
    initMorePopupMenu();
    // The call returns at once. The chosen item's action runs later from the message loop, which
    // is why every window action goes through whileOpen.
    moreMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton));
}

//==============================================================================
void OrvanePluginWindow::setTailBlockSize (int size)
{
    // The processor applies the size first, and the value is then persisted as a window setting.
    audioProcessor.applyTailBlockSize (size);
    OrvaneProcessorEditor::writeWindowSettings (audioProcessor, OrvaneProcessorEditor::tailBlockSizeSetting);
}

void OrvanePluginWindow::toggleLeftHandedMouse()
{
    auto& p = audioProcessor;
    // The flag is saved globally, and then pushed to every control currently in the knobs and
    // switches lists, which initTopBar and initUI fill.
    p.leftHandedMouse = !p.leftHandedMouse;
    settings.setGlobalInt (zarnik::GlobalSettings::leftHandedMouseKey, p.leftHandedMouse ? 1 : 0, false);
    settings.saveGlobalSettings();

    for (auto* knob : knobs)
        knob->leftHandedMouse = p.leftHandedMouse;
    for (auto* button : switches)
        button->leftHandedMouse = p.leftHandedMouse;
}

void OrvanePluginWindow::toggleOpenGL()
{
    auto& p = audioProcessor;
    // The flag is flipped and saved first. Enabling attaches the context to the top-level
    // component so the whole editor is drawn through it, and disabling detaches it.
    p.useOpenGL = !p.useOpenGL;
    settings.setGlobalInt (zarnik::GlobalSettings::accelerateGuiKey, p.useOpenGL ? 1 : 0, false);
    settings.saveGlobalSettings();

    if (p.useOpenGL)
        openGLContext.attachTo (*getTopLevelComponent());
    else
        openGLContext.detach();
}

void OrvanePluginWindow::setArtwork (float newBrightness, float newContrast, int chosenSettings)
{
    // The chosen value is written even when this instance had it already: another instance may
    // have written a different one since.
    audioProcessor.brightness = newBrightness;
    audioProcessor.contrast = newContrast;
    // chosenSettings is a bit mask of OrvaneProcessorEditor setting flags: a single bit from a
    // submenu item, or both bits from Reset.
    OrvaneProcessorEditor::writeWindowSettings (audioProcessor, chosenSettings);
    // Re-rendering runs asynchronously; the controls are rebuilt only when its callback fires.
    updateGraphics();
}

void OrvanePluginWindow::setWindowScale (double scale)
{
    // The scale is stored and written even when there is no editor or the value matches no table
    // entry.
    audioProcessor.windowScale = scale;

    if (editor != nullptr)
        for (const auto& size : windowSizes)
            if (size.scale == scale)
                editor->setSize (size.width, size.height); // its resized() stores the scale it gets

    OrvaneProcessorEditor::writeWindowSettings (audioProcessor, OrvaneProcessorEditor::sizeSetting);
}

void OrvanePluginWindow::updateGraphics()
{
    // The overlay stays up until the render callback hides it; the timer drives its running dots.
    loadingOverlay.setVisible (true);
    loadingOverlay.startTimer (overlayDotsMs);

    // Replaces a callback of this window that has not run yet; the rendering thread calls it while
    // it holds the message-thread lock, and the destructor withdraws it before any member goes.
    audioProcessor.sharedData->requestRendering (audioProcessor.brightness, audioProcessor.contrast, this,
                                                 [this]
                                                 {
                                                     // The callback runs on the rendering thread, so it
                                                     // needs the message-thread lock before touching any
                                                     // component. If the lock is not gained, it returns
                                                     // without rebuilding.
                                                     const juce::MessageManagerLock lock;
                                                     if (!lock.lockWasGained())
                                                         return;
                                                     // initTopBar must run before initUI: it clears the
                                                     // knobs and switches lists and takes the newly
                                                     // rendered picture set, which initUI then builds on.
                                                     initTopBar();
                                                     initUI();
                                                     loadingOverlay.stopTimer();
                                                     loadingOverlay.setVisible (false);
                                                 });
}

// The window's construction and teardown, and its empty drawing hooks. The top bar, the controls,
// the options menu and the timers live in the other OrvanePluginWindow*.cpp files.

#include "plugin/editor/OrvanePluginWindow.h"

#include "plugin/editor/OrvaneProcessorEditor.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

namespace
{
// Settings identifiers are the display names without spaces, for example "Some Name" gives
// "SomeName".
juce::String withoutBlanks (const char* name)
{
    return juce::String (name).removeCharacters (" ");
}
} // namespace

OrvanePluginWindow::OrvanePluginWindow (OrvaneAudioProcessor& processor, OrvaneProcessorEditor* owningEditor)
    : savePanel (saveDialogTitle, OrvaneAudioProcessor::presetExtension)
    , presetSelector (ZarnikProcessor::productDisplayName, ZarnikProcessor::makerDisplayName)
    , settings (withoutBlanks (ZarnikProcessor::productDisplayName),
                withoutBlanks (ZarnikProcessor::makerDisplayName))
    , audioProcessor (processor)
    , editor (owningEditor)
{
    // The renderer is set before any attach; the context is attached only when the stored global
    // setting is true, false by default.
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);
    if (settings.getGlobalBool (zarnik::GlobalSettings::accelerateGuiKey, false))
        openGLContext.attachTo (*getTopLevelComponent());

    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (0);

    // The size is set before the panels below copy it with getWidth and getHeight.
    setSize (designWidth, designHeight);
    setOpaque (true);

    // Every engine gets this window as listener here and loses it in the destructor, so no engine
    // keeps a pointer to a deleted window.
    forEachEngine ([this] (zarnik::ConvolverEngine& engine) { engine.addChangeListener (this); });

    loadTopBarIcons();
    initTopBar();
    initUI();
    initMorePopupMenu();

    moreMenu.setLookAndFeel (&audioProcessor.getLookAndFeel());
    linksMenu.setLookAndFeel (&audioProcessor.getLookAndFeel());

    startTimer (refreshTimer, audioProcessor.animationIntervalMs);

    // Added last and hidden, these panels lie above every widget and cover the whole design area
    // when shown.
    for (juce::Component* panel :
         { static_cast<juce::Component*> (&aboutWindow), static_cast<juce::Component*> (&notificationWindow),
           static_cast<juce::Component*> (&savePanel), static_cast<juce::Component*> (&loadingOverlay) })
    {
        addChildComponent (*panel);
        panel->setSize (getWidth(), getHeight());
    }
    savePanel.onSave = [this] (const juce::File& chosen) { saveDialogFinished (chosen); };

    // Set after all children exist; children without their own look and feel inherit this one.
    setLookAndFeel (&audioProcessor.getLookAndFeel());
}

OrvanePluginWindow::~OrvanePluginWindow()
{
    // A rendering that ends after the window has gone must call nothing.
    audioProcessor.sharedData->withdrawCompletion (this);

    setLookAndFeel (nullptr);
    moreMenu.setLookAndFeel (nullptr);
    linksMenu.setLookAndFeel (nullptr);

    forEachEngine ([this] (zarnik::ConvolverEngine& engine) { engine.removeChangeListener (this); });

    // Closes menus still open so that none finishes into the window after it is gone.
    juce::PopupMenu::dismissAllActiveMenus();
}

template <typename Function>
void OrvanePluginWindow::forEachEngine (Function&& function)
{
    // Outer loop over the processor's paths, inner over the engines of each path.
    for (auto& path : audioProcessor.engines)
        for (auto& engine : path)
            function (engine);
}

//==============================================================================
// The background is a picture component; the OpenGL context only composites the component tree.

void OrvanePluginWindow::paint (juce::Graphics&) {}

void OrvanePluginWindow::comboBoxChanged (juce::ComboBox*) {}

void OrvanePluginWindow::newOpenGLContextCreated() {}

void OrvanePluginWindow::renderOpenGL() {}

void OrvanePluginWindow::openGLContextClosing() {}

// The strip across the top of the window: logo and product name with the links menu, the preset
// selector and its buttons, saving and deleting presets, the randomizer, the notifications and
// options buttons, and the "Bypass" switch.

#include "plugin/editor/OrvanePluginWindow.h"

#include "plugin/processor/OrvaneAudioProcessor.h"

void OrvanePluginWindow::loadTopBarIcons() {}

void OrvanePluginWindow::initTopBar()
{
    knobs.clearQuick();
    switches.clearQuick();
}

void OrvanePluginWindow::showLinksMenu() {}

void OrvanePluginWindow::savePreset() {}

void OrvanePluginWindow::deletePreset() {}

void OrvanePluginWindow::randomizeControls() {}

void OrvanePluginWindow::showNotifications() {}

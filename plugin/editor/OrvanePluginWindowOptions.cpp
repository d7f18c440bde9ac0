// The options menu and the re-rendering of the pictures for a new brightness or contrast.

#include "plugin/editor/OrvanePluginWindow.h"

#include "plugin/processor/OrvaneAudioProcessor.h"

void OrvanePluginWindow::initMorePopupMenu()
{
    moreMenu.clear();
}

void OrvanePluginWindow::showMoreMenu() {}

void OrvanePluginWindow::updateGraphics() {}

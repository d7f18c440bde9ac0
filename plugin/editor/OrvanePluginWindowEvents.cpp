// The window's timers (display refresh and lock restore), its clicks, and the messages of its
// controls, the preset selector and the engines.

#include "plugin/editor/OrvanePluginWindow.h"

#include "plugin/processor/OrvaneAudioProcessor.h"

void OrvanePluginWindow::timerCallback (int timerId)
{
    if (timerId == lockRestoreTimer)
        stopTimer (lockRestoreTimer);
}

void OrvanePluginWindow::mouseDown (const juce::MouseEvent&) {}

void OrvanePluginWindow::actionListenerCallback (const juce::String&) {}

void OrvanePluginWindow::changeListenerCallback (juce::ChangeBroadcaster*) {}

void OrvanePluginWindow::storeParameterLocks() {}

// The window's timers (display refresh and lock restore), its clicks, and the messages of its
// controls, the preset selector and the engines.

#include "plugin/editor/OrvanePluginWindow.h"

#include "framework/ui/ControlMenu.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

#include <iterator>

namespace
{
/** Longest parameter name the lock list stores. */
constexpr int lockNameLength = 50;

/** The gong photograph, where a click plays a case hit, and its centre, where the hit is louder and
    higher. Window units, edges included. */
const juce::Rectangle<int> caseHitArea{ 51, 106, 381 - 51 + 1, 447 - 106 + 1 };
// Clicks in the centre area call triggerCaseHit with gain 2 and an extra rate of 1; clicks
// elsewhere in the hit area use gain 1 and no extra rate.
const juce::Rectangle<int> caseHitCentre{ 117, 188, 315 - 117 + 1, 362 - 188 + 1 };
constexpr float centreHitGain = 2.0f;
constexpr float centreHitExtraRate = 1.0f;
constexpr float plainHitGain = 1.0f;
constexpr float plainHitExtraRate = 0.0f;
// Each hit gets a random jitter from 0 up to, but not including, 0.5.
constexpr double maximumHitJitter = 0.5;

/** The spot that starts the hidden sample after three clicks. */
const juce::Rectangle<int> hiddenSpot{ 463, 432, 595 - 463 + 1, 462 - 432 + 1 };
// Clicks in the spot add to a counter that clicks elsewhere never reset; the third click starts
// the sample and sets the counter back to zero.
constexpr int hiddenSpotClicksNeeded = 3;

/** A click on the window closes open value editors after this delay. */
constexpr int valueEditorCloseMs = 100;

// Drive lamp: lit from s = 0.1, full at s = 0.9.
constexpr float lampInputWeight = 9.0f;
// Worked example: drive 0.5 with input level 0.1 gives s = 9 × 0.1 × 0.5 + 0.2 × 0.5 = 0.55, so
// the lamp is (0.55 − 0.1) × 1.25 = 0.5625. At s = 0.9 the lamp reaches 1.
constexpr double lampDriveWeight = 0.2;
constexpr float lampThreshold = 0.1f;
constexpr float lampScale = 1.2500001f;

// Loading bar: a quarter per path ready, and a slow creep while the first two are loading.
constexpr double progressPerPath = 0.25;
// The creep grows only while the base is below 0.75.
constexpr double creepLimit = 0.75;
constexpr double creepPerPathLoading = 0.0005;
constexpr double creepBase = 0.0006;

// Matches by the name cut to 50 characters, the same form storeParameterLocks writes, so stored
// and looked-up names agree. A null parameter never matches.
bool isNamedIn (const juce::StringArray& names, juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr && names.contains (parameter->getName (lockNameLength));
}
} // namespace

//==============================================================================
void OrvanePluginWindow::timerCallback (int timerId)
{
    if (timerId == refreshTimer)
        refreshDisplay();
    else if (timerId == lockRestoreTimer)
        restoreParameterLocks();
}

void OrvanePluginWindow::showKnobValue (zarnik::ZarnikKnob& knob, double value)
{
    // dontSendNotification keeps sliderValueChanged from sending the shown value back to the host.
    // Equal values return early. The value label is rewritten only when the knob is not set to
    // show its name while idle.
    if (knob.getValue() == value)
        return;
    knob.setValue (value, juce::dontSendNotification);
    if (!knob.showNameWhenIdle)
        knob.getValueLabel().setText (knob.getTextFromValue (knob.getValue()), juce::dontSendNotification);
}

void OrvanePluginWindow::followParameters()
{
    // A knob the user is holding is skipped, so the host value does not fight the drag.
    for (auto* knob : knobs)
        if (auto* parameter = knob->getParameter(); parameter != nullptr && !knob->mouseIsDown)
            showKnobValue (*knob, static_cast<double> (parameter->getValue()));

    for (auto* button : switches)
        button->updateFromParameter();
}

void OrvanePluginWindow::refreshDisplay()
{
    auto& p = audioProcessor;

    followParameters();

    // While Trip modulates the three levels, their knobs show the modulated levels.
    if (p.tripEnable->getValue() >= 0.5f)
    {
        // This runs after followParameters, so the modulated gains replace the plain parameter
        // values for these three knobs on every refresh while Trip is on.
        zarnik::ZarnikKnob* const levelKnobs[] = { &monoKnob, &stereoKnob, &resonateKnob };
        for (size_t k = 0; k < std::size (levelKnobs); ++k)
            showKnobValue (*levelKnobs[k], static_cast<double> (p.publishedPathGains[k].load()));
    }

    if (tripSyncSwitch.getToggleState() != shownTripSync)
    {
        shownTripSync = tripSyncSwitch.getToggleState();
        applyTripSpeedStep (shownTripSync);
    }

    updateDriveLamp();

    if (const auto index = p.pictureIndex.load(); index != shownPictureIndex)
    {
        shownPictureIndex = index;
        showPhotograph (index);
    }

    colourPositionCaptions (false);
    updateLoadingBar();

    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
}

void OrvanePluginWindow::updateDriveLamp()
{
    const auto level = audioProcessor.inputFollower.getLevel();
    const auto drive = audioProcessor.drive->getValue();
    // Input level weighted by drive, plus a fixed share of drive alone, so a high drive lights the
    // lamp even with no input.
    const auto s = static_cast<float> (static_cast<double> (lampInputWeight * level * drive) +
                                       lampDriveWeight * static_cast<double> (drive));
    const auto lamp = s < lampThreshold ? 0.0f : (s - lampThreshold) * lampScale;
    driveLamp.setValue (static_cast<double> (lamp), juce::dontSendNotification);
}

void OrvanePluginWindow::updateLoadingBar()
{
    auto& p = audioProcessor;
    // The active set index is clamped to a valid set before it picks each path's engine.
    const auto set =
        static_cast<size_t> (juce::jlimit (0, OrvaneAudioProcessor::numSets - 1, p.activeSet.load()));
    const zarnik::ZarnikParameterBool* const enables[] = { p.monoEnable, p.stereoEnable, p.resonateEnable };

    // A disabled path counts as ready, and an enabled one only when its engine reports steady.
    int ready = 0;
    for (size_t k = 0; k < OrvaneAudioProcessor::numPaths; ++k)
        if (enables[k]->getValue() < 0.5f ||
            p.engines[k][set].getSwitchState() == zarnik::ConvolverEngine::steady)
            ++ready;

    if (ready == OrvaneAudioProcessor::numPaths)
    {
        p.loadingProgressCreep = 0.0;
        if (loadingBar.value != 1.0)
        {
            loadingBar.value = 1.0;
            loadingBar.repaint();
        }
        return;
    }

    // Base is 0.25 per ready path plus one. For example, with none ready the base is 0.25 and the
    // creep grows by 3 × 0.0005 + 0.0006 = 0.0021 each refresh; with one ready it is 0.5, growing
    // by 0.0016. With two ready the base is 0.75 and the creep stops growing.
    p.loadingProgressBase = progressPerPath * (ready + 1);
    if (p.loadingProgressBase < creepLimit)
        p.loadingProgressCreep += (4 - (ready + 1)) * creepPerPathLoading + creepBase;

    // The sum is rounded through float before it is compared. Once it reaches 1 the creep is reset
    // for the next refresh, and the shown value is clamped to 1.
    const auto progress =
        static_cast<double> (static_cast<float> (p.loadingProgressBase + p.loadingProgressCreep));
    if (progress >= 1.0)
        p.loadingProgressCreep = 0.0;

    if (progress != loadingBar.value)
    {
        loadingBar.value = juce::jlimit (0.0, 1.0, progress);
        loadingBar.repaint();
    }
}

//==============================================================================
void OrvanePluginWindow::lockKnob (zarnik::ZarnikKnob& knob)
{
    // Lockable knobs get the lock flags and a visible lock mark; other knobs have their icon
    // hidden. A knob that can only be random-locked still gets randomLocked.
    if (knob.lockable)
    {
        knob.locked = true;
        knob.randomLocked = true;
        knob.lockIcon.setVisible (true);
        zarnik::ControlMenu::updateLockMark (knob.lockIcon, knob, knob.locked);
    }
    else
    {
        knob.lockIcon.setVisible (false);
    }
    if (knob.randomLockable)
        knob.randomLocked = true;
}

void OrvanePluginWindow::lockSwitch (zarnik::ZarnikButton& button)
{
    // Every switch is marked locked, but only a lockable switch shows its icon, raised above its
    // siblings.
    button.locked = true;
    if (button.lockable)
    {
        button.lockIcon.setVisible (true);
        button.lockIcon.toFront (false);
        zarnik::ControlMenu::updateLockMark (button.lockIcon, button, button.locked);
    }
}

void OrvanePluginWindow::unlockKnob (zarnik::ZarnikKnob& knob)
{
    if (knob.lockable)
    {
        knob.locked = false;
        knob.randomLocked = false;
    }
    // The icon is hidden for every knob, but the lock flags are cleared only where the knob is
    // lockable or random-lockable.
    knob.lockIcon.setVisible (false);
    if (knob.randomLockable)
        knob.randomLocked = false;
}

void OrvanePluginWindow::unlockSwitch (zarnik::ZarnikButton& button)
{
    if (button.lockable)
    {
        button.locked = false;
        button.lockIcon.setVisible (false);
    }
    else
    {
        // A switch without a lock menu ("Bypass") is always locked.
        button.locked = true;
    }
}

void OrvanePluginWindow::restoreParameterLocks()
{
    const auto& names = audioProcessor.lockedParameterNames;

    for (auto* knob : knobs)
        if (isNamedIn (names, knob->getParameter()))
            lockKnob (*knob);

    for (auto* button : switches)
        if (isNamedIn (names, button->getParameter()))
            lockSwitch (*button);

    // Stopping here makes the restore a one-time step after setup.
    stopTimer (lockRestoreTimer);
}

void OrvanePluginWindow::storeParameterLocks()
{
    auto& names = audioProcessor.lockedParameterNames;
    // The list is rebuilt from the controls' current lock flags, then joined with '|' into the
    // processor's lock text.
    names.clearQuick();

    for (auto* knob : knobs)
        if (auto* parameter = knob->getParameter(); parameter != nullptr && knob->locked)
            names.add (parameter->getName (lockNameLength));

    for (auto* button : switches)
        if (auto* parameter = button->getParameter(); parameter != nullptr && button->locked)
            names.add (parameter->getName (lockNameLength));

    audioProcessor.parameterLockText = names.joinIntoString ("|");
}

void OrvanePluginWindow::actionListenerCallback (const juce::String& message)
{
    // A change to one lock only needs storing. Lock all and unlock all first change every control,
    // then store the result.
    if (message == zarnik::ControlMenu::lockUpdateMessage)
    {
        storeParameterLocks();
    }
    else if (message == zarnik::ControlMenu::lockAllMessage)
    {
        for (auto* knob : knobs)
            lockKnob (*knob);
        for (auto* button : switches)
            lockSwitch (*button);
        storeParameterLocks();
    }
    else if (message == zarnik::ControlMenu::unlockAllMessage)
    {
        for (auto* knob : knobs)
            unlockKnob (*knob);
        for (auto* button : switches)
            unlockSwitch (*button);
        storeParameterLocks();
    }
}

//==============================================================================
void OrvanePluginWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    auto& p = audioProcessor;

    if (p.caseSound && caseHitArea.contains (position))
    {
        // Slap numbers cycle from 0 up to numSlaps − 1, then wrap to 0.
        const auto slap =
            p.slapIndex.load() >= OrvaneAudioProcessor::numSlaps - 1 ? 0 : p.slapIndex.load() + 1;
        const auto centre = caseHitCentre.contains (position);
        const auto jitter = static_cast<double> (random.nextFloat()) * maximumHitJitter;
        // The processor stores the values before it raises the request the audio thread acts on.
        p.triggerCaseHit (slap, jitter, centre ? centreHitGain : plainHitGain,
                          centre ? centreHitExtraRate : plainHitExtraRate);
    }

    if (hiddenSpot.contains (position) && ++hiddenSpotClicks >= hiddenSpotClicksNeeded)
    {
        hiddenSpotClicks = 0;
        p.triggerHiddenSample(); // rewinds the voice before it raises the trigger
    }

    // Any click on the window hides visible knob value editors after 100 ms.
    for (auto* knob : knobs)
        if (auto* valueEditor = knob->getValueEditor(); valueEditor != nullptr && valueEditor->isVisible())
            valueEditor->hideAfter (valueEditorCloseMs);
}

void OrvanePluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The engines' messages end here too; they change nothing on screen.
    if (source != &presetSelector)
        return;

    // The preset is loaded, then every knob and switch is synced at once rather than waiting for
    // the next display refresh.
    audioProcessor.loadPresetFile (presetSelector.getCurrentPresetPath());
    followParameters();
}

// The parameter controls below the top bar: their layout and binding, their captions, and the
// listener callbacks that carry a user's movement to the host parameter.

#include "plugin/editor/OrvanePluginWindow.h"

#include "framework/core/SharedData.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

namespace
{
// Pictures are stored at twice the design resolution.
constexpr int pictureScale = 2;
// Frame counts handed to attach: 129 for each knob picture, 3 for the three-position pitch picture
// and 41 for the drive lamp.
constexpr int knobFrames = 129;
constexpr int pitchFrames = 3;
constexpr int lampFrames = 41;
// A lock icon is a 13-unit square set 2 units in from the top-left corner of its control.
constexpr int lockMarkOffset = 2;
constexpr int lockMarkSize = 13;

constexpr double pitchStep = 0.501; // a little over half, so the middle of three choices snaps to "Normal"
// Passed to the pitch knob as its drag sensitivity, so a drag of this many pixels crosses the
// whole range.
constexpr double pitchDragPixels = 80;
// Trip Speed interval while sync is on; with sync off, applyTripSpeedStep uses one parameter step
// instead.
constexpr double syncedTripSpeedStep = 0.05;

// Section captions use the first colour and knob and mode captions the second; position captions
// take their colours from the window's active and inactive members instead.
const juce::Colour sectionCaptionColour (0xffa9a395);
const juce::Colour controlCaptionColour (0xff232526);
// Font heights passed to showCaptions; only section captions are bold.
constexpr float sectionCaptionHeight = 14.0f;
constexpr float controlCaptionHeight = 14.0f;
constexpr float modeCaptionHeight = 12.0f;
constexpr float positionCaptionHeight = 11.0f;
} // namespace

// Lets one set of listener callbacks serve every control. It returns the bound parameter for a
// knob or switch, and null for any other component or for a control bound to no parameter, so
// callers do nothing in that case.
juce::AudioProcessorParameter* OrvanePluginWindow::parameterOf (juce::Component* control)
{
    if (auto* knob = dynamic_cast<zarnik::ZarnikKnob*> (control))
        return knob->getParameter();
    if (auto* button = dynamic_cast<zarnik::ZarnikButton*> (control))
        return button->getParameter();
    return nullptr;
}

//==============================================================================
void OrvanePluginWindow::sliderDragStarted (juce::Slider* slider)
{
    // A knob drag opens a host gesture here, sends values in sliderValueChanged and closes the
    // gesture in sliderDragEnded. Values set with dontSendNotification, as in showKnobValue, do
    // not come through these callbacks.
    if (auto* parameter = parameterOf (slider))
        parameter->beginChangeGesture();
}

void OrvanePluginWindow::sliderValueChanged (juce::Slider* slider)
{
    // The slider value goes to the host unchanged, so knob ranges are kept at 0 to 1 to match
    // normalised parameter values.
    if (auto* parameter = parameterOf (slider))
        parameter->setValueNotifyingHost (static_cast<float> (slider->getValue()));
}

void OrvanePluginWindow::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->endChangeGesture();
}

void OrvanePluginWindow::buttonClicked (juce::Button* button)
{
    // A click has no drag, so the whole gesture is opened, set and closed here: the toggle state
    // maps to 1 when on and 0 when off.
    auto* parameter = parameterOf (button);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

//==============================================================================
void OrvanePluginWindow::placeLockIcon (juce::Component& control, juce::ImageComponent& lockIcon,
                                        const juce::Image& image)
{
    // With a parent, the icon becomes a sibling placed over the control's corner, using the
    // control's own position in the parent. Without one it is made a child of the control, at the
    // same offset in the control's own space.
    if (auto* parent = control.getParentComponent())
    {
        parent->addChildComponent (lockIcon);
        lockIcon.setBounds (control.getX() + lockMarkOffset, control.getY() + lockMarkOffset, lockMarkSize,
                            lockMarkSize);
    }
    else
    {
        control.addChildComponent (lockIcon);
        lockIcon.setBounds (lockMarkOffset, lockMarkOffset, lockMarkSize, lockMarkSize);
    }
    // The icon starts hidden because it was added with addChildComponent; the lock functions show
    // it. Letting mouse clicks through keeps the control under the icon clickable.
    lockIcon.setImage (image);
    lockIcon.setInterceptsMouseClicks (false, false);
}

void OrvanePluginWindow::attachKnob (zarnik::ZarnikKnob& knob, juce::AudioProcessorParameter* parameter,
                                     int slot, int frameCount, int x, int y)
{
    // Being in knobs is what gives the knob the shared setup in initUI step 5 and a place in the
    // refresh and lock loops, so a knob must be attached before that step. The slot indexes the
    // pictures list, which must already be set.
    knobs.add (&knob);
    addAndMakeVisible (knob);
    knob.attach (parameter, (*pictures)[static_cast<size_t> (slot)], frameCount, x, y);
}

void OrvanePluginWindow::setUpSwitch (zarnik::ZarnikButton& button, juce::AudioProcessorParameter* parameter,
                                      int offSlot, int onSlot, int x, int y)
{
    const auto& images = *pictures;
    // Being in switches brings the button into the shared setup loop and into the refresh and lock
    // handling. The two slots pick its off and on pictures.
    switches.add (&button);
    addAndMakeVisible (button);
    button.setup (parameter, images[static_cast<size_t> (offSlot)], images[static_cast<size_t> (onSlot)], x,
                  y);
}

ZarnikLabel* OrvanePluginWindow::addCaption (juce::OwnedArray<ZarnikLabel>& captions,
                                             const juce::String& text, juce::Rectangle<int> bounds)
{
    // The array owns each caption, so clearing it deletes them; this is what lets initUI rebuild
    // every caption. The returned pointer is only valid while the caption stays in the array.
    auto* caption = captions.add (new ZarnikLabel ({}, text));
    caption->setBounds (bounds);
    return caption;
}

ZarnikLabel* OrvanePluginWindow::addPositionCaption (const juce::String& text, juce::Rectangle<int> bounds,
                                                     juce::AudioProcessorParameter* parameter, float value)
{
    auto* caption = addCaption (positionCaptions, text, bounds);
    // A click sets the parameter straight to this value as a complete host gesture. The parameter
    // pointer is captured, so it must outlive the caption.
    caption->onClick = [parameter, value]
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    };
    return caption;
}

void OrvanePluginWindow::showPhotograph (int index)
{
    // Photographs are read from the processor's shared image list, starting at
    // SharedData::firstPhotograph; index 0 is the first photograph.
    casePicture.setImage (
        audioProcessor.sharedData->images[static_cast<size_t> (SharedData::firstPhotograph + index)]);
}

void OrvanePluginWindow::applyTripSpeedStep (bool syncOn)
{
    // The knob keeps its 0 to 1 range and only the interval changes: 0.05 with sync on, or one
    // parameter step with it off. For example, ten steps give an interval of 0.1.
    tripSpeedKnob.setKnobRange (0.0, 1.0,
                                syncOn ? syncedTripSpeedStep : 1.0 / audioProcessor.tripSpeed->getNumSteps());
}

void OrvanePluginWindow::colourPositionCaptions (bool force)
{
    // Gives the caption at position active the active colour and every other caption the inactive
    // one. If any caption pointer is null, nothing is coloured.
    auto colourAll = [this] (std::initializer_list<ZarnikLabel*> captions, int active)
    {
        for (auto* caption : captions)
            if (caption == nullptr)
                return;
        int position = 0;
        for (auto* caption : captions)
            caption->setColour (juce::Label::textColourId,
                                position++ == active ? activeCaptionColour : inactiveCaptionColour);
    };

    // Dynamic and howl are two-position switches read as 0 below one half and 1 from one half up.
    // Pitch uses its rounded choice index, so index 1 lights OFF, the middle caption.
    const int dynamicPosition = audioProcessor.dynamic->getValue() >= 0.5f ? 1 : 0;
    const int pitchPosition = juce::roundToInt (audioProcessor.pitch->getIndex());
    const int howlPosition = audioProcessor.howl->getValue() >= 0.5f ? 1 : 0;

    // The shown positions cache what was last coloured, so each refresh recolours a group only
    // when its position changes; force skips that check at setup.
    if (force || dynamicPosition != shownDynamic)
    {
        shownDynamic = dynamicPosition;
        colourAll ({ dynamicLoCaption, dynamicHiCaption }, shownDynamic);
    }
    if (force || pitchPosition != shownPitch)
    {
        shownPitch = pitchPosition;
        colourAll ({ pitchLoCaption, pitchOffCaption, pitchHiCaption }, shownPitch);
    }
    if (force || howlPosition != shownHowl)
    {
        shownHowl = howlPosition;
        colourAll ({ howlOffCaption, howlOnCaption }, shownHowl);
    }
}

//==============================================================================
void OrvanePluginWindow::initUI()
{
    auto& p = audioProcessor;
    // The picture list is fetched once, from the shared data's current images, and kept for later
    // calls.
    if (pictures == nullptr)
        pictures = p.sharedData->images.current();

    // 1. Grooves and the gong photograph.
    addAndMakeVisible (verticalSeparator);
    verticalSeparator.setBounds (431, 489, 2, 187);
    addAndMakeVisible (horizontalSeparator);
    horizontalSeparator.setBounds (431, 250, 198, 2);
    addAndMakeVisible (casePicture);
    casePicture.setBounds (4, 50, 423, 435);
    // The first photograph is shown at once, then replaced by the processor's chosen one. The
    // shown index is stored so refreshDisplay changes the picture only when the processor's index
    // moves.
    showPhotograph (0);
    casePicture.setInterceptsMouseClicks (false, false);
    shownPictureIndex = p.pictureIndex.load();
    showPhotograph (shownPictureIndex);

    // 2. Drive and its lamp, which only the refresh timer moves.
    attachKnob (driveKnob, p.drive, SharedData::bigKnob, knobFrames, 20, 569);
    // The lamp is a knob that stays out of knobs, so it gets no listeners and none of the shared
    // setup. It is disabled, bound to no parameter, and placed 35 units right of and 34 units
    // above the drive knob.
    addAndMakeVisible (driveLamp);
    driveLamp.displayMode = 3;
    driveLamp.getValueLabel().setVisible (false);
    driveLamp.bubbleParent = nullptr;
    driveLamp.setEnabled (false);
    driveLamp.attach (nullptr, (*pictures)[SharedData::drive], lampFrames, driveKnob.getX() + 35,
                      driveKnob.getY() - 34);
    driveLamp.scaleDivisor = pictureScale;
    // The lamp is given its own scale and position here because the shared setup in step 5 does
    // not reach it.
    driveLamp.setKnobPosition (driveLamp.getX(), driveLamp.getY(), 0, driveLamp.labelX, driveLamp.labelGap);
    placeLockIcon (driveLamp, driveLamp.lockIcon, driveLamp.lockImage);

    // 3. The rest, in walking order.
    const int row = driveKnob.getY();
    // Knobs sit 102 units apart, then 114 units to Dry and 95 to Wet. Each enable switch sits 26
    // units right of and 42 units above its knob.
    attachKnob (monoKnob, p.mono, SharedData::bigKnob, knobFrames, driveKnob.getX() + 102, row);
    attachKnob (stereoKnob, p.stereo, SharedData::bigKnob, knobFrames, monoKnob.getX() + 102, row);
    attachKnob (resonateKnob, p.resonate, SharedData::bigKnob, knobFrames, stereoKnob.getX() + 102, row);
    setUpSwitch (monoEnableSwitch, p.monoEnable, SharedData::monoOff, SharedData::monoOn,
                 monoKnob.getX() + 26, row - 42);
    setUpSwitch (stereoEnableSwitch, p.stereoEnable, SharedData::stereoOff, SharedData::stereoOn,
                 stereoKnob.getX() + 26, row - 42);
    setUpSwitch (resonateEnableSwitch, p.resonateEnable, SharedData::resonateOff, SharedData::resonateOn,
                 resonateKnob.getX() + 26, row - 42);
    attachKnob (dryKnob, p.dry, SharedData::bigKnob, knobFrames, resonateKnob.getX() + 114, row);
    attachKnob (wetKnob, p.wet, SharedData::bigKnob, knobFrames, dryKnob.getX() + 95, row);
    setUpSwitch (softClipSwitch, p.softClip, SharedData::blankOff, SharedData::blankOn, wetKnob.getX() + 26,
                 row - 42);
    softClipSwitch.setButtonText ("SOFT CLIP");
    setUpSwitch (chain1Switch, p.chain1, SharedData::bigChainOff, SharedData::bigChainOn, 110, 55);
    setUpSwitch (chain2Switch, p.chain2, SharedData::smallChainOff, SharedData::smallChainOn, 200, 55);
    setUpSwitch (pillowSwitch, p.pillow, SharedData::pillowOff, SharedData::pillowOn, 290, 55);
    setUpSwitch (dynamicSwitch, p.dynamic, SharedData::smallSwitchLeftOrange,
                 SharedData::smallSwitchRightOrange, 464, 106);
    // Pitch is a three-frame knob drawn as a three-way switch, at the dynamic switch's height.
    attachKnob (pitchKnob, p.pitch, SharedData::threeWaySwitch, pitchFrames, 546, dynamicSwitch.getY());
    pitchKnob.setKnobRange (0.0, 1.0, pitchStep);
    pitchKnob.setMouseDragSensitivity (static_cast<int> (pitchDragPixels));
    attachKnob (modulationKnob, p.modulation, SharedData::smallKnob, knobFrames, 456, 156);
    setUpSwitch (howlSwitch, p.howl, SharedData::smallSwitchLeftBrown, SharedData::smallSwitchRightOrange,
                 554, modulationKnob.getY() + 20);
    addAndMakeVisible (loadingBar);
    loadingBar.setBounds (445, 235, 169, 8);
    // Trip Spread sits 96 units right of Trip Speed, and the sync switch sits 15 units above them.
    attachKnob (tripSpeedKnob, p.tripSpeed, SharedData::middleKnob, knobFrames, 440, 309);
    attachKnob (tripSpreadKnob, p.tripSpread, SharedData::middleKnob, knobFrames, tripSpeedKnob.getX() + 96,
                tripSpeedKnob.getY());
    setUpSwitch (tripSyncSwitch, p.tripSync, SharedData::syncOff, SharedData::syncOn, 440,
                 tripSpreadKnob.getY() - 15);

    // 4. The Trip Speed step follows the switch as it is now.
    applyTripSpeedStep (tripSyncSwitch.getToggleState());

    // 5. What every knob and switch shares.
    for (auto* knob : knobs)
    {
        knob->displayMode = 2;
        knob->getValueLabel().setVisible (false);
        // Value bubbles are drawn in the window, below the knob. The modulation knob's bubble is
        // lifted by 90 units, the trip knobs' by 120 and the rest by 125.
        knob->bubbleParent = this;
        knob->bubbleDistance = 10;
        knob->bubbleArrowLength = -1;
        knob->addListener (this);
        knob->addActionListener (this);
        knob->bubblePlacement = juce::BubbleComponent::below;
        knob->bubbleAlpha = 0.95f;
        knob->bubbleOffsetX = 0.0f;
        knob->bubbleOffsetY = knob == &modulationKnob                               ? -90.0f
                              : (knob == &tripSpeedKnob || knob == &tripSpreadKnob) ? -120.0f
                                                                                    : -125.0f;
        knob->scaleDivisor = pictureScale;
        // The knob is placed at its current position again, now that its scale divisor is set.
        knob->setKnobPosition (knob->getX(), knob->getY(), 0, knob->labelX, knob->labelGap);
        placeLockIcon (*knob, knob->lockIcon, knob->lockImage);
        // Keeping the icon on top stops later siblings, such as captions, from covering it.
        knob->lockIcon.setAlwaysOnTop (true);
    }
    // Pitch shows no value bubble; its position captions show its state instead.
    pitchKnob.bubbleHidden = true;

    for (auto* button : switches)
    {
        // A switch's size comes from its picture at half scale, so a picture 40 wide gives a
        // switch 20 wide.
        button->attach (this, this);
        button->scaleDivisor = pictureScale;
        button->setBounds (button->getX(), button->getY(), button->imageWidth / pictureScale,
                           button->imageHeight / pictureScale);
        placeLockIcon (*button, button->lockIcon, button->lockImage);
    }

    // 6. Captions are made afresh.
    controlCaptions.clear();
    sectionCaptions.clear();
    modeCaptions.clear();
    positionCaptions.clear();

    // 7. Section captions over their backgrounds, with the Trip switch beside its caption.
    auto addSection =
        [this] (size_t index, const juce::String& text, juce::Rectangle<int> bounds, int extraWidth)
    {
        // The background panel is widened by extraWidth and made one unit taller than its caption.
        // TRIP gets 80 units for a 60-unit caption, leaving room for its switch.
        auto& panel = sectionBackgrounds[index];
        addAndMakeVisible (panel);
        panel.setBounds (
            bounds.withWidth (bounds.getWidth() + extraWidth).withHeight (bounds.getHeight() + 1));
        return addCaption (sectionCaptions, text, bounds);
    };
    addSection (0, "PERFORMANCE", { 474, 58, 120, 24 }, 0);
    auto* tripCaption = addSection (1, "TRIP", { 492, 260, 60, 24 }, 20);
    // The bypass switch is made after the shared switch loop has run, so it gets its listeners,
    // scale, size and lock icon here. setUpSwitch still adds it to switches, so it takes part in
    // later refresh, lock and left-handed handling.
    setUpSwitch (tripEnableSwitch, p.tripEnable, SharedData::bypassOff, SharedData::bypassOn,
                 tripCaption->getX() + 50, tripCaption->getY() + 2);
    tripEnableSwitch.attach (this, this);
    tripEnableSwitch.scaleDivisor = pictureScale;
    tripEnableSwitch.setBounds (tripEnableSwitch.getX(), tripEnableSwitch.getY(),
                                tripEnableSwitch.imageWidth / pictureScale,
                                tripEnableSwitch.imageHeight / pictureScale);
    placeLockIcon (tripEnableSwitch, tripEnableSwitch.lockIcon, tripEnableSwitch.lockImage);
    addSection (2, "MIXER", { 184, 496, 70, 24 }, 0);
    addSection (3, "MASTER", { 492, 496, 70, 24 }, 0);

    // 8. Mode captions and the clickable position captions above their controls.
    auto addModeCaption = [this] (const juce::String& text, const juce::Component& control)
    {
        const auto b = control.getBounds();
        // A mode caption sits 4 units below its control and reaches 10 units past each side.
        addCaption (modeCaptions, text, { b.getX() - 10, b.getBottom() + 4, b.getWidth() + 20, 12 });
    };
    // Each position caption is a 25 by 12 box, 11 units above the control's top. The left box
    // starts 10 units left of the control, and the right box ends 10 units past its right edge.
    auto leftOf = [] (const juce::Component& c)
    { return juce::Rectangle<int> (c.getX() - 10, c.getY() - 11, 25, 12); };
    auto rightOf = [] (const juce::Component& c)
    { return juce::Rectangle<int> (c.getRight() - 15, c.getY() - 11, 25, 12); };

    addModeCaption ("DYNAMIC", dynamicSwitch);
    dynamicLoCaption = addPositionCaption ("LO", leftOf (dynamicSwitch), p.dynamic, 0.0f);
    dynamicHiCaption = addPositionCaption ("HI", rightOf (dynamicSwitch), p.dynamic, 1.0f);
    addModeCaption ("PITCH", pitchKnob);
    const auto pitchBounds = pitchKnob.getBounds();
    pitchLoCaption = addPositionCaption ("LO", leftOf (pitchKnob), p.pitch, 0.0f);
    // OFF sits a third of the way across the pitch picture and sets the middle stop, 0.501. HI
    // starts 10 units past the picture's centre.
    pitchOffCaption = addPositionCaption (
        "OFF", { pitchBounds.getX() + pitchBounds.getWidth() / 3 - 5, pitchBounds.getY() - 11, 30, 12 },
        p.pitch, static_cast<float> (pitchStep));
    pitchHiCaption = addPositionCaption (
        "HI", { pitchBounds.getX() + pitchBounds.getWidth() / 2 + 10, pitchBounds.getY() - 11, 25, 12 },
        p.pitch, 1.0f);
    addModeCaption ("HOWL", howlSwitch);
    howlOffCaption = addPositionCaption ("OFF", leftOf (howlSwitch), p.howl, 0.0f);
    howlOnCaption = addPositionCaption ("ON", rightOf (howlSwitch), p.howl, 1.0f);

    // 9. Captions under the knobs.
    for (auto* knob : { &driveKnob, &monoKnob, &stereoKnob, &resonateKnob, &dryKnob, &wetKnob })
    {
        // These labels overlap the knob's bottom by 4 units and reach 10 units past each side.
        const auto b = knob->getBounds();
        addCaption (controlCaptions,
                    knob == &driveKnob      ? "DRIVE"
                    : knob == &monoKnob     ? "MONO"
                    : knob == &stereoKnob   ? "STEREO"
                    : knob == &resonateKnob ? "RESONATE"
                    : knob == &dryKnob      ? "DRY"
                                            : "WET",
                    { b.getX() - 10, b.getBottom() - 4, b.getWidth() + 20, 12 });
    }
    for (const auto& [knob, text] :
         { std::pair<zarnik::ZarnikKnob*, const char*>{ &modulationKnob, "MODULATION" },
           { &tripSpeedKnob, "SPEED" },
           { &tripSpreadKnob, "SPREAD" } })
    {
        // These three labels sit just below their knobs and reach 15 units past each side.
        const auto b = knob->getBounds();
        addCaption (controlCaptions, text, { b.getX() - 15, b.getBottom(), b.getWidth() + 30, 12 });
    }

    // 10. Shown array by array, so the section captions lie on top.
    auto showCaptions = [this] (juce::OwnedArray<ZarnikLabel>& captions, juce::Font font, juce::Colour colour)
    {
        for (auto* caption : captions)
        {
            addAndMakeVisible (caption);
            caption->setFont (font);
            caption->setJustificationType (juce::Justification::centred);
            caption->setColour (juce::Label::textColourId, colour);
        }
    };
    // Each call adds its captions above everything added before, so the order here sets which
    // captions are drawn on top. Position captions all start in the inactive colour until step 11.
    showCaptions (controlCaptions, juce::Font (controlCaptionHeight), controlCaptionColour);
    showCaptions (modeCaptions, juce::Font (modeCaptionHeight), controlCaptionColour);
    showCaptions (positionCaptions, juce::Font (positionCaptionHeight), inactiveCaptionColour);
    showCaptions (sectionCaptions, juce::Font (sectionCaptionHeight, juce::Font::bold), sectionCaptionColour);
    // Section captions let clicks through to the panels and switches beneath them.
    for (auto* caption : sectionCaptions)
        caption->setInterceptsMouseClicks (false, false);

    // 11. Position captions show where their controls stand.
    colourPositionCaptions (true);

    // 12. and 13.
    for (auto* knob : knobs)
        knob->leftHandedMouse = p.leftHandedMouse;
    for (auto* button : switches)
        button->leftHandedMouse = p.leftHandedMouse;

    // restoreParameterLocks stops this timer, so locks are restored only once, one second after
    // setup.
    startTimer (lockRestoreTimer, 1000);
}

#pragma once

#include "framework/core/GlobalSettings.h"
#include "framework/core/SharedData.h"
#include "framework/ui/AboutWindow.h"
#include "framework/ui/ComboboxSubmenu.h"
#include "framework/ui/Lines.h"
#include "framework/ui/LoadingIndicators.h"
#include "framework/ui/NativeSaveDialog.h"
#include "framework/ui/NotificationWindow.h"
#include "framework/ui/Panels.h"
#include "framework/ui/PresetSavePanel.h"
#include "framework/ui/ZarnikButton.h"
#include "framework/ui/ZarnikKnob.h"
#include "framework/ui/ZarnikLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>

class OrvaneAudioProcessor;
class OrvaneProcessorEditor;

/** The whole user interface below the editor frame: one fixed layout of 633 × 680 design units that
    the frame scales with a transform. It owns every widget (top bar, knobs, switches, captions, the
    gong photograph, the loading bar), the notification, About and loading-overlay panels, the links
    and options menus, an OpenGL context (attached only when the user turns it on) and a tooltip
    window.

    It reads and writes the processor's members and calls its operations directly; the processor
    never calls the window. Everything it shows is polled from the processor on timer 0.

    Message thread only (while OpenGL drawing is on, JUCE's OpenGL thread paints it holding the
    message-thread lock).
*/
class OrvanePluginWindow : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener,
                           public juce::ChangeListener,
                           public juce::ActionListener,
                           public juce::MultiTimer,
                           public juce::OpenGLRenderer
{
public:
    /** Design size of the window, in design units. */
    static constexpr int designWidth = 633;
    static constexpr int designHeight = 680;

    /** Timer ids: the display refresh (every animationIntervalMs) and the one-shot lock restore. */
    static constexpr int refreshTimer = 0;
    static constexpr int lockRestoreTimer = 1;

    OrvanePluginWindow (OrvaneAudioProcessor& processor, OrvaneProcessorEditor* editor);
    ~OrvanePluginWindow() override;

    //==============================================================================
    // Building (run again after the pictures are re-rendered)

    /** Decodes the top-bar icons; once, from the constructor. */
    void loadTopBarIcons();
    /** Builds the top bar; empties the control lists first. */
    void initTopBar();
    /** Places and binds every parameter control, the captions, the photograph and the loading bar. */
    void initUI();
    /** Rebuilds the options menu for the current settings. */
    void initMorePopupMenu();
    /** Re-renders the pictures for the processor's brightness and contrast, then rebuilds. */
    void updateGraphics();

    //==============================================================================
    // Top-bar actions

    void showLinksMenu();
    void showMoreMenu();
    void savePreset();
    void deletePreset();
    void randomizeControls();
    void showNotifications();

    /** Rebuilds the processor's list of locked parameters from the controls' lock flags. */
    void storeParameterLocks();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback (int timerId) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    //==============================================================================
    // Members, in construction order. Public for the editor frame and the tests, which read them;
    // only the window changes them.

    AboutWindow aboutWindow;
    zarnik::NotificationWindow notificationWindow{ notificationPanelWidth };
    /** The save dialog where the desktop offers none (no zenity or kdialog). */
    zarnik::PresetSavePanel savePanel;
    juce::ImageComponent background;
    juce::PopupMenu linksMenu;
    juce::PopupMenu moreMenu;
    /** Top-bar icons, off/on pairs from slot 2; slots 0 and 1 stay empty. */
    std::array<juce::Image, 18> icons;
    juce::Label titleLabel;
    std::unique_ptr<juce::Drawable> logo;
    zarnik::ZarnikTopBox presetFrame, toolsFrame;
    zarnik::ZarnikTopNotificationAmount notificationBadge;
    zarnik::ComboboxSubmenu presetSelector;
    zarnik::ZarnikButton titleButton, prevButton, nextButton, saveButton, deleteButton, randomButton,
        notificationsButton, optionsButton, bypassSwitch;

    /** The parameter knobs, in the order the timers, the randomizer and the locks walk them. */
    juce::Array<zarnik::ZarnikKnob*> knobs;
    zarnik::ZarnikKnob driveKnob, driveLamp, monoKnob, stereoKnob, resonateKnob, wetKnob, dryKnob, pitchKnob,
        modulationKnob, tripSpeedKnob, tripSpreadKnob;

    /** The parameter switches, "Bypass" first. */
    juce::Array<zarnik::ZarnikButton*> switches;
    zarnik::ZarnikButton dynamicSwitch, chain1Switch, chain2Switch, pillowSwitch, howlSwitch,
        tripEnableSwitch, tripSyncSwitch;
    /** "Trip Sync" state last applied to the Trip Speed knob's step. */
    bool shownTripSync = false;
    zarnik::ZarnikButton monoEnableSwitch, stereoEnableSwitch, resonateEnableSwitch, softClipSwitch;

    /** The shared pictures the top bar and the controls were last built from: one whole set, taken
        when the building starts, so that a rendering finishing meanwhile cannot mix two sets. */
    std::shared_ptr<const SharedData::PictureSet> pictures;

    std::array<LabelBackground, 4> sectionBackgrounds;
    SeparatorVertical verticalSeparator;
    SeparatorHorizontal horizontalSeparator;
    juce::ImageComponent casePicture;
    /** Photograph index last shown, -1 before the first. */
    int shownPictureIndex = -1;
    LoadingProgress loadingBar;

    juce::OwnedArray<ZarnikLabel> controlCaptions, modeCaptions, positionCaptions, sectionCaptions;
    ZarnikLabel* dynamicLoCaption = nullptr;
    ZarnikLabel* dynamicHiCaption = nullptr;
    ZarnikLabel* pitchLoCaption = nullptr;
    ZarnikLabel* pitchOffCaption = nullptr;
    ZarnikLabel* pitchHiCaption = nullptr;
    ZarnikLabel* howlOffCaption = nullptr;
    ZarnikLabel* howlOnCaption = nullptr;
    /** Caption positions last coloured, -1 before the first. */
    int shownDynamic = -1, shownPitch = -1, shownHowl = -1;
    const juce::Colour inactiveCaptionColour = juce::Colour (0xff232526).brighter (0.06f);
    const juce::Colour activeCaptionColour{ 0xff000000 };

    juce::Random random;
    zarnik::GlobalSettings settings;
    /** The desktop's save dialog that is open or was last opened; null until one is opened. */
    std::unique_ptr<zarnik::NativeSaveDialog> fileChooser;
    OrvaneAudioProcessor& audioProcessor;
    OrvaneProcessorEditor* editor;
    juce::OpenGLContext openGLContext;
    zarnik::LoadingOverlay loadingOverlay;
    juce::TooltipWindow tooltipWindow{ nullptr, tooltipDelayMs };

private:
    static constexpr int notificationPanelWidth = 300;
    static constexpr int tooltipDelayMs = 700;

    /** The six engines of the processor, path by path, set 0 then set 1. */
    template <typename Function>
    void forEachEngine (Function&& function);

    /** The parameter a knob or switch is bound to, or null. */
    static juce::AudioProcessorParameter* parameterOf (juce::Component* control);

    // initUI helpers
    void attachKnob (zarnik::ZarnikKnob& knob, juce::AudioProcessorParameter* parameter, int slot,
                     int frameCount, int x, int y);
    void setUpSwitch (zarnik::ZarnikButton& button, juce::AudioProcessorParameter* parameter, int offSlot,
                      int onSlot, int x, int y);
    void placeLockIcon (juce::Component& control, juce::ImageComponent& lockIcon, const juce::Image& image);
    ZarnikLabel* addCaption (juce::OwnedArray<ZarnikLabel>& captions, const juce::String& text,
                             juce::Rectangle<int> bounds);
    ZarnikLabel* addPositionCaption (const juce::String& text, juce::Rectangle<int> bounds,
                                     juce::AudioProcessorParameter* parameter, float value);
    void showPhotograph (int index);
    void colourPositionCaptions (bool force);
    void applyTripSpeedStep (bool syncOn);

    // Options and timers
    /** Hidden-spot clicks counted towards the next hidden-sample start (0..2). */
    int hiddenSpotClicks = 0;

    void refreshDisplay();
    void restoreParameterLocks();
    /** Moves every knob that is not held by the mouse to its parameter, without notification. */
    void followParameters();
    /** Shows value on a knob without notification, updating its label like a host change does. */
    static void showKnobValue (zarnik::ZarnikKnob& knob, double value);
    void updateDriveLamp();
    void updateLoadingBar();
    static void lockKnob (zarnik::ZarnikKnob& knob);
    static void lockSwitch (zarnik::ZarnikButton& button);
    static void unlockKnob (zarnik::ZarnikKnob& knob);
    static void unlockSwitch (zarnik::ZarnikButton& button);
    void setTailBlockSize (int size);
    /** `chosenSettings`: the OrvaneProcessorEditor::WindowSetting flags of the values the user chose. */
    void setArtwork (float newBrightness, float newContrast, int chosenSettings);
    void setWindowScale (double scale);
    void toggleLeftHandedMouse();
    void toggleOpenGL();

    // Top bar
public:
    /** Opens a page of the links menu; the system's default web browser unless replaced, for
        instance to keep tests from starting programs. Null opens nothing. */
    zarnik::NotificationList::LinkOpener openLink =
        zarnik::NotificationList::NotificationEntry::openInBrowser;

    /** Where the save dialog opens: the current preset file when it exists and may be overwritten,
        otherwise the user presets folder with the current preset's file name. */
    juce::File getSaveTarget();

    /** The end of the desktop's save dialog: a refused path (pathCheck failed) shows its text in
        the failure box; otherwise as saveDialogFinished. */
    void nativeSaveDialogFinished (const juce::Result& pathCheck, const juce::File& chosen);

    /** The end of the save dialog: an empty result does nothing; otherwise the preset is written to
        the file, which then becomes the current preset, or the processor's error is shown. */
    void saveDialogFinished (const juce::File& chosen);

    /** The answer to the delete question: non-zero (OK) moves the current preset file to the trash
        and rebuilds the selector's menu after its delay; 0 (Cancel) does nothing. */
    void deleteQuestionAnswered (int result);

    /** The texts and addresses of the links menu. */
    static constexpr const char* makerWebAddress = "https://www.zentrova.com";
    static constexpr const char* makerWebText = "www.zentrova.com";
    static constexpr const char* discordAddress = "https://discord.gg/zentrova";
    static constexpr const char* instagramAddress = "https://www.instagram.com/zentrova";
    static constexpr const char* blueskyAddress = "https://bsky.app/profile/zentrova.com";
    static constexpr const char* facebookAddress = "https://www.facebook.com/zentrova";
    static constexpr const char* youtubeAddress = "https://www.youtube.com/@zentrova";

    /** Sub-folder of the presets folder that the save dialog proposes for new presets. */
    static constexpr const char* userPresetsFolder = "User";
    /** A preset whose path holds this word (in any letter case) is never proposed as save target. */
    static constexpr const char* factoryPresetWord = "factory";
    /** Title and file pattern of the save dialog. */
    static constexpr const char* saveDialogTitle = "Save Preset";
    static constexpr const char* presetFilePattern = "*.zvp";
    /** Title of the box that reports a failed save. */
    static constexpr const char* saveErrorTitle = "Preset Not Saved";
    /** Title and text (followed by the preset's name and "?") of the delete question. */
    static constexpr const char* deleteQuestionTitle = "Delete Preset";
    static constexpr const char* deleteQuestionText = "Do you really want to delete the preset ";
    /** The entry the notifications button shows when there is no news to show. */
    static constexpr const char* noNewsTitle = "No New Notifications";
    static constexpr const char* noNewsText = "You are up to date. News about Orvane will appear here.";

private:
    void setUpTopBarButton (zarnik::ZarnikButton& button, int offSlot, int onSlot, int x, int y,
                            const juce::String& title, std::function<void()> action);
    void placeTopFrame (zarnik::ZarnikTopBox& frame, juce::Rectangle<int> bounds);
    void addLink (int itemId, const juce::String& text, const char* iconData, int iconSize,
                  const juce::String& address);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanePluginWindow)
};

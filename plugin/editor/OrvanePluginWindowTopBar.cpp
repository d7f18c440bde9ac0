// The strip across the top of the window: logo and product name with the links menu, the preset
// selector and its buttons, saving and deleting presets, the randomizer, the notifications and
// options buttons, and the "Bypass" switch.

#include "plugin/editor/OrvanePluginWindow.h"

#include "framework/core/EmbeddedResources.h"
#include "framework/core/SharedData.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

#include <cmath>

namespace
{
// Pictures are stored at twice the design resolution.
constexpr int pictureScale = 2;
constexpr int menuItemHeight = 24;
constexpr int clicksToClose = 1;

const juce::Colour titleColour (0xff232526);
const juce::Colour linkIconColour (0xff202020);
const juce::Colour frameFillColour (0xff232323);
const juce::Colour frameBorderColour (0xff0a0a0b);
const juce::Colour frameLowerEdgeColour = juce::Colour (0xff333535).withAlpha (0.7f);

const juce::Rectangle<float> logoArea (7.0f, 8.0f, 35.0f, 35.0f);
constexpr int badgeWidth = 11;
constexpr int badgeHeight = 16;

/** Links menu item ids; the menu carries each item's action, the ids only make items choosable. */
enum LinkItem
{
    homeItem = 1,
    discordItem,
    instagramItem,
    blueskyItem,
    facebookItem,
    youtubeItem
};

std::unique_ptr<juce::Drawable> makeDrawable (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}

juce::Image decodePng (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}
} // namespace

//==============================================================================
void OrvanePluginWindow::loadTopBarIcons()
{
    namespace R = EmbeddedResources;
    const std::pair<const char*, int> files[] = {
        { R::prev_on_2x_png, R::prev_on_2x_pngSize },     { R::prev_off_2x_png, R::prev_off_2x_pngSize },
        { R::next_on_2x_png, R::next_on_2x_pngSize },     { R::next_off_2x_png, R::next_off_2x_pngSize },
        { R::save_on_2x_png, R::save_on_2x_pngSize },     { R::save_off_2x_png, R::save_off_2x_pngSize },
        { R::delete_on_2x_png, R::delete_on_2x_pngSize }, { R::delete_off_2x_png, R::delete_off_2x_pngSize },
        { R::random_on_2x_png, R::random_on_2x_pngSize }, { R::random_off_2x_png, R::random_off_2x_pngSize },
        { R::bell_on_2x_png, R::bell_on_2x_pngSize },     { R::bell_off_2x_png, R::bell_off_2x_pngSize },
        { R::more_on_2x_png, R::more_on_2x_pngSize },     { R::more_off_2x_png, R::more_off_2x_pngSize },
        { R::bypass_on_2x_png, R::bypass_on_2x_pngSize }, { R::bypass_off_2x_png, R::bypass_off_2x_pngSize },
    };

    // Slots 0 and 1 stay empty: the pairs start at slot 2.
    size_t slot = 2;
    for (const auto& [data, size] : files)
        icons[slot++] = decodePng (data, size);
}

void OrvanePluginWindow::setUpTopBarButton (zarnik::ZarnikButton& button, int offSlot, int onSlot, int x,
                                            int y, const juce::String& title, std::function<void()> action)
{
    addAndMakeVisible (button);
    button.setupImages (icons[static_cast<size_t> (offSlot)], icons[static_cast<size_t> (onSlot)], x, y,
                        this);
    button.scaleDivisor = pictureScale;
    button.setBounds (x, y, button.imageWidth / pictureScale, button.imageHeight / pictureScale);
    button.setTitle (title);
    button.onClick = std::move (action);
}

void OrvanePluginWindow::placeTopFrame (zarnik::ZarnikTopBox& frame, juce::Rectangle<int> bounds)
{
    addAndMakeVisible (frame);
    frame.setBounds (bounds);
    frame.fillColour = frameFillColour;
    frame.borderColour = frameBorderColour;
    frame.lowerEdgeColour = frameLowerEdgeColour;
    frame.repaint();
}

void OrvanePluginWindow::addLink (int itemId, const juce::String& text, const char* iconData, int iconSize,
                                  const juce::String& address)
{
    juce::PopupMenu::Item item (text);
    item.itemID = itemId;
    if (auto icon = makeDrawable (iconData, iconSize))
    {
        icon->replaceColour (juce::Colours::black, linkIconColour);
        item.setImage (std::move (icon));
    }

    // The action runs after the menu has closed; the window may be gone by then.
    item.setAction (
        [window = juce::Component::SafePointer<OrvanePluginWindow> (this), address]
        {
            if (window != nullptr && window->openLink != nullptr)
                window->openLink (juce::URL (address));
        });
    linksMenu.addItem (std::move (item));
}

//==============================================================================
void OrvanePluginWindow::initTopBar()
{
    namespace R = EmbeddedResources;

    // 1. The control lists are rebuilt from scratch by this and initUI.
    knobs.clear();
    switches.clear();

    // 2. The set of pictures this building (and initUI after it) uses.
    pictures = audioProcessor.sharedData->images.current();
    addAndMakeVisible (background);
    background.setImage ((*pictures)[SharedData::background]);
    background.setBounds (0, 0, getWidth(), getHeight());
    background.setInterceptsMouseClicks (false, false);

    // 3.
    logo = makeDrawable (R::zentrovalogo_svg, R::zentrovalogo_svgSize);
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->setTransformToFit (logoArea, juce::RectanglePlacement::centred);
        logo->replaceColour (juce::Colours::black, titleColour);
    }

    // 4.
    addAndMakeVisible (titleLabel);
    titleLabel.setName ("pluginName");
    titleLabel.setBounds (39, 1, 150, 50);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setText (juce::String (ZarnikProcessor::productDisplayName).toUpperCase(),
                        juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, titleColour);

    // 5. One button over logo and name.
    addAndMakeVisible (titleButton);
    titleButton.setBounds (0, 0, titleLabel.getWidth() + 35, 46);
    titleButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleButton.onClick = [this] { showLinksMenu(); };

    // 6. - 9. The preset strip.
    placeTopFrame (presetFrame, { 199, 11, 300, 29 });
    setUpTopBarButton (prevButton, 3, 2, 201, 12, "Prev Preset", [this] { presetSelector.previousPreset(); });
    setUpTopBarButton (nextButton, 5, 4, 201, 26, "Next Preset", [this] { presetSelector.nextPreset(); });

    addAndMakeVisible (presetSelector);
    presetSelector.setBounds (nextButton.getRight(), 12, 180, 25);
    presetSelector.addChangeListener (this);
    presetSelector.setPreset (audioProcessor.currentPresetPath, false, true);
    presetSelector.setTitle ("Preset Box");
    presetSelector.setMenuLookAndFeel (&audioProcessor.getLookAndFeel());

    const int toolsY = 12;
    setUpTopBarButton (saveButton, 7, 6, presetSelector.getRight() + 1, toolsY, "Save Preset",
                       [this] { savePreset(); });
    setUpTopBarButton (deleteButton, 9, 8, saveButton.getX() + 32, toolsY, "Delete Preset",
                       [this] { deletePreset(); });
    setUpTopBarButton (randomButton, 11, 10, saveButton.getX() + 64, toolsY, "Randomizer",
                       [this] { randomizeControls(); });

    // 10. - 13. Notifications and options.
    placeTopFrame (toolsFrame, { 532, 11, 92, 29 });
    setUpTopBarButton (notificationsButton, 13, 12, 537, 15, "Notifications",
                       [this] { showNotifications(); });
    notificationsButton.setClickingTogglesState (true);

    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (notificationsButton.getX() + 12, notificationsButton.getY() - 3, badgeWidth,
                                 badgeHeight);
    notificationBadge.amount = audioProcessor.notifications.hasNewEntries() ? 1 : 0;
    notificationBadge.repaint();
    notificationWindow.setAnchor (notificationsButton.getX() + 19, notificationsButton.getY() + 3);

    setUpTopBarButton (optionsButton, 15, 14, 567, 15, "Options", [this] { showMoreMenu(); });

    // 14. "Bypass": a parameter switch that is always locked and offers no lock menu.
    switches.add (&bypassSwitch);
    addAndMakeVisible (bypassSwitch);
    bypassSwitch.setup (audioProcessor.bypass, icons[17], icons[16], 597, 15);
    bypassSwitch.attach (this, nullptr);
    bypassSwitch.lockable = false;
    bypassSwitch.locked = true;
    bypassSwitch.lockIcon.setVisible (false);
    bypassSwitch.scaleDivisor = pictureScale;
    bypassSwitch.setBounds (597, 15, bypassSwitch.imageWidth / pictureScale,
                            bypassSwitch.imageHeight / pictureScale);
    bypassSwitch.setTitle ("Bypass");

    // 15. The maker's pages.
    linksMenu.clear();
    addLink (homeItem, makerWebText, R::zentrovalogo_svg, R::zentrovalogo_svgSize, makerWebAddress);
    linksMenu.addSeparator();
    addLink (discordItem, "Join our Discord server", R::discord_svg, R::discord_svgSize, discordAddress);
    addLink (instagramItem, "Follow us on Instagram", R::instagram_svg, R::instagram_svgSize,
             instagramAddress);
    addLink (blueskyItem, "Follow us on Bluesky", R::twitter_svg, R::twitter_svgSize, blueskyAddress);
    addLink (facebookItem, "Follow us on Facebook", R::facebook_svg, R::facebook_svgSize, facebookAddress);
    addLink (youtubeItem, "Watch us on Youtube", R::youtube_svg, R::youtube_svgSize, youtubeAddress);
}

void OrvanePluginWindow::showLinksMenu()
{
    linksMenu.showMenuAsync (juce::PopupMenu::Options()
                                 .withTargetComponent (&titleButton)
                                 .withStandardItemHeight (menuItemHeight));
}

//==============================================================================
juce::File OrvanePluginWindow::getSaveTarget()
{
    const auto currentPath = presetSelector.getCurrentPresetPath();
    const auto current = juce::File::isAbsolutePath (currentPath) ? juce::File (currentPath) : juce::File();

    if (!currentPath.toLowerCase().contains (factoryPresetWord) && current.existsAsFile())
        return current;

    return settings.getPresetsFolder().getChildFile (userPresetsFolder).getChildFile (current.getFileName());
}

void OrvanePluginWindow::savePreset()
{
    const auto target = getSaveTarget();

    // The dialog opens in the folder it proposes, so a missing user presets folder is made first.
    if (!target.existsAsFile())
        settings.getPresetsFolder().getChildFile (userPresetsFolder).createDirectory();

    // Without zenity or kdialog, juce::FileChooser would show JUCE's own file browser, whose scan
    // of the presets folder (and of every folder opened in it) breaks on a file name that is not
    // UTF-8. The window's own panel saves into the proposed folder instead, listing none; it also
    // stands in when the program cannot be started.
    const auto program = zarnik::NativeSaveDialog::findProgram();
    if (program != zarnik::NativeSaveDialog::Program::none)
    {
        fileChooser =
            std::make_unique<zarnik::NativeSaveDialog> (program, saveDialogTitle, target, presetFilePattern);
        // The dialog belongs to the window and never calls back once the window has gone.
        if (fileChooser->launch ([this] (const juce::Result& pathCheck, const juce::File& chosen)
                                 { nativeSaveDialogFinished (pathCheck, chosen); }))
            return;
    }

    if (target.isDirectory())
        savePanel.show (target, {});
    else
        savePanel.show (target.getParentDirectory(), target.getFileNameWithoutExtension());
}

void OrvanePluginWindow::nativeSaveDialogFinished (const juce::Result& pathCheck, const juce::File& chosen)
{
    // The user pressed Save in the dialog: a path that cannot be used is reported like a save that
    // failed, not dropped as if the dialog had been cancelled.
    if (pathCheck.failed())
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, saveErrorTitle,
                                                     pathCheck.getErrorMessage(), nullptr, nullptr);
        return;
    }
    saveDialogFinished (chosen);
}

void OrvanePluginWindow::saveDialogFinished (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();
    if (path.isEmpty())
        return;

    // The user chose this file in the dialog, wherever it lies.
    const auto result =
        audioProcessor.savePresetFile (chosen, OrvaneAudioProcessor::PresetDestination::chosenByUser);
    if (result.wasOk())
    {
        presetSelector.setPreset (path, false, true);
        audioProcessor.currentPresetPath = path;
    }
    else
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, saveErrorTitle,
                                                     result.getErrorMessage(), nullptr, nullptr);
    }
}

void OrvanePluginWindow::deletePreset()
{
    // Without a current preset file (the built-in Init, or a preset outside the menu) there is
    // nothing to delete, and no question.
    const auto currentPath = presetSelector.getCurrentPresetPath();
    if (!juce::File::isAbsolutePath (currentPath))
        return;
    const auto name = juce::File (currentPath).getFileNameWithoutExtension();

    // The question box may outlive the window (the host can close the editor while it is open).
    juce::NativeMessageBox::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, deleteQuestionTitle, deleteQuestionText + name + "?", nullptr,
        juce::ModalCallbackFunction::create (
            [window = juce::Component::SafePointer<OrvanePluginWindow> (this)] (int result)
            {
                if (window != nullptr)
                    window->deleteQuestionAnswered (result);
            }));
}

void OrvanePluginWindow::deleteQuestionAnswered (int result)
{
    if (result == 0)
        return;

    // Read again: the selection may have changed while the question was open.
    const auto currentPath = presetSelector.getCurrentPresetPath();
    if (!juce::File::isAbsolutePath (currentPath))
        return;

    // JUCE only moves files into a trash folder that exists; a home without one gets the standard
    // one first, so that OK never silently keeps the preset.
    const juce::File preset (currentPath);
    if (!preset.moveToTrash())
        if (juce::File ("~/.local/share/Trash/files").createDirectory().wasOk())
            preset.moveToTrash();
    presetSelector.rebuildMenu (true);
}

//==============================================================================
void OrvanePluginWindow::randomizeControls()
{
    // Values 0.00 to 0.99 in steps of 0.01; the knob's own range snaps them further.
    constexpr float randomSteps = 100.0f;

    for (auto* knob : knobs)
    {
        if (knob->randomLocked)
            continue;

        // Handed to the parameter at once: a refresh tick before an asynchronous notification would
        // put the knob back to the parameter's old value, and the draw would be lost.
        const auto value = std::floor (randomSteps * random.nextFloat()) / randomSteps;
        knob->setValue (static_cast<double> (value), juce::sendNotificationSync);
        if (!knob->showNameWhenIdle)
            knob->getValueLabel().setText (knob->getTextFromValue (knob->getValue()),
                                           juce::dontSendNotification);
    }

    // "Bypass" is always locked, so it is never drawn.
    for (auto* button : switches)
        if (!button->locked)
            button->setToggleState (random.nextBool(), juce::sendNotification);
}

//==============================================================================
void OrvanePluginWindow::showNotifications()
{
    notificationWindow.clearEntries();

    settings.loadGlobalSettings (true);
    const auto enabled = settings.getGlobalBool (zarnik::GlobalSettings::notificationsEnabledKey, true);

    // Taking the entries and clearing the flag is one step, so a refill by the download thread can
    // neither come between the two nor be half copied.
    juce::Array<zarnik::PluginNotifications::Entry> entries;
    if (enabled && audioProcessor.notifications.getNumEntries() != 0)
        entries = audioProcessor.notifications.takeEntriesAndClearNewFlag();

    if (!entries.isEmpty())
    {
        for (const auto& entry : entries)
            notificationWindow.addEntry (entry.title, entry.text, entry.link, entry.type);
        notificationWindow.show (clicksToClose);

        notificationBadge.setSize (badgeWidth, badgeHeight);
        notificationBadge.amount = 0;
        notificationBadge.repaint();
        return;
    }

    notificationWindow.addEntry (noNewsTitle, noNewsText, "#",
                                 zarnik::NotificationList::NotificationEntry::neutralType);
    notificationWindow.show (clicksToClose);
}

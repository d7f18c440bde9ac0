/*
 * An in-window dialog for naming a preset file in a given folder. show fills in the folder caption
 * and the proposed name, then fades the panel in. Save, and Return in the field or on the panel,
 * call save, which runs checkName and asks once before replacing an existing file. It then hides
 * the panel and hands the file to onSave. save, forgetReplace and the text-changed callback share
 * fileToReplace, so any edit of the name drops a pending question; Escape and Cancel only fade the
 * panel out.
 */
#include "framework/ui/PresetSavePanel.h"

#include "framework/core/StrictUtf8.h"
#include "framework/ui/ZarnikLookAndFeel.h"

#include <cstring>

namespace zarnik
{

namespace
{

// Layout inside the panel.
constexpr int inset = 14;
constexpr int titleTop = 10;
constexpr int titleHeight = 22;
constexpr int folderTop = 32;
constexpr int folderHeight = 18;
constexpr int fieldTop = 56;
constexpr int fieldHeight = 28;
constexpr int fieldTextInsetX = 6;
constexpr int fieldTextInsetY = 3;
constexpr int messageTop = 86;
constexpr int messageHeight = 26;
constexpr int buttonWidth = 84;
constexpr int buttonHeight = 26;
constexpr int buttonGap = 8;
constexpr int buttonBottomInset = 12;

constexpr float titleFontHeight = 16.0f;
constexpr float folderFontHeight = 13.0f;
constexpr float fieldFontHeight = 15.0f;
constexpr float messageFontHeight = 12.5f;

// The look of the other in-window panels: a dimmed window under a light rounded panel.
constexpr float dimAlpha = 0.45f;
constexpr float panelAlpha = 0.95f;
constexpr float outlineDarkening = 0.4f;
constexpr float outlineAlpha = 0.45f;
constexpr float panelCornerSize = 7.0f;
constexpr float fieldCornerSize = 3.0f;
constexpr float fieldBrightening = 0.6f;
constexpr float folderTextAlpha = 0.75f;
const juce::Colour messageColour (0xff8c1c13);

/** The characters juce::File::createLegalFileName removes from a file name. */
constexpr const char* illegalCharacters = "\"#@,;:<>*^|?";
constexpr const char* pathSeparators = "/\\";
constexpr juce::juce_wchar firstPrintable = 0x20;
constexpr juce::juce_wchar deleteCharacter = 0x7f;

// True for any character below space, or for DEL; the loop stops at the string's terminating zero.
bool holdsControlCharacter (const juce::String& text)
{
    for (auto c = text.getCharPointer(); !c.isEmpty(); ++c)
        if (*c < firstPrintable || *c == deleteCharacter)
            return true;
    return false;
}

} // namespace

//==============================================================================
PresetSavePanel::PresetSavePanel (const juce::String& title, const juce::String& fileExtension)
    : extension (fileExtension)
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    // The labels below let clicks through, so presses land on the panel, the editor or the
    // buttons.
    setInterceptsMouseClicks (true, true);

    const juce::Colour dark (ZarnikLookAndFeel::darkArgb);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (ZarnikLookAndFeel::boldFont (titleFontHeight));
    folderLabel.setFont (ZarnikLookAndFeel::regularFont (folderFontHeight));
    folderLabel.setColour (juce::Label::textColourId, dark.withAlpha (folderTextAlpha));
    messageLabel.setFont (ZarnikLookAndFeel::regularFont (messageFontHeight));
    messageLabel.setColour (juce::Label::textColourId, messageColour);
    messageLabel.setJustificationType (juce::Justification::topLeft);
    messageLabel.setMinimumHorizontalScale (1.0f);
    for (auto* label : { &titleLabel, &folderLabel, &messageLabel })
    {
        label->setBorderSize ({});
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    nameEditor.setMultiLine (false);
    nameEditor.setFont (ZarnikLookAndFeel::regularFont (fieldFontHeight));
    nameEditor.setSelectAllWhenFocused (false);
    // The editor handles Return and Escape itself and reports them to the listener callbacks, so
    // they save or cancel while it has focus.
    nameEditor.setEscapeAndReturnKeysConsumed (true);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { hide(); };
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
}

PresetSavePanel::~PresetSavePanel()
{
    nameEditor.removeListener (this);
}

//==============================================================================
void PresetSavePanel::show (const juce::File& newFolder, const juce::String& proposedName)
{
    folder = newFolder;
    folderLabel.setText ("Folder: " + folder.getFileName(), juce::dontSendNotification);
    folderLabel.setTooltip (folder.getFullPathName());
    // Passing false means the change is not reported, so textEditorTextChanged does not run for
    // the proposed name.
    nameEditor.setText (proposedName, false);
    // A question left over from an earlier showing would otherwise let a single press replace that
    // file.
    forgetReplace();
    showMessage ({});

    resized();
    // The panel comes to the front without taking focus; the editor takes focus below.
    toFront (false);
    animator.fadeIn (this, fadeMs);

    nameEditor.selectAll();
    // Keyboard focus is only taken when the panel is on screen.
    if (isShowing())
        nameEditor.grabKeyboardFocus();
}

void PresetSavePanel::hide()
{
    if (isVisible())
        animator.fadeOut (this, fadeMs);
}

PresetSavePanel::CheckedName PresetSavePanel::checkName (const juce::String& typed,
                                                         const juce::String& fileExtension)
{
    // The bytes first: any change of a text that is not UTF-8 would be made by JUCE's string code,
    // which misreads it.
    const auto* bytes = typed.toRawUTF8();
    if (!isStrictUtf8 (bytes, std::strlen (bytes)))
        return { {}, "The name holds text that is not valid UTF-8." };

    auto name = typed.trim();
    // The extension is stripped in any letter case and the rest trimmed again: with ".zvp", "Bass
    // .ZVP" becomes "Bass".
    if (name.endsWithIgnoreCase (fileExtension))
        name = name.dropLastCharacters (fileExtension.length()).trim();

    // The checks run in this order, so a name gets the message of its first fault: a name holding
    // both / and # reports the separator.
    if (name.isEmpty())
        return { {}, "Enter a name for the preset." };
    if (name.startsWithChar ('.'))
        return { {}, "A preset name cannot start with a dot." };
    if (name.containsAnyOf (pathSeparators))
        return { {}, "A preset name cannot contain / or \\." };
    if (name.containsAnyOf (illegalCharacters) || holdsControlCharacter (name))
        return { {}, "A preset name cannot contain any of \" # @ , ; : < > * ^ | ? or control characters." };
    // There are two limits: the name's characters, and the UTF-8 bytes of name and extension
    // together. A name of non-ASCII letters can pass the first and fail the second, since each
    // such letter takes two or more bytes.
    if (name.length() > longestNameCharacters ||
        std::strlen (name.toRawUTF8()) + std::strlen (fileExtension.toRawUTF8()) >
            static_cast<size_t> (longestFileNameBytes))
        return { {}, "The name is too long." };

    // Success is a non-empty name with no problem text. Every failure returns an empty name, which
    // is what save tests.
    return { name, {} };
}

void PresetSavePanel::save()
{
    const auto checked = checkName (nameEditor.getText(), extension);
    if (checked.name.isEmpty())
    {
        // A rejected name also drops a pending replace question.
        forgetReplace();
        showMessage (checked.problem);
        return;
    }

    // The file is replaced only when the user has pressed the button again for this very file,
    // after the question.
    const auto file = folder.getChildFile (checked.name + extension);
    // A new file is saved at once. An existing file is saved only when it equals fileToReplace
    // from the previous press. For example, the first press on an existing "Bass.zvp" asks and
    // relabels the button; a second press with the same name saves.
    if (file.exists() && file != fileToReplace)
    {
        fileToReplace = file;
        saveButton.setButtonText (replaceText);
        showMessage ("A preset named \"" + checked.name + "\" already exists here. Replace it?");
        return;
    }

    // The panel is faded out and reset before onSave runs, so the callback finds no question
    // pending.
    hide();
    forgetReplace();
    if (onSave != nullptr)
        onSave (file);
}

juce::Rectangle<int> PresetSavePanel::getPanelBounds() const noexcept
{
    // The panel is centred horizontally at the fixed panelY: a window 200 wider than the panel
    // puts it at x 100.
    return { (getWidth() - panelWidth) / 2, panelY, panelWidth, panelHeight };
}

//==============================================================================
void PresetSavePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (dimAlpha));

    const juce::Colour light (ZarnikLookAndFeel::lightArgb);
    const auto panel = getPanelBounds().toFloat().reduced (0.5f);
    g.setColour (light.withAlpha (panelAlpha));
    g.fillRoundedRectangle (panel, panelCornerSize);
    g.setColour (light.darker (outlineDarkening).withAlpha (outlineAlpha));
    g.drawRoundedRectangle (panel, panelCornerSize, 1.0f);

    // Growing the editor's bounds back by the insets that resized removed gives a box that frames
    // the editor, with its text inset inside.
    const auto field =
        nameEditor.getBounds().expanded (fieldTextInsetX, fieldTextInsetY).toFloat().reduced (0.5f);
    g.setColour (light.brighter (fieldBrightening));
    g.fillRoundedRectangle (field, fieldCornerSize);
    g.setColour (light.darker (outlineDarkening).withAlpha (outlineAlpha));
    g.drawRoundedRectangle (field, fieldCornerSize, 1.0f);
}

void PresetSavePanel::resized()
{
    const auto panel = getPanelBounds();
    const int x = panel.getX() + inset;
    const int width = panel.getWidth() - 2 * inset;

    titleLabel.setBounds (x, panel.getY() + titleTop, width, titleHeight);
    folderLabel.setBounds (x, panel.getY() + folderTop, width, folderHeight);
    // The editor is inset within its 28-high field, so the field box painted around it stays
    // larger than the text.
    nameEditor.setBounds (juce::Rectangle<int> (x, panel.getY() + fieldTop, width, fieldHeight)
                              .reduced (fieldTextInsetX, fieldTextInsetY));
    messageLabel.setBounds (x, panel.getY() + messageTop, width, messageHeight);

    const int buttonY = panel.getBottom() - buttonBottomInset - buttonHeight;
    // Save sits at the panel's bottom-right corner, and Cancel to its left with an 8-pixel gap.
    saveButton.setBounds (panel.getRight() - inset - buttonWidth, buttonY, buttonWidth, buttonHeight);
    cancelButton.setBounds (saveButton.getX() - buttonGap - buttonWidth, buttonY, buttonWidth, buttonHeight);
}

bool PresetSavePanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        hide();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        save();
        return true;
    }
    // Other keys are left unhandled so they travel on to the parent.
    return false;
}

//==============================================================================
void PresetSavePanel::textEditorTextChanged (juce::TextEditor&)
{
    // Another name: the question was about the old one.
    if (fileToReplace != juce::File())
    {
        // Only a pending question is cleared; an error message from a failed check stays while the
        // user types.
        forgetReplace();
        showMessage ({});
    }
}

void PresetSavePanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    save();
}

void PresetSavePanel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hide();
}

void PresetSavePanel::showMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
}

void PresetSavePanel::forgetReplace()
{
    fileToReplace = juce::File();
    // This restores the button's label after replaceText.
    saveButton.setButtonText (saveText);
}

} // namespace zarnik

#pragma once

#include "framework/ui/ZarnikTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarnik
{

/**
    The save dialog of a window without a desktop save dialog: a light rounded panel over the dimmed
    window with a title, the folder it saves into, a field for the preset's name, a line for what is
    wrong with the name, and "Cancel" and "Save".

    It saves into the one folder it was shown with and lists no folder: JUCE's own file browser
    scans every folder it opens with JUCE's scan, which a file name that is not UTF-8 breaks (see
    Utf8DirectoryListing.h). The typed name is checked like any outside text (checkName); a name
    whose file exists is saved only after a second press on the button, which then reads "Replace".
    Return presses that button, Escape cancels.

    The owner holds it as a hidden, always-on-top child of the window's size, shows it with show()
    and sets onSave. It fades in and out over fadeMs. Message thread only.
*/
class PresetSavePanel : public juce::Component, private juce::TextEditor::Listener
{
public:
    static constexpr int fadeMs = 35;
    static constexpr int panelWidth = 320;
    static constexpr int panelHeight = 150;
    /** Top of the panel, in the window's coordinates (just below a top bar). */
    static constexpr int panelY = 56;
    /** Most characters of a name (juce::File::createLegalFileName's limit) and most bytes of a file
        name with its extension (the file systems' limit). */
    static constexpr int longestNameCharacters = 128;
    static constexpr int longestFileNameBytes = 255;

    static constexpr const char* saveText = "Save";
    static constexpr const char* replaceText = "Replace";
    static constexpr const char* cancelText = "Cancel";

    /** A hidden panel with the given title, saving files with the given extension (such as ".zvp"). */
    PresetSavePanel (const juce::String& title, const juce::String& extension);
    ~PresetSavePanel() override;

    /** Called with the file to write when the user saves; the panel has faded out by then. */
    std::function<void (const juce::File&)> onSave;

    /** Fades the panel in, saving into folder, with proposedName (without extension) in the field,
        selected, and the keyboard focus in the field. */
    void show (const juce::File& folder, const juce::String& proposedName);

    /** Fades the panel out when it is not already transparent; nothing is saved. */
    void hide();

    /** What a typed name gives: the preset's name (trimmed, the extension dropped when typed), or,
        when it cannot be used, an empty name and the reason for the user. */
    struct CheckedName
    {
        juce::String name;
        juce::String problem;
    };

    /** Checks a typed name as outside text: its bytes must be strict UTF-8 (checked before the text
        is changed in any way); it must not be empty, start with a dot (".", ".." and hidden files),
        hold a path separator, a character that juce::File::createLegalFileName removes or a
        control character, or be longer than longestNameCharacters or, with extension,
        longestFileNameBytes. */
    static CheckedName checkName (const juce::String& typed, const juce::String& extension);

    /** Acts as a press on the Save (or Replace) button. */
    void save();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    /** The text of the line below the field: what is wrong, or the question before replacing. */
    juce::String getMessage() const { return messageLabel.getText(); }
    /** The file that the next save replaces, or none. */
    const juce::File& getFileToReplace() const noexcept { return fileToReplace; }
    juce::Rectangle<int> getPanelBounds() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void showMessage (const juce::String& text);
    void forgetReplace();

    juce::String extension;
    juce::File folder;
    juce::File fileToReplace;
    juce::Label titleLabel, folderLabel, messageLabel;
    ZarnikTextEditor nameEditor;
    juce::TextButton saveButton{ saveText }, cancelButton{ cancelText };
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavePanel)
};

} // namespace zarnik

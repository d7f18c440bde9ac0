// Text fields take no text that is not strict UTF-8, however it arrives: inserted as the clipboard
// or an input method hands it over, pasted, or typed.

#include "framework/ui/ZarnikTextEditor.h"
#include "framework/core/StrictUtf8.h"
#include "framework/core/ZarnikParameterFloat.h"
#include "framework/ui/PresetSavePanel.h"
#include "framework/ui/ZarnikKnob.h"
#include "framework/ui/ZarnikLabel.h"
#include "framework/ui/ZarnikLookAndFeel.h"
#include "tests/support/FieldTextCases.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

namespace
{

using orvane::test::FieldTextCase;

/** The fields of the framework that take text. */
enum class Field
{
    plainField,
    multiLineField,
    presetName,
    knobValueEditor,
    knobValueLabel,
    caption,
};

// Gives each field the name used in test names and traces; the empty string after the switch is
// reached only for a value outside the enum.
const char* nameOf (Field field)
{
    switch (field)
    {
    case Field::plainField:
        return "PlainField";
    case Field::multiLineField:
        return "MultiLineField";
    case Field::presetName:
        return "PresetName";
    case Field::knobValueEditor:
        return "KnobValueEditor";
    case Field::knobValueLabel:
        return "KnobValueLabel";
    case Field::caption:
        return "Caption";
    }
    return "";
}

// gtest calls PrintTo to print a Field parameter, so failure messages show its name instead of a
// raw number.
void PrintTo (Field field, std::ostream* os)
{
    *os << nameOf (field);
}

// Holds each Field once; both the parameterised suite and the typed-character test iterate over
// it.
constexpr Field allFields[] = { Field::plainField,      Field::multiLineField, Field::presetName,
                                Field::knobValueEditor, Field::knobValueLabel, Field::caption };

// strlen stops at the first zero byte, so only the text before any embedded zero is checked.
bool isStrict (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return zarnik::isStrictUtf8 (bytes, std::strlen (bytes));
}

/** The text a field already holds, with the caret after it. */
constexpr const char* heldText = "v";

/** Makes one field, in a component that stands for the plug-in window, and opens it for typing. */
class FieldHost
{
public:
    // After construction, editor points at the text editor the chosen field opened, or stays null
    // if it opened none, which the tests assert against.
    explicit FieldHost (Field field)
    {
        constexpr int hostSize = 300;
        constexpr int knobFrames = 129;
        constexpr int knobFrameSize = 40;
        constexpr int knobPosition = 50;
        constexpr int valueLabelMode = 0;
        constexpr int fadingBubbleMode = 2;

        // The window's look and feel is set before any child is added, so the children draw with
        // ZarnikLookAndFeel.
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (hostSize, hostSize);

        switch (field)
        {
        case Field::plainField:
        case Field::multiLineField:
            plain.setMultiLine (field == Field::multiLineField);
            window.addAndMakeVisible (plain);
            editor = &plain;
            break;
        case Field::presetName:
            // The save panel is added but not shown; its name editor is used directly.
            window.addChildComponent (panel);
            editor = &panel.getNameEditor();
            break;
        case Field::knobValueEditor:
        case Field::knobValueLabel:
        {
            // A transparent strip 40 pixels wide and 129 frames of 40 pixels tall, passed to
            // attach together with the frame count.
            const juce::Image strip (juce::Image::ARGB, knobFrameSize, knobFrameSize * knobFrames, true);
            knob.displayMode = field == Field::knobValueLabel ? valueLabelMode : fadingBubbleMode;
            knob.bubbleParent = &window;
            window.addAndMakeVisible (knob);
            knob.attach (&parameter, strip, knobFrames, knobPosition, knobPosition);
            if (field == Field::knobValueEditor)
            {
                knob.openValueEditor();
                editor = &knob.getValueEditor()->editor;
            }
            else
            {
                knob.getValueLabel().showEditor();
                editor = knob.getValueLabel().getCurrentTextEditor();
            }
            break;
        }
        case Field::caption:
            caption.setEditable (true);
            window.addAndMakeVisible (caption);
            caption.showEditor();
            editor = caption.getCurrentTextEditor();
            break;
        }
    }

    // Clears the window's pointer to lookAndFeel in the destructor body, which runs before any
    // member is destroyed.
    ~FieldHost() { window.setLookAndFeel (nullptr); }

    // Not owned: it points into one of the members below and is valid only while the host lives.
    juce::TextEditor* editor = nullptr;

private:
    zarnik::ZarnikLookAndFeel lookAndFeel;
    juce::Component window;
    zarnik::ZarnikTextEditor plain;
    zarnik::PresetSavePanel panel{ "Save Preset", ".zvp" };
    // The parameter defaults to 0.5 within a 0 to 1 range.
    zarnik::ZarnikParameterFloat parameter{ juce::ParameterID{ "Drive", 1 },
                                            0.5f,
                                            juce::NormalisableRange<float> (0.0f, 1.0f),
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            false };
    zarnik::ZarnikKnob knob{ "knob" };
    ZarnikLabel caption{ {}, "Caption" };
};

/** How text reaches a field. */
enum class Way
{
    inserted,
    pasted
};

// Inserting hands the text straight to the editor; pasting first copies it to the system
// clipboard, replacing whatever that held.
void bringIn (juce::TextEditor& editor, const juce::String& text, Way way)
{
    if (way == Way::inserted)
    {
        editor.insertTextAtCaret (text);
        return;
    }
    juce::SystemClipboard::copyTextToClipboard (text);
    editor.paste();
}

class FieldTextTest : public ::testing::TestWithParam<Field>
{
};

TEST_P (FieldTextTest, TheFieldTakesValidTextUnchangedAndRefusesTheRest)
{
    for (const auto& c : orvane::test::fieldTextCases)
        for (const auto way : { Way::inserted, Way::pasted })
        {
            SCOPED_TRACE (std::string (c.name) + (way == Way::inserted ? " inserted" : " pasted"));
            const auto text = orvane::test::clipboardText (c);
            // Checks that the built string kept every byte of the case, so a case cut short at a
            // zero byte cannot pass as a different text.
            ASSERT_EQ (std::strlen (text.toRawUTF8()), c.bytes.size()) << "the test's text holds its bytes";

            // A fresh host for each case and way keeps text from an earlier insert out of the
            // result.
            FieldHost host (GetParam());
            ASSERT_NE (host.editor, nullptr);
            auto& editor = *host.editor;
            // Every field, however it creates its editor, must use ZarnikTextEditor.
            EXPECT_NE (dynamic_cast<zarnik::ZarnikTextEditor*> (&editor), nullptr);
            editor.setText (heldText, false);
            editor.moveCaretToEnd();

            bringIn (editor, text, way);

            // Valid text follows the held text byte for byte; invalid text leaves the held text as
            // it was, with no part of the new text kept.
            const auto expected = c.valid ? juce::String (heldText) + text : juce::String (heldText);
            EXPECT_EQ (std::string (editor.getText().toRawUTF8()), std::string (expected.toRawUTF8()));
            EXPECT_TRUE (isStrict (editor.getText()));
        }
}

INSTANTIATE_TEST_SUITE_P (Fields, FieldTextTest, ::testing::ValuesIn (allFields),
                          [] (const ::testing::TestParamInfo<Field>& caseInfo)
                          { return std::string (nameOf (caseInfo.param)); });

/** A character typed on the keyboard, as the key's text character. */
struct TypedCase
{
    const char* name;
    juce::juce_wchar character;
    bool valid;
};

TEST (ZarnikTextEditor, TypedCharactersOutsideUnicodeAreRefused)
{
    // Surrogates and code points above U+10FFFF are refused, while characters taking two, three
    // and four UTF-8 bytes are let in.
    const TypedCase cases[] = {
        { "Surrogate", 0xd800, false },
        { "LowSurrogate", 0xdfff, false },
        { "AboveU10FFFF", 0x110000, false },
        { "EAcute", 0xe9, true },
        { "Cjk", 0x9418, true },
        { "Emoji", 0x1f514, true },
    };

    for (const auto field : allFields)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (nameOf (field)) + " " + c.name);
            FieldHost host (field);
            ASSERT_NE (host.editor, nullptr);
            auto& editor = *host.editor;
            editor.setText (heldText, false);
            editor.moveCaretToEnd();

            // Key code 0 carries the character only as the key's text character, so the editor
            // handles it as typed text.
            editor.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), c.character));

            const auto expected = c.valid ? juce::String (heldText) + juce::String::charToString (c.character)
                                          : juce::String (heldText);
            EXPECT_EQ (std::string (editor.getText().toRawUTF8()), std::string (expected.toRawUTF8()));
            EXPECT_TRUE (isStrict (editor.getText()));
        }
}

TEST (ZarnikTextEditor, AnInputFilterStillAppliesToTheTextLetIn)
{
    constexpr int longestText = 3;
    zarnik::ZarnikTextEditor editor;
    // The three-character limit applies to text that has already passed the strict UTF-8 check.
    editor.setInputRestrictions (longestText);

    editor.insertTextAtCaret (juce::String::fromUTF8 ("\xC3\xA9t\xC3\xA9 bell"));
    EXPECT_EQ (editor.getText(), juce::String::fromUTF8 ("\xC3\xA9t\xC3\xA9")) << "cut to three characters";

    editor.setText ({}, false);
    const std::string overlong = "a\xC0\x80z";
    // The test expects the bytes between a and z to be refused as a whole, so the filter never
    // gets to keep the leading a.
    editor.insertTextAtCaret (juce::String::fromUTF8 (overlong.data(), static_cast<int> (overlong.size())));
    EXPECT_EQ (editor.getText(), juce::String()) << "refused before the filter cuts it";
}

TEST (ZarnikTextEditor, AcceptsExactlyStrictUtf8UpToTheFirstZeroByte)
{
    for (const auto& c : orvane::test::fieldTextCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (zarnik::ZarnikTextEditor::isAcceptable (orvane::test::clipboardText (c)), c.valid);
    }
    // Empty text is acceptable, since a cut inserts nothing.
    EXPECT_TRUE (zarnik::ZarnikTextEditor::isAcceptable ({})) << "a cut inserts no text";
}

} // namespace

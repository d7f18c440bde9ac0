// Every text field the window makes, with everything open that can hold one: each is the
// framework's strict field, and none takes pasted text that is not strict UTF-8.

#include "framework/core/StrictUtf8.h"
#include "framework/ui/ZarnikEditableLabel.h"
#include "framework/ui/ZarnikTextEditor.h"
#include "tests/editor/EditorTestFixture.h"
#include "tests/support/FieldTextCases.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

using orvane::test::EditorTest;

// Walks the tree depth-first, visiting each parent before its children, and still descends into a
// component that matched, so fields nested inside a matching component are found too.
template <typename Type>
void collect (juce::Component& parent, std::vector<Type*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* wanted = dynamic_cast<Type*> (child))
            found.push_back (wanted);
        collect (*child, found);
    }
}

// A label counts as editable if either click mode opens its editor, so labels that edit on double
// click alone are still opened and checked.
bool isEditable (const juce::Label& label)
{
    return label.isEditableOnSingleClick() || label.isEditableOnDoubleClick();
}

TEST_F (EditorTest, EveryTextFieldOfTheWindowRefusesPastedTextThatIsNotStrictUtf8)
{
    auto& w = window();

    // Open every field the window has: the save panel's name, each knob's value editor and the
    // editor of any editable label.
    w.savePanel.show (juce::File::getSpecialLocation (juce::File::tempDirectory), "Bell");
    int valueEditors = 0;
    for (auto* knob : w.knobs)
        if (knob->valueEditable)
        {
            knob->openValueEditor();
            ++valueEditors;
        }
    // At least one knob must open a value editor, so the paste checks below cover value editors
    // rather than only the name field.
    EXPECT_GT (valueEditors, 0);

    std::vector<juce::Label*> labels;
    collect (*editor, labels);
    for (auto* label : labels)
        if (isEditable (*label))
        {
            SCOPED_TRACE (label->getName() + " " + label->getText());
            EXPECT_NE (dynamic_cast<zarnik::ZarnikEditableLabel*> (label), nullptr);
            label->showEditor();
        }

    std::vector<juce::TextEditor*> fields;
    collect (*editor, fields);
    // The one extra field is the save panel's name field. The check is a lower bound because
    // opened label editors add further fields.
    EXPECT_GE (fields.size(), static_cast<size_t> (valueEditors + 1))
        << "the name field and the value editors";

    // Each case starts from a field holding "v" with the caret at the end. A valid clipboard text
    // "ab" should leave "vab", and a refused paste should leave "v" unchanged.
    constexpr const char* heldText = "v";
    for (size_t i = 0; i < fields.size(); ++i)
    {
        auto* field = fields[i];
        SCOPED_TRACE ("field " + std::to_string (i));
        EXPECT_NE (dynamic_cast<zarnik::ZarnikTextEditor*> (field), nullptr) << "a field that is not strict";

        for (const auto& c : orvane::test::fieldTextCases)
        {
            SCOPED_TRACE (c.name);
            field->setText (heldText, false);
            field->moveCaretToEnd();
            juce::SystemClipboard::copyTextToClipboard (orvane::test::clipboardText (c));

            field->paste();

            const auto text = field->getText();
            const auto expected =
                c.valid ? juce::String (heldText) + orvane::test::clipboardText (c) : juce::String (heldText);
            EXPECT_EQ (std::string (text.toRawUTF8()), std::string (expected.toRawUTF8()));
            // Whatever the case, the text the field ends up holding must itself pass the strict
            // UTF-8 check.
            EXPECT_TRUE (zarnik::isStrictUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())));
        }
    }
}

} // namespace

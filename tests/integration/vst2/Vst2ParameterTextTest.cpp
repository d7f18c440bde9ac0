// Parameter texts a VST 2.4 host sends (effString2Parameter), straight through the raw dispatcher of
// the built deliverable. Text that is not well-formed UTF-8 must be refused before it becomes a
// juce::String: JUCE sizes a string from the characters an overlong form decodes to and then copies
// its bytes, past the end of the string's storage (which the AddressSanitizer build reports).

#include "tests/integration/vst2/RawVst2Library.h"
#include "tests/integration/vst2/Vst2Abi.h"
#include "tests/integration/vst2/Vst2TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

namespace orvane::test::vst2
{

namespace
{
// JUCE's VST 2.4 wrapper writes a parameter's name into at most 32 characters.
constexpr int vstNameLength = 32;
// Where Drive stands before a text is sent: none of the texts below reads as this value.
constexpr float driveBefore = 0.3f;
constexpr float valueTolerance = 1.0e-6f;
constexpr int manyForms = 64;

/** A malformed text, and the well-formed text it would read as if decoded loosely (or with its bad
    sequence made whole), which sets Drive (0..1 shown as 0..100%) to drive. */
struct TextCase
{
    const char* name;
    std::string malformed;
    std::string wellFormed;
    float drive;
};

void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

/** "1" followed by many overlong forms of "L": the string's storage falls far short of the bytes
    JUCE copies into it. */
std::string oneWithManyOverlongLs()
{
    std::string text = "1";
    for (int i = 0; i < manyForms; ++i)
        text += "\xc1\x8c";
    return text;
}

const TextCase textCases[] = {
    { "OverlongTwoByteDigit", "6\xc0\xb5", "65", 0.65f },
    { "OverlongThreeByteDigit", "3\xe0\x80\xb8", "38", 0.38f },
    { "ManyOverlongForms", oneWithManyOverlongLs(), "1" + std::string (manyForms, 'L'), 0.01f },
    // U+D800, a surrogate; U+D7FF just below it is a character.
    { "Surrogate", "42\xed\xa0\x80", "42\xed\x9f\xbf", 0.42f },
    // The euro sign cut after two of its three bytes, at the end of the text.
    { "TruncatedAtTheEnd", "81\xe2\x82", "81\xe2\x82\xac", 0.81f },
    // U+110000, above the last code point; U+10FFFF is the last.
    { "AboveU10FFFF", "57\xf4\x90\x80\x80", "57\xf4\x8f\xbf\xbf", 0.57f },
};

const std::string entryPoints[] = { "VSTPluginMain", "main" };

/** The index of the parameter a host lists under this name, or -1. */
int findParameter (AEffect* effect, const char* name)
{
    for (int i = 0; i < effect->numParams; ++i)
    {
        char text[vstNameLength + 1] = {};
        RawVst2Library::dispatch (effect, effGetParamName, i, 0, text);
        if (std::strcmp (text, name) == 0)
            return i;
    }

    return -1;
}

std::intptr_t sendText (AEffect* effect, int index, const std::string& text)
{
    // The dispatcher's pointer is not const; the plug-in only reads the text.
    std::string copy = text;
    return RawVst2Library::dispatch (effect, effString2Parameter, index, 0, copy.data());
}

class Vst2ParameterTextTest : public ::testing::TestWithParam<std::tuple<TextCase, std::string>>
{
};
} // namespace

TEST_P (Vst2ParameterTextTest, MalformedTextIsRefusedAndWellFormedTextIsApplied)
{
    const auto& [c, entryPoint] = GetParam();

    RawVst2Library library (pluginFile().getFullPathName().toStdString());
    ASSERT_TRUE (library.isLoaded()) << library.getError();
    auto* effect = library.createEffect (entryPoint.c_str());
    ASSERT_NE (effect, nullptr) << library.getError();

    const auto drive = findParameter (effect, "Drive");
    ASSERT_GE (drive, 0);
    effect->setParameter (effect, drive, driveBefore);
    const auto before = effect->getParameter (effect, drive);
    ASSERT_NEAR (before, driveBefore, valueTolerance);

    EXPECT_EQ (sendText (effect, drive, c.malformed), 0) << "the malformed text was taken";
    EXPECT_EQ (effect->getParameter (effect, drive), before);

    EXPECT_EQ (sendText (effect, drive, c.wellFormed), 1);
    EXPECT_NEAR (effect->getParameter (effect, drive), c.drive, valueTolerance);

    RawVst2Library::closeEffect (effect);
}

INSTANTIATE_TEST_SUITE_P (
    Texts, Vst2ParameterTextTest,
    ::testing::Combine (::testing::ValuesIn (textCases), ::testing::ValuesIn (entryPoints)),
    [] (const auto& testInfo)
    { return std::string (std::get<0> (testInfo.param).name) + "_" + std::get<1> (testInfo.param); });

} // namespace orvane::test::vst2

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::test
{

/** A numeric character reference that names no Unicode scalar value. JUCE's XML parser turns the
    first three into bytes that are not UTF-8 (F0 80 80 80 for U+400000, which JUCE's string code
    reads as the end of the text) and drops the last without a trace. */
struct CharacterReferenceCase
{
    const char* name;
    const char* reference;
};

inline void PrintTo (const CharacterReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

inline constexpr CharacterReferenceCase badCharacterReferences[] = {
    { "FarAboveU10FFFF", "&#x400000;" },
    { "AboveU10FFFF", "&#x110000;" },
    { "Surrogate", "&#xD800;" },
    { "Zero", "&#0;" },
};

/** Where a reference is put into a state. */
enum class ReferencePlace
{
    /** In the "Preset" path, after "x/" and before 200 letters A and ".zvp". */
    presetPath,
    /** After the digits of Drive's value. */
    parameterValue
};

inline const char* nameOf (ReferencePlace place)
{
    return place == ReferencePlace::presetPath ? "PresetPath" : "ParameterValue";
}

inline void PrintTo (ReferencePlace place, std::ostream* os)
{
    *os << nameOf (place);
}

/** Drive's normalised value in the states below. */
constexpr float hostileStateDrive = 0.9f;

/** The host state text (an XML document with "Preset" and "ParameterLock") of a fresh processor
    with Drive at hostileStateDrive and "Mono" locked, whose "Preset" attribute is presetPathText
    written as it is: any reference in it stays a reference. */
std::string stateTextWithPresetPath (const std::string& presetPathText);

/** The state text above with a reference in the given place; the other place holds plain text. */
std::string stateTextWithReference (const std::string& reference, ReferencePlace place);

/** The state element of stateTextWithPresetPath with 50,000 levels of `<a>` inside, never closed:
    about 150 kB, which overflows the stack of JUCE's recursive parser. */
std::string deeplyNestedStateText();

/** The state text of stateTextWithPresetPath (eAcutePresetPathText) with child elements `<x>`
    inside that carry new attribute names, so that the document uses count distinct tag and
    attribute names in all (the state element itself uses 26). */
std::string stateTextWithDistinctNames (int count);

/** The block a host keeps for a state text, as copyXmlToBinary writes it: the magic number, the
    text's length, the text and a terminating zero. */
juce::MemoryBlock hostStateBlock (const std::string& text);

/** A state text a host may hand over, named for a test. */
struct HostStateCase
{
    std::string name;
    /** Makes the text. It creates a processor, so it runs in a test, never before main. */
    std::function<std::string()> makeText;
    /** Whether a processor takes the state: only the cases whose preset path is
        eAcutePresetPathText. Every other case is refused whole. */
    bool taken;
};

inline void PrintTo (const HostStateCase& c, std::ostream* os)
{
    *os << c.name;
}

/** The "Preset" text of the case a processor takes, and what it reads as. */
constexpr const char* eAcutePresetPathText = "x/&#xE9;t&#233;.zvp";
constexpr const char* eAcutePresetPath = "x/\xc3\xa9t\xc3\xa9.zvp";

/** Every bad reference in each place, the deep nesting, one distinct name more than the reader
    takes, and, taken, a preset path with e acute references and a state at the reader's limit of
    distinct names. */
std::vector<HostStateCase> hostStateCases();

} // namespace orvane::test

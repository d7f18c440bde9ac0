/*
 * Builds the XML state texts that the host-state tests feed to a processor, and the binary block a
 * host would store for them. Every text starts from stateTextWithPresetPath, which serialises a
 * real processor's state and then edits the text directly, so references and malformed structure
 * survive exactly as written. The other builders splice extra content into that base text, and
 * hostStateCases pairs each builder with whether a processor should accept the result.
 */
#include "tests/support/HostileStateText.h"

#include "framework/core/OutsideXml.h"
#include "plugin/processor/OrvaneAudioProcessor.h"

#include <cstring>

namespace orvane::test
{

namespace
{

// The placeholder goes through setAttribute, which would escape any '&'; swapping it for the real
// path in the finished text keeps character references as references.
constexpr const char* presetPlaceholder = "@PRESET@";
constexpr const char* driveAttributeStart = "Drive=\"";
constexpr int letterCount = 200;
constexpr int nestingLevels = 50000;
constexpr juce::uint32 stateMagicNumber = 0x21324356;
/** The tag and the 25 attributes of a host state element. */
constexpr int stateNames = 26;

} // namespace

std::string stateTextWithPresetPath (const std::string& presetPathText)
{
    OrvaneAudioProcessor processor;
    processor.drive->setValueNotifyingHost (hostileStateDrive);
    auto xml = processor.createStateXml();
    xml->setAttribute ("Preset", presetPlaceholder);
    xml->setAttribute ("ParameterLock", "Mono");

    auto text = xml->toString().toStdString();
    // The placeholder occurs exactly once, as the "Preset" value, so a single find is enough.
    return text.replace (text.find (presetPlaceholder), std::strlen (presetPlaceholder), presetPathText);
}

std::string stateTextWithReference (const std::string& reference, ReferencePlace place)
{
    const std::string letters (letterCount, 'A');
    if (place == ReferencePlace::presetPath)
        return stateTextWithPresetPath ("x/" + reference + letters + ".zvp");

    auto text = stateTextWithPresetPath ("x/" + letters + ".zvp");
    // For parameterValue, the reference goes just before Drive's closing quote, after the value's
    // last character.
    const auto valueStart = text.find (driveAttributeStart) + std::strlen (driveAttributeStart);
    return text.insert (text.find ('"', valueStart), reference);
}

std::string deeplyNestedStateText()
{
    auto text = stateTextWithPresetPath ("x/nested.zvp");
    // The state element is self-closing, and its "/>" is the last one in the text.
    const auto elementEnd = text.rfind ("/>");
    std::string nesting;
    // 50,000 levels of "<a>" at three bytes each reserves 150,000 bytes.
    nesting.reserve (3 * nestingLevels);
    for (int i = 0; i < nestingLevels; ++i)
        nesting += "<a>";
    // Only the state element gets a closing tag; the nested "<a>" elements are left open.
    return text.replace (elementEnd, 2, ">" + nesting + "</Orvane_SETTINGS>");
}

std::string stateTextWithDistinctNames (int count)
{
    auto text = stateTextWithPresetPath (eAcutePresetPathText);
    const auto elementEnd = text.rfind ("/>");

    // Names left for the children's attributes: all but the state element's and the children's tag.
    auto remaining = count - stateNames - 1;
    std::string children;
    for (int name = 0; remaining > 0;)
    {
        children += "<x";
        for (int i = 0; i < zarnik::maxOutsideXmlAttributes && remaining > 0; ++i, --remaining)
            children += " n" + std::to_string (name++) + "=\"\"";
        children += "/>";
    }
    return text.replace (elementEnd, 2, ">" + children + "</Orvane_SETTINGS>");
}

juce::MemoryBlock hostStateBlock (const std::string& text)
{
    juce::MemoryBlock block;
    // The magic number and the length are both written little-endian whatever the host byte order.
    const auto magic = juce::ByteOrder::swapIfBigEndian (stateMagicNumber);
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()));
    block.append (&magic, sizeof (magic));
    block.append (&length, sizeof (length));
    // The size + 1 copies c_str's terminating zero, which the length field does not count.
    block.append (text.c_str(), text.size() + 1);
    return block;
}

std::vector<HostStateCase> hostStateCases()
{
    std::vector<HostStateCase> cases;
    // Four references in two places make eight refused cases; with the four below, there are
    // twelve cases in all.
    for (const auto& reference : badCharacterReferences)
        for (const auto place : { ReferencePlace::presetPath, ReferencePlace::parameterValue })
            cases.push_back ({ std::string (reference.name) + "_In" + nameOf (place),
                               [text = reference.reference, place]
                               { return stateTextWithReference (text, place); },
                               false });

    cases.push_back ({ "DeepNesting", [] { return deeplyNestedStateText(); }, false });
    cases.push_back ({ "DistinctNamesOverTheLimit",
                       [] { return stateTextWithDistinctNames (zarnik::maxOutsideXmlNames + 1); }, false });
    cases.push_back ({ "EAcuteReferencesInThePresetPath",
                       [] { return stateTextWithPresetPath (eAcutePresetPathText); }, true });
    cases.push_back ({ "DistinctNamesAtTheLimit",
                       [] { return stateTextWithDistinctNames (zarnik::maxOutsideXmlNames); }, true });
    return cases;
}

} // namespace orvane::test

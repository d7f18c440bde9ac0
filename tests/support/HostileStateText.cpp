#include "tests/support/HostileStateText.h"

#include "plugin/processor/OrvaneAudioProcessor.h"

#include <cstring>

namespace orvane::test
{

namespace
{

constexpr const char* presetPlaceholder = "@PRESET@";
constexpr const char* driveAttributeStart = "Drive=\"";
constexpr int letterCount = 200;
constexpr int nestingLevels = 50000;
constexpr juce::uint32 stateMagicNumber = 0x21324356;

} // namespace

std::string stateTextWithPresetPath (const std::string& presetPathText)
{
    OrvaneAudioProcessor processor;
    processor.drive->setValueNotifyingHost (hostileStateDrive);
    auto xml = processor.createStateXml();
    xml->setAttribute ("Preset", presetPlaceholder);
    xml->setAttribute ("ParameterLock", "Mono");

    auto text = xml->toString().toStdString();
    return text.replace (text.find (presetPlaceholder), std::strlen (presetPlaceholder), presetPathText);
}

std::string stateTextWithReference (const std::string& reference, ReferencePlace place)
{
    const std::string letters (letterCount, 'A');
    if (place == ReferencePlace::presetPath)
        return stateTextWithPresetPath ("x/" + reference + letters + ".zvp");

    auto text = stateTextWithPresetPath ("x/" + letters + ".zvp");
    const auto valueStart = text.find (driveAttributeStart) + std::strlen (driveAttributeStart);
    return text.insert (text.find ('"', valueStart), reference);
}

std::string deeplyNestedStateText()
{
    auto text = stateTextWithPresetPath ("x/nested.zvp");
    const auto elementEnd = text.rfind ("/>");
    std::string nesting;
    nesting.reserve (3 * nestingLevels);
    for (int i = 0; i < nestingLevels; ++i)
        nesting += "<a>";
    return text.replace (elementEnd, 2, ">" + nesting + "</Orvane_SETTINGS>");
}

juce::MemoryBlock hostStateBlock (const std::string& text)
{
    juce::MemoryBlock block;
    const auto magic = juce::ByteOrder::swapIfBigEndian (stateMagicNumber);
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()));
    block.append (&magic, sizeof (magic));
    block.append (&length, sizeof (length));
    block.append (text.c_str(), text.size() + 1);
    return block;
}

std::vector<HostStateCase> hostStateCases()
{
    std::vector<HostStateCase> cases;
    for (const auto& reference : badCharacterReferences)
        for (const auto place : { ReferencePlace::presetPath, ReferencePlace::parameterValue })
            cases.push_back ({ std::string (reference.name) + "_In" + nameOf (place),
                               [text = reference.reference, place]
                               { return stateTextWithReference (text, place); },
                               false });

    cases.push_back ({ "DeepNesting", [] { return deeplyNestedStateText(); }, false });
    cases.push_back ({ "EAcuteReferencesInThePresetPath",
                       [] { return stateTextWithPresetPath (eAcutePresetPathText); }, true });
    return cases;
}

} // namespace orvane::test

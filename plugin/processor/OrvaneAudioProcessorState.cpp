// Host state, preset files and clipboard copies of OrvaneAudioProcessor.

#include "plugin/processor/OrvaneAudioProcessor.h"

#include "framework/core/OutsideXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

constexpr const char* versionAttribute = "Version";
constexpr const char* presetAttribute = "Preset";
constexpr const char* parameterLockAttribute = "ParameterLock";
constexpr const char* parameterLockSeparator = "|";
constexpr const char* bypassId = "Bypass";
constexpr const char* initPresetName = "Init";
constexpr const char* fallbackPresetName = "Preset";
constexpr int parameterNameLength = 50;

/** How much of a file is read to recognise a preset. */
constexpr int markerSearchBytes = 4096;

juce::String getParameterId (juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (parameterNameLength).removeCharacters (" ");
}

/** Whether the first markerSearchBytes bytes of a file hold text (ASCII). The bytes are searched
    as they are: they need not be valid UTF-8, and the cut may fall inside a character. */
bool fileStartContains (const juce::File& file, const char* text)
{
    juce::FileInputStream in (file);
    if (!in.openedOk() || in.getTotalLength() <= 0)
        return false;

    juce::MemoryBlock start;
    if (in.readIntoMemoryBlock (start, markerSearchBytes) == 0)
        return false;

    const auto* begin = static_cast<const char*> (start.getData());
    const auto* end = begin + start.getSize();
    return std::search (begin, end, text, text + std::strlen (text)) != end;
}

/** The element of a host state block as copyXmlToBinary writes it: the magic number and the text
    length (32-bit little-endian each), then the text. Null for anything else. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr int headerBytes = 8;
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= headerBytes ||
        juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (textLength <= 0)
        return nullptr;

    return zarnik::parseOutsideXml (bytes + headerBytes,
                                    static_cast<size_t> (juce::jmin (sizeInBytes - headerBytes, textLength)));
}

/** A normalised value read from a state attribute, made legal: absent or non-finite values give the
    default, everything else is held inside 0..1. */
float readNormalisedValue (const juce::XmlElement& xml, const juce::String& id, float defaultValue)
{
    const auto value = xml.getDoubleAttribute (id, static_cast<double> (defaultValue));
    if (!std::isfinite (value) || std::abs (value) > static_cast<double> (std::numeric_limits<float>::max()))
        return defaultValue;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (value));
}

} // namespace

juce::String OrvaneAudioProcessor::getStateTag() const
{
    return settings.getProductName() + "_SETTINGS";
}

std::unique_ptr<juce::XmlElement> OrvaneAudioProcessor::createStateXml()
{
    // No lock: every value is read from its parameter's atomic, and the callback lock, which the
    // host wrappers hold around a block, must never hold up or silence audio while a host saves.
    auto xml = std::make_unique<juce::XmlElement> (getStateTag());
    for (auto* parameter : getParameters())
    {
        if (auto* choice = dynamic_cast<zarnik::ZarnikParameterChoice*> (parameter))
            xml->setAttribute (getParameterId (*parameter), choice->choices[choice->getIndex()]);
        else
            xml->setAttribute (getParameterId (*parameter), static_cast<double> (parameter->getValue()));
    }
    xml->setAttribute (versionAttribute, ORVANE_VERSION_STRING);
    return xml;
}

bool OrvaneAudioProcessor::applyStateXml (const juce::XmlElement* xml, bool isPreset)
{
    suspendProcessing (true);

    const bool applies = xml != nullptr && xml->hasTagName (getStateTag());
    if (applies)
    {
        const juce::ScopedLock lock (getCallbackLock());

        for (auto* parameter : getParameters())
        {
            const auto id = getParameterId (*parameter);
            if (isPreset &&
                (id == bypassId || lockedParameterNames.contains (parameter->getName (parameterNameLength))))
                continue;

            const auto value = dynamic_cast<zarnik::ZarnikParameterChoice*> (parameter) != nullptr
                                   ? parameter->getValueForText (xml->getStringAttribute (id))
                                   : readNormalisedValue (*xml, id, parameter->getDefaultValue());

            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }

        updatePictureIndex();
    }

    suspendProcessing (false);
    return applies;
}

void OrvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = createStateXml();
    xml->setAttribute (presetAttribute, currentPresetPath);
    xml->setAttribute (parameterLockAttribute, parameterLockText);
    copyXmlToBinary (*xml, destData);
}

void OrvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    applyHostState (data, sizeInBytes);
}

bool OrvaneAudioProcessor::applyHostState (const void* data, int sizeInBytes)
{
    // A block of another product, or no XML at all, leaves this instance exactly as it was.
    const auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (getStateTag()))
        return false;

    currentPresetPath = xml->getStringAttribute (presetAttribute);
    parameterLockText = xml->getStringAttribute (parameterLockAttribute);
    lockedParameterNames.clear();
    lockedParameterNames.addTokens (parameterLockText, parameterLockSeparator, "");

    const auto applied = applyStateXml (xml.get(), false);

    // The engines reshape their responses for the restored "Pitch" and "Pillow".
    configureEngines (true);
    return applied;
}

//==============================================================================
void OrvaneAudioProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml()->toString());
}

void OrvaneAudioProcessor::pasteStateFromClipboard()
{
    applyStateText (juce::SystemClipboard::getTextFromClipboard());
}

void OrvaneAudioProcessor::applyStateText (const juce::String& text)
{
    // The text's bytes are not trusted to be valid UTF-8 (the clipboard's owner chose them): they
    // are checked as they are, before any copy or change of the text is made.
    const auto* raw = text.toRawUTF8();
    const auto xml = zarnik::parseOutsideXml (raw, std::strlen (raw));
    applyStateXml (xml.get(), false);
}

//==============================================================================
juce::File OrvaneAudioProcessor::getPresetFileForName (const juce::String& name)
{
    auto fileName = juce::File::createLegalFileName (name.replaceCharacters ("/\\", "  "))
                        .trim()
                        .trimCharactersAtStart (".")
                        .trim();
    if (fileName.endsWithIgnoreCase (presetExtension))
        fileName = fileName.dropLastCharacters (static_cast<int> (std::strlen (presetExtension))).trim();
    if (fileName.isEmpty())
        fileName = fallbackPresetName;

    return settings.getPresetsFolder().getChildFile (fileName + presetExtension);
}

juce::Result OrvaneAudioProcessor::savePresetFile (const juce::File& file, PresetDestination destination)
{
    // A name that reached us from a text is confined to the presets folder; a file that the user
    // picked in the save dialog is the user's decision.
    if (destination == PresetDestination::presetsFolder)
    {
        const auto folder = settings.getPresetsFolder();
        if (!file.isAChildOf (folder) || file.getFullPathName().contains ("/../"))
            return juce::Result::fail ("Presets can only be saved inside the presets folder:\n" +
                                       folder.getFullPathName());
    }

    file.getParentDirectory().createDirectory();

    const auto xml = createStateXml();
    const auto written = xml->writeTo (file);

    if (!written || !fileStartContains (file, presetSaveMarker))
        return juce::Result::fail ("The preset could not be saved to\n" + file.getFullPathName() +
                                   "\nCheck that the folder exists and can be written to.");

    return juce::Result::ok();
}

bool OrvaneAudioProcessor::loadPresetFile (const juce::String& path)
{
    currentPresetPath = path;

    if (!juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    if (!file.existsAsFile() || !fileStartContains (file, presetLoadMarker))
        return false;

    const auto xml = zarnik::parseOutsideXmlFile (file);
    return applyStateXml (xml.get(), true);
}

void OrvaneAudioProcessor::loadInitPreset()
{
    const auto file =
        settings.getPresetsFolder().getChildFile (juce::String (initPresetName) + presetExtension);

    // A file that holds no preset of ours (empty, unmarked, foreign, too large, not UTF-8) counts as
    // none: the parameters get their defaults, and those stay the defaults.
    if (!file.existsAsFile() || !loadPresetFile (file.getFullPathName()))
    {
        for (auto* parameter : getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        return;
    }

    // From now on a reset to default, or a state without a value, gives the Init preset's value.
    for (auto* parameter : getParameters())
    {
        if (auto* f = dynamic_cast<zarnik::ZarnikParameterFloat*> (parameter))
            f->defaultValue = f->convertFrom0to1 (f->getValue());
        else if (auto* b = dynamic_cast<zarnik::ZarnikParameterBool*> (parameter))
            b->defaultValue = b->getValue();
        else if (auto* c = dynamic_cast<zarnik::ZarnikParameterChoice*> (parameter))
            c->defaultValue = static_cast<float> (c->getIndex());
    }
}

//==============================================================================
void OrvaneAudioProcessor::updatePictureIndex() noexcept
{
    // Index by (Chain 1, Chain 2, Pillow): singles first, then pairs, then all three.
    static constexpr int indexFor[2][2][2] = { { { 0, 3 }, { 2, 6 } }, { { 1, 5 }, { 4, 7 } } };
    pictureIndex.store (indexFor[chain1->isOn() ? 1 : 0][chain2->isOn() ? 1 : 0][pillow->isOn() ? 1 : 0]);
}

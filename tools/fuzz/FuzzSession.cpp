#include "tools/fuzz/FuzzSession.h"

#include "framework/core/StrictUtf8.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

constexpr const char* productName = "Orvane";
constexpr const char* makerName = "Zentrova";
constexpr const char* stateTagSuffix = "_SETTINGS";

/** Reports a broken invariant and aborts, so that libFuzzer keeps the input as a crash. */
[[noreturn]] void fail (const juce::String& what)
{
    std::fprintf (stderr, "orvane fuzz check failed: %s\n", what.toRawUTF8());
    std::abort();
}

/** A new folder under the system's temporary folder, with "xdg" and "home" inside. */
juce::File makeTemporaryRoot()
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path (error);
    if (error)
        base = "/tmp";

    std::string pattern = (base / "orvane-fuzz-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }
    return juce::File (juce::String (pattern));
}

/** Aborts unless a text the processor kept is well-formed UTF-8. Its bytes are looked at as they
    are stored: JUCE's string functions misread malformed ones, and the text is never printed. */
void requireWellFormed (const juce::String& text, const juce::String& what)
{
    const auto* bytes = text.toRawUTF8();
    if (!zarnik::isStrictUtf8 (bytes, std::strlen (bytes)))
        fail (what + " is not well-formed UTF-8");
}

} // namespace

FuzzSession::FuzzSession()
    : root (makeTemporaryRoot())
{
    const auto xdg = root.getChildFile ("xdg");
    const auto home = root.getChildFile ("home");
    if (!xdg.createDirectory() || !home.createDirectory())
        fail ("cannot create the temporary user folders in " + root.getFullPathName());

    setenv ("XDG_DATA_HOME", xdg.getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        zarnik::GlobalSettings store (productName, makerName);
        store.loadGlobalSettings (true);
        if (!store.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, 0, true))
            fail ("cannot turn the news check off in " + store.getGlobalSettingsFile().getFullPathName());
    }

    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    processor = std::make_unique<OrvaneAudioProcessor>();
}

FuzzSession::~FuzzSession()
{
    processor.reset();
    juce.reset();
    root.deleteRecursively();
}

juce::File FuzzSession::getPresetsFolder() const
{
    return zarnik::GlobalSettings (productName, makerName).getPresetsFolder();
}

void FuzzSession::checkProcessor()
{
    // First, before any of these texts is copied or written into the state below.
    requireWellFormed (processor->currentPresetPath, "the current preset path");
    requireWellFormed (processor->parameterLockText, "the locked parameters' text");
    for (const auto& name : processor->lockedParameterNames)
        requireWellFormed (name, "a locked parameter's name");
    for (auto* parameter : processor->getParameters())
        requireWellFormed (parameter->getCurrentValueAsText(),
                           "the value text of " + parameter->getName (100));

    for (auto* parameter : processor->getParameters())
    {
        const auto value = parameter->getValue();
        if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
            fail ("parameter " + parameter->getName (100) + " holds " + juce::String (value));
    }

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (xml == nullptr || !xml->hasTagName (juce::String (productName) + stateTagSuffix))
        fail ("the state written after this input does not read back");
}

/*
 * Checks how the processor saves and restores its state along the three routes text can reach it:
 * the host state block, preset files and pasted clipboard text. It also checks how preset files
 * are named, written and refused. The fixture clears user data before and after each test, so
 * presets, and above all an Init preset written by one test, never reach another. Helpers build
 * host blocks from XML, from a fresh instance's state with one attribute changed, or by hand as a
 * tag, a 32-bit length and the text. Malformed, oversized and deeply nested texts from the support
 * header go through every route, and a refused text must change nothing. Other tests cover
 * clamping of restored values, locked parameters, the Init preset acting as the source of
 * defaults, and the picture index that three switches select.
 */
#include "framework/core/OutsideXml.h"
#include "plugin/processor/OrvaneAudioProcessor.h"
#include "tests/support/HostileStateText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

/** Every test starts without settings or presets, and leaves none behind. */
class OrvaneAudioProcessorStateTest : public ::testing::Test
{
protected:
    // Clearing on both sides means a test that fails part way still leaves no files for the next
    // one, and no test starts with an Init preset that would change a new instance's defaults.
    void SetUp() override { clearUserData(); }
    void TearDown() override { clearUserData(); }

    // Every fixture in this file, this one and the parameterised ones, clears the same user data
    // through this one support call.
    static void clearUserData() { orvane::test::resetUserData(); }

    // Built from the same two names on each call; PresetNamesFromOutsideStayInThePresetsFolder
    // shows this is the folder the processor itself writes named presets into.
    static juce::File presetsFolder()
    {
        return zarnik::GlobalSettings ("Orvane", "Zentrova").getPresetsFolder();
    }

    // Serialises through the host's route, so the result is the exact block a host would store;
    // several tests compare these blocks byte for byte.
    static juce::MemoryBlock stateOf (OrvaneAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Produces JUCE's binary XML form, a four-byte tag, a 32-bit length and the text, which is the
    // same layout the UTF-8 test assembles by hand.
    static juce::MemoryBlock blockFor (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // setStateInformation takes an int size; the largest block here is 32 MiB, far below that
    // limit.
    static void restore (OrvaneAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    /** A state element of a fresh instance with one attribute changed. */
    static std::unique_ptr<juce::XmlElement> defaultStateWith (const char* attribute, const char* value)
    {
        // A throwaway instance supplies every attribute in the order and form createStateXml
        // writes them, so only the named attribute differs from a real saved state.
        OrvaneAudioProcessor processor;
        auto xml = processor.createStateXml();
        // A null value removes the attribute, which is how the tests model a state that lacks that
        // value altogether.
        if (value == nullptr)
            xml->removeAttribute (attribute);
        else
            xml->setAttribute (attribute, value);
        // The instance that made the element is destroyed on return; the element is owned by the
        // returned pointer alone.
        return xml;
    }

    static void setEveryParameterOffDefault (OrvaneAudioProcessor& processor)
    {
        // Seeded with 42, so every run moves the parameters to the same values and the byte
        // comparison in ARestoredStateSavesTheSameBytes is repeatable.
        juce::Random random (42);
        for (auto* parameter : processor.getParameters())
        {
            // A random value could leave a switch or a three-way choice at its default, so the
            // step count picks a value that surely differs from it.
            const auto steps = parameter->getNumSteps();
            auto value = random.nextFloat();
            // A switch takes the opposite of its default: Bypass, whose default is 1.0 (above
            // 0.5), becomes 0.0, while TripEnable at 0.0 becomes 1.0.
            if (steps == 2)
                value = parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f;
            else if (steps == 3)
                value = 1.0f;
            // Changes go through setValueNotifyingHost, as an edit the host can see would, rather
            // than a silent setValue.
            parameter->setValueNotifyingHost (value);
        }
    }
};

/** Sets or clears the immutable flag of a file or folder; false where the file system or the
    process does not allow it. Even root cannot write into an immutable folder. */
bool setImmutable (const juce::File& file, bool immutable)
{
    // Opened read-only because a folder cannot be opened for writing, and the flag ioctls need
    // only a descriptor.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd < 0)
        return false;

    int flags = 0;
    // The current flags are read first, so that only the immutable bit changes and every other
    // attribute bit is written back as it was.
    auto ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok)
    {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Setting or clearing this flag needs the CAP_LINUX_IMMUTABLE capability, so for an
        // ordinary user it fails and the function returns false.
        ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close (fd);
    // The descriptor is closed whatever the ioctls did; the result reports only whether both of
    // them succeeded.
    return ok;
}

} // namespace

TEST_F (OrvaneAudioProcessorStateTest, AFreshInstanceSavesEveryParameterInHostOrder)
{
    // Values are written in the XML reader's double form ("0.0", "0.5", "1.0").
    OrvaneAudioProcessor processor;
    // Goes through getStateInformation and back through getXmlFromBinary, so the test covers the
    // bytes a host keeps, not just createStateXml.
    const auto block = stateOf (processor);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);

    // This tag marks a block as this processor's own; DataThatIsNotOurStateChangesNothing checks
    // that an element with another tag is ignored.
    EXPECT_EQ (xml->getTagName(), "Orvane_SETTINGS");

    // Order matters: first the parameters in the host's order, then the text attributes. Pitch is
    // written by name, then come Version and Preset, and the lock list is written even when it is
    // empty.
    const std::pair<const char*, const char*> expected[] = {
        { "Drive", "0.0" },      { "Modulation", "0.0" },   { "Dynamic", "0.0" },
        { "Mono", "0.5" },       { "Stereo", "0.5" },       { "Resonate", "0.5" },
        { "MonoEnable", "1.0" }, { "StereoEnable", "1.0" }, { "ResonateEnable", "1.0" },
        { "TripSpeed", "0.5" },  { "TripSpread", "1.0" },   { "TripEnable", "0.0" },
        { "TripSync", "0.0" },   { "Chain1", "0.0" },       { "Chain2", "0.0" },
        { "Pillow", "0.0" },     { "SoftClip", "0.0" },     { "Howl", "0.0" },
        { "Wet", "0.5" },        { "Dry", "0.5" },          { "Bypass", "1.0" },
        { "Pitch", "Normal" },   { "Version", "1.2.0" },    { "Preset", "Init" },
        { "ParameterLock", "" },
    };

    // Counting first makes an extra or missing attribute fail at once, instead of as a shifted
    // list of mismatched names.
    ASSERT_EQ (xml->getNumAttributes(), static_cast<int> (std::size (expected)));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (xml->getAttributeName (i), expected[i].first);
        EXPECT_EQ (xml->getAttributeValue (i), expected[i].second);
    }
    // A state is a single element whose attributes hold everything; a child element would mean
    // something was written beyond those attributes.
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (OrvaneAudioProcessorStateTest, ARestoredStateSavesTheSameBytes)
{
    OrvaneAudioProcessor original;
    // Every parameter is moved off its default, so a restore that skipped any of them would show
    // up in the comparison below.
    setEveryParameterOffDefault (original);
    // The preset path and lock text are set directly; both travel in the host state as text
    // attributes beside the parameters.
    original.currentPresetPath = "/presets/Deep.zvp";
    original.parameterLockText = "Mono|Dry";
    const auto saved = stateOf (original);

    OrvaneAudioProcessor restored;
    restore (restored, saved);

    // Equal bytes show the restore keeps everything the save writes; saving twice shows that
    // saving itself changes nothing.
    EXPECT_EQ (stateOf (restored), saved);
    EXPECT_EQ (stateOf (restored), stateOf (restored));
    // Compared exactly, with no tolerance: a value that is saved and read back must return bit for
    // bit.
    for (int i = 0; i < original.getParameters().size(); ++i)
        EXPECT_EQ (restored.getParameters()[i]->getValue(), original.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (restored.currentPresetPath, "/presets/Deep.zvp");
    // On restore the lock text is split on '|' into names, so "Mono|Dry" becomes two locked names.
    EXPECT_EQ (restored.lockedParameterNames, juce::StringArray ({ "Mono", "Dry" }));
}

TEST_F (OrvaneAudioProcessorStateTest, EveryRestoredValueIsMadeLegal)
{
    struct Case
    {
        const char* attribute;
        const char* value; // nullptr: the attribute is missing
        float expected;    // normalised
    };

    // Drive 7 clamps to 1.0 and -2 to 0.0, while nan, the infinities, 1e39 (beyond float range)
    // and "abc" fall back to Drive's default 0.0. Wet 1e300 likewise gives its default 0.5, not
    // 1.0. Pitch is read by name: "High" gives 1.0, "Normal" 0.5, and both "low" and a missing
    // Pitch give 0.0.
    const Case cases[] = {
        { "Pitch", nullptr, 0.0f },      { "Pitch", "low", 0.0f },      { "Pitch", "High", 1.0f },
        { "Pitch", "Normal", 0.5f },     { "Drive", "nan", 0.0f },      { "Drive", "inf", 0.0f },
        { "Drive", "-inf", 0.0f },       { "Drive", "1e39", 0.0f },     { "Drive", "abc", 0.0f },
        { "Drive", "0.25", 0.25f },      { "Drive", "7", 1.0f },        { "Drive", "-2", 0.0f },
        { "Mono", nullptr, 0.5f },       { "MonoEnable", "10", 1.0f },  { "MonoEnable", "-3", 0.0f },
        { "MonoEnable", nullptr, 1.0f }, { "TripSpread", "nan", 1.0f }, { "Wet", "1e300", 0.5f },
    };

    for (const auto& c : cases)
    {
        // The trace names the attribute and its value, or "(missing)", so a failure shows which of
        // the eighteen cases broke.
        SCOPED_TRACE (juce::String (c.attribute) + "=" + (c.value != nullptr ? c.value : "(missing)"));

        OrvaneAudioProcessor processor;
        processor.drive->setValueNotifyingHost (0.7f); // not the default, so that a default shows
        // Each case restores a whole fresh state with just one attribute changed, so every other
        // parameter gets a legal value.
        restore (processor, blockFor (*defaultStateWith (c.attribute, c.value)));

        for (auto* parameter : processor.getParameters())
        {
            // Attribute names are the parameter names with their spaces removed ("Mono Enable" is
            // written as "MonoEnable"), so spaces are stripped before matching.
            if (parameter->getName (50).removeCharacters (" ") == c.attribute)
            {
                // Only the parameter named by the case is checked; every other attribute in the
                // state is a valid default anyway.
                EXPECT_FLOAT_EQ (parameter->getValue(), c.expected);
            }
        }
    }
}

TEST_F (OrvaneAudioProcessorStateTest, APresetLeavesBypassAndLockedParametersAlone)
{
    // Built from a fresh state so every other attribute is a valid default; Bypass 0 and
    // MonoEnable 0 are the values this preset must not apply.
    auto xml = defaultStateWith ("Bypass", "0");
    xml->setAttribute ("MonoEnable", 0);
    xml->setAttribute ("Drive", 0.4);
    // Removing Preset and ParameterLock makes this look like a saved preset;
    // PresetFilesSaveLoadAndOverwrite checks that a saved file holds neither.
    xml->removeAttribute ("Preset");
    xml->removeAttribute ("ParameterLock");
    const auto file = presetsFolder().getChildFile ("Locked.zvp");
    ASSERT_TRUE (xml->writeTo (file));

    OrvaneAudioProcessor processor;
    // Locks name the parameter as it is displayed, with its space, unlike the attribute name in
    // the file.
    processor.lockedParameterNames = { "Mono Enable" };
    processor.loadPresetFile (file.getFullPathName());

    // Loading records the file's full path as the current preset.
    EXPECT_EQ (processor.currentPresetPath, file.getFullPathName());
    // Bypass stays on and the locked Mono Enable stays on, while the unlocked Drive takes the
    // preset's 0.4.
    EXPECT_TRUE (processor.bypass->isOn());
    EXPECT_TRUE (processor.monoEnable->isOn());
    EXPECT_FLOAT_EQ (processor.drive->getValue(), 0.4f);

    // A host state sets them all, locked or not.
    restore (processor, blockFor (*xml));
    // Restoring the same element as a host state turns both off, so the preset route alone is what
    // protects Bypass and locks.
    EXPECT_FALSE (processor.bypass->isOn());
    EXPECT_FALSE (processor.monoEnable->isOn());
}

TEST_F (OrvaneAudioProcessorStateTest, TheHostStateCarriesTheLockedNames)
{
    OrvaneAudioProcessor processor;

    // The lock text is kept as written and is also split on '|' into the locked names.
    restore (processor, blockFor (*defaultStateWith ("ParameterLock", "Mono|Dry")));
    EXPECT_EQ (processor.lockedParameterNames, juce::StringArray ({ "Mono", "Dry" }));
    EXPECT_EQ (processor.parameterLockText, "Mono|Dry");

    // An empty lock text clears every lock instead of keeping the names set before.
    restore (processor, blockFor (*defaultStateWith ("ParameterLock", "")));
    EXPECT_TRUE (processor.lockedParameterNames.isEmpty());

    // A Preset attribute from the host is taken as the current path as written, even though it
    // lies outside the presets folder.
    restore (processor, blockFor (*defaultStateWith ("Preset", "/somewhere/Bell.zvp")));
    EXPECT_EQ (processor.currentPresetPath, "/somewhere/Bell.zvp");
}

TEST_F (OrvaneAudioProcessorStateTest, DataThatIsNotOurStateChangesNothing)
{
    OrvaneAudioProcessor processor;
    processor.drive->setValueNotifyingHost (0.6f);
    processor.currentPresetPath = "/presets/Mine.zvp";
    processor.parameterLockText = "Drive";
    processor.lockedParameterNames = { "Drive" };
    // The snapshot is taken after all four changes, so any partial apply of a rejected block shows
    // up as a byte difference.
    const auto before = stateOf (processor);

    // This element has the right shape but the wrong tag: its Drive, Preset and lock must all be
    // ignored.
    juce::XmlElement foreign ("Other_SETTINGS");
    foreign.setAttribute ("Drive", 0.1);
    foreign.setAttribute ("Preset", "/elsewhere/x.zvp");
    foreign.setAttribute ("ParameterLock", "Wet");

    // Halving the valid block leaves a header whose stated length runs past the bytes that remain.
    juce::MemoryBlock truncated = before;
    truncated.setSize (before.getSize() / 2);

    juce::MemoryBlock huge;
    // 32 << 20 is 33,554,432 bytes of seeded noise, a block far larger than any state.
    huge.setSize (32 << 20);
    juce::Random (3).fillBitsRandomly (huge.getData(), huge.getSize());

    const juce::String text = "not xml at all";
    // Each block is restored into the same processor in turn; comparing with before after every
    // one catches the first block that changes anything.
    const std::pair<const char*, juce::MemoryBlock> blocks[] = {
        { "foreign product", blockFor (foreign) },
        { "plain text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
        { "truncated", truncated },
        { "huge random", huge },
        { "one byte", juce::MemoryBlock (1, true) },
    };

    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        restore (processor, block);
        EXPECT_EQ (stateOf (processor), before);
    }

    // Null data, a zero size and a negative size must each be ignored without reading the data.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (before.getData(), 0);
    processor.setStateInformation (before.getData(), -5);
    EXPECT_EQ (stateOf (processor), before);
}

TEST_F (OrvaneAudioProcessorStateTest, TextThatIsNotValidUtf8ChangesNothing)
{
    // A state of another instance, made invalid UTF-8 in ways that a cut or a damaged file gives.
    // The host state, a preset file and a paste must each ignore it, whole.
    OrvaneAudioProcessor other;
    other.drive->setValueNotifyingHost (0.9f);
    // Drive at 0.9 differs from the target's default, so if the target applied this text, the
    // comparisons below would show it.
    const auto valid = other.createStateXml()->toString().toStdString();

    // The cut falls just before the closing "/>", so the text ends in the middle of the element
    // and then the first two bytes of a three-byte sequence.
    const auto cutAt = valid.rfind ("/>");
    ASSERT_NE (cutAt, std::string::npos);
    const std::pair<const char*, std::string> texts[] = {
        { "cut lead byte at the end", valid.substr (0, cutAt) + "\xe2\x82" },
        { "lone lead byte at the end", valid + "\xc3" },
        { "byte 0xff inside a value", std::string (valid).insert (valid.find ("Drive=\"") + 7, "\xff") },
        { "continuation byte alone", std::string (valid).insert (valid.find ("<Orvane"), "\x80") },
    };

    OrvaneAudioProcessor processor;
    const auto before = processor.createStateXml()->toString();
    // One preset file is rewritten for each case, so the file route reads exactly the same bytes
    // as the host route.
    const auto presetFile = presetsFolder().getChildFile ("Damaged.zvp");

    for (const auto& [name, text] : texts)
    {
        SCOPED_TRACE (name);

        juce::MemoryBlock block;
        // blockFor needs an XmlElement, which cannot carry these raw bytes, so the tag, a
        // little-endian 32-bit length and the text are laid out by hand.
        block.append ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()));
        block.append (&length, sizeof (length));
        block.append (text.data(), text.size());
        restore (processor, block);
        // createStateXml holds the parameters but not the preset path, which a preset load sets
        // even when it applies nothing, so one snapshot serves all three routes.
        EXPECT_EQ (processor.createStateXml()->toString(), before) << "host state";

        ASSERT_TRUE (presetFile.replaceWithData (text.data(), text.size()));
        processor.loadPresetFile (presetFile.getFullPathName());
        EXPECT_EQ (processor.createStateXml()->toString(), before) << "preset file";

        // The raw bytes go through juce::String::fromUTF8 first, as text taken from the clipboard
        // would.
        processor.applyStateText (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        EXPECT_EQ (processor.createStateXml()->toString(), before) << "pasted text";
    }
}

namespace
{

/** A host state block that orvane-fuzz-state found: its text holds overlong forms ("C1 8C" for
    "L") after leading whitespace. */
constexpr unsigned char fuzzedStateWithOverlongText[] = {
    0x56, 0x43, 0x32, 0x21, 0xa3, 0x01, 0xf5, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b,
    0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0x0b, 0xc1, 0x8c, 0x6d, 0xc1, 0x8c, 0x6d, 0x6c, 0x65, 0x6e, 0x63,
    0x6f, 0x64, 0x76, 0x61, 0x27, 0x61, 0x6d, 0x65, 0x74, 0x65, 0x0b, 0x0b, 0x0b, 0xc1, 0x8c, 0x3c, 0x6d,
    0x6c, 0x65, 0xc1, 0x8c, 0x6d, 0x6c, 0x65, 0x6e, 0x63, 0x6f, 0x64, 0x76, 0x61, 0x27, 0x61, 0x6d, 0x65,
    0x74, 0x65, 0x72, 0x43, 0x72, 0x43, 0x68, 0x6f, 0x69, 0x63, 0x65, 0x0b, 0xc1, 0x8c, 0x6d, 0xc1, 0x8c,
    0x6d, 0x6c, 0x65, 0x6e, 0x63, 0x6f, 0x64, 0x76, 0x61, 0x27, 0x61, 0x6d, 0x65, 0x74, 0x65, 0x0b, 0x0b,
    0x0b, 0xc1, 0x8c, 0x3c, 0x6d, 0x6c, 0x65, 0xc1, 0x8c, 0x6d, 0x6c, 0x65, 0x6e, 0x63, 0x6f, 0x64, 0x76,
    0x61, 0x27, 0x61, 0x6d, 0x65, 0x74, 0x65, 0x72, 0x43, 0x72, 0x43, 0x68, 0x6f, 0x69, 0x63, 0x65, 0x00,
};
// Host blocks begin with a four-byte tag and a 32-bit length; the text starts after these eight
// bytes.
constexpr int stateHeaderBytes = 8;

/** Text that JUCE's own UTF-8 check passes but that is not well-formed UTF-8 (the other kinds of
    malformed text are refused by that check already). */
struct MalformedTextCase
{
    const char* name;
    /** Replaces the text "0.9" of Drive's value in a state of another instance; null: the text and
        the host state are those of fuzzedStateWithOverlongText. */
    const char* driveValue;
};

// Lets gtest print the case's name in failure output instead of a dump of the struct's bytes.
void PrintTo (const MalformedTextCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first case reuses the fuzzed block whole; each of the others splices a byte sequence into
// Drive's value in an otherwise valid state.
const MalformedTextCase malformedTextCases[] = {
    { "FuzzedStateWithOverlongText", nullptr },
    { "TwoByteOverlongDigitInAValue", "0.\xc0\xb9" },
    { "ThreeByteOverlongDigitInAValue", "0.\xe0\x80\xb9" },
    { "SurrogateInAValue", "0.9\xed\xa0\x80" },
};

/** A state of another instance with Drive at 0.9, the text of Drive's value replaced. */
std::string driveStateWithValue (const char* value)
{
    // A separate instance at Drive 0.9 supplies a state that would move the test processor's Drive
    // away from 0.25 if applied.
    OrvaneAudioProcessor other;
    other.drive->setValueNotifyingHost (0.9f);
    auto text = other.createStateXml()->toString().toStdString();
    // The value runs from just after the opening quote to the next quote; replace swaps exactly
    // those characters, for example "0.9", for the case's bytes.
    const auto valueStart = text.find ("Drive=\"") + std::strlen ("Drive=\"");
    return text.replace (valueStart, text.find ('"', valueStart) - valueStart, value);
}

class MalformedStateTextTest : public ::testing::TestWithParam<MalformedTextCase>
{
protected:
    // Same clearing as the main fixture, because the preset route writes a file into the presets
    // folder.
    void SetUp() override { orvane::test::resetUserData(); }
    void TearDown() override { orvane::test::resetUserData(); }
};

} // namespace

TEST_P (MalformedStateTextTest, ChangesNoParameterThroughAnyPath)
{
    // The same text as a host state, as a preset file and as pasted text: none may apply it, and
    // none may copy it into a juce::String (which, for an overlong form, writes past its storage).
    const auto& c = GetParam();

    OrvaneAudioProcessor processor;
    // 0.25 differs both from the default and from the 0.9 in the texts, so a partial apply of any
    // kind would be visible.
    processor.drive->setValueNotifyingHost (0.25f);
    // A snapshot of every parameter: any change at all counts as applying the text.
    std::vector<float> before;
    for (auto* parameter : processor.getParameters())
        before.push_back (parameter->getValue());

    const auto* fuzzed = reinterpret_cast<const char*> (fuzzedStateWithOverlongText);
    std::string text, hostState;
    if (c.driveValue == nullptr)
    {
        // The fuzzed block is used as it is, header included, for the host route.
        hostState.assign (fuzzed, sizeof (fuzzedStateWithOverlongText));
        // Assigning from a char pointer stops at the first zero byte, which ends the table, so the
        // text is every byte after the header.
        text.assign (fuzzed + stateHeaderBytes); // up to its zero byte
    }
    else
    {
        text = driveStateWithValue (c.driveValue);
        // The length counts the zero byte that is appended after the text below.
        const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size() + 1));
        hostState = std::string ("VC2!") +
                    std::string (reinterpret_cast<const char*> (&length), sizeof (length)) + text +
                    std::string (1, '\0');
    }

    // The preset marker follows the text's end (its zero byte), so that the file is read as a
    // preset whatever the text holds, and what is parsed is the text alone.
    const auto presetFile =
        zarnik::GlobalSettings ("Orvane", "Zentrova").getPresetsFolder().getChildFile ("Bad.zvp");
    const auto presetContent = text + std::string (1, '\0') + OrvaneAudioProcessor::presetLoadMarker;
    ASSERT_TRUE (presetFile.replaceWithData (presetContent.data(), presetContent.size()));

    // All three routes share one processor and one snapshot, so a change made by an earlier route
    // also fails the checks after the later ones.
    const std::pair<const char*, std::function<void()>> paths[] = {
        { "host state",
          [&] { processor.setStateInformation (hostState.data(), static_cast<int> (hostState.size())); } },
        { "preset file", [&] { processor.loadPresetFile (presetFile.getFullPathName()); } },
        { "pasted text",
          [&] {
              processor.applyStateText (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
          } },
    };

    for (const auto& [pathName, apply] : paths)
    {
        SCOPED_TRACE (pathName);
        apply();
        // Parameters are compared exactly and by index, and a failure names the parameter that
        // moved.
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), before[static_cast<size_t> (i)])
                << processor.getParameters()[i]->getName (50);
    }
}

INSTANTIATE_TEST_SUITE_P (Texts, MalformedStateTextTest, ::testing::ValuesIn (malformedTextCases),
                          [] (const ::testing::TestParamInfo<MalformedTextCase>& testInfo)
                          { return std::string (testInfo.param.name); });

TEST_F (OrvaneAudioProcessorStateTest, MarkupThatStatesNeverHoldChangesNothing)
{
    // A processing instruction followed by text inside the element once kept the parser from
    // returning; a document type could define entities. Neither is ever part of a state.
    OrvaneAudioProcessor other;
    other.drive->setValueNotifyingHost (0.9f);
    const auto valid = other.createStateXml()->toString();
    // element is the text after the XML declaration; open is that element up to its "/>", so
    // adding ">" and a closing tag gives it content.
    const auto element = valid.fromFirstOccurrenceOf ("?>", false, false);
    const auto open = element.upToFirstOccurrenceOf ("/>", false, false);

    // Three ways to wrap a valid element in markup that no saved state holds; applying any of them
    // must change nothing.
    const std::pair<const char*, juce::String> texts[] = {
        { "instruction then text inside", open + "><?x y?>text</Orvane_SETTINGS>" },
        { "instruction after the declaration", "<?xml version=\"1.0\"?><?other?>" + element },
        { "document type", "<!DOCTYPE Orvane_SETTINGS [<!ENTITY e \"1\">]>" + element },
    };

    OrvaneAudioProcessor processor;
    const auto before = processor.createStateXml()->toString();
    for (const auto& [name, text] : texts)
    {
        SCOPED_TRACE (name);
        processor.applyStateText (text);
        EXPECT_EQ (processor.createStateXml()->toString(), before);
    }

    // The same element with only the declaration in front is a state.
    processor.applyStateText (valid);
    // Drive reaching 0.9 shows that a refused text is refused for its markup and not for its
    // element.
    EXPECT_FLOAT_EQ (processor.drive->getValue(), 0.9f);
}

namespace
{

using orvane::test::CharacterReferenceCase;
using orvane::test::ReferencePlace;

constexpr const char* keptPresetPath = "/presets/Mine.zvp";
constexpr const char* keptLock = "Dry";

/** A processor with Drive, the preset path and the locks away from anything the texts hold. */
std::unique_ptr<OrvaneAudioProcessor> makeProcessorToBeLeftAlone()
{
    // Returned through a pointer because an AudioProcessor cannot be copied.
    auto processor = std::make_unique<OrvaneAudioProcessor>();
    processor->drive->setValueNotifyingHost (0.25f);
    processor->currentPresetPath = keptPresetPath;
    processor->parameterLockText = keptLock;
    processor->lockedParameterNames = { keptLock };
    return processor;
}

/** Gives the text to a processor as a host state, as a preset file and as pasted text. Each must
    refuse it whole: no parameter, preset path or lock changes (a preset file still becomes the
    current preset, as any chosen file that loads nothing does). */
void expectRefusedThroughEveryPath (const std::string& text)
{
    const auto processor = makeProcessorToBeLeftAlone();
    // createStateXml carries the parameters but not the preset path, so the path is checked
    // separately below.
    const auto parameters = processor->createStateXml()->toString();
    // Checks all four pieces of kept state; only the expected preset path differs between the
    // three routes.
    const auto expectLeftAlone = [&] (const juce::String& presetPath)
    {
        EXPECT_EQ (processor->createStateXml()->toString(), parameters);
        EXPECT_EQ (processor->currentPresetPath, presetPath);
        EXPECT_EQ (processor->parameterLockText, keptLock);
        EXPECT_EQ (processor->lockedParameterNames, juce::StringArray (keptLock));
    };

    {
        SCOPED_TRACE ("host state");
        const auto block = orvane::test::hostStateBlock (text);
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        expectLeftAlone (keptPresetPath);
    }
    {
        SCOPED_TRACE ("preset file");
        const auto file =
            zarnik::GlobalSettings ("Orvane", "Zentrova").getPresetsFolder().getChildFile ("Hostile.zvp");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        // A refused file makes loadPresetFile return false, yet its path still becomes the current
        // preset.
        EXPECT_FALSE (processor->loadPresetFile (file.getFullPathName()));
        expectLeftAlone (file.getFullPathName());
        // The path is put back so the paste below is checked against the kept path again.
        processor->currentPresetPath = keptPresetPath;
    }
    {
        SCOPED_TRACE ("pasted text");
        processor->applyStateText (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        expectLeftAlone (keptPresetPath);
    }
}

class CharacterReferenceStateTest
    : public ::testing::TestWithParam<std::tuple<CharacterReferenceCase, ReferencePlace>>
{
protected:
    void SetUp() override { orvane::test::resetUserData(); }
    void TearDown() override { orvane::test::resetUserData(); }
};

} // namespace

TEST_P (CharacterReferenceStateTest, IsRefusedThroughEveryPath)
{
    // JUCE's parser makes bytes that are not UTF-8 of these references; kept as the preset path,
    // they made the window's preset selector write past a buffer.
    const auto& [reference, place] = GetParam();
    expectRefusedThroughEveryPath (orvane::test::stateTextWithReference (reference.reference, place));
}

// Every bad reference is tried in two places, the preset path and a parameter value; each test is
// named from the case name, "_In" and the place.
INSTANTIATE_TEST_SUITE_P (References, CharacterReferenceStateTest,
                          ::testing::Combine (::testing::ValuesIn (orvane::test::badCharacterReferences),
                                              ::testing::Values (ReferencePlace::presetPath,
                                                                 ReferencePlace::parameterValue)),
                          [] (const auto& testInfo)
                          {
                              return std::string (std::get<0> (testInfo.param).name) + "_In" +
                                     orvane::test::nameOf (std::get<1> (testInfo.param));
                          });

TEST_F (OrvaneAudioProcessorStateTest, DeepNestingIsRefusedThroughEveryPath)
{
    // Fifty thousand levels overflowed the stack of JUCE's recursive parser.
    expectRefusedThroughEveryPath (orvane::test::deeplyNestedStateText());
}

// One name over the limit, so the refusal depends on the count alone; the next test shows the
// limit itself is accepted.
TEST_F (OrvaneAudioProcessorStateTest, MoreDistinctNamesThanTheLimitAreRefusedThroughEveryPath)
{
    // JUCE files every new name in a process-wide sorted array, each insertion moving the names
    // after it: a megabyte of distinct names took most of a second, and more with every load.
    expectRefusedThroughEveryPath (orvane::test::stateTextWithDistinctNames (zarnik::maxOutsideXmlNames + 1));
}

TEST_F (OrvaneAudioProcessorStateTest, AStateAtTheLimitOfDistinctNamesLoadsThroughEveryPath)
{
    // Twenty times the names of our largest document, the host state.
    const auto text = orvane::test::stateTextWithDistinctNames (zarnik::maxOutsideXmlNames);

    // The text sets a preset path with é in it, the lock "Mono" and Drive at hostileStateDrive, so
    // each check shows that the whole text applied.
    const auto host = makeProcessorToBeLeftAlone();
    const auto block = orvane::test::hostStateBlock (text);
    host->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (host->currentPresetPath, juce::String::fromUTF8 (orvane::test::eAcutePresetPath));
    EXPECT_EQ (host->parameterLockText, "Mono");
    EXPECT_FLOAT_EQ (host->drive->getValue(), orvane::test::hostileStateDrive);

    const auto preset = makeProcessorToBeLeftAlone();
    const auto file = presetsFolder().getChildFile ("ManyNames.zvp");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    // loadPresetFile returns true once a file applies.
    EXPECT_TRUE (preset->loadPresetFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (preset->drive->getValue(), orvane::test::hostileStateDrive);

    const auto pasted = makeProcessorToBeLeftAlone();
    pasted->applyStateText (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    EXPECT_FLOAT_EQ (pasted->drive->getValue(), orvane::test::hostileStateDrive);
}

namespace
{

/** A host state block and whether a processor applies it. */
struct HostStateAnswerCase
{
    const char* name;
    std::function<std::string()> makeText;
    // Whether applyHostState must return true and change the processor; when false, nothing may
    // change.
    bool applied;
};

void PrintTo (const HostStateAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

/** The host state text of stateTextWithPresetPath with Mono's value replaced. */
std::string stateTextWithMono (const std::string& value)
{
    // A state known to apply; only Mono's value is changed, so the outcome depends on that value
    // alone.
    auto text = orvane::test::stateTextWithPresetPath ("x/legal.zvp");
    // Mono's value is spliced in place: "7.5" or "-3" replaces the text between the quotes.
    const auto valueStart = text.find (" Mono=\"") + std::strlen (" Mono=\"");
    return text.replace (valueStart, text.find ('"', valueStart) - valueStart, value);
}

// Only the first three apply: a value out of range is clamped and does not make the state refused,
// while every other case is refused whole.
const HostStateAnswerCase hostStateAnswerCases[] = {
    { "OurState", [] { return orvane::test::stateTextWithPresetPath ("x/ours.zvp"); }, true },
    { "ValuesAboveTheRangeAreHeldInside", [] { return stateTextWithMono ("7.5"); }, true },
    { "ValuesBelowTheRangeAreHeldInside", [] { return stateTextWithMono ("-3"); }, true },
    { "AnotherProductsElement", [] { return std::string ("<Other_SETTINGS Drive=\"0.9\" Preset=\"x\"/>"); },
      false },
    { "NoXml", [] { return std::string ("not a state"); }, false },
    { "DeepNesting", [] { return orvane::test::deeplyNestedStateText(); }, false },
    { "BadReference",
      []
      { return orvane::test::stateTextWithReference ("&#xD800;", orvane::test::ReferencePlace::presetPath); },
      false },
    { "DistinctNamesOverTheLimit",
      [] { return orvane::test::stateTextWithDistinctNames (zarnik::maxOutsideXmlNames + 1); }, false },
};

class HostStateAnswerTest : public ::testing::TestWithParam<HostStateAnswerCase>
{
protected:
    void SetUp() override { orvane::test::resetUserData(); }
    void TearDown() override { orvane::test::resetUserData(); }
};

} // namespace

TEST_P (HostStateAnswerTest, ApplyHostStateAnswersWhetherTheStateApplied)
{
    // The CLAP wrapper tells the host whether its project was restored from this answer.
    const auto& c = GetParam();
    const auto processor = makeProcessorToBeLeftAlone();
    const auto before = processor->createStateXml()->toString();

    const auto block = orvane::test::hostStateBlock (c.makeText());
    // applyHostState returns whether the state applied; that answer must match what actually
    // happened to the processor.
    EXPECT_EQ (processor->applyHostState (block.getData(), static_cast<int> (block.getSize())), c.applied);

    if (c.applied)
    {
        EXPECT_FLOAT_EQ (processor->drive->getValue(), orvane::test::hostileStateDrive);
        EXPECT_EQ (processor->parameterLockText, "Mono");
    }
    else
    {
        // A refused state leaves the parameters, the preset path and the locks exactly as
        // makeProcessorToBeLeftAlone set them.
        EXPECT_EQ (processor->createStateXml()->toString(), before);
        EXPECT_EQ (processor->currentPresetPath, keptPresetPath);
        EXPECT_EQ (processor->parameterLockText, keptLock);
    }
}

INSTANTIATE_TEST_SUITE_P (States, HostStateAnswerTest, ::testing::ValuesIn (hostStateAnswerCases),
                          [] (const ::testing::TestParamInfo<HostStateAnswerCase>& testInfo)
                          { return std::string (testInfo.param.name); });

TEST_F (OrvaneAudioProcessorStateTest, AHexReferenceCutByTheEndOfTheTextIsRefusedThroughEveryPath)
{
    // As orvane-fuzz-state found it: after "&#x0" at the very end of the text, JUCE's parser read
    // past the end of its buffer.
    auto text = orvane::test::stateTextWithPresetPath ("x/cut.zvp");
    // The text is cut right after Mono's opening quote and ends with "0.&#x0", a reference with no
    // closing semicolon and no closing quote.
    const auto monoValue = text.find ("Mono=\"") + std::strlen ("Mono=\"");
    expectRefusedThroughEveryPath (text.substr (0, monoValue) + "0.&#x0");
}

TEST_F (OrvaneAudioProcessorStateTest, ReferencesToCharactersKeepWorking)
{
    // JUCE writes line ends in attribute values as references; a preset path may hold any character.
    const std::pair<const char*, const char*> cases[] = {
        { "&#xE9;", "\xc3\xa9" },
        { "&#233;", "\xc3\xa9" },
        { "&#10;&#13;", "\n\r" },
        { "&#x1F514;", "\xf0\x9f\x94\x94" },
    };

    // Each reference is placed in the preset path; "&#233;" and "&#xE9;" must both give the bytes
    // C3 A9 between "x/" and ".zvp".
    for (const auto& [reference, characters] : cases)
    {
        SCOPED_TRACE (reference);
        const auto text = orvane::test::stateTextWithPresetPath (std::string ("x/") + reference + ".zvp");

        const auto host = makeProcessorToBeLeftAlone();
        const auto block = orvane::test::hostStateBlock (text);
        host->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // The host route keeps the decoded path; the file and paste routes are checked through
        // Drive, since a preset does not set the path from its text.
        EXPECT_EQ (host->currentPresetPath,
                   juce::String::fromUTF8 ("x/") + juce::String::fromUTF8 (characters) + ".zvp");
        EXPECT_EQ (host->parameterLockText, "Mono");
        EXPECT_FLOAT_EQ (host->drive->getValue(), orvane::test::hostileStateDrive);

        const auto preset = makeProcessorToBeLeftAlone();
        const auto file = presetsFolder().getChildFile ("References.zvp");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        EXPECT_TRUE (preset->loadPresetFile (file.getFullPathName()));
        EXPECT_FLOAT_EQ (preset->drive->getValue(), orvane::test::hostileStateDrive);

        const auto pasted = makeProcessorToBeLeftAlone();
        pasted->applyStateText (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        EXPECT_FLOAT_EQ (pasted->drive->getValue(), orvane::test::hostileStateDrive);
    }
}

TEST_F (OrvaneAudioProcessorStateTest, PresetFilesSaveLoadAndOverwrite)
{
    OrvaneAudioProcessor source;
    setEveryParameterOffDefault (source);
    // Bypass is forced on after the random pass; the target starts with Bypass on and a preset
    // leaves Bypass alone, so the two state texts can match.
    source.bypass->setValueNotifyingHost (1.0f);

    const auto file = source.getPresetFileForName ("Warm Bell");
    EXPECT_EQ (file, presetsFolder().getChildFile ("Warm Bell.zvp"));
    ASSERT_TRUE (source.savePresetFile (file).wasOk());

    const auto text = file.loadFileAsString();
    // A saved preset is a full XML document, declaration first, carrying both markers.
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains (OrvaneAudioProcessor::presetLoadMarker));
    EXPECT_TRUE (text.contains (OrvaneAudioProcessor::presetSaveMarker));
    // Preset and ParameterLock belong only to the host state; a preset file carries neither.
    EXPECT_FALSE (text.contains ("Preset="));
    EXPECT_FALSE (text.contains ("ParameterLock="));

    OrvaneAudioProcessor target;
    target.loadPresetFile (file.getFullPathName());
    // Whole state texts are compared, so every parameter the preset carries must arrive.
    EXPECT_EQ (target.createStateXml()->toString(), source.createStateXml()->toString());

    source.drive->setValueNotifyingHost (0.125f);
    // Saving over the same file replaces it, and Drive 0.125 is what comes back on the next load.
    ASSERT_TRUE (source.savePresetFile (file).wasOk());
    target.loadPresetFile (file.getFullPathName());
    EXPECT_FLOAT_EQ (target.drive->getValue(), 0.125f);
}

TEST_F (OrvaneAudioProcessorStateTest, PresetNamesFromOutsideStayInThePresetsFolder)
{
    OrvaneAudioProcessor processor;
    const auto folder = presetsFolder();

    // Each name tries to climb out of the folder, names a path, or is only blanks; every one must
    // map to a .zvp file directly inside the folder and save.
    for (const char* name : { "../../evil", "a/b", "..", "/etc/passwd", "..\\up", "  ", "Init.zvp" })
    {
        SCOPED_TRACE (name);
        const auto file = processor.getPresetFileForName (name);
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_TRUE (file.hasFileExtension ("zvp"));
        EXPECT_TRUE (processor.savePresetFile (file).wasOk());
    }

    // A name that already ends in .zvp keeps a single extension.
    EXPECT_EQ (processor.getPresetFileForName ("Init.zvp").getFileName(), "Init.zvp");

    const auto outside = folder.getParentDirectory().getChildFile ("Outside.zvp");
    // A default save to a path outside the folder fails and writes nothing, whether the path is
    // plain or climbs out with "..".
    EXPECT_TRUE (processor.savePresetFile (outside).failed());
    EXPECT_FALSE (outside.exists());
    EXPECT_TRUE (
        processor.savePresetFile (juce::File (folder.getFullPathName() + "/../Outside.zvp")).failed());
    EXPECT_FALSE (outside.exists());
}

TEST_F (OrvaneAudioProcessorStateTest, AFileTheUserChoseIsSavedWhereverItLies)
{
    OrvaneAudioProcessor processor;
    processor.drive->setValueNotifyingHost (0.375f);
    const auto folder = presetsFolder();
    const auto elsewhere = folder.getParentDirectory().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    for (const auto& file : { folder.getChildFile ("Inside.zvp"), elsewhere.getChildFile ("Outside.zvp"),
                              juce::File (folder.getFullPathName() + "/../Elsewhere/Up.zvp") })
    {
        SCOPED_TRACE (file.getFullPathName());
        // chosenByUser lifts the folder rule, so files beside the presets folder, or reached
        // through "..", are written.
        EXPECT_TRUE (
            processor.savePresetFile (file, OrvaneAudioProcessor::PresetDestination::chosenByUser).wasOk());

        OrvaneAudioProcessor target;
        target.loadPresetFile (file.getFullPathName());
        EXPECT_FLOAT_EQ (target.drive->getValue(), 0.375f);
    }

    // The write is still checked: a file below a file cannot be made.
    const auto blocked = folder.getChildFile ("Inside.zvp").getChildFile ("Below.zvp");
    const auto result =
        processor.savePresetFile (blocked, OrvaneAudioProcessor::PresetDestination::chosenByUser);
    EXPECT_TRUE (result.failed());
    // The error message names the path that could not be written.
    EXPECT_TRUE (result.getErrorMessage().contains (blocked.getFullPathName()));
    // Elsewhere sits outside the presets folder, so it is removed here.
    elsewhere.deleteRecursively();
}

TEST_F (OrvaneAudioProcessorStateTest, ASaveThatCannotWriteFailsEvenOverAnOlderFile)
{
    OrvaneAudioProcessor processor;
    const auto file = processor.getPresetFileForName ("Old");
    ASSERT_TRUE (processor.savePresetFile (file).wasOk());

    const auto folder = file.getParentDirectory();
    // Root ignores permission bits, so as root the folder is made immutable; an ordinary user
    // clears its write permission instead.
    const auto canLock = geteuid() == 0 ? setImmutable (folder, true) : folder.setReadOnly (true);
    if (!canLock)
        GTEST_SKIP() << "this file system cannot make a folder unwritable";

    processor.drive->setValueNotifyingHost (0.9f);
    const auto result = processor.savePresetFile (file);

    // The folder is unlocked before any check, so a failing expectation cannot leave it unwritable
    // for TearDown.
    if (geteuid() == 0)
        setImmutable (folder, false);
    else
        folder.setReadOnly (false);

    EXPECT_TRUE (result.failed());
    // The message must name the file, so the user can tell which save failed.
    EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName()));
}

TEST_F (OrvaneAudioProcessorStateTest, FilesThatAreNotPresetsLoadNothing)
{
    const auto folder = presetsFolder();
    const auto empty = folder.getChildFile ("Empty.zvp");
    const auto unmarked = folder.getChildFile ("Unmarked.zvp");
    const auto foreign = folder.getChildFile ("Foreign.zvp");
    ASSERT_TRUE (empty.create());
    ASSERT_TRUE (unmarked.replaceWithText ("<Something Drive=\"0.9\"/>"));
    // The comment contains the tag's text, so a search of the raw file for the tag would find it;
    // the element itself has another tag.
    ASSERT_TRUE (foreign.replaceWithText ("<!-- <Orvane_SETTINGS -->\n<Other Drive=\"0.9\"/>"));

    OrvaneAudioProcessor processor;
    const auto before = processor.createStateXml()->toString();

    // A missing file and a relative path are refused too; in each case the path still becomes the
    // current preset.
    for (const auto& path :
         { empty.getFullPathName(), unmarked.getFullPathName(), foreign.getFullPathName(),
           folder.getChildFile ("Missing.zvp").getFullPathName(), juce::String ("relative.zvp") })
    {
        SCOPED_TRACE (path);
        processor.loadPresetFile (path);
        EXPECT_EQ (processor.currentPresetPath, path);
        EXPECT_EQ (processor.createStateXml()->toString(), before);
    }
}

TEST_F (OrvaneAudioProcessorStateTest, TheInitPresetSetsValuesAndDefaults)
{
    auto xml = defaultStateWith ("Drive", "0.3");
    xml->setAttribute ("Bypass", 0);
    xml->setAttribute ("Pitch", "High");
    const auto init = presetsFolder().getChildFile ("Init.zvp");
    // Writing Init.zvp before the processor is built makes it the new instance's starting preset
    // and the source of its defaults.
    ASSERT_TRUE (xml->writeTo (init));

    OrvaneAudioProcessor processor;

    EXPECT_EQ (processor.currentPresetPath, init.getFullPathName());
    EXPECT_FLOAT_EQ (processor.drive->getValue(), 0.3f);
    EXPECT_FLOAT_EQ (processor.drive->getDefaultValue(), 0.3f);
    // Bypass stays on: Init's Bypass 0 is not applied, and Bypass keeps its default of 1.0.
    EXPECT_TRUE (processor.bypass->isOn());
    EXPECT_EQ (processor.bypass->getDefaultValue(), 1.0f);
    // Pitch "High" becomes the default, 1.0.
    EXPECT_EQ (processor.pitch->getDefaultValue(), 1.0f);

    // Moving Drive away and back to its default shows the default is now Init's 0.3, not the
    // built-in 0.0.
    processor.drive->setValueNotifyingHost (0.9f);
    processor.drive->setValueNotifyingHost (processor.drive->getDefaultValue());
    EXPECT_FLOAT_EQ (processor.drive->getValue(), 0.3f);

    // A state without a Drive value now restores the Init preset's.
    restore (processor, blockFor (*defaultStateWith ("Drive", nullptr)));
    EXPECT_FLOAT_EQ (processor.drive->getValue(), 0.3f);
}

namespace
{

/** The level the three wet paths settle at for a DC input, with the dry path off and each path's
    "Lo" engine holding a unit impulse, in an instance made over the presets folder as it is. */
float settledWetLevel()
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    OrvaneAudioProcessor processor;
    // With Dry at zero the output is the wet paths alone.
    processor.dry->setValueNotifyingHost (0.0f);
    processor.prepareToPlay (rate, block);

    juce::AudioBuffer<float> response (1, 64);
    response.clear();
    response.setSample (0, 0, 1.0f);
    // Each path's first engine is loaded with a 64-sample unit impulse; a failed load returns
    // -1.0, which the caller's check rejects.
    for (auto& path : processor.engines)
        if (!path[0].prepareImpulseResponse (response, rate, 0, false, false, rate, block, 1.0f, 1.0f, 0.5f,
                                             0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, false, false, 0, 20000.0f,
                                             0.707f))
            return -1.0f;

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Forty blocks of 256 samples is 10,240 samples, about 0.21 s at 48 kHz of a constant 0.5
    // input.
    for (int i = 0; i < 40; ++i)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, block);
        processor.processBlock (buffer, midi);
    }
    // The last sample of the first channel is taken as the settled level.
    return buffer.getSample (0, block - 1);
}

} // namespace

TEST_F (OrvaneAudioProcessorStateTest, AnInitPresetThatAppliesNothingLeavesTheWetPathsAtTheirDefaults)
{
    const auto withoutInit = settledWetLevel();
    // A level above 0.1 shows that the wet paths pass signal, so that comparing later levels with
    // it has meaning.
    ASSERT_GT (withoutInit, 0.1f);

    // (1 << 20) + 16 characters of comment make the file just over a mebibyte, too large to be
    // read as a preset.
    std::string tooLarge = "<Orvane_SETTINGS Drive=\"0.9\" Comment=\"";
    tooLarge.append ((1 << 20) + 16, 'x');
    tooLarge += "\"/>";

    const std::pair<const char*, std::string> files[] = {
        { "empty", "" },
        { "no marker", "<Something Drive=\"0.9\"/>" },
        { "foreign tag", "<!-- <Orvane_SETTINGS -->\n<Other Drive=\"0.9\"/>" },
        { "too large", tooLarge },
        { "not UTF-8", "<Orvane_SETTINGS Drive=\"0.9\xff\"/>" },
    };

    for (const auto& [name, content] : files)
    {
        SCOPED_TRACE (name);
        const auto init = presetsFolder().getChildFile ("Init.zvp");
        ASSERT_TRUE (init.replaceWithData (content.data(), content.size()));
        // Each refused Init must leave the level within 1e-4 of an instance with no Init file,
        // showing that none of its values reached the wet paths.
        EXPECT_NEAR (settledWetLevel(), withoutInit, 1.0e-4f);
    }
}

TEST_F (OrvaneAudioProcessorStateTest, ThePictureIndexFollowsChainsAndPillow)
{
    struct Case
    {
        bool chain1, chain2, pillow;
        int index;
    };

    // The single switches give 1 to 3 in the order Chain1, Chain2, Pillow; the pairs give 4 to 6
    // in the same pattern; all three give 7.
    const Case cases[] = { { false, false, false, 0 }, { true, false, false, 1 }, { false, true, false, 2 },
                           { false, false, true, 3 },  { true, true, false, 4 },  { true, false, true, 5 },
                           { false, true, true, 6 },   { true, true, true, 7 } };

    OrvaneAudioProcessor processor;
    for (const auto& c : cases)
    {
        auto xml = processor.createStateXml();
        // The switches are written as 1 or 0 into the current state, so each case changes only
        // these three attributes.
        xml->setAttribute ("Chain1", c.chain1 ? 1 : 0);
        xml->setAttribute ("Chain2", c.chain2 ? 1 : 0);
        xml->setAttribute ("Pillow", c.pillow ? 1 : 0);
        restore (processor, blockFor (*xml));
        // pictureIndex is atomic, so it is read through load.
        EXPECT_EQ (processor.pictureIndex.load(), c.index);
    }
}

TEST_F (OrvaneAudioProcessorStateTest, ClipboardCopyAndPaste)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the system clipboard needs a display (the test script runs the suite under Xvfb)";

    OrvaneAudioProcessor source;
    setEveryParameterOffDefault (source);
    // Bypass is turned off so the paste must change it, since the target starts with Bypass on.
    source.bypass->setValueNotifyingHost (0.0f);
    source.copyStateToClipboard();

    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The copied text carries no lock list, so a paste cannot change the target's locks.
    EXPECT_FALSE (text.contains ("ParameterLock"));

    OrvaneAudioProcessor target;
    // A lock on Drive does not hold back a paste: the target ends equal to the source.
    target.lockedParameterNames = { "Drive" };
    target.pasteStateFromClipboard();
    EXPECT_EQ (target.createStateXml()->toString(), source.createStateXml()->toString());
    EXPECT_FALSE (target.bypass->isOn()); // a paste sets Bypass and locked parameters too

    // Plain text on the clipboard is refused, leaving the state the earlier paste applied.
    juce::SystemClipboard::copyTextToClipboard ("hello");
    target.pasteStateFromClipboard();
    EXPECT_EQ (target.createStateXml()->toString(), source.createStateXml()->toString());
}

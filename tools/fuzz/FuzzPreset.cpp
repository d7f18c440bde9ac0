// libFuzzer target: every input is the content of a preset file, loaded by loadPresetFile from the
// presets folder, and the same text applied as a pasted state. The processor must then
// hold legal parameter values and still write its state.

#include "tools/fuzz/FuzzSession.h"

#include <cstddef>
#include <cstdint>

namespace
{

constexpr const char* presetFileName = "Fuzz.zvp";

std::unique_ptr<FuzzSession> session;
juce::File presetFile;

} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    session = std::make_unique<FuzzSession>();
    presetFile = session->getPresetsFolder().getChildFile (presetFileName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = session->getProcessor();

    if (!presetFile.replaceWithData (data, size))
        std::abort();
    processor.loadPresetFile (presetFile.getFullPathName());
    session->checkProcessor();

    // The way a pasted text arrives: a string made of the bytes, which need not be valid UTF-8.
    processor.applyStateText (
        juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size)));
    session->checkProcessor();
    return 0;
}

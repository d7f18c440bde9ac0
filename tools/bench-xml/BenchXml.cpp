// The cost of a megabyte of XML from outside, by how its names repeat. JUCE keeps every tag and
// attribute name it reads in one process-wide pool, a sorted array that takes each new name by
// insertion, and keeps the names there after the document is gone. So the benchmarks that make new
// names make them new in every iteration, as a host loading one hostile state after another would.
//
// Each document is a root element followed by child elements of attributesPerElement attributes with
// empty values, as many as fit in zarnik::maxOutsideXmlBytes:
// - RepeatedNames: every child carries the same names;
// - DistinctNames: every attribute of the document has a name of its own;
// - NamesAtTheLimit: the children's names cycle through as many new names as the reader accepts in
//   one document (zarnik::maxOutsideXmlNames).
// The reader takes the document alone; the processor takes it as a host state, its root being a
// full state element. The counters "accepted" and "applied" tell whether the last document was
// taken.

#include "framework/core/GlobalSettings.h"
#include "framework/core/OutsideXml.h"
#include "plugin/processor/OrvaneAudioProcessor.h"
#include "tools/bench-common/PrivateUserFolders.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

/** Below the reader's limit of attributes per element. */
constexpr int attributesPerElement = 255;
/** Every name is "n" and this many hex digits, so that all cases have names of the same length. */
constexpr int nameDigits = 8;
constexpr int hexBase = 16;
constexpr int iterations = 5;
constexpr juce::uint32 stateMagicNumber = 0x21324356;
constexpr const char* readerRoot = "<r>";
constexpr const char* readerEnd = "</r>";
constexpr const char* childTag = "e";

enum class Names
{
    repeated,
    distinct,
    atTheLimit
};

/** The first index of the next fresh set of names; 0 up to attributesPerElement are the repeated
    names. Names made from it never repeat in a run. */
std::uint64_t nextFreshName = attributesPerElement;

/** An odd multiplier that scatters consecutive numbers over 32 bits (Knuth's multiplicative hash),
    so that new names land all over the pool's sorted array, not at its end. */
constexpr std::uint64_t scatter = 2654435761u;
constexpr std::uint64_t nameMask = 0xffffffffu;

std::string nameFor (std::uint64_t index)
{
    auto number = (index * scatter) & nameMask;
    std::string digits (nameDigits, '0');
    for (int i = nameDigits; --i >= 0 && number != 0; number /= hexBase)
        digits[static_cast<std::size_t> (i)] = "0123456789abcdef"[number % hexBase];
    return "n" + digits;
}

/** A document of at most zarnik::maxOutsideXmlBytes bytes: start, then child elements, then end.
    Unless names is Names::distinct, the children's names cycle through cycle different names. */
std::string makeDocument (const std::string& start, const std::string& end, Names names, int cycle)
{
    const auto first = names == Names::repeated ? std::uint64_t{ 0 } : nextFreshName;

    std::string text = start;
    std::string element;
    std::uint64_t attribute = 0;
    for (;;)
    {
        element = std::string ("<") + childTag;
        for (int i = 0; i < attributesPerElement; ++i, ++attribute)
        {
            const auto index =
                names == Names::distinct ? attribute : attribute % static_cast<std::uint64_t> (cycle);
            element += " " + nameFor (first + index) + "=\"\"";
        }
        element += "/>";
        if (text.size() + element.size() + end.size() > zarnik::maxOutsideXmlBytes)
            break;
        text += element;
    }

    if (names != Names::repeated)
        nextFreshName += attribute;
    return text + end;
}

/** How many different names the children may use in a document whose root and its attributes
    already use rootNames. */
int childNamesAtTheLimit (int rootNames)
{
    return zarnik::maxOutsideXmlNames - rootNames - 1;
}

int cycleFor (Names names, int rootNames)
{
    return names == Names::atTheLimit ? childNamesAtTheLimit (rootNames) : attributesPerElement;
}

void readerCase (benchmark::State& state, Names names)
{
    constexpr int rootNames = 1;
    bool accepted = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto text = makeDocument (readerRoot, readerEnd, names, cycleFor (names, rootNames));
        state.ResumeTiming();

        const auto xml = zarnik::parseOutsideXml (text.data(), text.size());
        accepted = xml != nullptr;
        benchmark::DoNotOptimize (xml.get());
    }
    state.counters["accepted"] = accepted ? 1 : 0;
}

/** The processor of every processor case (creating one loads the responses); main owns it. */
OrvaneAudioProcessor* processorUnderTest = nullptr;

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

void processorCase (benchmark::State& state, Names names)
{
    auto& processor = *processorUnderTest;
    const auto stateXml = processor.createStateXml();
    stateXml->setAttribute ("Drive", 0.0);
    stateXml->setAttribute ("Preset", "");
    stateXml->setAttribute ("ParameterLock", "");
    const auto rootNames = 1 + stateXml->getNumAttributes();
    const auto element = stateXml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto start = element.substr (0, element.rfind ("/>")) + ">";
    const auto end = "</" + stateXml->getTagName().toStdString() + ">";

    bool applied = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        processor.drive->setValueNotifyingHost (0.5f);
        const auto block = hostStateBlock (makeDocument (start, end, names, cycleFor (names, rootNames)));
        state.ResumeTiming();

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        state.PauseTiming();
        applied = processor.drive->getValue() == 0.0f;
        state.ResumeTiming();
    }
    state.counters["applied"] = applied ? 1 : 0;
}

void setUp (benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations (iterations)->Unit (benchmark::kMillisecond);
}

BENCHMARK_CAPTURE (readerCase, RepeatedNames, Names::repeated)->Apply (setUp);
BENCHMARK_CAPTURE (readerCase, NamesAtTheLimit, Names::atTheLimit)->Apply (setUp);
BENCHMARK_CAPTURE (readerCase, DistinctNames, Names::distinct)->Apply (setUp);
BENCHMARK_CAPTURE (processorCase, RepeatedNames, Names::repeated)->Apply (setUp);
BENCHMARK_CAPTURE (processorCase, NamesAtTheLimit, Names::atTheLimit)->Apply (setUp);
BENCHMARK_CAPTURE (processorCase, DistinctNames, Names::distinct)->Apply (setUp);

} // namespace

int main (int argc, char** argv)
{
    const orvane::bench::PrivateUserFolders folders;
    {
        // No news check in the benchmark's processor.
        zarnik::GlobalSettings store (OrvaneAudioProcessor::productDisplayName,
                                      OrvaneAudioProcessor::makerDisplayName);
        store.loadGlobalSettings (true);
        store.setGlobalInt (zarnik::GlobalSettings::notificationsEnabledKey, 0, true);
    }
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto processor = std::make_unique<OrvaneAudioProcessor>();
    processorUnderTest = processor.get();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    processorUnderTest = nullptr;
    return 0;
}

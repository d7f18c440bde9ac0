/*
 * Builds the CLAP parameter table for a processor and converts between CLAP and JUCE values. The
 * constructor walks the processor's parameters once, giving each an id (an FNV-1a hash of its JUCE
 * parameter ID, or its index), a step count and a slot in entries, while idIndex keeps (id, index)
 * pairs sorted for lookups. getInfo hands the host each entry's address as its cookie, which
 * findEntry later accepts as a shortcut only after checking it against the table. The value
 * functions map stepped parameters to step indices and continuous ones to JUCE's normalised range.
 */
#include "targets/clap/ClapParameterMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace orvane::clap
{

namespace
{

/** Steps above this count are treated as continuous (JUCE's default step count is INT_MAX). */
constexpr int kMaximumSteppedCount = 1 << 16;

// The 32-bit FNV-1a offset basis and prime used by hashParameterId.
constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

juce::String getModulePath (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter)
{
    juce::StringArray names;
    for (const auto* group : processor.getParameterTree().getGroupsForParameter (&parameter))
        names.add (group->getName());
    return names.joinIntoString ("/");
}

} // namespace

ClapParameterMap::ClapParameterMap (juce::AudioProcessor& owner)
    : processor (&owner)
{
    const auto& parameters = owner.getParameters();
    // The table size is known from the processor's list, so entries is allocated once.
    entries.reserve (static_cast<size_t> (parameters.size()));

    std::set<clap_id_t> used;

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];

        // A parameter that is not a HostedAudioProcessorParameter has no string ID and falls back
        // to its index, so its id changes if parameters are reordered.
        clap_id_t id = static_cast<clap_id_t> (i);
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            id = hashParameterId (withId->getParameterID());

        // Collisions are not expected with a few dozen IDs; resolve them deterministically anyway.
        while (id == kClapInvalidId || used.count (id) != 0)
        {
            jassertfalse;
            // Probing upward in list order makes the result depend only on parameter order: if two
            // IDs both hash to 1000, the first keeps 1000 and the second takes 1001 unless that is
            // taken too. The invalid id is skipped the same way.
            ++id;
        }

        used.insert (id);
        // entries keeps the processor's order, so a CLAP index equals the JUCE parameter index.
        entries.push_back ({ parameter, i, id, getStepCount (*parameter) });
        idIndex.emplace_back (id, i);
    }

    // Pairs sort by id first, which findEntry's binary search relies on; ids are unique, so the
    // index never decides the order.
    std::sort (idIndex.begin(), idIndex.end());
}

const ClapParameterMap::Entry* ClapParameterMap::getEntry (int index) const noexcept
{
    if (index < 0 || index >= size())
        return nullptr;
    return &entries[static_cast<size_t> (index)];
}

const ClapParameterMap::Entry* ClapParameterMap::findEntry (clap_id_t id, const void* cookie) const noexcept
{
    // A cookie is only a shortcut: the host hands back what getInfo gave it, or null. Anything else
    // (a pointer into the table but not to the start of an entry, or elsewhere) is never read; the
    // id is looked up instead. The address is compared as a number, as pointers into different
    // objects cannot be compared.
    if (cookie != nullptr && !entries.empty())
    {
        // Comparing integers lets a foreign cookie be rejected without forming a pointer
        // arithmetic result outside the table. A cookie below the table wraps the unsigned offset,
        // but the address >= first test rejects it before the offset is used.
        const auto first = reinterpret_cast<std::uintptr_t> (entries.data());
        const auto address = reinterpret_cast<std::uintptr_t> (cookie);
        const auto offset = address - first;
        if (address >= first && offset % sizeof (Entry) == 0 && offset / sizeof (Entry) < entries.size())
        {
            const auto& candidate = entries[offset / sizeof (Entry)];
            // A cookie that names a different entry is not used; the id must match as well.
            if (candidate.id == id)
                return &candidate;
        }
    }

    // Indices are non-negative, so (id, 0) sorts at or before any pair with that id and
    // lower_bound lands on that id's pair when it exists.
    const auto found = std::lower_bound (idIndex.begin(), idIndex.end(), std::make_pair (id, 0));
    if (found == idIndex.end() || found->first != id)
        return nullptr;
    return &entries[static_cast<size_t> (found->second)];
}

bool ClapParameterMap::getInfo (int index, clap_param_info_t& info) const
{
    const auto* entry = getEntry (index);
    if (entry == nullptr)
        return false;

    auto& parameter = *entry->parameter;
    // Zeroing leaves name and module empty and every flag clear before the bits below are added.
    info = {};
    info.id = entry->id;
    // The cookie is this entry's address, which findEntry recognises later; the const_cast only
    // fits CLAP's field type, and nothing here writes through it.
    info.cookie = const_cast<Entry*> (entry);

    if (parameter.isAutomatable())
        info.flags |= kClapParamIsAutomatable;
    if (entry->steps > 0)
        info.flags |= kClapParamIsStepped;
    // Booleans are stepped but not enums; every other stepped parameter is also flagged as an
    // enum.
    if (entry->steps > 0 && !parameter.isBoolean())
        info.flags |= kClapParamIsEnum;
    if (processor != nullptr && processor->getBypassParameter() == &parameter)
        info.flags |= kClapParamIsBypass;

    // The name is limited to kClapNameSize - 1 characters, and copyToUTF8 is bounded by the buffer
    // size as well.
    parameter.getName (static_cast<int> (kClapNameSize) - 1).copyToUTF8 (info.name, kClapNameSize);
    if (processor != nullptr)
        getModulePath (*processor, parameter).copyToUTF8 (info.module, kClapPathSize);

    info.min_value = 0.0;
    // A stepped parameter's range is its step indices, e.g. 0 .. 4 for 5 steps; a continuous one
    // uses 0 .. 1.
    info.max_value = entry->steps > 0 ? static_cast<double> (entry->steps - 1) : 1.0;
    info.default_value = toClapValue (*entry, parameter.getDefaultValue());
    return true;
}

double ClapParameterMap::toClapValue (const Entry& entry, float normalisedValue) noexcept
{
    // Clamping first keeps the step inside 0 .. steps - 1. Example: 3 steps, normalised 0.6 gives
    // 0.6 * 2 = 1.2, which rounds to step 1.
    const auto normalised = static_cast<double> (juce::jlimit (0.0f, 1.0f, normalisedValue));
    if (entry.steps <= 0)
        return normalised;
    return std::round (normalised * (entry.steps - 1));
}

float ClapParameterMap::toNormalisedValue (const Entry& entry, double clapValue) noexcept
{
    // A NaN or infinite value would not be tamed by jlimit's comparisons, so it becomes 0 before
    // clamping.
    if (!std::isfinite (clapValue))
        clapValue = 0.0;

    if (entry.steps <= 0)
        return static_cast<float> (juce::jlimit (0.0, 1.0, clapValue));

    const auto lastStep = static_cast<double> (entry.steps - 1);
    // Example: 3 steps, CLAP value 1.4 rounds to 1 and gives 1 / 2 = 0.5; a value of -3 clamps to
    // step 0.
    return static_cast<float> (juce::jlimit (0.0, lastStep, std::round (clapValue)) / lastStep);
}

juce::String ClapParameterMap::getTextForClapValue (const Entry& entry, double clapValue)
{
    auto& parameter = *entry.parameter;
    constexpr int kMaximumTextLength = 1024;
    auto text = parameter.getText (toNormalisedValue (entry, clapValue), kMaximumTextLength);
    const auto label = parameter.getLabel();
    // The label follows one space, which getClapValueForText strips again when the text comes
    // back.
    if (label.isNotEmpty())
        text << " " << label;
    return text;
}

double ClapParameterMap::getClapValueForText (const Entry& entry, const juce::String& text)
{
    auto& parameter = *entry.parameter;
    auto trimmed = text.trim();
    const auto label = parameter.getLabel();
    // The match ignores case, so "3 DB" with the label "dB" parses as "3"; text without the label
    // is passed on as it is.
    if (label.isNotEmpty() && trimmed.endsWithIgnoreCase (label))
        trimmed = trimmed.dropLastCharacters (label.length()).trimEnd();

    return toClapValue (entry, parameter.getValueForText (trimmed));
}

clap_id_t ClapParameterMap::hashParameterId (const juce::String& parameterId) noexcept
{
    auto hash = kFnvOffsetBasis;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        // Each byte is XORed in before the multiply, the FNV-1a order, over the ID's raw UTF-8
        // bytes, so the id depends only on the ID string.
        hash ^= static_cast<uint8_t> (*p);
        hash *= kFnvPrime;
    }
    return hash;
}

int ClapParameterMap::getStepCount (const juce::AudioProcessorParameter& parameter) noexcept
{
    if (!parameter.isDiscrete() && !parameter.isBoolean())
        return 0;

    // Booleans count as 2 steps whatever getNumSteps reports.
    const auto steps = parameter.isBoolean() ? 2 : parameter.getNumSteps();
    // A count below 2 or above kMaximumSteppedCount yields 0 (continuous), so JUCE's default
    // INT_MAX is never reported as a huge enum.
    return (steps >= 2 && steps <= kMaximumSteppedCount) ? steps : 0;
}

} // namespace orvane::clap

#pragma once

#include "targets/clap/abi/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orvane::clap
{

/**
    The CLAP view of a processor's parameters: stable ids, descriptions, and the conversion between
    CLAP values and JUCE's normalised values.

    Ids are the 32-bit FNV-1a hash of the JUCE parameter ID, so they survive reordering and stay the
    same across versions as long as the parameter ID does; a parameter without an ID uses its index.
    A hash collision (or the reserved invalid id) moves to the next free id in list order.

    Values: a discrete or boolean parameter is stepped and its CLAP value is the step index
    0 .. steps - 1; every other parameter's CLAP value is JUCE's normalised value 0 .. 1, so the host's
    automation curve follows the parameter's own mapping and round trips are exact.

    Built once on the main thread (it allocates); the lookups and conversions are noexcept, do not
    allocate and may run on any thread.
*/
class ClapParameterMap
{
public:
    /** One parameter's CLAP description. */
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        int index = 0;
        clap_id_t id = kClapInvalidId;
        /** Steps of a stepped parameter (at least 2), or 0 for a continuous one. */
        int steps = 0;
    };

    ClapParameterMap() = default;

    /** Describes every parameter of @p processor, in the processor's order. Main thread. */
    explicit ClapParameterMap (juce::AudioProcessor& processor);

    /** The number of parameters. */
    int size() const noexcept { return static_cast<int> (entries.size()); }

    /** The entry at @p index (0 .. size() - 1), or nullptr. */
    const Entry* getEntry (int index) const noexcept;

    /** The entry with CLAP id @p id, or nullptr. @p cookie, when it is exactly the address of an
        entry this map handed out in getInfo and that entry has @p id, is used without a search;
        any other cookie (null, misaligned, elsewhere, another entry's) is never read through, and
        the id is looked up instead. */
    const Entry* findEntry (clap_id_t id, const void* cookie = nullptr) const noexcept;

    /** Fills @p info for the parameter at @p index. Returns false for an index out of range. */
    bool getInfo (int index, clap_param_info_t& info) const;

    /** CLAP value of @p entry for JUCE's normalised @p normalisedValue. */
    static double toClapValue (const Entry& entry, float normalisedValue) noexcept;

    /** JUCE's normalised value of @p entry for @p clapValue, clamped into range. */
    static float toNormalisedValue (const Entry& entry, double clapValue) noexcept;

    /** The parameter's text for @p clapValue, with its label appended after a space. */
    static juce::String getTextForClapValue (const Entry& entry, double clapValue);

    /** The CLAP value for @p text (a label at its end is ignored). */
    static double getClapValueForText (const Entry& entry, const juce::String& text);

    /** The stable id for a JUCE parameter ID (before collision handling). */
    static clap_id_t hashParameterId (const juce::String& parameterId) noexcept;

private:
    /** Number of steps of a stepped parameter, or 0 when it is continuous. */
    static int getStepCount (const juce::AudioProcessorParameter& parameter) noexcept;

    juce::AudioProcessor* processor = nullptr;
    std::vector<Entry> entries;
    /** (id, index) pairs sorted by id for lookups. */
    std::vector<std::pair<clap_id_t, int>> idIndex;
};

} // namespace orvane::clap

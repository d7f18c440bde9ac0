/*
 * Converts "Trip Speed" values to and from display text. toText shows a division name when sync is
 * on and the value falls in a division, and otherwise a rate from toHz. fromText inverts the rate,
 * or looks up a division by its exact name.
 */
#include "plugin/processor/TripSpeedText.h"

#include <cmath>

namespace TripSpeedText
{
namespace
{

// ln (20 Hz / 0.01 Hz) and ln (0.01 Hz): the free rate is exp (rateSpan * v + lowestRateLog).
constexpr float rateSpan = 7.6009026f;
constexpr float lowestRateLog = -4.6051702f;
constexpr double lowestRateHz = 0.01;
constexpr float twoDecimalsBelowHz = 10.0f;
constexpr float divisionStep = 0.05f;
constexpr float unknownDivisionValue = 0.3f;

} // namespace

const juce::StringArray& getDivisionNames()
{
    static const juce::StringArray names{
        "16 BARS", "8 BARS", "4 BARS", "3 BARS", "2 BARS", "1 BAR", "1/2D", "1/1T",  "1/2",   "1/4D", "1/2T",
        "1/4",     "1/8D",   "1/4T",   "1/8",    "1/16D",  "1/8T",  "1/16", "1/32D", "1/16T", "1/32"
    };
    return names;
}

float toHz (float value) noexcept
{
    return std::exp (rateSpan * value + lowestRateLog);
}

juce::String toText (float value, bool syncOn)
{
    if (syncOn && std::isfinite (value))
    {
        // This truncates 20 v: 0.26 gives k = 5, "1 BAR". A k outside 0..20, or a non-finite
        // value, shows a rate instead.
        const auto k = static_cast<int> (static_cast<float> (numDivisions - 1) * value);
        if (k >= 0 && k < numDivisions)
            return getDivisionNames()[k];
    }

    const auto hz = toHz (value);
    // NaN and any rate not above 0.01 Hz all read "0.01 Hz".
    if (!(static_cast<double> (hz) > lowestRateHz))
        return juce::String (lowestRateHz, 2) + " Hz";
    if (hz < twoDecimalsBelowHz)
        return juce::String (hz, 2) + " Hz";
    return juce::String (hz, 1) + " Hz";
}

float fromText (const juce::String& text, bool syncOn)
{
    if (!syncOn)
    {
        const auto hz = text.getFloatValue();
        if (!(hz > 0.0f))
            return 0.0f;
        // This is the inverse of toHz: "1" gives about 0.606.
        return (std::log (hz) - lowestRateLog) / rateSpan;
    }

    static const juce::StringArray shortBars{ "16", "8", "4", "3", "2" };

    // The match is exact and case-sensitive; shortBars shares the first five indices of the names.
    auto k = getDivisionNames().indexOf (text);
    if (k < 0)
        k = shortBars.indexOf (text);
    if (k < 0 && (text == "1/1" || text == "1"))
        k = getDivisionNames().indexOf ("1 BAR");

    return k < 0 ? unknownDivisionValue : static_cast<float> (k) * divisionStep;
}

} // namespace TripSpeedText

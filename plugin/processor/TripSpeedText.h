#pragma once

#include <juce_core/juce_core.h>

/**
    The texts of the "Trip Speed" parameter.

    With "Trip Sync" off, the normalised value v maps exponentially to a rate between 0.01 Hz (v = 0)
    and 20 Hz (v = 1). With "Trip Sync" on, v selects one of 21 tempo divisions, k = (int) (20 v),
    from "16 BARS" to "1/32". Both functions are pure and safe on any thread.
*/
namespace TripSpeedText
{

/** Number of tempo divisions offered with "Trip Sync" on. */
inline constexpr int numDivisions = 21;

/** The division names, slowest first; index k belongs to the normalised value k / 20. */
const juce::StringArray& getDivisionNames();

/** Rate in Hz of the free-running Trip LFOs for a normalised "Trip Speed" value. */
float toHz (float value) noexcept;

/** Display text of a "Trip Speed" value: a division name with sync on, otherwise a rate in Hz. */
juce::String toText (float value, bool syncOn);

/** Value for a typed text. With sync on, an unknown division gives 0.3; with sync off, a rate in Hz
    (anything not above 0 gives 0; the result is not clamped to 0..1). */
float fromText (const juce::String& text, bool syncOn);

} // namespace TripSpeedText

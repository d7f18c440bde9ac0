#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvane::host
{

/**
    Parameter automation for an offline render: per parameter, a list of points (time in seconds,
    normalised value 0..1). Between two points the value moves linearly; before the first point it
    is the first point's value and after the last point the last point's value.

    Plain value type, no threads.
*/
class ParameterAutomation
{
public:
    struct Point
    {
        double seconds = 0.0;
        float value = 0.0f;
    };

    struct Lane
    {
        int parameterIndex = -1;
        std::vector<Point> points;
    };

    /** Parses "t:v,t:v,..." (seconds : normalised value). Times must be finite and not negative,
        values within 0..1; the points may come in any order. Returns nothing and sets error on a
        malformed list. */
    static std::optional<std::vector<Point>> parsePoints (const juce::String& text, juce::String& error);

    /** Parses a normalised parameter value: a number from 0 to 1, nothing else. */
    static std::optional<float> parseValue (const juce::String& text);

    /** The value of a list of points sorted by time at the given time. The list must not be empty. */
    static float valueAt (const std::vector<Point>& sortedPoints, double seconds) noexcept;

    /** Adds a lane (its points are sorted by time here). A second lane for the same parameter
        replaces the first. Empty point lists are ignored. */
    void addLane (int parameterIndex, std::vector<Point> points);

    const std::vector<Lane>& getLanes() const noexcept { return lanes; }

private:
    std::vector<Lane> lanes;
};

} // namespace orvane::host

/*
 * Parses automation text into points, keeps one time-sorted lane per parameter, and interpolates a
 * lane's value at a given time. addLane does the sorting that valueAt relies on; parsePoints keeps
 * the points in the order given.
 */
#include "tools/host/ParameterAutomation.h"

#include <algorithm>
#include <cmath>

namespace orvane::host
{

namespace
{
/** Parses a whole string as a finite number; std::nullopt for anything else. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || !std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace

std::optional<float> ParameterAutomation::parseValue (const juce::String& text)
{
    const auto value = parseNumber (text);
    // Both bounds are included, so "0" and "1" pass and "1.5" gives nothing.
    if (!value.has_value() || *value < 0.0 || *value > 1.0)
        return std::nullopt;

    return (float)*value;
}

std::optional<std::vector<ParameterAutomation::Point>>
ParameterAutomation::parsePoints (const juce::String& text, juce::String& error)
{
    std::vector<Point> points;

    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
    {
        const auto colon = item.indexOfChar (':');
        // An item without ':' gives nothing for both halves. At first the value is checked only as
        // a number, so the errors can tell a bad format from a bad range.
        const auto seconds = colon < 0 ? std::nullopt : parseNumber (item.substring (0, colon));
        const auto value = colon < 0 ? std::nullopt : parseNumber (item.substring (colon + 1));

        if (!seconds.has_value() || !value.has_value())
        {
            error = "automation point \"" + item + "\" is not seconds:value";
            return std::nullopt;
        }

        if (*seconds < 0.0)
        {
            error = "automation point \"" + item + "\" lies before 0 s";
            return std::nullopt;
        }

        // The value text is parsed again through parseValue for the 0..1 check; "2:1.5" has valid
        // numbers but fails here.
        const auto normalised = parseValue (item.substring (colon + 1));
        if (!normalised.has_value())
        {
            error = "automation value in \"" + item + "\" is outside 0..1";
            return std::nullopt;
        }

        points.push_back ({ *seconds, *normalised });
    }

    // A text with no items gives no points and is reported rather than producing an empty lane.
    if (points.empty())
    {
        error = "no automation points in \"" + text + "\"";
        return std::nullopt;
    }

    return points;
}

float ParameterAutomation::valueAt (const std::vector<Point>& sortedPoints, double seconds) noexcept
{
    jassert (!sortedPoints.empty());

    // upper_bound finds the first point strictly after the time. With duplicate times the last of
    // them becomes before, and span is always above 0.
    const auto after = std::upper_bound (sortedPoints.begin(), sortedPoints.end(), seconds,
                                         [] (double t, const Point& p) { return t < p.seconds; });

    // With points 0:0 and 2:1, at 0.5 s after is the second point, the fraction is 0.25 and the
    // value 0.25. At 3 s after is end, so the value is 1.
    if (after == sortedPoints.begin())
        return sortedPoints.front().value;

    if (after == sortedPoints.end())
        return sortedPoints.back().value;

    const auto& before = *(after - 1);
    const auto span = after->seconds - before.seconds;
    const auto fraction = (float)((seconds - before.seconds) / span);
    return before.value + fraction * (after->value - before.value);
}

void ParameterAutomation::addLane (int parameterIndex, std::vector<Point> points)
{
    if (points.empty())
        return;

    // stable_sort keeps points with equal times in their given order, which decides which of them
    // valueAt uses at a jump.
    std::stable_sort (points.begin(), points.end(),
                      [] (const Point& a, const Point& b) { return a.seconds < b.seconds; });

    // Removing an old lane and appending the new one moves a replaced parameter to the end of the
    // list.
    lanes.erase (std::remove_if (lanes.begin(), lanes.end(),
                                 [parameterIndex] (const Lane& lane)
                                 { return lane.parameterIndex == parameterIndex; }),
                 lanes.end());
    lanes.push_back ({ parameterIndex, std::move (points) });
}

} // namespace orvane::host

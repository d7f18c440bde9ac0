#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarnik
{

/**
    The items of a value box or an image box: names in the order the list shows them, the id of
    each, the places of separators and the selected item, with the mapping between items, menu
    results and the value of the box's internal slider.

    Each item stands for a value index. With a first id of -1 the value index of an item is its
    position; otherwise ids[position] is. The list menu gives the item at a position the id
    (value index + 1). The slider's value for value index v of n is 1 - v / (n - 1), so the first
    value is 1 and the last 0 (1 when there is only one), where n, the item count of the value
    mapping, covers every position and every id.

    Message thread only; a plain value type.
*/
class BoxItemList
{
public:
    /** Replaces the items and selects none. An empty ids array makes an empty list menu. */
    void setItems (const juce::StringArray& names, const juce::Array<int>& ids,
                   const juce::Array<int>& separatorsBefore);

    /** The item count of the value mapping (the length of the values list). */
    int getCount() const noexcept { return values.size(); }

    /** How many names the list shows. */
    int getNumNames() const noexcept { return names.size(); }

    /** The name at a position, or an empty string. */
    juce::String getName (int position) const { return names[position]; }

    /** Adds the items to menu, the selected one ticked, each separator before its item. */
    void fillMenu (juce::PopupMenu& menu) const;

    /** The value index that a menu result r (not 0) stands for: r - 1, at most count - 1. */
    int valueIndexForResult (int result) const noexcept;

    /** The position of the item that stands for a value index, or -1. */
    int positionOf (int valueIndex) const;

    /** The slider value of a value index. */
    double sliderValueFor (int valueIndex) const;

    /** The value index that a slider value falls on: truncate ((1 - value) * (count - 1)). */
    int valueIndexForSlider (double sliderValue) const noexcept;

    /** Position of the selected item, -1 for none. */
    int selectedIndex = -1;

private:
    bool idsArePositions() const { return !ids.isEmpty() && ids.getFirst() == -1; }

    juce::StringArray names;
    juce::Array<double> values;
    juce::Array<int> ids;
    juce::Array<int> separators;
};

} // namespace zarnik

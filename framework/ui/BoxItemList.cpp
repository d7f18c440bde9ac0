/*
 * Maps a list of named items onto popup-menu ids and slider values. Menu ids are the item's
 * position or id plus one, and each value index maps to a slider value spread evenly from 1 down
 * to 0. setItems() fills the tables and clears the selection, so it comes before the lookups.
 */
#include "framework/ui/BoxItemList.h"

namespace zarnik
{

void BoxItemList::setItems (const juce::StringArray& itemNames, const juce::Array<int>& itemIds,
                            const juce::Array<int>& separatorsBefore)
{
    names = itemNames;
    ids = itemIds;
    separators = separatorsBefore;
    selectedIndex = -1;

    int count = names.size();
    // The value table grows to the largest id plus one, so that every id has a slot.
    if (!idsArePositions())
        for (const int id : ids)
            count = juce::jmax (count, id + 1);

    values.clearQuick();
    // Example: count 5 gives 1, 0.75, 0.5, 0.25, 0, and a count of 1 gives the single value 1.
    for (int index = 0; index < count; ++index)
        values.add (count > 1 ? 1.0 - index / static_cast<double> (count - 1) : 1.0);
}

void BoxItemList::fillMenu (juce::PopupMenu& menu) const
{
    if (ids.isEmpty())
        return;

    for (int position = 0; position < names.size(); ++position)
    {
        if (separators.contains (position))
            menu.addSeparator();
        // An item past the end of the ids gets ids[position] = 0, so menu id 1.
        const int menuId = (idsArePositions() ? position : ids[position]) + 1;
        menu.addItem (menuId, names[position], true, position == selectedIndex);
    }
}

int BoxItemList::valueIndexForResult (int result) const noexcept
{
    // Menu results are value index plus one, clamped to the last index. Result 0 gives -1.
    return juce::jmin (result - 1, getCount() - 1);
}

int BoxItemList::positionOf (int valueIndex) const
{
    if (idsArePositions())
        return juce::isPositiveAndBelow (valueIndex, names.size()) ? valueIndex : -1;
    return ids.indexOf (valueIndex);
}

double BoxItemList::sliderValueFor (int valueIndex) const
{
    return values[juce::jlimit (0, juce::jmax (getCount() - 1, 0), valueIndex)];
}

int BoxItemList::valueIndexForSlider (double sliderValue) const noexcept
{
    if (getCount() <= 1)
        return 0;
    // Example: count 5 and slider 0.3 give (0.7 x 4) = 2.8, truncated to 2.
    const auto index = static_cast<int> ((1.0 - sliderValue) * (getCount() - 1));
    return juce::jlimit (0, getCount() - 1, index);
}

} // namespace zarnik

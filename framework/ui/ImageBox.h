#pragma once

#include "framework/ui/detail/ItemBoxBase.h"

namespace zarnik
{

/**
    A picture of the chosen item that opens a list of the items when clicked, with a lock mark and
    a "Parameter Lock" menu.

    A left press opens the list; a right press or Ctrl-press opens the lock menu when the box is
    lockable or random-lockable (neither is set at first). The wheel moves an internal slider (never
    shown, velocity-based) and selects the item its value falls on, except for 50 ms after a
    choice from the list. A selection is announced with a change message; getValue then gives the
    new value, 1 for the first item down to 0 for the last. The lock menu sends the ControlMenu
    messages to the action listeners.

    Message thread only.
*/
class ImageBox : public detail::ItemBoxBase
{
public:
    static constexpr double sliderInterval = 0.01;

    ImageBox();
    /** Releases the pictures; the base clears the look and feel of the box and its menus. */
    ~ImageBox() override;

    /** Replaces the items and their pictures (one per name, in the same order) and rebuilds the
        list; nothing is selected. ids as in BoxItemList: {-1} numbers the items by position. */
    void setItems (const juce::StringArray& names, const juce::Array<juce::Image>& pictures,
                   const juce::Array<int>& ids = { -1 });

    /** The picture the box shows. */
    juce::Image getShownImage() const { return imageView.getImage(); }

    void resized() override;

    /** Keep the picture as it is when the selection changes. */
    bool hideImage = false;

private:
    void showSelectedItem() override;

    juce::Array<juce::Image> itemImages;
    juce::ImageComponent imageView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageBox)
};

} // namespace zarnik

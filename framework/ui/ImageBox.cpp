/*
 * Shows the picture of the selected item over the whole box, while the base handles clicks, the
 * wheel and selection.
 */
#include "framework/ui/ImageBox.h"

namespace zarnik
{

ImageBox::ImageBox()
    : ItemBoxBase ({ sliderInterval, true, juce::sendNotificationAsync })
{
    imageView.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (imageView);
}

ImageBox::~ImageBox()
{
    imageView.setImage ({});
    itemImages.clear();
}

void ImageBox::setItems (const juce::StringArray& names, const juce::Array<juce::Image>& pictures,
                         const juce::Array<int>& ids)
{
    // Stored before the base rebuilds the list, so a showSelectedItem call that follows reads the
    // new pictures.
    itemImages = pictures;
    replaceItems (names, ids, {});
}

void ImageBox::showSelectedItem()
{
    if (!hideImage)
        imageView.setImage (itemImages[getItems().selectedIndex]);
}

void ImageBox::resized()
{
    imageView.setBounds (getLocalBounds());
}

} // namespace zarnik

/*
 * Builds the lock part of the boxes' context menus with recoloured embedded icons, decodes and
 * places the lock mark, and reads presses for the left-handed option. readPress, isMenuPress and
 * withModifiers work on modifiers alone, so a press can be remapped, then tested or put back into
 * a copy of its event.
 */
#include "framework/ui/BoxLockMenu.h"

#include "framework/core/EmbeddedResources.h"

namespace zarnik
{

namespace
{

// Null when the data does not decode, returned as it is; otherwise black parts are repainted in
// colour so the icon matches the menu.
std::unique_ptr<juce::Drawable> makeIcon (const char* data, int size, juce::Colour colour)
{
    auto icon = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}

} // namespace

void BoxLockMenu::addItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
{
    // Only the item that changes the current state is shown; its id (lockItemId or unlockItemId)
    // tells the caller which one was chosen.
    if (locked)
        menu.addItem (
            unlockItemId, "Unlock", true, false,
            makeIcon (EmbeddedResources::locksolid_svg, EmbeddedResources::locksolid_svgSize, iconColour));
    else
        menu.addItem (lockItemId, "Lock", true, false,
                      makeIcon (EmbeddedResources::unlocksolid_svg, EmbeddedResources::unlocksolid_svgSize,
                                iconColour));
    menu.addSeparator();
    menu.addItem (lockAllItemId, "Lock All");
    menu.addItem (unlockAllItemId, "Unlock All");
}

juce::Image BoxLockMenu::loadLockImage()
{
    return juce::ImageFileFormat::loadFrom (EmbeddedResources::lock_png,
                                            static_cast<size_t> (EmbeddedResources::lock_pngSize));
}

void BoxLockMenu::setUpMark (juce::Component& owner, juce::ImageComponent& mark, const juce::Image& image)
{
    mark.setImage (image);
    mark.setBounds (markInset, markInset, markSize, markSize);
    // Clicks pass through to owner; addChildComponent leaves the mark hidden until the owner shows
    // it.
    mark.setInterceptsMouseClicks (false, false);
    mark.setAlwaysOnTop (true);
    owner.addChildComponent (mark);
}

juce::ModifierKeys BoxLockMenu::readPress (juce::ModifierKeys modifiers, bool leftHanded) noexcept
{
    if (!leftHanded)
        return modifiers;
    // A right press gets the left-button flag; a left press, or one with no button, gets the
    // right-button flag. Shift, Ctrl and the other keys stay.
    const auto button = modifiers.isRightButtonDown() ? juce::ModifierKeys::leftButtonModifier
                                                      : juce::ModifierKeys::rightButtonModifier;
    return modifiers.withoutMouseButtons().withFlags (button);
}

juce::MouseEvent BoxLockMenu::withModifiers (const juce::MouseEvent& event,
                                             juce::ModifierKeys modifiers) noexcept
{
    // Every field comes from event except the modifiers; the click count and drag flag are read
    // through their accessors.
    return { event.source,
             event.position,
             modifiers,
             event.pressure,
             event.orientation,
             event.rotation,
             event.tiltX,
             event.tiltY,
             event.eventComponent,
             event.originalComponent,
             event.eventTime,
             event.mouseDownPosition,
             event.mouseDownTime,
             event.getNumberOfClicks(),
             event.mouseWasDraggedSinceMouseDown() };
}

bool BoxLockMenu::isMenuPress (juce::ModifierKeys modifiers) noexcept
{
    return modifiers.isRightButtonDown() || modifiers.isCtrlDown();
}

} // namespace zarnik

#include "framework/ui/ControlMenu.h"

#include "framework/core/EmbeddedResources.h"

namespace zarnik::ControlMenu
{

namespace
{
std::unique_ptr<juce::Drawable> makeIcon (const char* svg, int size, juce::Colour colour)
{
    auto icon = juce::Drawable::createFromImageData (svg, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
{
    if (locked)
        menu.addItem (
            unlockItem, "Unlock", true, false,
            makeIcon (EmbeddedResources::locksolid_svg, EmbeddedResources::locksolid_svgSize, iconColour));
    else
        menu.addItem (lockItem, "Lock", true, false,
                      makeIcon (EmbeddedResources::unlocksolid_svg, EmbeddedResources::unlocksolid_svgSize,
                                iconColour));

    menu.addSeparator();
    menu.addItem (lockAllItem, "Lock All");
    menu.addItem (unlockAllItem, "Unlock All");
}

void showAsync (juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> onResult)
{
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&target).withMousePosition().withStandardItemHeight (
            itemHeight);

    menu.showMenuAsync (options,
                        [safeTarget = juce::Component::SafePointer<juce::Component> (&target),
                         onResult = std::move (onResult)] (int result)
                        {
                            if (result != 0 && safeTarget != nullptr)
                                onResult (result);
                        });
}

juce::ModifierKeys forHand (juce::ModifierKeys modifiers, bool leftHandedMouse)
{
    if (!leftHandedMouse)
        return modifiers;

    constexpr int buttonFlags = juce::ModifierKeys::allMouseButtonModifiers;
    const int keys = modifiers.getRawFlags() & ~buttonFlags;
    return juce::ModifierKeys (keys |
                               (modifiers.isRightButtonDown() ? juce::ModifierKeys::leftButtonModifier
                                                              : juce::ModifierKeys::rightButtonModifier));
}

juce::Image loadLockImage()
{
    return juce::ImageFileFormat::loadFrom (EmbeddedResources::lock_png,
                                            static_cast<size_t> (EmbeddedResources::lock_pngSize));
}

void updateLockMark (juce::Component& mark, const juce::Component& control, bool locked)
{
    mark.setVisible (control.isVisible() && locked);
}

} // namespace zarnik::ControlMenu

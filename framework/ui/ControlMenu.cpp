/*
 * Free functions the lockable controls share: lock items whose ids are offset from a chosen first
 * id, the mapping of a chosen id back to a lock change and an action message, asynchronous menus,
 * left-handed press reading and the lock mark. addLockItems and applyLockResult must be given the
 * same firstId, since both derive the four ids from it. showAsync forwards a result only while its
 * target exists, so a callback may use the target.
 */
#include "framework/ui/ControlMenu.h"

#include "framework/core/EmbeddedResources.h"

namespace zarnik::ControlMenu
{

namespace
{
// Null when the data does not decode; otherwise black parts are repainted in colour to match the
// menu.
std::unique_ptr<juce::Drawable> makeIcon (const char* svg, int size, juce::Colour colour)
{
    auto icon = juce::Drawable::createFromImageData (svg, static_cast<size_t> (size));
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour, int firstId)
{
    // The ids keep the enum's spacing from firstId: with firstId 5 (boxLockItem), Unlock is 6,
    // Lock All 7 and Unlock All 8.
    const int unlockId = firstId + (unlockItem - lockItem);
    const int lockAllId = firstId + (lockAllItem - lockItem);
    const int unlockAllId = firstId + (unlockAllItem - lockItem);

    if (locked)
        menu.addItem (
            unlockId, "Unlock", true, false,
            makeIcon (EmbeddedResources::locksolid_svg, EmbeddedResources::locksolid_svgSize, iconColour));
    else
        menu.addItem (firstId, "Lock", true, false,
                      makeIcon (EmbeddedResources::unlocksolid_svg, EmbeddedResources::unlocksolid_svgSize,
                                iconColour));

    menu.addSeparator();
    menu.addItem (lockAllId, "Lock All");
    menu.addItem (unlockAllId, "Unlock All");
}

void applyLockResult (int result, juce::ActionBroadcaster& broadcaster,
                      const std::function<void (bool)>& setLocked, int firstId)
{
    // Maps result back onto the ItemId range: with firstId 5, result 7 gives 7 - 5 + 1 = 3,
    // lockAllItem. Any other result, including editValueItem with the default firstId, falls to
    // default.
    switch (result - firstId + lockItem)
    {
    case lockItem:
    case unlockItem:
        // The Lock item carries firstId, so Lock passes true and Unlock false; the flag is set
        // before the message goes out, so the receiver reads the new state.
        setLocked (result == firstId);
        broadcaster.sendActionMessage (lockUpdateMessage);
        break;
    case lockAllItem:
        broadcaster.sendActionMessage (lockAllMessage);
        break;
    case unlockAllItem:
        broadcaster.sendActionMessage (unlockAllMessage);
        break;
    default:
        break;
    }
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
                            // Result 0 is a dismissed menu; the SafePointer becomes null once
                            // target is deleted, dropping a late choice.
                            if (result != 0 && safeTarget != nullptr)
                                onResult (result);
                        });
}

juce::ModifierKeys forHand (juce::ModifierKeys modifiers, bool leftHandedMouse) noexcept
{
    if (!leftHandedMouse)
        return modifiers;

    // A right press becomes a left press; a left press, or one with no button, becomes a right
    // press, with the keys kept.
    const auto button = modifiers.isRightButtonDown() ? juce::ModifierKeys::leftButtonModifier
                                                      : juce::ModifierKeys::rightButtonModifier;
    return modifiers.withoutMouseButtons().withFlags (button);
}

bool isMenuPress (juce::ModifierKeys modifiers) noexcept
{
    return modifiers.isRightButtonDown() || modifiers.isCtrlDown();
}

juce::MouseEvent withModifiers (const juce::MouseEvent& event, juce::ModifierKeys modifiers) noexcept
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

juce::Image loadLockImage()
{
    return juce::ImageFileFormat::loadFrom (EmbeddedResources::lock_png,
                                            static_cast<size_t> (EmbeddedResources::lock_pngSize));
}

void setUpLockMark (juce::Component& owner, juce::ImageComponent& mark, const juce::Image& image)
{
    constexpr int markInset = 2;
    constexpr int markSize = 13;
    mark.setImage (image);
    mark.setBounds (markInset, markInset, markSize, markSize);
    // Clicks pass through to owner; addChildComponent leaves the mark hidden until updateLockMark
    // shows it.
    mark.setInterceptsMouseClicks (false, false);
    mark.setAlwaysOnTop (true);
    owner.addChildComponent (mark);
}

void updateLockMark (juce::Component& mark, const juce::Component& control, bool locked)
{
    // A locked control that is hidden keeps its mark hidden too.
    mark.setVisible (control.isVisible() && locked);
}

} // namespace zarnik::ControlMenu

#pragma once

#include "framework/core/ZarnikParameterChoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarnik
{

/**
    A combo box for a choice parameter, with a lock mark and lock menu, optional stepping arrows and
    one optional picture per item.

    A left press opens the list, or with arrows steps to the neighbouring enabled item (wrapping
    round; with excludeLastFromArrows the last item is left out). A right press or Ctrl-press opens
    the lock menu when the box is lockable. Steps are applied at most every stepIntervalMs: a step
    that comes sooner is applied when that time is up. While a step or the list is recent, the box
    does not follow its parameter (updateFromParameter without force).

    Selection changes reach the combo-box listeners as juce::ComboBox sends them; the lock menu sends
    the lock messages of ControlMenu to the action listeners.

    Message thread only.
*/
class ZarnikBox : public juce::ComboBox, public juce::ActionBroadcaster, public juce::MultiTimer
{
public:
    /** Timers of the box, by id. */
    enum TimerId
    {
        arrowFadeTimer = 0,    ///< dims the arrows again after a step
        listOpenTimer = 1,     ///< watches the open list
        holdTimer = 2,         ///< holds parameter updates back after a step or the list
        stepAppliedTimer = 10, ///< runs for stepIntervalMs after a step was applied
        pendingStepTimer = 11  ///< applies a step that came too soon
    };

    static constexpr int arrowFadeMs = 250;
    static constexpr int listWatchMs = 100;
    static constexpr int holdAfterStepMs = 1000;
    static constexpr int holdAfterListMs = 50;
    static constexpr int stepIntervalMs = 100;
    static constexpr int arrowFadeInOutMs = 70;
    static constexpr float arrowRestingAlpha = 0.42f;
    static constexpr float arrowSteppedAlpha = 0.9f;

    ZarnikBox();
    /** Clears the look and feel of the box and its menu and drops the arrows. */
    ~ZarnikBox() override;

    /** Binds the box to parameter (not owned; may be null) and places it; shows the parameter's
        choice, makes the box lockable, and shows the item pictures when items with pictures were
        added before. */
    void setup (ZarnikParameterChoice* parameter, int x, int y, int width, int height);

    /** Adds either listener when not null. A juce::ComboBoxParameterAttachment made on the box
        connects itself to the box and the parameter and needs no call here. */
    void attach (juce::ComboBox::Listener* comboBoxListener, juce::ActionListener* actionListener);

    /** Removes every item and picture. */
    void clearItems (juce::NotificationType notification);

    /** Adds an item with its picture (ignored when not valid); excludeLast of the last call decides
        whether the arrows skip the last item. */
    void addItem (const juce::String& text, int itemId, const juce::Image& image = {},
                  bool excludeLast = false);

    /** Selects the parameter's choice (item id = index + 1) without notification. Unless force,
        nothing happens while a step or the list is recent or the list is open. */
    void updateFromParameter (bool force);

    /** The parameter's normalised value for the selected item; 0 without a parameter. */
    float getNormalisedValue() const;

    /** Turns the stepping arrows on or off. threeZones: a press in the left fifth steps back, in the
        right fifth forward and between them opens the list (otherwise the halves step). size: side of
        the arrows' squares in pixels, -1 for the box height less 8. */
    void setArrows (bool enabled, bool useThreeZones, int size);

    /** Distance of the arrows from the sides, in pixels; places them again. */
    void setArrowInset (int inset);

    /** Style 4 decodes the lock picture again; every style then shows it in the mark. */
    void setLockIconStyle (int style);

    void setTextHeight (float height);
    float getTextHeight() const noexcept { return textHeight; }

    /** The lock mark, a child of the box shown while the box is visible and locked. */
    const juce::ImageComponent& getLockMark() const noexcept { return lockIcon; }

    /** Builds the lock menu afresh and returns it. */
    juce::PopupMenu& buildContextMenu();

    /** Applies a lock menu result (ControlMenu box ids); others are ignored. */
    void contextMenuResult (int result);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;
    void timerCallback (int timerId) override;

    //==============================================================================
    /** Swap the left and right mouse buttons. */
    bool leftHandedMouse = false;
    /** The lock menu is offered. */
    bool lockable = false;
    /** The parameter is locked. */
    bool locked = false;
    /** Locking also keeps the randomizer away. */
    bool randomLockable = false;
    /** The randomizer leaves this box alone. */
    bool randomLocked = false;

private:
    enum class Direction
    {
        backward,
        forward
    };

    void step (Direction direction);
    int firstStepTarget (Direction direction) const;
    int advance (int index, Direction direction) const;
    void selectAfterStep (int index);
    void showSelectedImage();
    void applyMarkVisibility();
    void placeArrows();
    void fadeArrows (float alpha);
    void showHiddenArrows();
    static void contextMenuFinished (int result, ZarnikBox* box);

    juce::ImageComponent lockIcon;
    juce::Image lockImage;
    juce::PopupMenu contextMenu;
    float textHeight = 14.0f;
    bool excludeLastFromArrows = false;
    int pendingIndex = 1;
    juce::Array<juce::Image> itemImages;
    juce::ImageComponent imageView;
    bool showImages = false;
    std::unique_ptr<juce::Drawable> leftArrow, rightArrow;
    bool arrowsEnabled = false;
    bool threeZones = false;
    int arrowSize = 20;
    int arrowInset = 0;
    juce::ComponentAnimator animator;
    int lastAppliedId = -1;
    ZarnikParameterChoice* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikBox)
};

} // namespace zarnik

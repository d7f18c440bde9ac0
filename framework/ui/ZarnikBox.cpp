/*
 * Gives a juce::ComboBox the behaviour of a choice parameter's box: it follows the parameter
 * unless a step or the list is recent, offers a lock menu built by ControlMenu, steps with fading
 * arrows, and shows one picture per item. mouseDown sends a press to the lock menu, to step, or to
 * the ordinary list. step limits how often a selection is applied, using stepAppliedTimer and
 * pendingStepTimer and sharing pendingIndex with updateFromParameter and timerCallback. Whether
 * each timer is running is the state that updateFromParameter and firstStepTarget read, and
 * timerCallback ends each window. Pictures appear only when items with pictures are added before
 * setup.
 */
#include "framework/ui/ZarnikBox.h"

#include "framework/core/EmbeddedResources.h"
#include "framework/ui/ControlMenu.h"

namespace zarnik
{

namespace
{

constexpr int arrowHeightMargin = 8; // an arrow of size -1 is this much lower than the box
constexpr int zoneCount = 5;         // with three zones, each arrow zone is a fifth of the width
constexpr int lockIconStyleReload = 4;

// createFromImageData gives null when the data does not decode; callers skip a null arrow. Black
// parts of the picture take the given colour.
std::unique_ptr<juce::Drawable> makeArrow (const char* data, int size, juce::Colour colour)
{
    auto arrow = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    if (arrow != nullptr)
        arrow->replaceColour (juce::Colours::black, colour);
    return arrow;
}

} // namespace

ZarnikBox::ZarnikBox()
{
    // The decoded picture is kept so that setLockIconStyle can put it back into the mark without
    // decoding it again.
    lockImage = ControlMenu::loadLockImage();
    ControlMenu::setUpLockMark (*this, lockIcon, lockImage);
}

ZarnikBox::~ZarnikBox()
{
    // Animations are cancelled first, so the animator holds no arrow that is about to be
    // destroyed.
    animator.cancelAllAnimations (false);
    contextMenu.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    leftArrow.reset();
    rightArrow.reset();
    imageView.setImage ({});
    itemImages.clear();
    lockIcon.setImage ({});
    lockImage = {};
}

void ZarnikBox::setup (ZarnikParameterChoice* choiceParameter, int x, int y, int width, int height)
{
    parameter = choiceParameter;
    setBounds (x, y, width, height);
    setJustificationType (juce::Justification::centred);
    setScrollWheelEnabled (true);
    updateFromParameter (false);
    lockable = true;
    randomLockable = true;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    contextMenu.setLookAndFeel (&getLookAndFeel());

    // Pictures are shown only when addItem received valid ones before this call; items with
    // pictures added later leave showImages false.
    if (!itemImages.isEmpty())
    {
        showImages = true;
        imageView.setInterceptsMouseClicks (false, false);
        imageView.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        imageView.setBounds (getLocalBounds());
        addAndMakeVisible (imageView);
        showSelectedImage();
    }
}

void ZarnikBox::attach (juce::ComboBox::Listener* comboBoxListener, juce::ActionListener* actionListener)
{
    if (comboBoxListener != nullptr)
        addListener (comboBoxListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

void ZarnikBox::clearItems (juce::NotificationType notification)
{
    itemImages.clear();
    // showImages stays as it is, so a later showSelectedImage shows an empty picture until
    // pictures are added again.
    clear (notification);
}

void ZarnikBox::addItem (const juce::String& text, int itemId, const juce::Image& image, bool excludeLast)
{
    juce::ComboBox::addItem (text, itemId);
    // Pictures are kept in the order they were added and looked up by item position in
    // showSelectedImage.
    if (image.isValid())
        itemImages.add (image);
    // Each call overwrites the flag, so only the last item's call counts.
    excludeLastFromArrows = excludeLast;
}

void ZarnikBox::updateFromParameter (bool force)
{
    if (parameter == nullptr)
        return;

    // The running timers and an open list mark a recent user choice, which a parameter update
    // would overwrite.
    const bool busy = isTimerRunning (arrowFadeTimer) || isTimerRunning (listOpenTimer) ||
                      isTimerRunning (holdTimer) || isPopupActive();
    if (!force && busy)
        return;

    // Item ids are choice index + 1; for example, a value of 2.0 gives id 3 and pendingIndex 2.
    const int target = juce::roundToInt (parameter->value.load()) + 1;
    // lastAppliedId starts at -1, so the first update is always applied even when the combo
    // already shows the target.
    if (getSelectedId() == target && lastAppliedId == target)
        return;

    lastAppliedId = target;
    pendingIndex = target - 1;
    setSelectedId (target, juce::dontSendNotification);
    if (showImages)
        showSelectedImage();
    repaint();
}

float ZarnikBox::getNormalisedValue() const
{
    if (parameter == nullptr)
        return 0.0f;
    const auto& range = parameter->getNormalisableRange();
    // Nothing selected gives id 0, so index -1, which snapToLegalValue clamps to the start of the
    // range.
    return range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (getSelectedId() - 1)));
}

//==============================================================================
void ZarnikBox::setArrows (bool enabled, bool useThreeZones, int size)
{
    arrowsEnabled = enabled;
    threeZones = useThreeZones;
    arrowSize = size;

    // Arrows are always rebuilt, so any old animation must stop before the old drawables are
    // dropped.
    animator.cancelAllAnimations (false);
    leftArrow.reset();
    rightArrow.reset();
    if (!enabled)
        return;

    const auto colour = findColour (juce::ComboBox::arrowColourId);
    leftArrow =
        makeArrow (EmbeddedResources::chevronleft_svg, EmbeddedResources::chevronleft_svgSize, colour);
    rightArrow =
        makeArrow (EmbeddedResources::chevronright_svg, EmbeddedResources::chevronright_svgSize, colour);
    for (auto* arrow : { leftArrow.get(), rightArrow.get() })
    {
        if (arrow == nullptr)
            continue;
        arrow->setInterceptsMouseClicks (false, false);
        arrow->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Arrows start transparent and hidden; hovering fades them in through showHiddenArrows.
        arrow->setAlpha (0.0f);
        addChildComponent (arrow);
    }
    placeArrows();
}

void ZarnikBox::setArrowInset (int inset)
{
    arrowInset = inset;
    // Rebuilding the arrows returns them to transparent until the next hover.
    setArrows (arrowsEnabled, threeZones, arrowSize);
}

void ZarnikBox::placeArrows()
{
    if (leftArrow == nullptr || rightArrow == nullptr)
        return;

    // For example, with height 30 and size -1 the side is 22 and the top is 4; with size 20 the
    // top is (30 - 20) / 2 = 5.
    const int side = arrowSize == -1 ? getHeight() - arrowHeightMargin : arrowSize;
    const int top = arrowSize == -1 ? arrowHeightMargin / 2 : (getHeight() - side) / 2;
    const auto fit = [] (juce::Drawable& arrow, int x, int y, int size)
    {
        arrow.setTransformToFit (juce::Rectangle<int> (x, y, size, size).toFloat(),
                                 juce::RectanglePlacement::centred);
    };
    fit (*leftArrow, arrowInset, top, side);
    fit (*rightArrow, getWidth() - side - arrowInset, top, side);
}

void ZarnikBox::fadeArrows (float alpha)
{
    for (auto* arrow : { leftArrow.get(), rightArrow.get() })
        if (arrow != nullptr)
            animator.animateComponent (arrow, arrow->getBounds(), alpha, arrowFadeInOutMs, true, 1.0, 1.0);
}

//==============================================================================
void ZarnikBox::setLockIconStyle (int style)
{
    if (style == lockIconStyleReload)
        lockImage = ControlMenu::loadLockImage();
    lockIcon.setImage (lockImage);
}

void ZarnikBox::setTextHeight (float height)
{
    textHeight = height;
    repaint();
}

juce::PopupMenu& ZarnikBox::buildContextMenu()
{
    // Cleared each time, so the lock items are never added twice.
    contextMenu.clear();
    contextMenu.setLookAndFeel (&getLookAndFeel());
    ControlMenu::addLockItems (contextMenu, locked, findColour (juce::Label::textColourId),
                               ControlMenu::boxLockItem);
    return contextMenu;
}

void ZarnikBox::contextMenuResult (int result)
{
    ControlMenu::applyLockResult (
        result, *this,
        [this] (bool lock)
        {
            if (!lockable)
                return;
            // Locking also sets randomLocked, so the randomizer leaves a locked box alone.
            locked = randomLocked = lock;
            lockIcon.setVisible (locked);
            // Overrides the line before, so the mark stays hidden while the box is not visible.
            applyMarkVisibility();
        },
        ControlMenu::boxLockItem);
}

void ZarnikBox::contextMenuFinished (int result, ZarnikBox* box)
{
    // Result 0 means the menu was dismissed; box is null when the box was deleted while the menu
    // was open.
    if (box != nullptr && result != 0)
        box->contextMenuResult (result);
}

void ZarnikBox::applyMarkVisibility()
{
    lockIcon.setVisible (isVisible() && locked);
}

//==============================================================================
void ZarnikBox::mouseMove (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseMove (event);
    showHiddenArrows();
}

void ZarnikBox::mouseEnter (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseEnter (event);
    showHiddenArrows();
}

void ZarnikBox::showHiddenArrows()
{
    // A hidden left arrow means the arrows have faded out; a fade is not restarted while any
    // animation runs.
    if (arrowsEnabled && leftArrow != nullptr && !leftArrow->isVisible() && !animator.isAnimating())
        fadeArrows (arrowRestingAlpha);
}

void ZarnikBox::mouseExit (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseExit (event);
    // Moving onto the box's own text label is not leaving the box.
    if (!arrowsEnabled || getLocalBounds().contains (event.getEventRelativeTo (this).getPosition()))
        return;
    fadeArrows (0.0f);
}

void ZarnikBox::mouseDown (const juce::MouseEvent& event)
{
    // Swaps the buttons when leftHandedMouse is set.
    const auto modifiers = ControlMenu::forHand (event.mods, leftHandedMouse);

    // A menu press always returns here, so it never opens the list, even when the box is not
    // lockable.
    if (ControlMenu::isMenuPress (modifiers))
    {
        if (lockable)
            buildContextMenu().showMenuAsync (
                juce::PopupMenu::Options()
                    .withTargetComponent (this)
                    .withMousePosition()
                    .withStandardItemHeight (ControlMenu::itemHeight),
                juce::ModalCallbackFunction::forComponent (contextMenuFinished, this));
        return;
    }

    if (arrowsEnabled)
    {
        const int x = event.getEventRelativeTo (this).getPosition().x;
        const int width = getWidth();
        if (!threeZones)
        {
            step (x < width / 2 ? Direction::backward : Direction::forward);
            return;
        }
        // With width 100 the fifth is 20: x from 80 up steps forward, x up to 20 steps back, and
        // anything between opens the list. With width 103 the right zone still starts at 80, so it
        // is 23 wide.
        const int fifth = width / zoneCount;
        if (x >= (zoneCount - 1) * fifth)
        {
            step (Direction::forward);
            return;
        }
        if (x <= fifth)
        {
            step (Direction::backward);
            return;
        }
    }

    // Started before the list opens; it checks every listWatchMs until the list has closed.
    startTimer (listOpenTimer, listWatchMs);
    juce::ComboBox::mouseDown (ControlMenu::withModifiers (event, modifiers));
}

void ZarnikBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::ComboBox::mouseWheelMove (event, wheel);
    // The wheel changes the selection through juce::ComboBox, so the picture must follow.
    if (showImages)
        showSelectedImage();
}

void ZarnikBox::visibilityChanged()
{
    juce::ComboBox::visibilityChanged();
    applyMarkVisibility();
}

juce::MouseCursor ZarnikBox::getMouseCursor()
{
    // Always the pointing hand, whatever setMouseCursor was given.
    return juce::MouseCursor::PointingHandCursor;
}

void ZarnikBox::resized()
{
    juce::ComboBox::resized();
    if (showImages)
    {
        imageView.setBounds (getLocalBounds());
        // Raised first so that the arrows, raised after it, stay above the picture.
        imageView.toFront (false);
    }
    placeArrows();
    for (auto* arrow : { leftArrow.get(), rightArrow.get() })
        if (arrow != nullptr)
            arrow->toFront (false);
}

//==============================================================================
int ZarnikBox::advance (int index, Direction direction) const
{
    const int count = getNumItems();
    if (direction == Direction::forward)
    {
        const int next = index + 1;
        // With 5 items and excludeLastFromArrows, forward from 3 gives 0, because item 4 is
        // skipped.
        return next >= count || (excludeLastFromArrows && next == count - 1) ? 0 : next;
    }
    const int previous = index - 1;
    if (previous >= 0)
        return previous;
    // With 5 items, back from 0 gives 3 with excludeLastFromArrows and 4 without. With one
    // excluded item, jmax keeps the result at 0.
    return excludeLastFromArrows ? juce::jmax (count - 2, 0) : count - 1;
}

int ZarnikBox::firstStepTarget (Direction direction) const
{
    // A step that is still waiting counts as taken, so quick clicks each move one item on.
    const int from = isTimerRunning (pendingStepTimer) ? pendingIndex : getSelectedItemIndex();
    return advance (from, direction);
}

void ZarnikBox::step (Direction direction)
{
    // Started even when there are no items, so parameter updates stay held back after any arrow
    // press.
    startTimer (holdTimer, holdAfterStepMs);

    const int count = getNumItems();
    if (count == 0)
        return;

    int target = firstStepTarget (direction);
    // At most 2 * count tries, so a box whose items are all disabled gives up instead of looping.
    for (int tries = 0; tries < 2 * count && !isItemEnabled (getItemId (target)); ++tries)
        target = advance (target, direction);
    if (!isItemEnabled (getItemId (target)))
        return;

    pendingIndex = target;
    // Clicks at 0, 30 and 60 ms: the first is applied at once; the second and third each restart
    // pendingStepTimer, so at 160 ms pendingIndex, two items on, is applied.
    if (isTimerRunning (stepAppliedTimer))
        startTimer (pendingStepTimer, stepIntervalMs);
    else
        selectAfterStep (target);

    // While a step is pending the selection, and so the picture, is still the previous item's; the
    // timer callback updates it.
    if (showImages)
        showSelectedImage();
    if (arrowsEnabled)
    {
        // The stepped arrow brightens; arrowFadeTimer brings both back to the resting alpha after
        // arrowFadeMs.
        if (auto* arrow = direction == Direction::forward ? rightArrow.get() : leftArrow.get())
            arrow->setAlpha (arrowSteppedAlpha);
        repaint();
        startTimer (arrowFadeTimer, arrowFadeMs);
    }
}

void ZarnikBox::selectAfterStep (int index)
{
    // Listeners hear of the change later, from the message loop, not inside this call.
    setSelectedItemIndex (index, juce::sendNotificationAsync);
    startTimer (stepAppliedTimer, stepIntervalMs);
}

void ZarnikBox::showSelectedImage()
{
    const int index = getSelectedItemIndex();
    // With nothing selected (index -1), or no picture at that position, the view is emptied.
    imageView.setImage (juce::isPositiveAndBelow (index, itemImages.size()) ? itemImages[index]
                                                                            : juce::Image());
}

void ZarnikBox::timerCallback (int timerId)
{
    switch (timerId)
    {
    case arrowFadeTimer:
        for (auto* arrow : { leftArrow.get(), rightArrow.get() })
            if (arrow != nullptr && arrow->isVisible())
                arrow->setAlpha (arrowRestingAlpha);
        stopTimer (arrowFadeTimer);
        break;
    // While the list is open the timer keeps running and checks again.
    case listOpenTimer:
        if (isPopupActive())
            break;
        // The list has closed: hold parameter updates back a little longer, and show the
        // picture of what was chosen from it.
        startTimer (holdTimer, holdAfterListMs);
        stopTimer (listOpenTimer);
        if (showImages)
            showSelectedImage();
        break;
    case holdTimer:
    // These timers only mark a time window; whether they are running is what other methods read.
    case stepAppliedTimer:
        stopTimer (timerId);
        break;
    case pendingStepTimer:
        stopTimer (pendingStepTimer);
        // Applying the step restarts stepAppliedTimer, so a click that comes right after waits
        // again.
        selectAfterStep (pendingIndex);
        if (showImages)
            showSelectedImage();
        break;
    default:
        break;
    }
}

} // namespace zarnik

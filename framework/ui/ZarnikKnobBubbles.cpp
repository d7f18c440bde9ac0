// The knob's companions: the pointing bubble (display mode 1), the fading bubble (mode 2) and the
// inline value editor. They live in the knob's bubble parent, not in the knob.

#include "framework/ui/ZarnikKnob.h"

#include <utility>

namespace zarnik
{

namespace
{
constexpr float boxCornerSize = 7.0f;
constexpr float textHeightFactor = 1.6f;
constexpr int fadeMs = 300;

/** Makes a transparent component visible and fades it in to alpha. */
void fadeInFromTransparent (juce::Component& component, juce::ComponentAnimator& animator, float alpha)
{
    if (component.getAlpha() != 0.0f)
        return;
    component.setVisible (true);
    animator.animateComponent (&component, component.getBounds(), alpha, fadeMs, false, 1.0, 1.0);
}

/** Fades a component out through an image of it, when it is on screen, and hides it at once. A
    component that is not on screen is made transparent directly, so that the next fade-in starts
    from 0 again. */
void fadeOutAndHide (juce::Component& component, juce::ComponentAnimator& animator)
{
    if (component.getAlpha() <= 0.0f)
        return;

    if (component.isShowing())
        animator.animateComponent (&component, component.getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
    else
        component.setAlpha (0.0f);
    component.setVisible (false);
}

/** The rounded light box of the bubble and the editor, in the knob's colours. */
void paintBox (juce::Graphics& g, const ZarnikKnob& knob, juce::Rectangle<int> bounds)
{
    const auto box = bounds.reduced (1).toFloat();
    g.setColour (knob.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (box, boxCornerSize);
    g.setColour (knob.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (box, boxCornerSize, 1.0f);
}

juce::Colour textColourOf (const ZarnikKnob& knob)
{
    return knob.findColour (juce::TooltipWindow::textColourId, true);
}
} // namespace

//==============================================================================
ZarnikKnob::PopupDisplayComponent::PopupDisplayComponent (ZarnikKnob& knob)
    : owner (knob)
    , font (knob.getLookAndFeel().getSliderPopupFont (knob))
    , targetAlpha (knob.bubbleAlpha)
{
    setAlwaysOnTop (true);
    setAllowedPlacement (knob.getLookAndFeel().getSliderPopupPlacement (knob));
    setAllowedPlacement (knob.bubblePlacement);
    setLookAndFeel (&knob.getLookAndFeel());
    setAlpha (targetAlpha);
}

ZarnikKnob::PopupDisplayComponent::~PopupDisplayComponent()
{
    setLookAndFeel (nullptr);
}

void ZarnikKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    constexpr int textMargin = 18;
    width = font.getStringWidth (text) + textMargin;
    height = static_cast<int> (font.getHeight() * textHeightFactor);
}

void ZarnikKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (textColourOf (owner));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void ZarnikKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    owner.deletePopupDisplay(); // deletes this: nothing may follow
}

//==============================================================================
ZarnikKnob::ZarnikBubbleKnob::ZarnikBubbleKnob (ZarnikKnob& knob)
    : owner (knob)
    , font (knob.getLookAndFeel().getSliderPopupFont (knob))
    , targetAlpha (knob.bubbleAlpha)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
}

ZarnikKnob::ZarnikBubbleKnob::~ZarnikBubbleKnob()
{
    setLookAndFeel (nullptr);
}

void ZarnikKnob::ZarnikBubbleKnob::showValue()
{
    constexpr int sideMargin = 20;
    constexpr int gapBelowKnob = 5;

    animator.cancelAllAnimations (true);
    text = owner.getTextFromValue (owner.getValue());

    const int textWidth = font.getStringWidth (text);
    setBounds (static_cast<int> (owner.bubbleOffsetX) + owner.getX() +
                   (owner.getWidth() - textWidth - sideMargin) / 2,
               static_cast<int> (owner.bubbleOffsetY) + owner.getY() + owner.getHeight() + gapBelowKnob,
               textWidth + sideMargin + 1, static_cast<int> (font.getHeight() * textHeightFactor) + 3);
    repaint();
}

void ZarnikKnob::ZarnikBubbleKnob::fadeIn()
{
    stopTimer();
    fadeInFromTransparent (*this, animator, targetAlpha);
}

void ZarnikKnob::ZarnikBubbleKnob::hideNow()
{
    stopTimer();
    fadeOutAndHide (*this, animator);
}

void ZarnikKnob::ZarnikBubbleKnob::paint (juce::Graphics& g)
{
    if (owner.bubbleHidden)
        return;

    paintBox (g, owner, getLocalBounds());
    g.setFont (font);
    g.setColour (textColourOf (owner));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

void ZarnikKnob::ZarnikBubbleKnob::timerCallback()
{
    hideNow();
}

//==============================================================================
ZarnikKnob::ZarnikBubbleEditValueKnob::ZarnikBubbleEditValueKnob (ZarnikKnob& knob)
    : owner (knob)
    , targetAlpha (knob.bubbleAlpha)
{
    constexpr float fontHeight = 14.0f;

    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    setAlpha (0.0f);
    setVisible (false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (editor);
    editor.setJustification (juce::Justification::centred);
    editor.setText ("0", false);
    editor.addListener (this);
    editor.setWantsKeyboardFocus (true);
    editor.setFont (juce::Font (fontHeight));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));
}

ZarnikKnob::ZarnikBubbleEditValueKnob::~ZarnikBubbleEditValueKnob()
{
    editor.removeListener (this);
    setLookAndFeel (nullptr);
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::fadeIn()
{
    stopTimer();
    fadeInFromTransparent (*this, animator, targetAlpha);
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::hideNow()
{
    stopTimer();
    fadeOutAndHide (*this, animator);
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::hideAfter (int milliseconds)
{
    hidingForFocusLoss = false;
    startTimer (milliseconds);
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBox (g, owner, getLocalBounds());
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::timerCallback()
{
    // A click back into the editor within the wait after a focus loss gives it the focus again,
    // and nothing else stops that wait: the editor is then in use and stays.
    if (std::exchange (hidingForFocusLoss, false) && editor.hasKeyboardFocus (true))
    {
        stopTimer();
        return;
    }
    hideNow();
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::textEditorTextChanged (juce::TextEditor&) {}

void ZarnikKnob::ZarnikBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    constexpr int maximumEditTextLength = 12;

    // Written outside a change gesture; the knob follows when the window next reads the parameters.
    if (auto* parameter = owner.getParameter())
    {
        parameter->setValueNotifyingHost (parameter->getValueForText (editor.getText()));
        editor.setText (parameter->getText (parameter->getValue(), maximumEditTextLength), false);
    }
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    constexpr int hideAfterEscapeMs = 250;
    hideAfter (hideAfterEscapeMs);
}

void ZarnikKnob::ZarnikBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    constexpr int hideAfterFocusLossMs = 500;

    // The text editor posts this notice when it loses the focus, so it arrives late: the editor
    // may have been opened again, with the focus, in the meantime (a drag that closed it and the
    // click that reopened it handled together). Only an editor still without the focus closes.
    if (!editor.hasKeyboardFocus (true))
    {
        hideAfter (hideAfterFocusLossMs);
        hidingForFocusLoss = true;
    }
}

} // namespace zarnik

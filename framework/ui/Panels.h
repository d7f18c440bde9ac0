#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark rounded panel behind a group of captions. Drawn once into an image; lets clicks through
    to what lies below. */
class LabelBackground : public juce::Component
{
public:
    LabelBackground();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelBackground)
};

namespace zarnik
{

/** A framed box of the top bar: a rounded fill, a lower edge one pixel below it and a border over
    it. The owner writes the fields and repaints. Lets clicks through. */
class ZarnikTopBox : public juce::Component
{
public:
    ZarnikTopBox();

    void paint (juce::Graphics&) override;

    int cornerRadius = 3;
    juce::Colour fillColour{ 0xff1f2020 };
    juce::Colour borderColour{ 0xff000000 };
    juce::Colour lowerEdgeColour = juce::Colour (0xff232526).darker (0.1f);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikTopBox)
};

/** A rounded box drawn like the top bar's boxes, for use elsewhere. */
class RoundedBox : public ZarnikTopBox
{
};

/** The red badge with the number of new notices. Draws nothing while amount is not above 0; lets
    clicks through to the button below it. */
class ZarnikTopNotificationAmount : public juce::Component
{
public:
    ZarnikTopNotificationAmount();

    void paint (juce::Graphics&) override;

    int cornerRadius = 1;
    int amount = 0;
    juce::Colour fillColour{ 0xffe74f47 };
    juce::Colour textColour = juce::Colour (0xffffffff).darker (0.05f);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnikTopNotificationAmount)
};

} // namespace zarnik

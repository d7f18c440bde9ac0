#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A thin connector: a line down the left side and along the bottom, ending in a dot. Drawn once
    into an image. */
class Link : public juce::Component
{
public:
    Link();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Link)
};

/** An engraved vertical groove (a dark and a light line, fainter at both ends). Drawn once into an
    image; lets clicks through. */
class SeparatorVertical : public juce::Component
{
public:
    SeparatorVertical();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeparatorVertical)
};

/** An engraved horizontal groove (a dark and a light line). Drawn once into an image; lets clicks
    through. */
class SeparatorHorizontal : public juce::Component
{
public:
    SeparatorHorizontal();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeparatorHorizontal)
};

#pragma once

// An opaque component filled with one colour, put on the screen for the screen-pixel reads.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

class ColourSwatch : public juce::Component
{
public:
    explicit ColourSwatch (juce::Colour c) : colour (c) { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

} // namespace tq::test

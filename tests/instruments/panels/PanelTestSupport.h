#pragma once

// Mouse events and painting for the built-in panels' tests.

#include "pianoroll/core/RollMouseEvents.h"
#include "support/RedirectedGuiFolders.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

inline juce::MouseEvent panelMouse(juce::Component& c, juce::Point<float> p, bool right = false)
{
    return rollMouseEvent(c, p.x, p.y,
                          juce::ModifierKeys(right ? juce::ModifierKeys::rightButtonModifier
                                                   : juce::ModifierKeys::leftButtonModifier));
}

inline juce::Image paintComponent(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, std::max(1, c.getWidth()), std::max(1, c.getHeight()), true);
    juce::Graphics g(image);
    c.paint(g);
    return image;
}

// User folders redirected and the GUI side of the framework up, for each test.
class PanelTest : public ::testing::Test
{
public:
    void SetUp() override { folders.SetUp(); }
    void TearDown() override { folders.TearDown(); }

private:
    RedirectedGuiFolders folders { "tq-panels" };
};

}  // namespace tq::test

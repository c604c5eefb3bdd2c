#pragma once

// A Visualizer window of 420 x 220 inside a 1000 x 600 parent that records the clicks a locked
// window hands on, at UI scale 1.

#include "app/AppSettings.h"
#include "pianoroll/visualizer/Oscilloscope.h"

#include <gtest/gtest.h>

namespace tq::test
{

struct ParentRecorder : juce::Component
{
    int presses = 0, drags = 0, releases = 0;
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseDrag (const juce::MouseEvent&) override { ++drags; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
};

class VisualizerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = AppSettings::getInstance().uiScale;
        AppSettings::getInstance().uiScale = 100;
        parent.setBounds (0, 0, 1000, 600);
        v.setBounds (100, 100, 420, 220);
        parent.addAndMakeVisible (v);
    }
    void TearDown() override { AppSettings::getInstance().uiScale = saved; }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        {
            juce::Graphics g (image);
            v.paint (g);
        }
        return image;
    }

    int saved = 100;
    ParentRecorder parent;
    Oscilloscope v { nullptr };
};

} // namespace tq::test

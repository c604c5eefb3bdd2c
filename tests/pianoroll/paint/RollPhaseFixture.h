#pragma once

// A skin-and-scale roll with a stepped clock, and one paint phase rendered into an image of
// the roll's size.

#include "pianoroll/core/RollSkinScaleFixture.h"

namespace tq::test
{

class RollPhaseTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        clock.nowMs = 10000.0;
        roll->clock = &clock;
    }

    void TearDown() override
    {
        roll->clock = &RollClock::system();
        RollSkinScaleTest::TearDown();
    }

    juce::Image paintPhase (void (PianoRollEditor::*phase) (juce::Graphics&))
    {
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true);
        juce::Graphics g (image);
        ((*roll).*phase) (g);
        return image;
    }

    SteppedRollClock clock;
};

} // namespace tq::test

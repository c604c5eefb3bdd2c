#pragma once

// The press fixture with drag helpers: gestures armed by the real press chain, then driven
// through the drag chain with synthetic pointer records.

#include "pianoroll/input/press/RollPressFixture.h"

#include <cmath>

namespace tq::test
{

class RollDragTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->uiGridFixed = 3;  // a quarter-beat grid
    }

    // The press of a gesture, through the roll's press chain.
    void press (juce::Point<float> at, int mods = kLeft, int clicks = 1)
    {
        from = at;
        largest = 0.0f;
        pressAt (at, mods, clicks);
    }

    // One drag event of the gesture at `to`.
    void dragTo (juce::Point<float> to, int mods = kLeft)
    {
        RollPointer p;
        p.pressPosition = from;
        p.position = to;
        p.modifiers = Mods (mods);
        p.globalModifiers = Mods (mods);
        const float d = from.getDistanceFrom (to);
        p.roundedDistance = static_cast<int> (std::lround (d));
        largest = std::max (largest, d);
        p.largestDistance = largest;
        roll->dragAt (p);
    }

    // A point moved by beats to the right and rows up.
    juce::Point<float> by (juce::Point<float> at, double beats, double rows) const
    {
        return { at.x + static_cast<float> (beats) * roll->getPixelsPerBeat(),
                 at.y - static_cast<float> (rows) * roll->getRowHeight() };
    }

    juce::Point<float> from;
    float largest = 0.0f;
};

} // namespace tq::test

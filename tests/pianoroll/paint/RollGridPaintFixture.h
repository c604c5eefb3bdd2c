#pragma once

// The grid rendered directly into an image under each skin and UI scale, and the pixel in the
// middle of a note's row at a beat.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include <algorithm>

namespace tq::test
{

class RollGridPaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        roll->zoomY = 5.12f;
        roll->scrollRows = 55.0f;
        roll->uiGridOp = 0.65f;
    }

    juce::Image paintGrid()
    {
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true);
        juce::Graphics g (image);
        roll->renderGrid (g);
        return image;
    }

    // The pixel in the middle of a note's row, at a beat.
    juce::Colour at (const juce::Image& image, double beat, int note) const
    {
        const float y = roll->noteNumberToY (note) + roll->getRowHeight() / 2.0f;
        return image.getPixelAt (static_cast<int> (roll->beatToX (beat)), static_cast<int> (y));
    }

};

} // namespace tq::test

#pragma once

// The whole roll painted into an image, and the point in a row at a beat where presses land.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq::test
{

inline juce::Image paintWholeRoll (PianoRollEditor& roll)
{
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    roll.paintEntireComponent (g, false);
    return image;
}

inline juce::Point<float> rowPointAt (const PianoRollEditor& roll, double beat, int pitch)
{
    return { roll.beatToX (beat) + 1.0f, roll.noteNumberToY (pitch) + roll.getRowHeight() * 0.5f };
}

} // namespace tq::test

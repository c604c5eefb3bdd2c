#pragma once

// The CAL tab's drawing: the guided setup line, the advice line, the three card headers, the
// current card's step rows, and the ten vowel holds with their hit rectangles.

#include "voice/calibration/CalibrationSession.h"
#include "voice/calibration/CalibrationTexts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tq
{

struct CalibrationPaintInput
{
    using R = juce::Rectangle<int>;

    float scale = 1.0f;
    juce::Colour accent;
    int hoveredCard = -1;
    float inputLevel = 0.0f;  // linear
    LatencyAdvice advice;
    R guidedLine, adviceLine, vowelGrid;
    std::array<R, numCalibrationCards> cardHeaders;
    std::array<R, numCalibrationSteps> stepRows, meters, statuses;
};

void paintGuidedSetup (juce::Graphics& g, const CalibrationSession& session, const CalibrationPaintInput& in);
// Stores each hold's circle square in hitRects (empty when not drawn).
void paintVowelGrid (juce::Graphics& g, const CalibrationSession& session, const CalibrationPaintInput& in,
                     std::array<juce::Rectangle<int>, numVowelHolds>& hitRects);

} // namespace tq

#pragma once

// The transfer-curve editor of the voice panel: a curve y = f(x) on the unit square with 2 to 12
// points whose segments can be bent. Every edit hands the curve on as 33 evenly spaced samples;
// the pad also shows a live input marker, a held output value and, when its handle functions
// are bound, two threshold lines ("ON" and "OFF"). Message thread only.

#include "voice/panel/PadCurve.h"
#include "voice/panel/PadPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace tq
{

class CurvePad : public juce::Component, private juce::Timer
{
public:
    CurvePad();
    ~CurvePad() override;

    // Replaces the points by five straight points (xs[i], ys[i]), publishes and repaints.
    void setPoints (const float (&xs)[5], const float (&ys)[5]);
    // Mirrors the points in a list that outlives the pad. Null: only forgets the old list. An
    // empty list gets a copy of the pad's points (nothing is published); otherwise the pad takes
    // the list (repaired, see restorePadPointInvariants), publishes and repaints.
    void bindPoints (PadPointList* list);

    float evaluate (float x) const noexcept { return evaluatePadCurve (points, x); }
    float inverse (float v) const noexcept { return inversePadCurve (points, v); }
    static float bendShape (float t, float bend) noexcept { return padBendShape (t, bend); }
    // Copies the points into the bound list, then hands the 33 samples to onCurveChanged.
    void publishCurve();

    // Pixel mapping: the plot area (a 9-pixel level strip below it, and with showAxes a 12-pixel
    // left margin and an 11-pixel label row), and the unit square inset 6 pixels inside it.
    juce::Rectangle<float> plotArea() const noexcept;
    juce::Point<float> toPixel (float x, float y) const noexcept;
    float pixelToX (float px) const noexcept;
    float pixelToY (float py) const noexcept;
    // The nearest point (or segment bend handle) closer than the radius; -1 when none.
    int hitPoint (juce::Point<float> pos, float radius) const noexcept;
    int hitSegmentHandle (juce::Point<float> pos, float radius) const noexcept;
    juce::Point<float> segmentHandlePosition (int segment) const noexcept;
    // Moves the dragged point to a mouse position: interior points snap to eighths with
    // snapToGrid and keep 0.02 from their neighbours; end points move only vertically.
    void movePointTo (float mx, float my);
    // The SNAP/FREE button.
    juce::Rectangle<float> snapButtonArea() const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // The timer's step: the input peak decays and the pad repaints (only while visible and with
    // a level function).
    void timerCallback() override;

    PadPointList points = diagonalPadPoints();
    PadPointList* boundPoints = nullptr;

    std::function<void (const float* samples, int count)> onCurveChanged;
    std::function<float()> getInputLevel;
    std::function<bool()> isHoldActive;
    std::function<float()> getHoldValue;
    // Threshold handles: 0 is "ON", 1 is "OFF"; values 0..1 on the pad's output axis.
    std::function<float (int handle)> getHandleValue;
    std::function<void (int handle, float value)> setHandleValue;

    bool snapToGrid = true;
    bool showAxes = false;

    int draggedHandle = -1;
    std::array<juce::Rectangle<float>, 2> handleLabelAreas {};  // written by paint
    int draggedPoint = -1;
    int bendSegment = -1;
    float bendAtDragStart = 0.0f;
    float bendDragStartY = 0.0f;
    float inputPeak = 0.0f;
    // The mouse over the pad, from its own mouse events (for the handles' hover look); none
    // while the mouse is elsewhere.
    std::optional<juce::Point<int>> hoverPosition;

private:
    bool handlesBound() const { return getHandleValue != nullptr && setHandleValue != nullptr; }
    void paintHandles (juce::Graphics& g);
    void paintReadout (juce::Graphics& g, float d);
    void paintLevelStrip (juce::Graphics& g, float d);
    void paintAxisLabels (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurvePad)
};

// The 0..127 readout of a value 0..1: v x 127 rounded to the nearest integer, ties to even.
int padReadoutValue (float v) noexcept;

} // namespace tq

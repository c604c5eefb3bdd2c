#pragma once

// The small editable Bezier curve of every curve-shaped setting: points with handles over a
// time axis 0..1 and a value axis minValue..maxValue, drawn over a grid. Owners set the range,
// labels, colour and grid, load points with setPoints, read points and selectedIndex back and
// hear of every change through onChange. Message thread only.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class WaveformCanvas : public juce::Component, public juce::Timer
{
public:
    WaveformCanvas();
    ~WaveformCanvas() override;

    std::function<void()> onChange;
    std::function<void (int index, double t, double v)> onPointDragged;
    double minValue = -1.0, maxValue = 1.0;
    juce::String topLabel, bottomLabel;
    juce::Colour curveColour;
    bool tiedEndpoints = false;
    int gridColumns = 8, gridRows = 8;
    CCPointList points;
    int selectedIndex = -1;
    bool dragging = false;
    int dragHandle = 0;  // 0 the point, +1 its out-handle, -1 its in-handle
    bool newHandleGesture = false;
    bool handleMoved = false;
    juce::Point<float> pressPosition;
    bool axisLocked = false, lockHorizontal = true;
    int snapGuide = 0;  // 0 none, 1 horizontal, 2 vertical
    juce::Rectangle<float> linkToggleBounds;
    int holdMode = 0;  // 0 none, 1 on a handle, 2 on a point
    bool holdFired = false;
    bool pullingHandles = false;
    int holdSide = 0;
    juce::uint32 holdStartTime = 0;
    juce::Point<float> holdPosition;

    // The millisecond clock the press-and-hold reads; tests replace it.
    std::function<juce::uint32()> clock;

    // Replaces the points (owners pass lists sorted by t), clears the selection, calls onChange.
    void setPoints (CCPointList newPoints);

    // Mirrors the curve in time; clears the selection and calls onChange.
    void flipTime();
    // Rotates one period (first point at 0, last at 1) right by the fraction of `phase`.
    void shiftPhase (double phase);

    // Where a value and a time are drawn, and back, for the current size.
    float xForTime (double t) const;
    float yForValue (double v) const;
    double valueForY (float y) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void timerCallback() override;

    static constexpr juce::uint32 kHoldMs = 400;
    static const char* const kHandleHint;

private:
    bool selectionValid() const noexcept { return selectedIndex >= 0 && selectedIndex < static_cast<int> (points.size()); }
    juce::Point<float> pointPosition (const CCPoint& p) const;
    juce::Point<float> handleEnd (const CCPoint& p, int side) const;
    float handleScale() const;
    void startHold (int mode, int side, juce::Point<float> at);
    void endHold();
    void updateHold();
    void dragHandleTo (juce::Point<float> m, float s, bool shift, bool alt);
    void dragPointTo (juce::Point<float> m, bool shift);
    void changed();

    void paintGrid (juce::Graphics& g, float s) const;
    void paintLabels (juce::Graphics& g, float s) const;
    void paintPoints (juce::Graphics& g, float s) const;
    void paintHoldRing (juce::Graphics& g, float s) const;
    void paintLinkToggle (juce::Graphics& g, float s);
};

} // namespace tq

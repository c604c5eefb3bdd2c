#pragma once

// The floating panel that shapes one modulation route: its transfer curve on a curve canvas
// (input 0..1 left to right, output 0..1 bottom to top), the output range in the target's units,
// four preset curves, and, while the route's source is live, a crosshair and a readout of what
// the route sends. Every edit reaches the owner at once through onChange. Message thread only.

#include "processor/trigger/TriggerRecords.h"
#include "tools/dialogs/WaveformCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq
{

// A route curve as the canvas holds it, and back.
CCPointList toCanvasPoints (const std::vector<TriggerCurvePoint>& curve);
std::vector<TriggerCurvePoint> toRouteCurve (const CCPointList& points);

// A value as the range fields and axis values show it: whole numbers without decimals, others
// with one.
juce::String formatCurveRange (double value);

// The steps of a route's grid and of the Steps preset: one per semitone of a pitch range
// (2..48), else 8.
int curveGridSteps (int targetKind, double outMin, double outMax);

class ModCurveEditor : public juce::Component, public juce::Timer
{
public:
    ModCurveEditor();
    ~ModCurveEditor() override;

    std::function<void()> onApply, onCancel, onChange;
    std::function<double()> getLiveInput;
    juce::String inputLabel { "Input" }, outputLabel { "Output" };
    double anchor = 0.5;
    bool overrideMode = false;
    WaveformCanvas canvas;
    juce::Label minLabel, maxLabel;
    int targetKind = 1;
    double outMin = -12.0, outMax = 12.0;
    int rangeRowY = 0;
    int rangeCaptionWidth = 95;
    int axisColumnWidth = 28;
    int axisTextWidth = 28;
    int headerHeight = 42;
    std::array<juce::Rectangle<float>, 4> presetBounds;
    juce::Rectangle<float> applyBounds, cancelBounds;
    juce::ComponentDragger dragger;
    bool draggingPanel = false;

    // Loads a route's curve and output range; the target kind decides the grid and units.
    void loadRoute (const TriggerModRoute& route, int kind);
    // Preset k: 0 Linear, 1 Invert, 2 S-Curve, 3 Steps.
    void applyPreset (int k);
    // The readout under the canvas for an input (0..1), as drawn while the source is live.
    juce::String readoutText (double input) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    void updateGridRows();
    void rangeFieldEdited (juce::Label& field, double& value);
    double curveAt (double x) const;
};

} // namespace tq

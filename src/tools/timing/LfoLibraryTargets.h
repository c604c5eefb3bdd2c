#pragma once

// What the LFO preset, saved-shape and waveform flows need of the LFO Generator dialog.
// Implemented by LFODialog; tests implement them with plain fields.

#include "model/NoteData.h"

namespace tq
{

// The dialog's curve tabs: SHAPE (-1..1), DEPTH and SPEED (0..1).
enum class LfoCurveTab
{
    shape = 0,
    depth = 1,
    speed = 2
};

struct CurveValueRange
{
    double minimum = -1.0;
    double maximum = 1.0;
};

// The curve being edited: the canvas of the active tab.
class LfoActiveCurve
{
public:
    virtual ~LfoActiveCurve() = default;

    virtual LfoCurveTab getActiveCurveTab() const = 0;
    virtual CCPointList getActiveCurvePoints() const = 0;
    // The value range of the active canvas.
    virtual CurveValueRange getActiveCurveRange() const = 0;
    // Replaces the active canvas's points (WaveformCanvas::setPoints).
    virtual void setActiveCurvePoints (CCPointList points) = 0;
    // No built-in shape selected (setSelectedShape (-1)).
    virtual void clearSelectedBuiltInShape() = 0;
    virtual void refreshPreview() = 0;
};

// Everything an LFO preset saves, as the dialog holds it.
struct LfoPresetValues
{
    double cycles = 4.0;
    double depth = 2.0;
    double noteBeats = 4.0;
    bool tiedEndpoints = true;
    bool perpMode = false;
    int speedAnchor = 0;
    CCPointList shape;
    CCPointList depthEnv;
    CCPointList speedEnv;
};

// Where a preset loads into and what a save reads.
class LfoPresetTarget
{
public:
    virtual ~LfoPresetTarget() = default;

    // The Cycles, Depth, speed anchor, flags and the three canvases' points, whatever tab is active.
    virtual LfoPresetValues getPresetValues() const = 0;

    // Slider values set with change notification: the slider keeps them inside its range and step.
    virtual void setCyclesFromPreset (double cycles) = 0;
    virtual void setDepthFromPreset (double depth) = 0;
    virtual void setTiedEndpoints (bool tied) = 0;
    virtual void setPerpMode (bool perpendicular) = 0;
    // False once the dialog switched the speed anchor off.
    virtual bool isSpeedAnchorAllowed() const = 0;
    virtual void setSpeedAnchor (int anchor) = 0;
    // Replaces a canvas's points (WaveformCanvas::setPoints).
    virtual void setCurvePoints (LfoCurveTab curve, CCPointList points) = 0;
    virtual void refreshPreview() = 0;
    // Refills the presets box from the folder (after a save).
    virtual void refreshPresetList() = 0;
};

} // namespace tq

#pragma once

// State of the roll's keyboard commands: the naming fields of the design, gradient and theme
// modals, the lane and curve clipboards, the step-duplicate memory, the Space audition latch
// and the view switches the keys toggle.

#include "model/NoteData.h"
#include "pianoroll/seams/RollKeyCommandHooks.h"

#include <juce_core/juce_core.h>

#include <set>

namespace tq
{

struct RollNamingField
{
    bool active = false;
    juce::String text;
};

// Clip kinds of the curve clipboard.
enum RollCurveClipKind
{
    kCurveClipNone = 0,
    kCurveClipPressure = 1,
    kCurveClipSlide = 2,
    kCurveClipPan = 3,
    kCurveClipLane = 4,
};

struct RollKeyCommandState
{
    RollKeyCommandHooks hooks;

    // naming fields (design picker and the Design modal)
    int designNoteId = -1;
    RollNamingField designName, gradientName, themeName;

    // clipboards: normalised times 0..1 over a range of the given length
    CCPointList laneClipboard;
    int laneClipboardLaneId = -1;
    double laneClipboardLength = 0.0;
    CCPointList curveClipboard;
    int curveClipboardKind = kCurveClipNone;
    double curveClipboardLength = 0.0;

    // step duplicate (Ctrl+Shift+Up/Down)
    std::set<int> lastNudgeIds;
    juce::uint32 lastNudgeTime = 0;

    // Space with the Stamp tool
    bool spaceLatched = false;
    bool spaceLatchMark = false;
    juce::uint32 lastSpaceMs = 0;
    bool lastSpaceValid = false;

    // view switches
    bool selectionBoxForPencil = false;
    bool pitchPointsHidden = false;
    bool runnerVisible = false;
    double runnerPosition = 0.0;
};

// The range [x, y] of a curve as a clip: a first point at 0 and a last at 1 made by `boundary`,
// the points strictly inside with times (t - x) / (y - x) and handle x offsets divided by y - x.
CCPointList copyCurveRange (const CCPointList& points, double x, double y, bool keepBoundaryPoints);

// The curve with the clip laid over [from, to]: points inside (from + eps, to - eps) go, each
// clip point lands at from + (to - from) t with handle x offsets multiplied by (to - from); a
// time within 0.001 of a kept point moves by `nudge` towards the span's middle. Sorted by time.
CCPointList pasteCurveRange (const CCPointList& points, const CCPointList& clip, double from, double to,
                             double nudge, double lowest, double highest);

} // namespace tq

#pragma once

// The roll's side of an open LFO generator besides what the markers draw
// (RollPointMarkState::lfoGenerator holds the target note, the stretch's point indices and the
// working copy of the note's pitch points): the window, the values pushed to it, the record of
// a generator on an expression curve or a controller lane, and the shape-point gestures.

#include "model/NoteData.h"
#include "ui/RollLfoGenerator.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

namespace tq
{

// A generator on a note's pressure, slide or pan curve, or on a controller lane.
struct RollCurveLfoEdit
{
    bool active = false;
    bool isLane = false;
    int noteId = -1;
    int curve = 1;  // 1 pressure, 2 slide, any other value pan
    int laneId = -1;
    int firstPoint = -1, lastPoint = -1;
    CCPointList savedPoints;  // the curve without the preview points
    double t0 = 0.0, t1 = 0.0, v0 = 0.0, v1 = 0.0;
    int previewPointCount = 0;  // live points that stand for the stretch
};

// A note an opener gave the ends of its pitch curve (it had fewer than two points) for the
// generator: its points before, and the points it was given.
struct LfoGivenCurveEnds
{
    int noteId = -1;
    PitchPointList before, given;
};

struct RollLfoGeneratorState
{
    // The open window (owned by its opener, which clears this when it closes); null: closed.
    RollLfoGenerator* generator = nullptr;
    // The value the generator itself wrote at the stretch's end.
    double endValue = 0.0;
    // The stretch moved and the preview waits for the next tick.
    bool dirty = false;
    // Start time, end time, start value and end value of the stretch.
    std::array<double, 4> span {};
    // The points the pushed base curve was built from.
    PitchPointList baseCurve;
    // Runs of selected segments the generator was opened on, (first, last) point indices.
    std::vector<std::pair<int, int>> segmentRanges;
    // The pitch region the generator edits in place; -1 none.
    int regionIndex = -1;
    RollCurveLfoEdit curveEdit;
    // The edited region's rendered points, cleared in the note while the window is open.
    CCPointList savedRendered;
    // The other selected notes a new stretch on a selected note also acts on.
    std::vector<int> otherSelectedIds;
    // The generated points (v: semitones) and the Depth of the last preview.
    CCPointList lastPreview;
    double lastDepth = 0.0;
    // The note's length when the window opened.
    double noteLength = 0.0;
    // The curve ends the opener gave the generator's note, which Cancel takes back and Apply's
    // undo step leaves out; `pendingEnds` until the generator opens on that note.
    LfoGivenCurveEnds givenEnds, pendingEnds;
    // The last baked LFO.
    NoteLfo lastLfo;
    bool hasLastLfo = false;

    // Shape-point gestures: a segment bend (pending until the drag starts it) and a click
    // that adds a shape point at the release.
    bool bendActive = false, bendPending = false;
    int bendSegment = -1;
    juce::Point<float> bendPress;
    int pendingClickNoteId = -1;
    juce::Point<float> pendingClickAt;
    bool pendingClickToGenerator = false;
};

} // namespace tq

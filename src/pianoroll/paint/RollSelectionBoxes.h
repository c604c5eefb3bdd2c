#pragma once

// What the roll shows of the gesture about to act: the marquee, the razor line of the Cut
// tool, the boxes around the selected notes and points with the warp pill, and the camera
// path. The state the mouse handlers write and the drawing reads, and the pure layout rules.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tq
{

// The rubber band of a marquee drag, in component pixels.
struct RollMarqueeState
{
    bool active = false;
    float pressX = 0.0f, pressY = 0.0f;
    float x = 0.0f, y = 0.0f;
    bool byRightButton = false;  // started with the right button: amber instead of blue
};

// The Cut tool's drag line (the flag is PianoRollEditor::cutDragActive).
struct RollCutLine
{
    float startX = 0.0f, startY = 0.0f;
    float endX = 0.0f, endY = 0.0f;
};

// A drag on the camera path.
struct RollCameraDrag
{
    bool active = false;
    int index = -1;
    bool inHandle = false;  // false: the out-handle
    bool point = false;     // the point itself, not a handle
    float pressX = 0.0f, pressY = 0.0f;
};

// Time and pitch extent of a selection.
struct SelectionExtent
{
    double startBeat = 0.0, endBeat = 0.0;
    double lowPitch = 0.0, highPitch = 0.0;
};

// The selection's extent as last worked out, for the notes of one cache generation and one
// selection (every paint asks for it; it changes with an edit).
struct SelectionExtentMemo
{
    bool valid = false;
    std::uint64_t generation = 0;
    std::int64_t selection = 0;
    SelectionExtent extent;
    // Each selected note's curve reach (semitones from its pitch) with the lists it was found
    // from: a note moved keeps its lists, and its reach.
    struct CurveReach
    {
        PitchPointList points;
        SharedVector<NoteLfo> lfo;
        double lo = 0.0, hi = 0.0;
    };
    std::unordered_map<int, CurveReach> reach;
};

struct RollSelectionBoxState
{
    RollMarqueeState marquee;
    RollCutLine cut;
    // The selected-notes box is active for the Pencil tool (select-all, end of a marquee).
    bool pencilSelectionBox = false;
    // The repeat span's centre handle is being dragged (its feature sets it).
    bool repeatSpanDragActive = false;
    int selectedCameraPoint = -1;
    RollCameraDrag cameraDrag;
    // Rewritten by every paint; empty when the warp pill is not shown.
    juce::Rectangle<float> warpHintRect, warpHintCloseRect;
    mutable SelectionExtentMemo selectionExtent;
};

// The canvas edges the boxes keep to.
struct BoxCanvas
{
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// Where the warp pill goes for a box whose left edge is x1 and whose top and bottom are yTop
// and yBottom: above the box, else below it; empty when it fits neither.
juce::Rectangle<float> placeWarpPill (const BoxCanvas& canvas, float x1, float yTop, float yBottom, float width,
                                      bool repeatSpanShown);

// The pieces of a dashed box edge from `from` to `to` (5 on, 5 off from `anchor`), clipped
// to [from, to]; each piece is (start, length).
std::vector<std::pair<float, float>> dashedEdgeRuns (float anchor, float from, float to);

} // namespace tq

#pragma once

// What the drag handler keeps per gesture beyond the press records (RollPencilPressState,
// RollPressState, RollRightPressState, RollPointActionsState): copies made once, fractions
// applied so far, offsets taken at the first event. The press leaves these cleared; the
// release calls the reset of the gesture kind it ends (or resetAll).

#include "model/NoteData.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/RollPointer.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace tq
{

// A note the selection move carries: its place at the press and where the cache held it when
// last looked at.
struct RollMovedNote
{
    int id = -1;
    int number = 0;
    double start = 0.0;
    double fine = 0.0;
    size_t slot = 0;
};

// A move's shift of every cached note as one, in beats and rows; the notes it held at the first
// beat are drawn where they are (the longest of them, in beats).
struct RollMoveShift
{
    bool valid = false;
    double beats = 0.0;
    int rows = 0;
    double clampedLength = 0.0;
    std::uint64_t generation = 0;
};

// The stacked notes found while every note sat where the press found it, moved as one, and the
// selection they were found with (stackedNotesSignature of version 0).
struct RollKeptStacks
{
    bool valid = false;
    std::int64_t selection = 0;
    std::set<int> under, over;
};

// What a drag that moves many notes from their press places keeps (the selection move's and the
// Pencil's note drag alike).
struct RollNotesMoveProgress
{
    // The press origins of the moved notes in cache order, made at the first event that moves
    // them (again after the duplicates appear), so an event walks them without a lookup.
    std::vector<RollMovedNote> notes;
    // Every cached note sits where the press found it, moved by one shift in time and rows: the
    // stacked notes are the ones found before.
    bool asOne = true;
    // The shift last applied, when it left every cached note where the press found it moved by
    // it (or held at the first beat), and the note cache it left.
    RollMoveShift shift;
    // The stacks of any step that moved every note as one: they hold for every such step, and
    // for a step holding notes at the first beat away from the front.
    RollKeptStacks stacks;
};

// The selection move (press.selectionMove; its `shift` flag arms duplicate-on-drag).
struct RollSelectionMoveProgress : RollNotesMoveProgress
{
    bool duplicated = false;
    std::map<int, int> copyIds;  // source id -> copy id
};

// The note drag (pencilPress.noteDrag; its shiftPress / shiftNoteId / shift maps are the
// copy-on-drag arming). With several notes it moves them as the selection move does.
struct RollNoteDragProgress : RollNotesMoveProgress
{
    double fractionApplied = 0.0;  // fractional pitch now added to the dragged notes' points
    bool copied = false;           // the copy was made; the drag moves the copies
    std::map<int, int> copyIds;    // source id -> copy id
};

// Controller points carried with moved notes while the lane is locked to them.
struct RollCarriedControllerPoints
{
    std::vector<CCPointRef> points;  // at their times at the press
    double shift = 0.0;              // the beat shift last applied
};

// The resize (pencilPress.noteResize).
struct RollResizeProgress
{
    bool started = false;          // the end-edge resize passed 4 px and took its grab offset
    double grabOffset = 0.0;       // grabbed note's end minus the beat under the press
    std::map<int, double> endOffsets;  // pitch-curve offset at each note's end at the press
    std::map<int, int> endPoints;      // the end pitch point the drag placed or took
};

// The placement drag of a note just drawn (pencilPress.newNoteDrag).
struct RollPlacementProgress
{
    bool lengthSet = false;
    double fraction = 0.0;  // fractional pitch now added to the note's points
};

// The pitch-point drags (pencilPress.pointSelectionDrag, pointBoxDrag, segmentDrag).
struct RollPointDragProgress
{
    double valueShift = 0.0;  // how far the point-0 rebase lowered the press value
    bool clickTolerancePending = true;
    std::map<int, std::pair<double, double>> boxRanges;  // point box: each note's (start, length) at the first event
};

// Handle pulls and segment bends (pencilPress.pitchPointDrag, segmentDrag).
struct RollHandleDragProgress
{
    bool pulled = false;       // the point's handles are being pulled out
    juce::Point<float> anchor; // where the pull started (the rounded press)
    bool bendStarted = false;  // the segment bend passed 4 px and broke its two points
};

// Expression and controller-lane drags of the panel and of the curves on notes.
struct RollExpressionDragProgress
{
    double lastReanchorMs = -1.0e9;  // the 16 ms throttle of re-anchoring
    bool undoPushed = false;
};

// LFO depth, rate, envelope and shape drags.
struct RollLfoDragProgress
{
    bool scaling = false;  // the hovered segment's drag passed 5 px and scales its depth
};

// The right-drag erase stroke.
struct RollEraseProgress
{
    bool started = false;  // the stroke's path has its first point
};

struct RollDragState
{
    // The previous record of this gesture, and the press time it belongs to.
    RollPointer pointer;
    juce::int64 gestureDownMs = -1;

    RollNoteDragProgress noteDrag;
    RollSelectionMoveProgress selectionMove;
    RollCarriedControllerPoints carried;
    RollResizeProgress resize;
    RollPlacementProgress placement;
    RollPointDragProgress point;
    RollHandleDragProgress handle;
    RollExpressionDragProgress expression;
    RollLfoDragProgress lfo;
    RollEraseProgress erase;

    // Each clears what its gesture kind added:
    // resetNoteDrag: the fraction applied, the copied flag, the copy ids, the carried points.
    void resetNoteDrag() { noteDrag = {}; carried = {}; }
    // resetSelectionMove: the duplicated flag, the copy ids, the carried points.
    void resetSelectionMove() { selectionMove = {}; carried = {}; }
    // resetResize: started flag, grab offset, end offsets and end points.
    void resetResize() { resize = {}; }
    // resetPlacement: length-set flag and the fraction.
    void resetPlacement() { placement = {}; }
    // resetPointDrag: the rebase shift, the click tolerance and the point box's note ranges.
    void resetPointDrag() { point = {}; }
    // resetHandleDrag: the pull flag and anchor, the bend-started flag.
    void resetHandleDrag() { handle = {}; }
    // resetExpressionDrag: the re-anchor time and the undo flag.
    void resetExpressionDrag() { expression = {}; }
    // resetLfoDrag: the scaling flag.
    void resetLfoDrag() { lfo = {}; }
    // resetEraseStroke: the stroke's started flag.
    void resetEraseStroke() { erase = {}; }
    // resetAll: every kind above and the previous record (a new gesture starts with it).
    void resetAll() { *this = {}; }
};

} // namespace tq

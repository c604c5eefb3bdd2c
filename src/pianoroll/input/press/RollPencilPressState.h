#pragma once

// What a Pencil or Point press on the note canvas records for the drag and release handlers:
// the gesture records of note resizes and moves, point, handle and segment drags, the marquee
// start, a placed note, expression-point drags and the camera-path grab's companions. The
// press fills them; the drag handler reads them; the release clears them.

#include "model/NoteData.h"
#include "pianoroll/core/RollPointer.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tq
{

// The curve note editing works on (Alt+1 .. Alt+4).
inline constexpr int kNoteLanePitch = 0;
inline constexpr int kNoteLanePan = 1;
inline constexpr int kNoteLanePressure = 2;
inline constexpr int kNoteLaneSlide = 3;

struct RollNoteResizeRecord
{
    bool active = false, fromStart = false;
    int noteId = -1;
    double delta = 0.0;
    std::map<int, double> originLengths, originStarts;
    std::vector<int> scratchIds;
    std::vector<double> scratchValues;
};

struct RollNoteMoveRecord
{
    bool active = false;
    int noteId = -1;
    int anchorNote = 60;
    double anchorFinePitch = 0.0, anchorStart = 0.0;
    float pressX = 0.0f, pressY = 0.0f;
    double pressBeat = 0.0, pressPitch = 0.0;
    std::map<int, std::pair<int, double>> originNotes;  // id -> (note number, start)
    std::map<int, double> originFinePitches;
    bool shiftPress = false;
    int shiftNoteId = -1;
    std::map<int, std::pair<int, double>> shiftOriginNotes;
    std::map<int, double> shiftOriginFinePitches;
    int accumulatedSteps = 0;
    std::vector<int> scratch;
    std::uint64_t gesture = 0;     // a number of each move's own (shared with the selection move's)
    std::uint64_t generation = 0;  // the note cache's at the press

    // Takes `note` (already at its place) as the anchor of a move pressed at x, y.
    void anchor (const NoteData& note, float x, float y, double beat, double pitch)
    {
        active = true;
        noteId = note.id;
        anchorNote = note.nn;
        anchorFinePitch = note.mp;
        anchorStart = note.start;
        pressX = x;
        pressY = y;
        pressBeat = beat;
        pressPitch = pitch;
    }
};

// A held press on a note curve that may turn into a bend of one segment.
struct RollCurveBendRecord
{
    bool armed = false, armedForHold = false;
    int noteId = -1;
    int pointA = 0, pointB = 1;
    float pressX = 0.0f, pressY = 0.0f;
    juce::uint32 pressMs = 0;
    double valueA = 0.0, valueB = 0.0, timeA = 0.0, timeB = 0.0;
    double noteStart = 0.0, noteLength = 1.0;
    std::vector<std::pair<double, double>> points;  // (absolute beat, value) of every pitch point
};

struct RollNewNoteRecord
{
    bool active = false;
    int noteId = -1;
    float pressX = 0.0f, pressY = 0.0f;
    bool moved = false;
};

// A handle drag, or a point pulled out into handles (fromPoint).
struct RollPitchHandleRecord
{
    bool active = false;
    int noteId = -1, pointIndex = -1;
    bool inHandle = false, fromPoint = false;
    float pressX = 0.0f, pressY = 0.0f;
};

struct RollPointSelectionDragRecord
{
    bool active = false, fromSegment = false;
    int anchorIndex = -1;
    float pressX = 0.0f, pressY = 0.0f;
    double anchorTime = 0.0, anchorValue = 0.0;
    float valuePressY = 0.0f;
    std::map<int, std::pair<double, double>> noteOrigins;                 // id -> (start, length)
    std::map<std::pair<int, int>, std::pair<double, double>> pointOrigins;  // (id, index) -> (t, p)
};

struct RollSegmentDragRecord
{
    bool active = false;
    int noteId = -1, segment = -1;
    float pressX = 0.0f, pressY = 0.0f;
    double lastPressMs = 0.0;  // 0: no press to pair with
    juce::Point<float> lastPressPosition;
};

struct RollPointBoxDragRecord
{
    bool active = false;
    int handle = -1;
    double startBeat = 0.0, endBeat = 0.0, lowPitch = 0.0, highPitch = 0.0;
    struct Point { double t = 0.0, p = 0.0; bool selected = false; };
    std::map<int, std::vector<Point>> snapshot;
};

// A press that may add a pitch point on release.
struct RollPendingPointAdd
{
    int noteId = -1;
    float x = 0.0f, y = 0.0f;
};

struct RollExpressionPointDragRecord
{
    bool active = false;
    int noteId = -1, pointIndex = -1;
};

struct RollPencilPressState
{
    int noteCurveLane = kNoteLanePitch;
    int previewPitch = -1;
    RollNoteResizeRecord noteResize;
    RollNoteMoveRecord noteDrag;
    RollCurveBendRecord curveBend;
    RollNewNoteRecord newNoteDrag;
    RollPitchHandleRecord pitchPointDrag;
    RollPointSelectionDragRecord pointSelectionDrag;
    RollSegmentDragRecord segmentDrag;
    RollPointBoxDragRecord pointBoxDrag;
    RollPendingPointAdd pendingPointAdd;
    int pressedLfoTagNoteId = -1;
    // where the pressed pitch segment (PianoRollEditor::pressedSegment) was pressed
    juce::Point<float> pressedSegmentPoint;
    // the marquee's press beat and fractional row (the rectangle is in boxes.marquee)
    double marqueePressBeat = 0.0;
    float marqueePressRow = 0.0f;
    // the hover code's marker of a note whose first pitch point is under the pointer
    int hoveredStartPointNoteId = -1;
    int pressedStartPointNoteId = -1;
    // pan, pressure, slide, indexed by lane - 1
    std::array<RollExpressionPointDragRecord, 3> expressionPointDrag;
    // The name of the chain entry that took the last press ("" when none did).
    const char* lastEntry = "";
};

} // namespace tq

#pragma once

// One Pencil or Point press on the note canvas, worked through ordered lists of named steps.
// Each step returns true when it took the press; the press then ends. Internal to the roll's
// press files.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPointer.h"

#include <functional>
#include <initializer_list>

namespace tq
{

class RollPencilPress
{
public:
    RollPencilPress (PianoRollEditor& r, const RollPointer& pointer);

    using Step = bool (RollPencilPress::*)();
    struct Entry
    {
        const char* name;
        Step run;
    };
    // Runs the entries in order; the first that takes the press is recorded as the last entry.
    bool runChain (std::initializer_list<Entry> entries);

    // ---- the whole stage (RollPencilPress.cpp)
    bool run();
    bool later() { return false; }  // a place kept for a press built elsewhere
    // the LFO presses of the stage (RollLfoPress.cpp)
    bool lfoGeneratorPoint() { return roll.pressLfoGeneratorPoint (p); }
    bool lfoSegmentMenu() { return roll.pressLfoSegmentMenu (p); }
    bool lfoBracketsAndHandles() { return roll.pressLfoBracketsAndHandles (p); }
    bool lfoSegmentArea() { return roll.pressLfoSegmentArea (p); }
    bool pointToolSteps();
    bool curveSteps();
    bool noteEdges();
    bool noteBody();
    bool emptySpace();

    // ---- pitch points, handles, segments and the camera path (RollPointPress.cpp)
    bool joinPointsMenu();
    bool pointBoxHandle();
    bool firstHandleSearch();
    bool cameraPath();
    bool secondHandleSearch();
    bool pointToolPointPress();
    bool pointToolSegmentPress();
    bool addPitchPointPress();
    bool startPointMarker();
    bool pointToolLfoTag();
    bool pointToolNoteOrMarquee();
    bool generalHandleSearch();
    bool altPointOrSegment();
    bool pencilSegment();
    bool pitchPointPress();
    bool selectedPointsDrag();

    // ---- shared pieces
    // The first cached note whose shown handle lies under the press: (note, point), in-handle.
    bool findHandle (int& noteId, int& point, bool& inHandle) const;
    // A handle under the press starts its drag; yieldToPoint: not over a pitch point without Alt.
    bool handlePress (bool yieldToPoint, bool breakHandles, bool flash);
    // Starts the drag of the selected points anchored at (note, index) of the cache and sounds
    // the anchor's value (with the note's fine pitch when asked).
    void grabPoint (int noteId, int index, bool fromSegment, bool withFinePitch, bool defaultsFirst);
    void startHandleDrag (int noteId, int point, bool inHandle, bool breakHandles, bool flash);
    bool lfoTagPress();
    void startMarquee();
    void startEndResize (int noteId, bool withCursor);
    void selectPoint (int noteId, int index);
    // Bakes the origin markers of the selected points (or of the one named); pushes the
    // gesture's undo step first when any is baked.
    void bakeOriginMarkers (int onlyNoteId = -1, int onlyIndex = -1);
    void snapshotSelectedPoints();
    void startSegmentAltDrag (int noteId, int segment);
    void startPointDrag (int noteId, int index, double anchorValue, bool fromSegment);
    // The cached note (none for a negative id, without a search).
    const NoteData* cachedNote (int id) const { return id >= 0 ? roll.findCachedNote (id) : nullptr; }
    // A note exists in the sequence (not only in the cache of the last paint).
    bool noteExists (int noteId) const;
    // Channel 16: note-off of the sounding audition, pitch wheel, the expression values that
    // `expression` sends, note-on at velocity 80. Nothing without a processor.
    void audition (int noteNumber, int bend, const std::function<void()>& expression);
    // The roll's automatic expression defaults become the note's first curve values; sends them.
    void sendNoteStartExpression (const NoteData& note);
    int bendFor (double semitones) const;
    juce::MouseEvent asEvent() const;
    void take();  // repaint after a step that took the press

    PianoRollEditor& roll;
    RollPencilPressState& state;
    const RollPointer& p;
    float x, y;
    juce::ModifierKeys mods;
    bool left, right, middle, shift, ctrl, alt;
    bool pencil, pointTool;
    int lane;
};

} // namespace tq

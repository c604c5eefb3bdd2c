#pragma once

// State of the roll's small point actions: the end-point move of the selection, the erase and
// ghost strokes, the ruler audition of the selection, the copied pitch, and what the pitch-point
// menu captures when it opens.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace tq
{

class PianoRollEditor;

// One note the ruler audition sounds on a channel of its own.
struct RollAuditionNote
{
    int note = 0;
    int channel = 0;  // 2..9
    int bend = 8192;
};

struct RollPointActionsState
{
    // The erase stroke's last point; inactive before the first step of a stroke.
    struct EraseStroke
    {
        float lastX = 0.0f, lastY = 0.0f;
        bool active = false;
    } eraseStroke;

    // The ghost stroke: its target state, decided at the first note, and the notes it did.
    struct GhostStroke
    {
        bool ghost = true;
        bool decided = false;
        std::set<int> done;
    } ghostStroke;

    // The erase hold key's press: a stroke made while the key was held; the stroke runs and
    // has already taken its undo step.
    bool holdEraseStroke = false;
    bool eraseStrokeActive = false;
    bool eraseDeletedSomething = false;

    std::vector<RollAuditionNote> auditionNotes;

    // A copied pitch in semitones (note number plus point value); below 0 when empty.
    double pitchClipboard = -1.0;

    // The end-point move of the selection: 1 first points, 2 last points, 3 the same index.
    bool endPointDragActive = false;
    int endPointDragMode = 0;
    std::map<int, NoteData> endPointDragOriginals;
    std::set<int> endPointDragPointless;
    std::pair<double, double> endPointDragAnchor { 0.0, 0.0 };  // the pressed point's (time, value)
};

// What the pitch-point menu captured when it opened. Item ids: 1 Delete, 2 Delete selected
// (only when shown), then from m = 3 with two delete items (else 2): Set Pitch, Copy Pitch,
// Paste Pitch, Tune Points, Smooth or Remove Smoothing, Add LFO.
struct PitchPointMenuContext
{
    std::vector<std::pair<int, int>> points;  // the selected points, by note id then index
    int clickedNote = -1, clickedIndex = -1;
    bool actsOnSelection = false;
    bool deleteSelectedShown = false;
    bool clickedHasHandles = false;
    int lfoNote = -1, lfoFirst = -1, lfoLast = -1;  // Add LFO is shown when lfoNote >= 0

    int firstCommandId() const { return deleteSelectedShown ? 3 : 2; }
    int setPitchId() const { return firstCommandId(); }
    int copyPitchId() const { return firstCommandId() + 1; }
    int pastePitchId() const { return firstCommandId() + 2; }
    int tunePointsId() const { return firstCommandId() + 3; }
    int smoothId() const { return firstCommandId() + 4; }
    int addLfoId() const { return firstCommandId() + 5; }
};

// Runs the chosen item (0: dismissed) on the captured context; nothing when the roll is gone.
void handlePitchPointMenuResult (juce::Component::SafePointer<PianoRollEditor> roll, const PitchPointMenuContext& menu,
                                 int itemId);

// The answer to the join confirmation: the first button joins the selected points.
void onJoinPointsConfirmed (juce::Component::SafePointer<PianoRollEditor> roll, int modalResult);

} // namespace tq

// The last stage of a press on the note canvas with the Pencil and Point tools: the order of
// the remaining tests, note edges, note bodies and presses in empty space. The press records
// the gesture; the drag and release handlers carry it on.

#include "pianoroll/input/press/RollPencilPressSteps.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

namespace
{
// In beats; the floor for the length of a placed note and for the length remembered for the next
// one.
constexpr double kShortestNote = 1.0 / 32.0;

// Half-width in pixels of an edge's grab zone: 15% of the note's width, held between 3 and 6. A 10
// pixel note gets 3, a 30 pixel one 4.5, a 100 pixel one 6.
float edgeTolerance (float width) { return std::max (std::min (6.0f, 0.15f * width), 3.0f); }
} // namespace

// Takes a snapshot of the buttons and modifiers for the whole press, while `state` refers to the
// editor's own record, so what the steps write there outlives this object. On macOS isPopupMenu
// also counts a Ctrl-click, so `left` and `right` can both be true.
RollPencilPress::RollPencilPress (PianoRollEditor& r, const RollPointer& pointer)
    : roll (r), state (r.pencilPress), p (pointer), x (pointer.position.x), y (pointer.position.y),
      mods (pointer.modifiers), left (mods.isLeftButtonDown()), right (mods.isPopupMenu()),
      middle (mods.isMiddleButtonDown()), shift (mods.isShiftDown()), ctrl (mods.isCtrlDown()),
      alt (mods.isAltDown()), pencil (r.getTool() == kToolPencil), pointTool (r.getTool() == kToolPoint),
      lane (r.pencilPress.noteCurveLane)
{
}

// Runs the steps in order until one returns true. A step's name is stored before it runs, so the
// step can replace it with a finer one, as noteEdges does with "startEdgeResize".
bool RollPencilPress::runChain (std::initializer_list<Entry> entries)
{
    for (const auto& e : entries)
    {
        const char* before = state.lastEntry;
        state.lastEntry = e.name;
        if ((this->*e.run)())
            return true;  // a step or nested chain may have named its own entry
        // A step that declined may have changed the name, so the earlier one is put back;
        // otherwise lastEntry would name a step that did not take the press.
        state.lastEntry = before;
    }
    return false;
}

// The order sets the priority where targets overlap: LFO and curve items win over note edges, and
// edges over bodies. emptySpace must stay last, since it accepts whatever reaches it and may place
// a note; with it at the end the chain always returns true.
bool RollPencilPress::run()
{
    state.lastEntry = "";
    return runChain ({
        { "lfoGeneratorPoint", &RollPencilPress::lfoGeneratorPoint },
        { "pointTool", &RollPencilPress::pointToolSteps },
        { "lfoSegmentMenu", &RollPencilPress::lfoSegmentMenu },
        { "lfoBracketsAndHandles", &RollPencilPress::lfoBracketsAndHandles },
        { "curve", &RollPencilPress::curveSteps },
        { "noteEdges", &RollPencilPress::noteEdges },
        { "noteBody", &RollPencilPress::noteBody },
        { "emptySpace", &RollPencilPress::emptySpace },
    });
}

bool PianoRollEditor::pressPencilOrPoint (const RollPointer& pointer)
{
    // The steps use the sequence without testing it again, so this check has to come first.
    if (sequence == nullptr)
        return false;
    RollPencilPress press (*this, pointer);
    return press.run();
}

void PianoRollEditor::showPitchModeHint()
{
    showBanner ("Switch to Pitch mode to place notes", "Press Alt+1 or click the Pitch lane button");
}

// ---- note edges ---------------------------------------------------------------------------

bool RollPencilPress::noteEdges()
{
    // Finds an end edge and a start edge separately, settles a conflict between them, then tries
    // start edge, LFO tag and end edge in that order.
    const float ppb = roll.getPixelsPerBeat(), rowH = roll.getRowHeight();
    int endNote = -1;
    float endX = 0.0f;
    visitNotesNear (roll.noteCache, roll.hits.noteSpans, roll.beatWindow (x, 6.0f), [&] (const NoteData& n) {
        // Notes with pitch points, or with an LFO segment that has GP points, give no end edge
        // here; noteBody has its own resize zones for them.
        if (! n.PP.empty())
            return false;
        for (const auto& seg : n.LFO)
            if (! seg.GP.empty())
                return false;
        const float noteLeft = roll.beatToX (n.start), w = static_cast<float> (n.len) * ppb;
        const float end = noteLeft + w, tol = edgeTolerance (w);
        const float top = roll.pitchToY (n.getExactPitch());
        if (end - tol <= x && x <= end + tol && top <= y && y <= top + rowH)
        {
            endNote = n.id;
            endX = end;
            return true;
        }
        return false;
    });
    int startNote = roll.hitTestNoteStartEdge (x, y);
    // Where one note ends as another begins, both edges can be hit. If they are less than 3 pixels
    // apart, the side of their midpoint decides: with both at 100, a press at 99 takes the end and
    // one at 100 or 101 the start. Further apart, both stay and the start is tried first.
    if (endNote >= 0 && startNote >= 0 && endNote != startNote)
    {
        if (const auto* s = cachedNote (startNote))
        {
            const float startX = roll.beatToX (s->start);
            if (std::abs (endX - startX) < 3.0f)
            {
                if ((endX + startX) / 2.0f > x)
                    startNote = -1;
                else
                    endNote = -1;
            }
        }
    }

    // Once something is focused or selected, only those notes offer their start edge; with no
    // selection any note does. The end edge has no such limit.
    const bool anySelection = roll.focusedNoteId >= 0 || ! roll.selectedNoteIds.empty();
    if (startNote >= 0 && (! anySelection || roll.isFocusedOrSelected (startNote)))
    {
        const auto* note = cachedNote (startNote);
        if (note == nullptr)
            return false;
        state.lastEntry = "startEdgeResize";
        roll.armGestureUndo();
        auto& r = state.noteResize;
        r = {};
        r.active = true;
        r.fromStart = true;
        r.noteId = startNote;
        roll.setEditLane (3);
        roll.focusedNoteId = startNote;
        // The whole selection is resized only if the pressed note belongs to it; otherwise the
        // selection shrinks to that note. Starts are stored as well as lengths because dragging a
        // start edge changes both.
        if (roll.selectedNoteIds.size() > 1 && roll.selectedNoteIds.count (startNote) > 0)
        {
            for (int id : roll.selectedNoteIds)
                if (const auto* n = cachedNote (id))
                {
                    r.originLengths[id] = n->len;
                    r.originStarts[id] = n->start;
                }
        }
        else
        {
            roll.selectedNoteIds = { startNote };
            r.originLengths[startNote] = note->len;
            r.originStarts[startNote] = note->start;
        }
        roll.noteResizing = true;
        roll.notePass.resizeActive = true;
        roll.notePass.resizeFromStart = true;
        roll.notePass.resizeNoteId = startNote;
        take();
        return true;
    }
    // Tested before the end edge, so a tag lying over that edge wins.
    if (anySelection && lfoTagPress())
    {
        state.lastEntry = "lfoTag";
        return true;
    }
    if (endNote >= 0)
    {
        state.lastEntry = "endEdgeResize";
        startEndResize (endNote, true);
        return true;
    }
    return false;
}

bool RollPencilPress::lfoTagPress()
{
    // only the focused and selected notes show a tag
    int hit = -1;
    juce::Rectangle<float> tag, hitBox;
    // The first hit is kept, so the focused note has priority over the other selected ones. Ids
    // without a cached note are skipped.
    const auto test = [&] (int id) {
        const auto* n = cachedNote (id);
        if (hit < 0 && n != nullptr && roll.getNoteLfoTagRect (*n, tag, hitBox) && tag.contains (x, y))
            hit = id;
    };
    test (roll.focusedNoteId);
    for (int id : roll.selectedNoteIds)
        test (id);
    if (hit < 0)
        return false;
    state.pressedLfoTagNoteId = hit;
    roll.setMouseCursor (roll.toolArt.handCursor.get());
    take();
    return true;
}

// Shared by the end edge and the two resize zones of noteBody. The selection is settled before the
// lengths are collected, because the loop reads it. Only lengths are stored, since the start stays
// put. With withCursor false the mouse cursor is left as it was.
void RollPencilPress::startEndResize (int noteId, bool withCursor)
{
    auto& r = state.noteResize;
    r = {};
    const bool all = roll.selectedNoteIds.size() > 1 && roll.selectedNoteIds.count (noteId) > 0;
    if (! all)
        roll.selectedNoteIds = { noteId };
    roll.focusedNoteId = noteId;
    roll.armGestureUndo();
    r.active = true;
    r.noteId = noteId;
    for (int id : roll.selectedNoteIds)
        if (const auto* n = cachedNote (id))
            r.originLengths[id] = n->len;
    roll.setEditLane (3);
    roll.noteResizing = true;
    roll.notePass.resizeActive = true;
    roll.notePass.resizeFromStart = false;
    roll.notePass.resizeNoteId = noteId;
    if (withCursor)
        roll.setMouseCursor (roll.getThemedCursorImage (true, false));
    take();
}

// ---- note bodies ---------------------------------------------------------------------------

bool RollPencilPress::noteBody()
{
    // Tells apart arming a new point, a Shift press, a resize near the end and a plain move, in
    // that order. Returns false only when no cached note lies under the pointer.
    const int id = roll.findNoteAt (x, y, false, false);
    const auto* found = cachedNote (id);
    if (found == nullptr)
        return false;
    // A copy, so the values of the press stay valid below even if the cached notes are rebuilt.
    const NoteData note = *found;
    const float noteLeft = roll.beatToX (note.start), w = static_cast<float> (note.len) * roll.getPixelsPerBeat();
    // The press as a fraction of the note: left edge 100, width 200 and x 150 give 0.25. A note of
    // no width gives 0 instead of dividing by zero.
    const double t = w > 0.0f ? std::clamp (static_cast<double> ((x - noteLeft) / w), 0.0, 1.0) : 0.0;
    const int count = static_cast<int> (note.PP.size());

    // This only records where a point may be added; the sequence is not edited here. With Shift
    // also held the press continues into the Shift branch, where startMove sets pendingPointAdd
    // anew.
    if (getToolRegistry().isModifierActionHeld (addPitchPoints, mods) && ! ctrl)
    {
        state.pendingPointAdd = { id, x, y };
        if (count >= 2)
        {
            // The last segment is the fallback when no pair of points encloses t. With points at
            // 0.2, 0.5 and 0.8, t 0.3 gives segment 0 and 0.9 gives 1; exactly 0.5 gives 0, the
            // first match.
            int seg = count - 2;
            for (int i = 0; i + 1 < count; ++i)
                if (note.PP[(size_t) i].t - 1e-9 <= t && t <= note.PP[(size_t) i + 1].t + 1e-9)
                {
                    seg = i;
                    break;
                }
            roll.pressedSegment = { id, seg };
            state.pressedSegmentPoint = { x, y };
        }
        if (! shift)
        {
            state.lastEntry = "addPointArm";
            take();
            return true;
        }
    }

    auto& d = state.noteDrag;
    // Callers reset the drag record before this and set their own fields after it. Undo is only
    // armed, so the press alone changes no note. The cache generation is stored with the anchor,
    // tying the drag to the notes as they were at the press.
    const auto startMove = [&] {
        roll.armGestureUndo();
        d.anchor (note, x, y, roll.xToBeat (x), roll.yToPitch (y));
        d.noteId = id;
        d.gesture = PianoRollEditor::nextNotesMoveGesture();
        d.generation = roll.noteCache.getGeneration();
        roll.setEditLane (4);
        roll.noteDragging = true;
        d.accumulatedSteps = 0;
        d.scratch.clear();
        roll.setMouseCursor (roll.toolArt.moveCursor.get());
        state.pendingPointAdd = { alt && p.clickCount == 1 && lane == kNoteLanePitch ? id : -1, x, y };
    };
    // Records each selected note's number, start and fine pitch at the press. It has to run after
    // the selection is final, or the record would not match it.
    const auto fillOrigins = [&] (std::map<int, std::pair<int, double>>& notes, std::map<int, double>& fines) {
        notes.clear();
        fines.clear();
        for (int sel : roll.selectedNoteIds)
            if (const auto* n = cachedNote (sel))
            {
                notes[sel] = { n->nn, n->start };
                fines[sel] = n->mp;
            }
    };

    if (shift)
    {
        state.lastEntry = "shiftMove";
        // The note focused so far is added too, so a Shift press on a second note selects both;
        // focus moves only afterwards.
        if (roll.selectedNoteIds.count (id) == 0)
        {
            if (roll.focusedNoteId >= 0)
                roll.selectedNoteIds.insert (roll.focusedNoteId);
            roll.selectedNoteIds.insert (id);
        }
        roll.focusedNoteId = id;
        d = {};
        startMove();
        d.shiftPress = true;
        d.shiftNoteId = id;
        fillOrigins (d.shiftOriginNotes, d.shiftOriginFinePitches);
        // Only a lone note is heard, with the bend its curve has at the pressed spot.
        if (roll.selectedNoteIds.size() <= 1)
            audition (note.nn, roll.noteBendValueAt (note, t), [this] { roll.sendExpressionDefaultsPreviewCh16(); });
        take();
        return true;
    }

    roll.focusedNoteId = id;
    // Pressing a note that is already selected keeps the group, so that it can be dragged
    // together; pressing another one replaces the selection.
    if (roll.selectedNoteIds.count (id) == 0)
        roll.selectedNoteIds = { id };
    // Points and segments stay selected only if the press landed on a segment of this same note.
    if (! (roll.pressedSegment.first == id && roll.pressedSegment.second >= 0))
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    // The next note placed in empty space takes over this length.
    roll.newNoteLength = std::max (kShortestNote, note.len);

    if (count > 0 && w > 0.0f)
    {
        double last = 0.0;
        for (const auto& pt : note.PP)
            last = std::max (last, pt.t);
        // The bare stretch after the last pitch point resizes the note. With the last point at
        // 0.5, a press at 0.6 resizes and one at 0.51 moves; from 0.95 on there is no such zone.
        // The fraction is used unclamped, unlike t.
        if ((x - noteLeft) / w > last + 0.02 && last < 0.95)
        {
            state.lastEntry = "resizePastLastPoint";
            startEndResize (id, false);
            return true;
        }
    }
    // Also covers notes without pitch points that noteEdges passed over because of their LFO
    // points.
    if (count == 0 && x >= noteLeft + w - edgeTolerance (w))
    {
        state.lastEntry = "resizeZone";
        startEndResize (id, true);
        return true;
    }

    state.lastEntry = "noteMove";
    d = {};
    startMove();
    // held still, the press selects the note's pitch points at the release
    roll.releaseState.longPressNoteId = id;
    roll.releaseState.longPressMs = roll.clock->millisecondCounter();
    const bool single = roll.selectedNoteIds.size() <= 1;
    if (single)
    {
        // The curve's value in semitones at the press, held flat before the first and after the
        // last point and linear between, without regard to handles. From (0.2, 0) to (0.6, 2), t
        // 0.3 gives 0.5. Points under 0.001 apart use the first value, which avoids dividing by
        // almost nothing.
        double value = 0.0;
        if (count > 0)
        {
            const auto& pp = note.PP;
            if (t <= pp.front().t)
                value = pp.front().p;
            else if (t >= pp.back().t)
                value = pp.back().p;
            else
                for (int i = 0; i + 1 < count; ++i)
                {
                    const auto& a = pp[(size_t) i];
                    const auto& b = pp[(size_t) i + 1];
                    if (t >= a.t && t <= b.t)
                    {
                        value = std::abs (b.t - a.t) < 0.001 ? a.p : a.p + (b.p - a.p) * (t - a.t) / (b.t - a.t);
                        break;
                    }
                }
        }
        audition (note.nn, bendFor (value), [this, &note] { sendNoteStartExpression (note); });
    }
    // Prepares a bend of the pressed segment beside the move already begun; press time,
    // armedForHold and the timer are there so that holding still can be told from dragging.
    if (count >= 2 && single)
    {
        auto& c = state.curveBend;
        c = {};
        roll.boxes.pencilSelectionBox = false;
        c.noteId = id;
        c.pressX = x;
        c.pressY = y;
        c.pressMs = roll.clock->millisecondCounter();
        for (int i = 0; i + 1 < count; ++i)
            if (note.PP[(size_t) i].t <= t && t <= note.PP[(size_t) i + 1].t)
            {
                c.pointA = i;
                c.pointB = i + 1;
                break;
            }
        c.armed = c.armedForHold = true;
        roll.startTimer (33);
        const auto& a = note.PP[(size_t) c.pointA];
        const auto& b = note.PP[(size_t) c.pointB];
        c.valueA = a.p;
        c.valueB = b.p;
        c.timeA = a.t;
        c.timeB = b.t;
        c.noteStart = note.start;
        c.noteLength = note.len;
        // Times become absolute beats: a point at 0.5 in a note of 2 beats starting at 4 is stored
        // as 5.
        for (const auto& pt : note.PP)
            c.points.emplace_back (note.start + pt.t * note.len, pt.p);
        roll.setMouseCursor (juce::MouseCursor::CrosshairCursor);
        roll.selectedPoints = { { id, c.pointA }, { id, c.pointB } };
        roll.selectedSegments = { { id, c.pointA } };
        // If the preview note sounds, its bend goes to the value of the segment's first point.
        // previewPitch is the nearest whole note: 60 with a value of 1.6 gives 62.
        if (roll.processor != nullptr && roll.keysInput.previewNote >= 0)
        {
            roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, bendFor (a.p)));
            state.previewPitch = static_cast<int> (std::lround (a.p)) + note.nn;
        }
    }
    fillOrigins (d.originNotes, d.originFinePitches);
    if (! single)
        roll.keepNoteLayerForShift();  // the layer the steps shift, drawn before the first of them
    take();
    return true;
}

// ---- empty space ----------------------------------------------------------------------------

void RollPencilPress::startMarquee()
{
    roll.anchorMarquee (x, y, false);
}

// Consumes the press on every path. Placing a note is the last resort, after the marquee, the
// spectrogram trace, an occupied spot, a handle and the LFO segment area.
bool RollPencilPress::emptySpace()
{
    if (getToolRegistry().isModifierActionHeld (highlightSelect, mods) && left)
    {
        state.lastEntry = "marquee";
        // With Shift the marquee starts from the notes already selected.
        if (! shift)
            roll.selectedNoteIds.clear();
        startMarquee();
        roll.setMouseCursor (juce::MouseCursor::CrosshairCursor);
        take();
        return true;
    }
    // Focus, points and segments are dropped even if a later test takes the press; the selected
    // notes stay until a new note replaces them.
    roll.focusedNoteId = -1;
    roll.selectedPoints.clear();
    roll.selectedSegments.clear();
    if (roll.commandHooks.spectrogramTracePress && roll.commandHooks.spectrogramTracePress ({ x, y }, mods))
    {
        state.lastEntry = "spectrogramTrace";
        return true;
    }

    double beat = roll.xToBeat (x);
    const double pitch = roll.isEdoGridActive() ? roll.snapPitchToEdoGrid (roll.yToPitchCentred (y))
                                                : static_cast<double> (roll.snapNoteToScale (roll.yToNoteNumber (y)));
    // The sequence takes a whole note number, so the grid's remainder is kept as fine pitch
    // further down: 60.4 becomes note 60 plus 0.4.
    const int n = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
    // Alt places the note freely, off the beat grid. The clamp comes after snapping so that the
    // final beat cannot be negative.
    if (! alt)
        beat = roll.snapBeat (beat, false);
    beat = std::max (0.0, beat);
    // No second note is stacked on an existing one; the press ends without an edit.
    if (roll.isNoteAtPitchAndBeat (pitch, beat))
    {
        state.lastEntry = "occupied";
        return true;
    }

    if (alt && ! right && handlePress (false, true, false))
    {
        state.lastEntry = "altHandle";
        return true;
    }
    // the LFO segment area's drag, before a note is placed
    if (lfoSegmentArea())
    {
        state.lastEntry = "lfoSegmentArea";
        return true;
    }

    state.lastEntry = "placeNote";
    auto& seq = *roll.sequence;
    // Unlike a move, this edits at once, so the undo step is pushed before addNote and undoing
    // removes the note with its curves and colour.
    roll.armGestureUndo();
    roll.pushGestureUndoOnce();
    const double length = alt ? kShortestNote : std::max (kShortestNote, roll.newNoteLength);
    const int id = seq.addNote (n, beat, length);
    if (roll.isEdoGridActive())
        seq.setNoteFinePitch (id, pitch - n);
    roll.setFlatExpressionCurves (id);
    roll.applyBrushDesignToNote (id);
    roll.applyRowColourToNote (id, n);
    roll.snapNoteToTuning (id);
    // Refreshed after the last edit, so that the cache holds the finished note before it is
    // focused and dragged.
    roll.refreshNoteCache();
    roll.focusedNoteId = id;
    roll.selectedNoteIds = { id };
    roll.selectedPoints.clear();
    roll.selectedSegments.clear();
    state.newNoteDrag = { true, id, x, y, false };
    roll.setMouseCursor (roll.toolArt.moveCursor.get());
    // While the processor plays, a new note is heard only if the setting allows it.
    if (AppSettings::getInstance().auditionWhilePlaying || ! roll.isProcessorPlaying())
        audition (n, bendFor (pitch - n), [this] { roll.sendExpressionDefaultsPreviewCh16(); });
    take();
    return true;
}

// ---- shared pieces --------------------------------------------------------------------------

void RollPencilPress::audition (int noteNumber, int bend, const std::function<void()>& expression)
{
    roll.auditionPressedNote (noteNumber, bend, expression);
}

// Previews the note with the first value of each of its expression curves; an empty curve counts
// as full pressure, or as the middle for slide and pan.
void RollPencilPress::sendNoteStartExpression (const NoteData& note)
{
    roll.lastPressure = note.PressP.empty() ? 1.0 : note.PressP.front().v;
    roll.lastSlide = note.SlideP.empty() ? 0.5 : note.SlideP.front().v;
    roll.lastPan = note.PanP.empty() ? 0.5 : note.PanP.front().v;
    // these values are sent whatever the defaults mode
    const int mode = std::exchange (roll.mpeDefaultsMode, 0);
    roll.sendExpressionDefaultsPreviewCh16();
    // Put back at once, so that the override covers this one send only.
    roll.mpeDefaultsMode = mode;
}

// Converts semitones to a 14-bit pitch wheel value centred on 8192. At 100 units per semitone, 2
// semitones give 8392. Results outside 0..16383 are clamped, and a non-finite one becomes the
// centre, since converting it to int would be undefined.
int RollPencilPress::bendFor (double semitones) const
{
    const double v = std::round (semitones * roll.getPitchBendUnitsPerSemitone()) + 8192.0;
    return static_cast<int> (std::clamp (std::isfinite (v) ? v : 8192.0, 0.0, 16383.0));
}

// Asks the sequence, not the cache, which can still list a note deleted since its last refresh.
bool RollPencilPress::noteExists (int noteId) const
{
    return noteId >= 0 && roll.sequence->findNote (noteId) != nullptr;
}

// Rebuilds a JUCE event from the pointer for code that expects one. Press and event share the
// current time, so no hold duration can be read from it, and it is marked as not dragged.
juce::MouseEvent RollPencilPress::asEvent() const
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll, now,
                             p.pressPosition, now, std::max (1, p.clickCount), false);
}

// Only requests the redraw; the step itself still has to return true to end the chain.
void RollPencilPress::take()
{
    roll.repaint();
}

} // namespace tq

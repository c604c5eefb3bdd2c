// A game controller driving the roll, one tick of input at a time: the grid cursor, edge
// scrolling and zoom, placing, grabbing, moving and lengthening notes, deleting, box
// selection, tool cycling and undo.

#include "app/AppSettings.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{
namespace
{

// Deflections up to this value count as rest. It can be this small because the incoming values
// already have the dead zone applied.
constexpr float kStickIdle = 0.01f;
constexpr float kTriggerOn = 0.3f;
constexpr int kGrabTick = 11;  // the twelfth tick of an A hold starts a grab
constexpr juce::int64 kRepeatDelayMs = 350, kRepeatRateMs = 70, kHideAfterMs = 5000;

// Squares the value but keeps its sign: 0.5 gives 0.25 and -0.5 gives -0.25. Small deflections
// thus move slowly, while full deflection keeps full speed.
double signedSquare (float v) { return (v < 0.0f ? -1.0 : 1.0) * static_cast<double> (v) * static_cast<double> (v); }

} // namespace

// Advances the cursor by one tick. Speeds are per tick, not per second: at full deflection and
// sensitivity 1, 20 ticks cover one beat.
void GamepadCursor::update (const GamepadState& state, double viewLeftBeat, double viewRightBeat, int topNote,
                            int bottomNote, float sensitivity, juce::int64 nowMs)
{
    if (std::abs (state.leftX) > kStickIdle || std::abs (state.leftY) > kStickIdle)
    {
        // Set before the hide test below, or a cursor that has just been shown again would be
        // hidden in the same tick.
        lastMoveTime = nowMs;
        if (! visible)
        {
            visible = true;
            beat = (viewLeftBeat + viewRightBeat) * 0.5;
            pitch = (topNote + bottomNote) * 0.5;
        }
    }
    if (visible && nowMs - lastMoveTime > kHideAfterMs)
        visible = false;
    if (! visible || ! state.connected)
        return;
    beat = std::max (0.0, beat + signedSquare (state.leftX) * 0.05 * sensitivity);
    // Negative because stick up is negative y while pitch rises upwards. pitch stays fractional so
    // slow movement adds up over ticks; noteNumber is the rounded value.
    pitch = std::clamp (pitch + signedSquare (state.leftY) * -0.08 * sensitivity, 0.0, 127.0);
    noteNumber = std::clamp (static_cast<int> (std::round (pitch)), 0, 127);
    // Cycles through 0 to 1 in about 50 ticks.
    pulse += 0.02f;
    if (pulse > 1.0f)
        pulse -= 1.0f;
}

// Picks a finer grid the further the view is zoomed in. The upper limits are exclusive: exactly
// 200 pixels per beat gives 1/8, and exactly 40 gives a whole beat. Below 6 pixels the step is 4
// beats.
double PianoRollEditor::gamepadStepBeats() const
{
    const float p = getPixelsPerBeat();
    if (p > 200.0f)
        return 1.0 / 16.0;
    if (p > 100.0f)
        return 1.0 / 8.0;
    if (p > 40.0f)
        return 1.0 / 4.0;
    return p >= 6.0f ? 1.0 : 4.0;
}

void PianoRollEditor::cycleTool (int delta)
{
    // A tool outside the Pencil to Stamp range is counted as place 0.
    const int place = tool >= kToolPencil && tool <= kToolStamp ? tool : 0;
    int next = place + delta;
    if (next < 0)
        next = kToolStamp;
    else if (next > kToolStamp)
        next = kToolPencil;
    tool = next;
}

// Rebuilds the selection from the box between the anchor and the cursor. It runs on each tick the
// trigger is held, so notes leave the selection again when the box shrinks.
void PianoRollEditor::gamepadBoxSelect()
{
    const auto& c = gamepad.cursor;
    selectedNoteIds.clear();
    focusedNoteId = -1;
    const double lo = std::min (gamepad.boxAnchorBeat, c.snappedBeat), hi = std::max (gamepad.boxAnchorBeat, c.snappedBeat);
    const double low = std::min (gamepad.boxAnchorPitch, static_cast<double> (c.noteNumber));
    const double high = std::max (gamepad.boxAnchorPitch, static_cast<double> (c.noteNumber));
    for (const auto& n : noteCache)
    {
        // Overlap is enough; a note need not lie fully inside. The extra 0.001 lets a box without
        // width catch a note starting exactly at the cursor, while a note ending exactly at the
        // left edge stays out.
        if (n.ghosted || ! (n.start < hi + 0.001 && n.getEnd() > lo && n.nn >= low && n.nn <= high))
            continue;
        selectedNoteIds.insert (n.id);
        if (focusedNoteId < 0)
            focusedNoteId = n.id;
    }
}

// Without selected notes nothing is deleted; only the focus and the point and segment selections
// are cleared.
void PianoRollEditor::gamepadDeleteSelection()
{
    if (! selectedNoteIds.empty())
    {
        deleteSelectedNotes();
        return;
    }
    focusedNoteId = -1;
    selectedPoints.clear();
    selectedSegments.clear();
}

// Handles one tick in a fixed order: cursor, edge scrolling, zoom, A button, then the other
// buttons. The A button steps use the cursor position just computed.
void PianoRollEditor::handleGamepadInput (const GamepadState& state, const ButtonEdges& edges)
{
    using E = ButtonEdges;
    auto& c = gamepad.cursor;
    if (! state.connected)
    {
        // Once the controller state is already idle, further disconnected ticks return without a
        // repaint.
        if (! gamepad.active && ! c.visible)
            return;
        gamepad.active = c.visible = gamepad.boxSelecting = false;
        gamepad.grabMode = 0;
        repaint();
        return;
    }

    const bool stickMoved = std::abs (state.leftX) > kStickIdle || std::abs (state.leftY) > kStickIdle;
    bool edgeActivity = edges[E::xPressed] || edges[E::yPressed];
    // Relies on the order of the Edge enum, covering all entries from dpadUpPressed to
    // startPressed.
    for (int i = E::dpadUpPressed; i <= E::startPressed; ++i)
        edgeActivity = edgeActivity || edges.edges[static_cast<size_t> (i)];
    if (stickMoved || state.a || state.b || edgeActivity || state.leftTrigger > kTriggerOn)
        gamepad.active = true;

    const double e = gamepadStepBeats();
    const auto now = clock->wallClockMs();

    // While a note is grabbed or being lengthened the cursor does not move by itself, since the
    // D-pad then acts on the note.
    if (gamepad.grabMode == 0)
    {
        const double leftBeat = xToBeat (0.0f), rightBeat = xToBeat (static_cast<float> (getWidth()));
        const int topNote = yToNoteNumber (0.0f), bottomNote = yToNoteNumber (getHeightF());
        // A hidden cursor is first placed at the view centre, so the D-pad step starts from there
        // and not from its old position.
        if (! c.visible && edges.anyDpadPressed())
        {
            c.beat = (leftBeat + rightBeat) * 0.5;
            c.pitch = (topNote + bottomNote) * 0.5;
        }
        c.update (state, leftBeat, rightBeat, topNote, bottomNote, state.sensitivity, now);

        const bool anyHeld = state.dpadUp || state.dpadDown || state.dpadLeft || state.dpadRight;
        bool move = false;
        // A press moves at once, the first repeat follows after 350 ms and later ones every 70 ms.
        if (edges.anyDpadPressed())
        {
            move = true;
            c.repeatTime = now + kRepeatDelayMs;
        }
        else if (anyHeld && now >= c.repeatTime)
        {
            move = true;
            c.repeatTime = now + kRepeatRateMs;
        }
        if (move)
        {
            if (state.dpadUp)
                c.pitch = std::min (c.pitch + 1.0, 127.0);
            if (state.dpadDown)
                c.pitch = std::max (c.pitch - 1.0, 0.0);
            if (state.dpadRight)
                c.beat += e;
            if (state.dpadLeft)
                c.beat = std::max (c.beat - e, 0.0);
            c.noteNumber = std::clamp (static_cast<int> (std::round (c.pitch)), 0, 127);
            // beat itself is not snapped: with e = 0.25, stepping from 1.1 gives 1.35, which snaps
            // to 1.25.
            c.snappedBeat = std::round (c.beat / e) * e;
            c.lastMoveTime = now;
            c.visible = true;
        }
    }

    c.noteLength = std::max (newNoteLength, 0.125);
    c.snappedBeat = std::round (c.beat / e) * e;

    if (c.visible)
    {
        const float x = beatToX (c.snappedBeat), y = noteNumberToY (c.noteNumber);
        if (x < 40.0f)
        {
            // With the setting on, the view may scroll a quarter of its width before beat 0;
            // otherwise it stops at 0.
            const float apron = AppSettings::getInstance().viewBeforeBarOne ? getVisibleBeats() * 0.25f : 0.0f;
            viewStartBeat = std::max (viewStartBeat - 0.5f, -apron);
        }
        else if (x > static_cast<float> (getWidth()) - 40.0f)
        {
            viewStartBeat += 0.5f;
        }
        if (y < 40.0f)
            scrollRows = clampScrollRows (scrollRows - 0.3f);
        else if (y > getHeightF() - 40.0f)
            scrollRows = clampScrollRows (scrollRows + 0.3f);
    }

    // The change is proportional to the current zoom, so it feels even at all scales: at full
    // deflection 10 becomes 10.2 in one tick.
    if (std::abs (state.rightX) > 0.1f)
        zoomX = std::clamp (zoomX + state.rightX * 0.02f * zoomX, 1.0f, static_cast<float> (std::max (timelineBeats, 128)));
    if (std::abs (state.rightY) > 0.1f)
        zoomY = std::clamp (zoomY + zoomY * (-state.rightY * 0.015f), 1.0f, 42.0f);

    if (edges[E::aPressed] && gamepad.grabMode == 0)
    {
        gamepad.holdTicks = 0;
        // Adds half a row height so that the probe falls inside the row and not on its edge.
        const int hit = findNoteAt (beatToX (c.snappedBeat), noteNumberToY (c.noteNumber) + getRowHeight() * 0.5f, true, false);
        const auto selectOnly = [this] (int id)
        {
            focusedNoteId = id;
            selectedNoteIds = { id };
            selectedPoints.clear();
            selectedSegments.clear();
        };
        if (hit >= 0)
        {
            selectOnly (hit);
            gamepad.grabbedNoteId = hit;
        }
        else
        {
            const int pitch = snapNoteToScale (c.noteNumber);
            const double beat = c.snappedBeat;
            // The end of a note is exclusive, so a note from 0 to 2 leaves beat 2 free. A note
            // bent more than one semitone away at this beat does not block the place either.
            const bool occupied = std::any_of (noteCache.begin(), noteCache.end(), [pitch, beat] (const NoteData& n)
            {
                return ! n.ghosted && n.nn == pitch && n.start <= beat && beat < n.getEnd()
                       && ! (! n.PP.empty() && std::abs (n.getPitchOffsetAtTime (beat)) > 1.0);
            });
            if (! occupied)
            {
                sequence->pushUndo();
                const int id = sequence->addNote (pitch, beat, std::max (newNoteLength, 0.125));
                setFlatExpressionCurves (id);
                applyBrushDesignToNote (id);
                selectOnly (id);
                gamepad.newNoteId = id;
                refreshNoteCache();
            }
            gamepad.grabbedNoteId = -1;
        }
    }

    if (state.a)
    {
        // The post-increment with == makes this fire once per hold, so one grab pushes a single
        // undo step and all its moves are undone together.
        if (gamepad.holdTicks++ == kGrabTick)
        {
            if (gamepad.grabbedNoteId >= 0)
            {
                gamepad.grabMode = 2;
                sequence->pushUndo();
            }
            else if (gamepad.newNoteId >= 0)
            {
                // No undo step is pushed here: the one from placing the note also covers the
                // length changes.
                gamepad.grabMode = 1;
            }
        }
        // The result points into noteCache, so it must not be used after refreshNoteCache.
        const auto cachedNote = [this] (int id) -> const NoteData*
        {
            for (const auto& n : noteCache)
                if (n.id == id)
                    return &n;
            return nullptr;
        };
        if (gamepad.grabMode == 2 && edges.anyDpadPressed())
        {
            if (const auto* n = cachedNote (gamepad.grabbedNoteId))
            {
                const int pitchStep = edges[E::dpadDownPressed] ? -1 : edges[E::dpadUpPressed] ? 1 : 0;
                const double startStep = edges[E::dpadLeftPressed] ? -e : edges[E::dpadRightPressed] ? e : 0.0;
                const int pitch = std::clamp (n->nn + pitchStep, 0, 127);
                const double start = std::max (n->start + startStep, 0.0);
                sequence->setNotePitchAndStartById (gamepad.grabbedNoteId, pitch, start);
                // The cursor follows the note, so it carries on from there after the release.
                c.beat = c.snappedBeat = start;
                c.pitch = pitch;
                c.noteNumber = pitch;
                refreshNoteCache();
            }
        }
        else if (gamepad.grabMode == 1 && (edges[E::dpadRightPressed] || edges[E::dpadLeftPressed]))
        {
            if (const auto* n = cachedNote (gamepad.newNoteId))
            {
                // A note cannot be shortened below one grid step. The result also becomes the
                // length of the next new note.
                const double length = edges[E::dpadRightPressed] ? n->len + e : std::max (n->len - e, e);
                sequence->setNoteLengthById (gamepad.newNoteId, length);
                newNoteLength = length;
                refreshNoteCache();
            }
        }
    }

    if (edges[E::aReleased])
    {
        gamepad.grabMode = 0;
        gamepad.holdTicks = 0;
        gamepad.grabbedNoteId = gamepad.newNoteId = -1;
    }

    if (edges[E::bPressed])
        gamepadDeleteSelection();

    if (state.leftTrigger > kTriggerOn)
    {
        // The anchor is set only on the first tick of the trigger; later ticks stretch the box
        // from it. Releasing the trigger opens the selection menu if any note was caught.
        if (! gamepad.boxSelecting)
        {
            gamepad.boxSelecting = true;
            gamepad.boxAnchorBeat = c.snappedBeat;
            gamepad.boxAnchorPitch = c.noteNumber;
            selectedNoteIds.clear();
            focusedNoteId = -1;
        }
        gamepadBoxSelect();
    }
    else if (gamepad.boxSelecting)
    {
        gamepad.boxSelecting = false;
        if (! selectedNoteIds.empty())
            showSelectionMenu();
    }

    if (edges[E::xPressed])
        togglePlayback();
    if (edges[E::yPressed] && ! selectedNoteIds.empty())
        showSelectionMenu();
    if (edges[E::touchpadPressed])
    {
        if (inputHooks.recalibrateSticks)
            inputHooks.recalibrateSticks();
        showHint ("Sticks re-centred - keep them still for a moment", 1800);
    }
    if (edges[E::leftShoulderPressed])
        cycleTool (-1);
    if (edges[E::rightShoulderPressed])
        cycleTool (1);
    // The left stick undoes and the right one redoes; if both are pressed in one tick, undo wins.
    if ((edges[E::leftStickPressed] || edges[E::rightStickPressed])
        && ! undoWaitsForToolPreview (*this, ! edges[E::leftStickPressed]))
    {
        clearNoteStrikes();
        if (edges[E::leftStickPressed])
            sequence->undo();
        else
            sequence->redo();
        syncGrooveFromSequence();
        refreshNoteCache();
        pruneStaleSelection();
    }
    repaint();
}

} // namespace tq

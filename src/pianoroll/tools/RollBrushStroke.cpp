// The Brush tool's stroke: press, drag with the channel-16 audition, and the commit that turns
// the stroke into notes as one undo step.

#include "pianoroll/tools/RollBrushTool.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

RollBrushTool::RollBrushTool (PianoRollEditor& r) : roll (r) {}

// Hands this object's address to the roll's hooks, paint slots and drag table, so the tool must
// stay at the same address for as long as the roll can call them.
void RollBrushTool::install()
{
    roll.releaseSeams.brush = this;
    roll.brushColour = this;
    roll.commandHooks.brushStrokeActive = [this] { return strokeActive; };
    roll.paintSlots.fill (PaintSlot::brushPanel, [this] (juce::Graphics& g) { paintPanel (g); });
    roll.paintSlots.fill (PaintSlot::brushPreview, [this] (juce::Graphics& g) { paintPreview (g); });
    roll.panelDrags.serve (RollPanelDrag::brushStroke, [this] (const RollPointer& p) { return drag (p); });
}

// Rows stand for whole notes at their middle, so the offset is measured from there: the middle of
// row 60 is pitch 60, and points above or below it give fractions.
double PianoRollEditor::pitchUnderPoint (float y) const
{
    const int n = yToNoteNumber (y);
    const float offset = y - noteNumberToY (n) - 0.5f * getRowHeight();
    return n + pixelsToPitchSpan (n, offset);
}

// The order of the tests decides who gets the press: the panel first, then existing points and
// handles, selection, tracing, and last a new stroke. Returning false leaves the press unclaimed.
bool RollBrushTool::press (const RollPointer& p)
{
    if (roll.tool != kToolBrush)
        return false;
    if (pressPanel (p))
        return true;
    const auto& mods = p.modifiers;
    if (! mods.isLeftButtonDown() || mods.isPopupMenu())
        return false;
    const float x = p.position.x, y = p.position.y;

    // points and handles are edited, not painted over
    if (roll.findPitchPointAt (x, y) != kNoHit)
        return false;
    for (const auto& n : roll.noteCache)
    {
        bool inHandle = false;
        if (! n.PP.empty() && roll.hitTestPitchHandle (n.id, x, y, inHandle) >= 0)
            return false;
    }
    if (mods.isAltDown() && (roll.hitTestPitchSegment (x, y) != kNoHit || roll.hitTestCurveLfoSegment (x, y) != kNoHit))
        return false;

    if (getToolRegistry().isModifierActionHeld (highlightSelect, mods))
    {
        if (const int id = roll.findNoteAt (x, y, false, false); id >= 0)
        {
            auto& selected = roll.selectedNoteIds;
            if (selected.erase (id) != 0)
            {
                // If the note taken out had the focus, the focus passes to the first one still
                // selected, or to -1 when none is left.
                if (roll.focusedNoteId == id)
                    roll.focusedNoteId = selected.empty() ? -1 : *selected.begin();
            }
            else
            {
                selected.insert (id);
                roll.focusedNoteId = id;
            }
            roll.repaint();
        }
        else
        {
            roll.beginMarquee (p);
        }
        return true;
    }

    if (tracePress && ! mods.isCtrlDown() && tracePress (p))
        return true;

    // The undo state is saved before anything changes. commitBrushStroke() saves none itself, so
    // however many notes the stroke yields, they share this one step.
    roll.sequence->pushUndo();
    strokeActive = true;
    roll.setEditLane (14);
    stroke.clear();
    const double pitch = roll.pitchUnderPoint (y);
    stroke.push_back ({ roll.xToBeat (x), pitch });
    if (roll.processor != nullptr)
    {
        const int note = juce::jlimit (0, 127, static_cast<int> (std::lround (pitch)));
        // The wheel is centred before the note starts, because a bend left from an earlier stroke
        // would detune it. 8192 is the middle of the 14-bit range.
        roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, 8192));
        roll.sendExpressionDefaultsPreviewCh16();
        roll.sendRollMidi (juce::MidiMessage::noteOn (16, note, static_cast<juce::uint8> (80)));
        // drag() bends relative to this whole note.
        roll.keysInput.previewNote = note;
    }
    roll.repaint();
    return true;
}

RollDragResult RollBrushTool::drag (const RollPointer& p)
{
    if (! strokeActive)
        return RollDragResult::pass;
    // Scrolls first, so that beat and pitch are read from the view as it stands afterwards.
    roll.autoScrollWhileDragging (p.position.x, p.position.y, false);
    const double beat = roll.xToBeat (p.position.x);
    double pitch = roll.pitchUnderPoint (p.position.y);
    const bool lock = p.modifiers.isShiftDown() || p.globalModifiers.isRightButtonDown() || p.modifiers.isRightButtonDown();
    // Locks to the nearest semitone of the last stored point: after 60.3 the stroke continues at
    // 60 and stays there while the lock is held.
    if (! stroke.empty() && lock)
        pitch = std::round (stroke.back().pitch);
    // Compared with the last stored point, not the last event, so slow movement adds up: after
    // beat 2.0, 2.005 is dropped but 2.012 is kept.
    if (stroke.empty() || std::abs (beat - stroke.back().beat) > 0.01 || std::abs (pitch - stroke.back().pitch) > 0.05)
        stroke.push_back ({ beat, pitch });
    const int preview = roll.keysInput.previewNote;
    if (roll.processor != nullptr && preview >= 0 && ! stroke.empty())
    {
        // With 4096 units per semitone, a pitch one semitone above the preview note gives 12288.
        // Wider bends stop at the ends of the 14-bit range.
        const double bend = 8192.0 + std::round ((pitch - preview) * roll.getPitchBendUnitsPerSemitone());
        roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, juce::jlimit (0, 16383, static_cast<int> (bend))));
    }
    roll.repaint();
    return RollDragResult::done;
}

void RollBrushTool::commitStroke()
{
    // Cleared first, so the brushStrokeActive hook already answers false while the notes are being
    // added.
    strokeActive = false;
    roll.commitBrushStroke();
}

// The chosen colour wins, then the pitch's own colour, then the midpoint of the two default note
// colours. commitBrushStroke() follows the same first two steps and otherwise leaves the note's
// colour fields at their defaults.
Argb RollBrushTool::brushColourForNote (int noteNumber) const
{
    if (const Argb chosen = AppSettings::getInstance().brushColour; chosen != 0)
        return chosen;
    const auto it = roll.customNoteSettings.find (juce::jlimit (0, 127, noteNumber));
    if (it != roll.customNoteSettings.end() && it->second.hasColour)
        return it->second.colour;
    const auto skinNote = juce::Colour (getTheme().getCurrentSkin().note);
    return roll.getDefaultNoteColour().interpolatedWith (skinNote, 0.5f).getARGB();
}

void PianoRollEditor::commitBrushStroke()
{
    auto& brush = brushTool;
    auto& points = brush.stroke;
    if (points.size() < 2)
    {
        points.clear();
        return;
    }
    auto& settings = AppSettings::getInstance();
    // Ten pixels expressed in beats: at 40 pixels per beat this is 0.25. The lower bound of 1
    // avoids a division by zero.
    const double T = 10.0 / std::max (static_cast<double> (getPixelsPerBeat()), 1.0);
    const auto legs = splitStrokeAtReversals (points, T);
    selectedNoteIds.clear();
    const double e = settings.brushSimplify;
    int last = -1;
    for (size_t k = 0; k < legs.size(); ++k)
    {
        const auto& leg = legs[k];
        if (leg.size() < 2)
            continue;
        // A stroke without reversals gives a note of normal size, at least a quarter beat; the
        // legs of a zigzag may be as short as 1/64.
        const double minLength = legs.size() <= 1 ? 0.25 : 0.015625;
        double snapped = 0.0;
        const double* startAt = nullptr;
        // Only the first leg is snapped; later ones pass no start. The smallest beat is searched
        // for because a leg may have been drawn from right to left.
        if (settings.brushSnapStart2 && k == 0)
        {
            double lo = leg.front().beat;
            for (const auto& q : leg)
                lo = std::min (lo, q.beat);
            snapped = snapBeat (lo, false);
            // Points at a local of this pass through the loop, so it must not be kept beyond the
            // call below.
            startAt = &snapped;
        }
        const auto made = strokeLegToNote (leg, minLength, e, startAt);

        // the note is built whole and added once, so it is never heard without its curve
        NoteData note;
        note.nn = made.pitch;
        note.start = made.start;
        note.len = made.length;
        note.PP = made.points;
        const auto it = customNoteSettings.find (made.pitch);
        if (const Argb c = settings.brushColour; c != 0)
        {
            note.customCol = true;
            note.colA = note.colB = c;
            note.desDef = false;
        }
        else if (it != customNoteSettings.end() && it->second.hasColour)
        {
            note.customCol = true;
            note.colA = note.colB = it->second.colour;
            note.desDef = false;
        }
        last = sequence->addNoteCopy (std::move (note));
        selectedNoteIds.insert (last);
    }
    // Focus goes to the last note added, and stays where it was if no leg had enough points.
    if (last >= 0)
        focusedNoteId = last;
    points.clear();
    // Comes after the additions, since press() tests handles against the cached notes.
    refreshNoteCache();
}

} // namespace tq

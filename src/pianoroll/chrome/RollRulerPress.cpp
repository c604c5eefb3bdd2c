// Presses on the ruler (sound toggle, range and its close button, loop flags and markers, the
// selected trigger's cue markers, the ruler cursor) and on the keyboard column (audition, row
// settings, resize). The drags that follow belong to the drag and release handlers.

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// Turns a press on the header or the keyboard column into an immediate action or the start of a
// drag. pressRulerOrKeys claims the press and passes it to the ruler row or the key column. The
// ruler row tries its targets in a fixed order and returns at the first match, so moving a block
// changes which target wins where they overlap. Drags are only armed here: the flags and anchors
// left in chromePress.ruler, together with the edit lane, describe them to later handlers.
void moveCueMarker (TriggerCue& cue, CueMarker marker, double beat)
{
    switch (marker)
    {
        case CueMarker::start:
            cue.beat = std::max (0.0, beat);
            break;
        case CueMarker::end:
            // The end stays at least one beat after the start, and the loop-back point at least a
            // quarter beat: with the start at 4, an end dragged to 4.5 lands on 5.
            cue.endBeat = std::max (cue.beat + 1.0, beat);
            break;
        case CueMarker::loopBack:
            cue.loopBack = std::max (cue.beat + 0.25, beat);
            break;
    }
    // loopDur is derived from both ends, so it is refreshed when either moves. An endBeat of 0 or
    // less marks an open end and leaves loopDur as it was.
    if (marker != CueMarker::loopBack && cue.endBeat > 0.0)
        cue.loopDur = cue.endBeat - cue.beat;
}

int nearestCueMarker (float x, float startX, float endX, float loopBackX, bool hasLoopBack, float reach)
{
    int best = -1;
    float bestDistance = reach;
    // The returned index is cast to CueMarker by the ruler press, so this order has to match that
    // enum.
    const float xs[] = { startX, endX, loopBackX };
    for (int k = 0; k < 3; ++k)
    {
        if (k == 2 && ! hasLoopBack)
            continue;
        const float d = std::abs (x - xs[k]);
        // The reach is inclusive, but a later marker must be strictly closer to win. At x 100 with
        // the start at 110 and the end at 90, both are 10 away and the start is kept.
        if (d <= bestDistance && (best < 0 || d < bestDistance))
        {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

bool PianoRollEditor::pressRulerOrKeys (const RollPointer& pointer)
{
    const float x = pointer.position.x;
    float y = pointer.position.y;
    const auto& m = pointer.modifiers;
    const bool right = m.isRightButtonDown();
    const float kb = static_cast<float> (keyboardWidth), hh = static_cast<float> (headerHeight);
    auto& rp = chromePress.ruler;

    bool onFlag = false;
    // Loop flags can also be grabbed in the first 14 pixels below the header. Such a press gets a
    // y just inside the ruler, so the tests below treat it as a ruler press instead of leaving it
    // to the note area.
    if (y >= hh && y < hh + 14.0f && x >= kb
        && (std::abs (x - getLoopEndX()) <= 13.0f || (isLoopActive() && std::abs (x - beatToX (loopWrapStart)) <= 13.0f)))
    {
        onFlag = true;
        y = hh - 1.0f;
    }
    if (! (x < kb || y < hh))
        return false;

    if (! right && rectHolds (rp.soundToggleRect, x, y))
    {
        auto& settings = AppSettings::getInstance();
        settings.set (&AppSettings::rulerSound, ! settings.rulerSound);
        // Reads the setting after the toggle, so notes already sounding are stopped when the sound
        // has just been turned off.
        if (! settings.rulerSound)
            stopAuditionNotes();
        repaint();
        return true;
    }

    if (y >= static_cast<float> (toolbarH) && y < hh && x >= kb)
        pressRulerRow (pointer, y, onFlag);
    else if (x < kb)
        pressKeyboardColumn (pointer);
    // Everything in the header is claimed, even a press on the toolbar rows right of the keyboard,
    // where neither branch runs.
    return true;
}

void PianoRollEditor::pressRulerRow (const RollPointer& pointer, float y, bool onFlag)
{
    const float x = pointer.position.x;
    const auto& m = pointer.modifiers;
    const bool right = m.isRightButtonDown(), alt = m.isAltDown();
    auto& rp = chromePress.ruler;
    const auto flipLoop = [this] { loopMarkerGhosted = ! loopMarkerGhosted; };

    if ((m.isLeftButtonDown() || m.isMiddleButtonDown()) && ruler.rangeOn && rectHolds (ruler.rangeCloseRect, x, y))
    {
        ruler.rangeOn = false;
        rp.rangeDragActive = false;
        // Emptied at once, so a second press before the next paint cannot hit a button that is no
        // longer shown.
        ruler.rangeCloseRect = {};
        repaint();
        return;
    }

    // the selected trigger's cue markers (trigger mode, the trigger window open)
    RollTriggerDialogCues open;
    if (status.triggerMode && status.triggerMode() && triggerDialogCues)
        open = triggerDialogCues();
    const bool windowOpen = open.cues != nullptr;
    const bool cueSelected = windowOpen && open.selected >= 0 && open.selected < static_cast<int> (open.cues->size());
    int nearCue = -1;
    if (cueSelected)
    {
        const auto& cue = (*open.cues)[static_cast<size_t> (open.selected)];
        // Only the selected cue's markers can be grabbed, within 20 pixels. An open end is grabbed
        // where it is drawn, at the end of the content.
        nearCue = nearestCueMarker (x, beatToX (cue.beat),
                                    beatToX (cue.endBeat > 0.0 ? cue.endBeat : getContentLengthBeats()),
                                    beatToX (cue.loopBack), cue.loopBack >= 0.0, 20.0f);
    }
    const bool nearACue = nearCue >= 0;

    const bool pencilOrPoint = tool == kToolPencil || tool == kToolPoint;
    const float startX = beatToX (loopWrapStart), endX = getLoopEndX();
    if (right && isLoopActive() && onFlag
        && (std::abs (x - endX) <= 12.0f || (isLoopOn() && loopWrapStart > 0.001 && std::abs (x - startX) <= 12.0f)))
    {
        if (! pencilOrPoint)
        {
            flipLoop();
            repaint();
            return;
        }
        // With the pencil or point tool a right press may also begin a range, so the flip is only
        // noted here and can outlast the start of that range drag.
        rp.pendingLoopToggle = true;
    }

    const bool rangeSelect = ! nearACue && (tool == kToolSelect || (pencilOrPoint && (right || pointer.clickCount > 1)));
    // No range starts when a cue marker is near, so the noted flip is carried out now.
    if (rp.pendingLoopToggle && ! rangeSelect)
    {
        rp.pendingLoopToggle = false;
        flipLoop();
        repaint();
        return;
    }
    if (rangeSelect)
    {
        const double beat = snapBeatNonNegative (xToBeat (x), alt);
        // The old range is saved before rangeStart and rangeEnd are overwritten below. It is
        // marked for keeping only on a right press over a range longer than 1e-6 beats.
        rp.keepPreviousRange = right && ruler.rangeOn && ruler.rangeEnd > ruler.rangeStart + 1e-6;
        rp.previousRangeOn = ruler.rangeOn;
        rp.previousRangeStart = ruler.rangeStart;
        rp.previousRangeEnd = ruler.rangeEnd;
        rp.rangeDragActive = true;
        setEditLane (6);
        rp.rangeDoubleClick = ! right && tool != kToolSelect;
        // The range starts with zero length at the snapped beat, and the anchor remembers the
        // fixed end.
        rp.rangeAnchor = ruler.rangeStart = ruler.rangeEnd = beat;
        ruler.rangeOn = true;
        repaint();
        return;
    }

    if (! nearACue && onFlag)
    {
        // Where both flags are in reach the nearer one wins, and a tie goes to the start. A start
        // at beat 0 uses a lopsided zone, 4 pixels left to 16 right, instead of 12 either side.
        if (isLoopOn() && startX >= static_cast<float> (keyboardWidth) - 1.0f
            && std::abs (x - startX) <= std::abs (x - endX)
            && (loopWrapStart > 0.001 ? std::abs (x - startX) <= 12.0f : (x >= startX - 4.0f && x <= startX + 16.0f)))
        {
            if (right)
                flipLoop();
            else
            {
                rp.loopStartDrag = true;
                loopStartFlagDragging = true;
                setEditLane (11);
            }
            repaint();
            return;
        }
        const auto pressMarker = [&] (bool pressedFlag, bool loopOff)
        {
            rp.loopMarker = { true, pressedFlag, loopOff, x };
            setEditLane (11);
            repaint();
        };
        if (isNoLoop() && ! right && std::abs (x - (startX + 16.0f)) <= 12.0f)
            return pressMarker (true, true);
        if (isLoopActive() && std::abs (x - endX) <= 12.0f)
            return pressMarker (false, loopMarkerGhosted);
    }

    if (nearACue)
    {
        // The query hands out a const list, so it is edited only when it is the dialog's own,
        // recognised by its address. For another list the press is still consumed but moves
        // nothing.
        auto* cues = triggerDialog != nullptr && open.cues == &triggerDialog->cues ? &triggerDialog->cues : nullptr;
        if (cues != nullptr)
        {
            moveCueMarker ((*cues)[static_cast<size_t> (open.selected)], static_cast<CueMarker> (nearCue),
                           snapBeat (xToBeat (x), alt));
            if (processor != nullptr)
            {
                // The edited copy goes to the processor before the republish, so what is published
                // includes the move.
                processor->triggerCues = *cues;
                processor->republishTriggerData();
            }
            rp.cueDragActive = true;
            rp.cueDragKind = nearCue;
            triggerDialog->repaint();
        }
        repaint();
        return;
    }
    if (windowOpen)
    {
        // The first cue in list order within 10 pixels is chosen, not the nearest.
        for (size_t i = 0; i < open.cues->size(); ++i)
            if (static_cast<int> (i) != open.selected && std::abs (x - beatToX ((*open.cues)[i].beat)) <= 10.0f)
            {
                if (commandHooks.selectTriggerCue)
                    commandHooks.selectTriggerCue (static_cast<int> (i));
                if (triggerDialog != nullptr)
                    triggerDialog->repaint();
                repaint();
                return;
            }
        // While a cue is selected, a press that reaches this point does nothing, so a near miss on
        // a marker does not move the ruler cursor.
        if (cueSelected)
            return;
    }

    ruler.pastePosition = snapBeatNonNegative (xToBeat (x), alt);
    ruler.pasteDragging = true;
    setEditLane (1);
    repaint();
}

void PianoRollEditor::pressKeyboardColumn (const RollPointer& pointer)
{
    const float x = pointer.position.x, y = pointer.position.y;
    const auto& m = pointer.modifiers;
    const bool right = m.isRightButtonDown();
    const bool belowHeader = y >= static_cast<float> (headerHeight);

    // A right press on the resize edge counts as a press on the key there, as resizing is for the
    // left button.
    if (! hitTestKeyboardEdge (x, y) || right)
    {
        if (! belowHeader)
            return;
        const int note = yToNoteNumber (y);
        if (note < 0 || note > 127)
            return;
        if (right)
        {
            if (commandHooks.showCustomNoteSettings)
                commandHooks.showCustomNoteSettings (note, pointer.position);
            return;
        }
        if (processor == nullptr)
            return;
        auto& sounding = keysInput.mousePressedKey;
        // The previous key is released before the new one starts; otherwise its number would be
        // overwritten and its note left sounding.
        if (sounding >= 0 && sounding != note)
            sendRollMidi (juce::MidiMessage::noteOff (16, sounding, static_cast<juce::uint8> (0)));
        sounding = note;
        // The bend is sent before the note-on on the same channel, so the note starts at its tuned
        // pitch instead of sliding to it.
        sendRollMidi (juce::MidiMessage::pitchWheel (16, tuningPitchBendFor (note)));
        sendRollMidi (juce::MidiMessage::noteOn (16, note, static_cast<juce::uint8> (100)));
        repaint();
        return;
    }
    if (! m.isLeftButtonDown())
        return;
    if (pointer.clickCount > 1)
    {
        // A double click stores a user width of 0 and recomputes the column at once, in place of
        // starting a resize.
        AppSettings::getInstance().set (&AppSettings::pianoKeyUserWidth, 0);
        updateKeyboardWidth();
        repaint();
        return;
    }
    chromePress.ruler.keyboardResize = true;
    setEditLane (15);
}

} // namespace tq

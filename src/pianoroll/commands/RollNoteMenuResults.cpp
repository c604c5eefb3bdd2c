// What the ghost-note menu and the selection note menu do: the edits made here (unghost,
// delete, copy, cut, paste, ghost, reset colour, Set Pitch, conversion to plain notes) and the
// commands handed to the command hooks. A result for notes gone from the sequence changes
// nothing and pushes no undo step.

#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

namespace tq
{

std::set<int> idsStillInSequence (NoteSequence& sequence, const std::set<int>& ids)
{
    std::set<int> present;
    if (ids.empty())
        return present;
    const auto notes = sequence.shareNotes();
    for (const auto& n : *notes)
        if (ids.count (n.id) != 0)
            present.insert (n.id);
    return present;
}

namespace
{

// Sounding pitches of a curve note every 0.05 beat from its start, and a last sample at its
// end (read 0.001 beat before it), as (time, pitch).
std::vector<std::pair<double, int>> soundingPitchSamples (const NoteData& n)
{
    const auto pitchAt = [&n] (double t)
    { return std::clamp (n.nn + static_cast<int> (std::lround (n.getPitchOffsetAtTime (t))), 0, 127); };
    std::vector<std::pair<double, int>> samples;
    const double end = n.getEnd();
    for (int i = 0;; ++i)
    {
        const double t = n.start + 0.05 * i;
        if (! (t < end))
            break;
        samples.emplace_back (t, pitchAt (t));
    }
    samples.emplace_back (end, pitchAt (end - 0.001));
    return samples;
}

// The plain notes of the runs of equal pitch; runs of 0.01 beat or less are dropped.
void appendPitchRuns (const NoteData& source, const std::vector<std::pair<double, int>>& samples, NoteList& out)
{
    if (samples.size() < 2)
        return;
    double runStart = samples.front().first;
    int runPitch = samples.front().second;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        const bool last = i + 1 == samples.size();
        const auto [t, pitch] = samples[i];
        if (pitch == runPitch && ! last)
            continue;
        if (t - runStart > 0.01)
        {
            NoteData note;
            note.nn = runPitch;
            note.start = runStart;
            note.len = t - runStart;
            note.vel = std::clamp (source.vel, 1, 127);
            note.customCol = source.customCol;
            note.colA = source.colA;
            note.och = source.och;
            note.colB = source.colB;
            out.push_back (note);
        }
        runStart = t;
        runPitch = pitch;
    }
}

} // namespace

void PianoRollEditor::handleGhostNoteMenuResult (int targetNoteId, int result)
{
    if ((result != 1 && result != 2) || sequence == nullptr || idsStillInSequence (*sequence, { targetNoteId }).empty())
        return;
    if (result == 2)
    {
        deleteNoteWithStrike (targetNoteId);
        repaint();
        return;
    }
    sequence->pushUndo();
    sequence->setNoteGhostById (targetNoteId, false);
    focusedNoteId = targetNoteId;
    selectedNoteIds = { targetNoteId };
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::deleteNoteWithStrike (int noteId)
{
    sequence->pushUndo();
    strikeNote (noteId);
    sequence->removeNoteById (noteId);
    if (focusedNoteId == noteId)
        focusedNoteId = -1;
    selectedNoteIds.erase (noteId);
    refreshNoteCache();
}

void PianoRollEditor::handleNoteMenuResult (int targetNoteId, int result)
{
    if (sequence == nullptr)
        return;
    const RollCommandHooks::NoteIds ids (selectedNoteIds.begin(), selectedNoteIds.end());
    const auto& h = commandHooks;
    const auto run = [&ids] (const std::function<void (const RollCommandHooks::NoteIds&)>& hook)
    {
        if (hook)
            hook (ids);
    };
    switch (result)
    {
        case 1: deleteSelectedNotes(); break;
        case 2: run (h.showArpDialog); break;
        case 3: run (h.joinSelectedNotes); break;
        case 4: run (h.showTuneDialog); break;
        case 5: toggleGhostOfSelection(); break;
        case 6: run (h.simplifySelection); break;
        case 7:
            if (h.openNoteColourPicker)
                h.openNoteColourPicker (getNoteColourPickerStart (targetNoteId));
            break;
        case 8: resetColoursOf (selectedNoteIds); break;
        case 9: showSetPitchAlert(); break;
        case 10: run (h.showUnisonDialog); break;
        case 11: run (h.invertSelectionPitches); break;
        case 12: run (h.reverseSelectionInTime); break;
        case 13: run (h.showStrumDialog); break;
        case 14:
            copySelectionToClipboard();
            refreshNoteCache();
            break;
        case 15:
            cutSelection();
            refreshNoteCache();
            break;
        case 16: pasteNotes (false); break;
        case 20:
            if (h.openChopForSegment)
                h.openChopForSegment (-1, -1, -1);
            break;
        case 21:
            if (h.simplifyExpression && expressionLaneTab >= kExpressionPressure && expressionLaneTab <= kExpressionPan)
                h.simplifyExpression (ids, expressionLaneTab);
            break;
        case 25: run (h.showPatternNameEditor); break;
        case 26: run (h.showTimeStretchDialog); break;
        case 27: convertSelectionToStandardMidi(); break;
        case 28: run (h.startFreeTransform); break;
        case 70:
            if (h.toggleSoloFromMenu)
                h.toggleSoloFromMenu (targetNoteId);
            break;
        default: return;
    }
    repaint();
}

void PianoRollEditor::copySelectionToClipboard()
{
    // Never later than the ruler range start, so a paste keeps the notes' place in the range.
    copyNotesToClipboard (selectedNoteIds, ruler.rangeOn && ruler.rangeStart < ruler.rangeEnd ? ruler.rangeStart : 1.0e9);
}

void PianoRollEditor::cutSelection()
{
    copySelectionToClipboard();
    deleteSelectedNotes();
    selectedPoints.clear();
    selectedSegments.clear();
}

void PianoRollEditor::applySetPitchAlert (int result, const juce::String& text, const std::vector<int>& ids)
{
    if (result != 1 || sequence == nullptr)
        return;
    const double target = readSetPitchText (text);
    if (! (target >= 0.0) || ! std::isfinite (target))
        return;

    const std::set<int> wanted (ids.begin(), ids.end());
    std::vector<const NoteData*> found;
    const auto notes = sequence->shareNotes();  // one copy for every id
    for (const auto& n : *notes)
        if (wanted.count (n.id) != 0)
            found.push_back (&n);
    if (found.empty())
        return;

    sequence->pushUndo();
    {
        // One edit per note: a plain note takes the target as note and fine pitch; a curve
        // note keeps its base, and every point keeps its time and moves onto the target.
        SequenceEditScope scope (*sequence);
        std::vector<PitchPointMove> moves;
        for (const auto* n : found)
        {
            if (n->PP.empty())
            {
                auto note = *n;
                note.nn = std::clamp (static_cast<int> (std::lround (target)), 0, 127);
                note.mp = std::clamp (target - note.nn, -0.5, 0.5);
                sequence->replaceNote (n->id, note);
                continue;
            }
            const double offset = target - n->getExactPitch();
            moves.clear();
            for (size_t i = 0; i < n->PP.size(); ++i)
                moves.push_back ({ offset, n->PP[i].t, static_cast<int> (i) });
            sequence->applyPitchPointEdit (n->id, moves);
        }
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::convertSelectionToStandardMidi()
{
    convertToStandardMidi (selectedNoteIds);
}

void PianoRollEditor::convertToStandardMidi (const std::set<int>& ids)
{
    if (sequence == nullptr)
        return;
    std::set<int> converted;
    NoteList added;
    const auto notes = sequence->shareNotes();
    for (const auto& n : *notes)
        if (ids.count (n.id) != 0 && ! n.PP.empty())
        {
            converted.insert (n.id);
            appendPitchRuns (n, soundingPitchSamples (n), added);
        }
    if (converted.empty())
        return;

    sequence->pushUndo();
    selectedNoteIds.clear();
    focusedNoteId = -1;
    {
        SequenceEditScope scope (*sequence);
        selectedNoteIds = sequence->replaceNotes (converted, added);
    }
    if (! added.empty())
        focusedNoteId = added.front().id;
    refreshNoteCache();
    repaint();
}

} // namespace tq

// The note menu's commands that rework pitch curves: vibrato capture, Polish Take, Align
// Note-On, Copy and Paste Pitch and Bake Chop. Each works on copies and takes its undo step
// only when something is about to change.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"
#include "voice/engine/TakePolish.h"

namespace tq
{
namespace
{

// What the target's detection report says when nothing was captured.
juce::String noCaptureHint (const LfoDetectReport& r, int processed)
{
    // The report covers the clicked note alone, so with several notes processed a general text is
    // given instead of one note's figures.
    if (processed > 1)
        return "No capture: no steady vibrato found on the selected notes";
    if (r.extremaCount < 7)
        return "No capture: only " + juce::String (r.extremaCount) + " swings detected";
    if (r.candidateCount > 0)
    {
        if (r.bestError < 0.0)
            return "No capture: no steady vibrato found";
        // The errors are in semitones and shown in cents: 0.18 becomes 18.
        return "No capture: fit off by " + juce::String (r.bestError * 100.0, 0) + " cents (allowed "
               + juce::String (r.errorLimit * 100.0, 0) + ")";
    }
    if (r.irregularRuns > 0)
        return "No capture: wobble too irregular (period spread)";
    // Two steps of a run make one cycle, and the integer division drops a half: a run of 5 reads
    // as 2 cycles.
    return "No capture: longest steady run " + juce::String (r.longestRun / 2) + " cycles (need 3)";
}

// Ten points of a long curve: the ends and eight evenly spaced ones between them.
PitchPointList thinToTenPoints (const PitchPointList& points)
{
    const int n = static_cast<int> (points.size());
    PitchPointList out { points.front() };
    // Needs at least three points, or the clamp's bounds would cross; the caller passes more than
    // 12, which also keeps the picks distinct. With 14 points the inner indices are 1, 2, 4, 5, 7,
    // 8, 10 and 11, between the ends 0 and 13.
    for (int k = 1; k <= 8; ++k)
        out.push_back (points[static_cast<size_t> (std::clamp (static_cast<int> (k / 9.0 * (n - 1)), 1, n - 2))]);
    out.push_back (points.back());
    return out;
}

// Copies of the cached notes of the ids, in their order; ids not cached are skipped.
std::vector<NoteData> cachedCopies (const PianoRollEditor& roll, const std::vector<int>& ids)
{
    std::vector<NoteData> copies;
    for (const int id : ids)
        if (const auto* n = roll.findCachedNote (id))
            copies.push_back (*n);
    return copies;
}

} // namespace

// Detection works on copies and returns how many LFOs it found in each. The sequence is written
// only from copies with a count above zero, so a search without a find ends in a hint and leaves
// no undo step.
void PianoRollEditor::convertVibratoToLfo (int targetNoteId)
{
    const LfoDetectOptions options { 0.12, 3, 0.3, 3.0, 3, 0.08, 0.55 };
    const auto& detect = noteCommands.hooks.detectVibrato;
    LfoDetectReport targetReport;
    std::vector<std::pair<NoteData, int>> captures;
    auto copies = cachedCopies (*this, collectMenuTargetIds (targetNoteId));
    const int processed = static_cast<int> (copies.size());
    int total = 0;
    for (auto& copy : copies)
    {
        LfoDetectReport report;
        const int count = detect ? detect (copy, options, &report) : LFODetect::run (copy, options, &report);
        // Kept apart from the other reports because the failure hint describes the clicked note.
        // Read here, before the copy may be moved away below.
        if (copy.id == targetNoteId)
            targetReport = report;
        if (count > 0)
        {
            total += count;
            captures.emplace_back (std::move (copy), count);
        }
    }
    if (total <= 0)
    {
        showHint (noCaptureHint (targetReport, processed), 6000);
        repaint();
        return;
    }
    sequence->pushUndo();
    {
        SequenceEditScope scope (*sequence);
        for (const auto& [copy, count] : captures)
        {
            // The detector leaves its result in both the points and the LFO regions of the copy,
            // so both are stored: the curve first, then each region.
            sequence->setNotePitchPoints (copy.id, copy.PP);
            for (const auto& region : copy.LFO)
                sequence->setNoteLfo (copy.id, region);
        }
    }
    refreshNoteCache();
    auto hint = juce::String (total) + (total == 1 ? " LFO captured" : " LFOs captured");
    // Three LFOs found on two of five notes read "3 LFOs captured on 2 of 5 notes".
    if (processed > 1)
        hint << " on " << static_cast<int> (captures.size()) << " of " << processed << " notes";
    showHint (hint, 4000);
    repaint();
}

void PianoRollEditor::polishTake (int targetNoteId)
{
    TakePolishParams params;
    params.levelStep = getEdoStepSemitones();
    std::vector<NoteData> polished;
    auto copies = cachedCopies (*this, collectMenuTargetIds (targetNoteId));
    const int processed = static_cast<int> (copies.size());
    // Only copies for which TakePolish returns true are kept; their number decides between the
    // undo step and the "Nothing to polish" hint.
    for (auto& copy : copies)
        if (TakePolish (copy, 0.25, params))
            polished.push_back (std::move (copy));
    if (! polished.empty())
    {
        sequence->pushUndo();
        {
            SequenceEditScope scope (*sequence);
            for (const auto& copy : polished)
                if (const auto* stored = sequence->findNote (copy.id))
                {
                    // Starts from the note as the sequence holds it and takes over just the points
                    // and LFOs, so its other fields don't come from the cached copy. A note no
                    // longer in the sequence is skipped.
                    auto note = *stored;
                    note.PP = copy.PP;
                    note.LFO = copy.LFO;
                    sequence->replaceNote (copy.id, note);
                }
        }
        // Runs once all replacements are in and the edit scope has ended.
        for (const auto& copy : polished)
            reanchorLfoSegments (copy.id);
    }
    refreshNoteCache();
    const int count = static_cast<int> (polished.size());
    if (count == 0)
        showHint (processed == 1 ? "Nothing to polish on this note" : "Nothing to polish on these notes", 4000);
    else if (processed == 1)
        showHint ("Polished: 12TET levels, easy glides", 4000);
    else
        showHint ("Polished " + juce::String (count) + " of " + juce::String (processed) + " notes: 12TET levels, easy glides", 4000);
    repaint();
}

void PianoRollEditor::alignNoteOnOf (const std::set<int>& ids)
{
    // the notes whose curve starts a whole semitone or more away from the note, within range
    std::vector<int> moving;
    for (const int id : ids)
        if (const auto* n = findCachedNote (id); n != nullptr && ! n->PP.empty())
        {
            // The curve's height at the start, rounded to whole semitones; half a semitone is
            // enough, as 0.5 rounds to 1. Note 60 starting at 1.8 gives k = 2 and passes, a start
            // of 0.4 gives 0 and is left out, and note 126 starting at 2 would reach 128 and is
            // left out too.
            const double k = std::round (evaluatePitchCurve (n->PP, 0.0));
            if (k != 0.0 && n->nn + k >= 0.0 && n->nn + k <= 127.0)
                moving.push_back (id);
        }
    if (moving.empty())
        return;
    sequence->pushUndo();
    {
        SequenceEditScope scope (*sequence);
        for (const int id : moving)
            sequence->rebaseNotePitchOnCurveStart (id);
    }
    refreshNoteCache();
}

void PianoRollEditor::copyPitchOf (int noteId)
{
    // The clipboard holds an absolute pitch: note 60 whose first point is at 0.5 gives 60.5, and
    // without a curve 60. An id that isn't cached leaves the clipboard as it was.
    if (const auto* n = findCachedNote (noteId))
        pointActions.pitchClipboard = n->nn + (n->PP.empty() ? 0.0 : n->PP.front().p);
}

void PianoRollEditor::pastePitchOnto (const std::set<int>& ids)
{
    const double pitch = pointActions.pitchClipboard;
    // A negative clipboard means there is no pitch to paste.
    if (pitch < 0.0)
        return;
    // The pointers in found refer to this local list, so they stay valid while the sequence is
    // edited below.
    const auto notes = sequence->getNotes();
    std::vector<const NoteData*> found;
    for (const auto& n : notes)
        if (ids.count (n.id) != 0)
            found.push_back (&n);
    if (found.empty())
        return;
    sequence->pushUndo();
    {
        SequenceEditScope scope (*sequence);
        for (const auto* n : found)
        {
            if (n->PP.empty())
            {
                // A note without a curve can only take a whole note number, so 60.5 becomes 61;
                // its start is passed back unchanged.
                sequence->setNotePitchAndStartById (n->id, std::clamp (static_cast<int> (std::lround (pitch)), 0, 127), n->start);
                continue;
            }
            // All points get the same height relative to the note, which flattens the curve at the
            // copied pitch while the point times stay: 60.5 pasted onto note 58 puts each point at
            // 2.5.
            for (size_t i = 0; i < n->PP.size(); ++i)
                sequence->movePitchPoint (n->id, static_cast<int> (i), n->PP[i].t, pitch - n->nn);
        }
    }
    refreshNoteCache();
}

void PianoRollEditor::bakeChopOf (int noteId)
{
    const auto* n = findCachedNote (noteId);
    if (n == nullptr || ! n->chop)
        return;
    sequence->pushUndo();
    const auto ids = sequence->splitChoppedNote (noteId);
    // Makes the new pieces available to findCachedNote below. The pointer n may not outlive this
    // refresh, so from here on only ids are used.
    refreshNoteCache();
    // Pieces with more than 12 points are cut to ten; shorter curves keep all their points.
    for (const int id : ids)
        if (const auto* piece = findCachedNote (id); piece != nullptr && piece->PP.size() > 12)
            sequence->setNotePitchPoints (id, thinToTenPoints (piece->PP));
    if (! ids.empty())
    {
        selectedNoteIds = ids;
        focusedNoteId = *ids.begin();
    }
    // The second refresh brings the thinned curves into the cache.
    refreshNoteCache();
}

} // namespace tq

// Simplify of pitch curves: on the selected notes, or on a stretch of one note's points. The
// previews are computed from the saved points; Apply keeps the last one as one undo step,
// Cancel writes the saved points back without touching undo or redo.

#include "app/AppSettings.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/keys/RollKeyHelpers.h"

namespace tq
{
namespace
{

// Without a reducer the points come back unchanged, with equal counts before and after and zero
// error, so the preview code needs no special case.
PitchSimplifyResult runReducer (const RollSimplifyHooks& hooks, const NoteData& note, const PitchSimplifyOptions& options)
{
    if (hooks.simplifyPitchPoints)
        return hooks.simplifyPitchPoints (note, options);
    const int n = static_cast<int> (note.PP.size());
    return { note.PP, { n, n, 0.0, 0.0 } };
}

// Prefers the hook that takes all notes at once. Whichever way is used, result i must belong to
// note i, because previewPitchSimplify pairs them by index.
std::vector<PitchSimplifyResult> runReducers (const RollSimplifyHooks& hooks, const std::vector<NoteData>& notes,
                                               const PitchSimplifyOptions& options)
{
    if (hooks.simplifyPitchPointsOfNotes)
        return hooks.simplifyPitchPointsOfNotes (notes, options);
    std::vector<PitchSimplifyResult> results;
    results.reserve (notes.size());
    for (const auto& note : notes)
        results.push_back (runReducer (hooks, note, options));
    return results;
}

// The sequence still holds the preview of these options, written by the last one.
bool pitchPreviewIsCurrent (const RollSimplifyState& state, const NoteSequence& sequence, const PitchSimplifyOptions& options)
{
    // Both parts are needed: equal options alone would miss an edit made to the sequence since the
    // preview was written.
    return state.previewedPitchOptions == options && state.previewedPitchRevision == sequence.getRevision();
}

// To be called after the preview's last write, since it records the revision that write left
// behind.
void notePitchPreview (RollSimplifyState& state, const NoteSequence& sequence, const PitchSimplifyOptions& options)
{
    state.previewedPitchOptions = options;
    state.previewedPitchRevision = sequence.getRevision();
}

void forgetPitchPreview (RollSimplifyState& state)
{
    // An empty optional equals no options, so the next preview is computed even when the options
    // have not changed.
    state.previewedPitchOptions.reset();
    state.previewedPitchRevision = -1;
}

// The held panel with its callbacks set: the remembered options, the pitch step, its place on
// top of the roll with the keyboard focus, and the first preview.
void showPitchDialog (PianoRollEditor& roll)
{
    // The dialog must already be held by the state and have its callbacks set, because the last
    // statement here calls onOptionsChanged to produce the first preview.
    auto& state = roll.simplify;
    auto& d = *state.pitchDialog;
    forgetPitchPreview (state);
    if (state.hasLastPitchOptions)
        d.options = state.lastPitchOptions;
    d.syncGridSelection();
    d.edoActive = roll.isEdoGridActive();
    // One grid step in semitones: 24 divisions of the octave give 0.5, and without such a grid the
    // step is 1.
    d.stepSemitones = d.edoActive ? 12.0 / roll.edoDivisions : 1.0;
    d.setBounds (roll.pitchSimplifyDialogBounds());
    roll.addAndMakeVisible (d);
    d.toFront (false);
    // A component that is not on screen cannot take the keyboard focus.
    if (d.isShowing())
        d.grabKeyboardFocus();
    d.onOptionsChanged();
}

} // namespace

juce::Rectangle<int> PianoRollEditor::pitchSimplifyDialogBounds() const
{
    const float s = AppSettings::getInstance().getUiScale();
    const int w = static_cast<int> (440.0f * s);
    const int h = simplify.pitchDialog != nullptr ? simplify.pitchDialog->getPreferredHeight() : 0;
    // Sits at the lower right, 20 from the right edge and 70 from the bottom. At scale 1 a roll
    // 1000 wide puts x at 540; one 300 wide would give -160, so x stops at 10 and the panel runs
    // past the right edge.
    return { std::max (10, getWidth() - w - 20), std::max (30, getHeight() - h - 70), w, h };
}

void PianoRollEditor::closePitchSimplifyDialog()
{
    if (simplify.pitchDialog == nullptr)
        return;
    // Apply and Cancel arrive here from the panel's own callbacks, so it is handed over for later
    // deletion instead of being destroyed while one of them runs. The release makes the member
    // null at once, which also stops further previews.
    std::unique_ptr<juce::Component> owned (simplify.pitchDialog.release());
    removeAndDeleteChildLater (*this, owned);
    keepNotesAfterToolClose (*this);
}

void PianoRollEditor::simplifySelection()
{
    // Done before the cache is read, because the backup taken below is what previews start from
    // and Cancel restores.
    settleStateSwitchBeforePreview (*this);
    int withPoints = 0;
    size_t largest = 0, largestExpression = 0;
    for (const auto& n : noteCache)
    {
        if (selectedNoteIds.count (n.id) == 0)
            continue;
        if (! n.PP.empty())
            ++withPoints;
        largest = std::max (largest, n.PP.size());
        largestExpression = std::max ({ largestExpression, n.PressP.size(), n.SlideP.size(), n.PanP.size() });
    }
    // Two points are just the start and the end, so at least one selected note needs three before
    // there is anything to reduce.
    if (largest > 2)
    {
        // One panel at a time: opening a second would replace the backup with points that are
        // already a preview.
        if (simplify.pitchDialog != nullptr || ! simplify.hooks.createPitchSimplifyDialog)
            return;
        auto dialog = simplify.hooks.createPitchSimplifyDialog();
        if (dialog == nullptr)
            return;
        // The backup is replaced only once a dialog exists. It takes every selected note that has
        // points, including those with two or fewer.
        simplify.pitchBackup.clear();
        for (const auto& n : noteCache)
            if (selectedNoteIds.count (n.id) != 0 && ! n.PP.empty())
                simplify.pitchBackup[n.id] = n.PP;
        simplify.pitchDialog = std::move (dialog);
        auto& d = *simplify.pitchDialog;
        d.onOptionsChanged = [this, withPoints] { previewPitchSimplify (withPoints); };
        // The -1 stands for the whole selection; openPitchPointSimplify passes a note id there
        // instead.
        d.onApply = [this] { finishPitchSimplify (false, -1); };
        d.onCancel = [this] { finishPitchSimplify (true, -1); };
    }
    else if (largestExpression > 2)
    {
        showHint ("Pitch is already simple - opening Expression Simplify", 4000);
        openExpressionSimplify();
        return;
    }
    else
    {
        showHint ("Nothing to simplify: selection has fewer than 3 pitch points", 4000);
        return;
    }

    showPitchDialog (*this);
}

// Works on the stretch from the lowest to the highest given index, including points between them
// that were not selected: 2, 5 and 7 simplify 2 to 7.
void PianoRollEditor::openPitchPointSimplify (int noteId, const std::set<std::pair<int, int>>& points)
{
    settleStateSwitchBeforePreview (*this);
    std::vector<int> indices;
    for (const auto& [id, index] : points)
        if (id == noteId)
            indices.push_back (index);
    std::sort (indices.begin(), indices.end());
    const auto* note = findCachedNote (noteId);
    // The size test comes first, so front and back are never asked of an empty list.
    if (indices.size() < 3 || simplify.pitchDialog != nullptr || note == nullptr || note->PP.empty()
        || indices.front() < 0 || indices.back() >= static_cast<int> (note->PP.size()) || ! simplify.hooks.createPitchSimplifyDialog)
        return;
    auto dialog = simplify.hooks.createPitchSimplifyDialog();
    if (dialog == nullptr)
        return;
    simplify.pitchBackup.clear();
    // The whole curve is saved, not just the stretch, because each preview writes the full point
    // list of the note.
    simplify.pitchBackup[noteId] = note->PP;
    const int first = indices.front(), last = indices.back();

    simplify.pitchDialog = std::move (dialog);
    auto& d = *simplify.pitchDialog;
    d.onOptionsChanged = [this, noteId, first, last] { previewPitchStretch (noteId, first, last); };
    d.onApply = [this, noteId] { finishPitchSimplify (false, noteId); };
    d.onCancel = [this, noteId] { finishPitchSimplify (true, noteId); };
    showPitchDialog (*this);
}

void PianoRollEditor::previewPitchSimplify (int noteCount)
{
    if (simplify.pitchDialog == nullptr)
        return;
    auto& d = *simplify.pitchDialog;
    // Stored before the early return, so the next dialog starts with these options even if this
    // one is cancelled.
    simplify.lastPitchOptions = d.options;
    simplify.hasLastPitchOptions = true;

    if (pitchPreviewIsCurrent (simplify, *sequence, d.options))
        return;

    // The two lists run in parallel. A note that has left the cache is skipped in both.
    std::vector<int> ids;
    std::vector<NoteData> copies;
    for (const auto& [id, saved] : simplify.pitchBackup)
        if (const auto* cachedNote = findCachedNote (id); cachedNote != nullptr)
        {
            ids.push_back (id);
            copies.push_back (*cachedNote);
            // The cached note carries the previous preview, so its points are swapped for the
            // saved ones; otherwise each change of options would simplify an already simplified
            // curve.
            copies.back().PP = saved;
        }
    const auto results = runReducers (simplify.hooks, copies, d.options);

    int before = 0, after = 0, n = 0;
    double worst = 0.0, squares = 0.0;
    {
        // The block ends the edit scope before the cache is refreshed from the sequence.
        SequenceEditScope scope (*sequence);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const auto& result = results[i];
            sequence->setNotePitchPoints (ids[i], result.points);
            before += result.stats.pointsBefore;
            after += result.stats.pointsAfter;
            worst = std::max (worst, result.stats.maxErrorCents);
            // The total is the root of the mean of the squared note errors, each note weighing the
            // same: 3 and 4 cents give sqrt(25 / 2), about 3.54.
            squares += result.stats.rmsErrorCents * result.stats.rmsErrorCents;
            ++n;
        }
    }
    refreshNoteCache();
    for (const auto& entry : simplify.pitchBackup)
        if (const auto* cachedNote = findCachedNote (entry.first); cachedNote != nullptr && ! cachedNote->LFO.empty())
            reanchorLfoSegments (entry.first);
    // Comes after the LFO segments are reanchored, so that changes made there are covered by the
    // recorded revision.
    notePitchPreview (simplify, *sequence, d.options);
    d.resultNotes = noteCount;
    d.resultPointsBefore = before;
    d.resultPointsAfter = after;
    d.resultMaxErrorCents = worst;
    d.resultRmsErrorCents = n > 0 ? std::sqrt (squares / n) : 0.0;
    d.repaint();
    repaint();
}

// Presents the stretch to the reducer as a note of its own, then maps the result back between the
// untouched points on both sides.
void PianoRollEditor::previewPitchStretch (int noteId, int first, int last)
{
    if (simplify.pitchDialog == nullptr)
        return;
    auto& d = *simplify.pitchDialog;
    simplify.lastPitchOptions = d.options;
    simplify.hasLastPitchOptions = true;
    const auto saved = simplify.pitchBackup.find (noteId);
    const auto* cachedNote = findCachedNote (noteId);
    if (saved == simplify.pitchBackup.end() || cachedNote == nullptr)
        return;
    const auto& P = saved->second;
    if (last >= static_cast<int> (P.size()) || first < 0 || first > last)
        return;
    // A copy, because the cache is refreshed further down and the note's LFO is still read after
    // that.
    const NoteData note = *cachedNote;
    const double t0 = P[static_cast<size_t> (first)].t;
    // The floor keeps the divisions below finite when the first and last point share a time.
    const double span = std::max (P[static_cast<size_t> (last)].t - t0, 1.0e-6);

    NoteData stretch = note;
    stretch.LFO.clear();
    // Point times are fractions of the note, so a note at 4 with length 2 and a stretch from 0.25
    // to 0.75 becomes one at 4.5 with length 1.
    stretch.start = note.start + note.len * t0;
    stretch.len = std::max (note.len * span, 1.0e-6);
    stretch.PP.clear();
    for (int i = first; i <= last; ++i)
    {
        auto p = P[static_cast<size_t> (i)];
        // Times and the horizontal handle parts are rescaled, values are not. With t0 0.25 and
        // span 0.5, a point at 0.375 moves to 0.25 and a handle of 0.1 becomes 0.2.
        p.t = (p.t - t0) / span;
        p.hix /= span;
        p.hox /= span;
        stretch.PP.push_back (p);
    }
    if (pitchPreviewIsCurrent (simplify, *sequence, d.options))
        return;
    const auto result = runReducer (simplify.hooks, stretch, d.options);

    // Built from the saved points, so earlier previews leave no trace: those before the stretch,
    // the reduced ones, then those after it.
    PitchPointList rebuilt (P.begin(), P.begin() + first);
    for (auto p : result.points)
    {
        // Undoes the mapping above: 0.25 * 0.5 + 0.25 gives 0.375 again.
        p.t = p.t * span + t0;
        p.hix *= span;
        p.hox *= span;
        rebuilt.push_back (p);
    }
    rebuilt.insert (rebuilt.end(), P.begin() + last + 1, P.end());
    sequence->setNotePitchPoints (noteId, rebuilt);
    refreshNoteCache();
    if (! note.LFO.empty())
        reanchorLfoSegments (noteId);
    notePitchPreview (simplify, *sequence, d.options);
    d.resultNotes = 1;
    d.resultPointsBefore = result.stats.pointsBefore;
    d.resultPointsAfter = result.stats.pointsAfter;
    d.resultMaxErrorCents = result.stats.maxErrorCents;
    d.resultRmsErrorCents = result.stats.rmsErrorCents;
    d.repaint();
    repaint();
}

// Ends both kinds of preview; a stretchNoteId below 0 means the whole selection was simplified.
void PianoRollEditor::finishPitchSimplify (bool cancel, int stretchNoteId)
{
    // Needs the backup, so it has to run before the clear below.
    finishNotePreview (*sequence, simplify.pitchBackup, cancel,
                       [this] (int id, const PitchPointList& saved) { sequence->setNotePitchPoints (id, saved); });
    simplify.pitchBackup.clear();
    forgetPitchPreview (simplify);
    refreshNoteCache();
    if (cancel)
    {
        // The saved points are back in place, so LFO segments that followed the preview are
        // anchored to them again.
        std::set<int> reanchor;
        if (stretchNoteId >= 0)
            reanchor.insert (stretchNoteId);
        else
            reanchor = selectedNoteIds;
        for (const int id : reanchor)
            if (const auto* n = findCachedNote (id); n != nullptr && ! n->LFO.empty())
                reanchorLfoSegments (id);
    }
    else if (stretchNoteId >= 0)
    {
        // After Apply the stretch may have fewer points, so selected indices no longer fit. Cancel
        // restores the old list and can keep them.
        selectedPoints.clear();
        selectedSegments.clear();
    }
    closePitchSimplifyDialog();
    repaint();
}

} // namespace tq

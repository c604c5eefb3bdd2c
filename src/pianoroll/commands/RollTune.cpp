// The Tune commands: the Tune dialog on the selected notes and points, Tune Points, and the
// Tune key that repeats the last tuning applied.

#include "pianoroll/core/PianoRollEditor.h"

#include "tuning/NoteCoverage.h"
#include "tuning/Retuning.h"
#include "tuning/TuningLibrary.h"

namespace tq
{
namespace
{

constexpr int kTuneHintMs = 4000;

// The list hook comes first when one is set; the library's combined list is the fallback.
std::vector<Tuning> tuningListOf (const PianoRollEditor& roll)
{
    const auto& h = roll.noteDialogs.hooks;
    return h.tuningList ? h.tuningList() : TuningLibrary::buildCombinedList();
}

void recordLastTuning (PianoRollEditor& roll, const RollTuneDialog& dialog)
{
    auto& last = roll.noteDialogs.lastTuning;
    const auto tuning = dialog.getChosenTuning();
    last.valid = true;
    last.index = dialog.getChosenTuningIndex();
    last.name = tuning.name;
    last.file = tuning.userFile.getFullPathName();
    last.root = dialog.getRoot();
    last.referenceHz = dialog.getReferenceHz();
    last.fixedRoot = ! dialog.isAutoRoot();
}

// A note counts as a target if it is selected or owns a selected point. Being a set, it holds each
// note once: note 3 with points (5, 0) and (5, 2) gives 3 and 5.
std::set<int> tuneTargetIds (const PianoRollEditor& roll)
{
    std::set<int> ids = roll.selectedNoteIds;
    for (const auto& p : roll.selectedPoints)
        ids.insert (p.first);
    return ids;
}

// Applied: the tuning is remembered, the dialog closes.
void finishTuneApply (PianoRollEditor& roll, const RollTuneDialog& dialog)
{
    // The dialog is read before it is closed. The reference stays valid through the close, since
    // the deletion is only posted.
    recordLastTuning (roll, dialog);
    roll.closeTuneDialog();
    roll.refreshNoteCache();
    roll.repaint();
}

// The one open Tune dialog: Cancel closes it; placed by the roll's right edge.
void showTuneDialogIn (PianoRollEditor& roll, std::unique_ptr<RollTuneDialog> dialog)
{
    dialog->onCancel = [&roll] { roll.closeTuneDialog(); };
    const float s = roll.uiScale();
    const int w = static_cast<int> (460.0f * s), h = static_cast<int> (480.0f * s);
    const int y = (roll.getHeight() - h) / 2;
    // The dialog keeps 20 pixels from the right edge, but never starts left of 10 or above 30. At
    // scale 1 in a roll of 1200 by 800 it lands at 720, 160; at a height of 500 the centred 10
    // becomes 30.
    dialog->setBounds (std::max (10, roll.getWidth() - w - 20), y >= 30 ? y : 30, w, h);
    roll.addAndMakeVisible (*dialog);
    // Moved last, because the lines above still use the local pointer.
    roll.noteDialogs.tuneDialog = std::move (dialog);
}

} // namespace

int lowestPitchClassAtBeat (const NoteList& notes, double beat, const NoteData& pointNote)
{
    return findNoteAtBeat (notes, beat, pointNote.id, 0.0, coverage::isEndOf (pointNote, beat));
}

void PianoRollEditor::closeTuneDialog()
{
    // A reference to the member itself, so the move below empties it at once and another dialog
    // can take its place before the old one is deleted. The shared pointer is there because the
    // posted function must be copyable.
    auto& d = noteDialogs.tuneDialog;
    if (d == nullptr)
        return;
    removeChildComponent (d.get());
    d->setVisible (false);
    // It may be closing from inside its own button handler: a posted message deletes it.
    juce::MessageManager::callAsync ([gone = std::shared_ptr<RollTuneDialog> (std::move (d))] {});
    repaint();
}

void PianoRollEditor::retunePitchPoint (int noteId, int index, const Tuning& tuning, int root, double referenceHz)
{
    const auto* n = findCachedNote (noteId);
    if (n == nullptr || index < 0 || index >= static_cast<int> (n->PP.size()))
        return;
    const auto& point = n->PP[static_cast<size_t> (index)];
    // The sounding pitch is rounded to the nearest semitone, and the tuning's offset for it is
    // stored relative to the note number. With note 60 and a point at 3.8, 63.8 rounds to 64; an
    // offset of -14 cents gives 4 - 0.14 = 3.86. The point's time is unchanged.
    const int g = static_cast<int> (std::lround (n->nn + point.p));
    const double c = tuning.centsOffsetForNote (g, root, referenceHz);
    sequence->movePitchPoint (noteId, index, point.t, (g - n->nn) + c / 100.0);
}

void PianoRollEditor::showTuneDialog()
{
    const auto ids = tuneTargetIds (*this);
    if (ids.empty())
        return;
    if (isEdoGridActive())
    {
        showHint ("Tune works on the 12-note grid. On an EDO grid, use Tuning Snap with a scale of the grid's size",
                  kTuneHintMs);
        return;
    }
    if (! noteDialogs.hooks.makeTuneDialog)
        return;
    // Closed before the new one is made, so two Tune dialogs never stand in the roll together.
    closeTuneDialog();
    NoteList notes;
    for (const auto& n : sequence->getNotes())
        if (ids.count (n.id) != 0)
            notes.push_back (n);
    if (notes.empty())
        return;
    auto dialog = noteDialogs.hooks.makeTuneDialog();
    if (dialog == nullptr)
        return;
    dialog->setNotes (notes);

    // The targets are copied into the handler, so changing the selection while the dialog is open
    // does not change what Apply tunes. Points of wholly selected notes are left out, as those are
    // tuned with their note: with note 3 selected, points (3, 1) and (5, 0) leave only (5, 0).
    const auto wholeIds = selectedNoteIds;
    std::vector<std::pair<int, int>> points;
    for (const auto& p : selectedPoints)
        if (wholeIds.count (p.first) == 0)
            points.push_back (p);
    dialog->onApply = [this, wholeIds, points, notes]
    {
        // Looked up again on Apply, as the dialog may be gone; the grid may also have been
        // switched to EDO since it opened.
        auto* d = noteDialogs.tuneDialog.get();
        if (d == nullptr || isEdoGridActive())
            return;
        // One undo entry covers both the whole notes and the single points.
        sequence->pushUndo();
        const auto tuning = d->getChosenTuning();
        const int root = d->getRoot();
        if (! wholeIds.empty())
            applyTuningToNotes (*sequence, wholeIds, tuning, ! d->isAutoRoot(), root, d->getReferenceHz());
        if (! points.empty())
        {
            // retunePitchPoint() reads the cache, which has to follow the tuning just written to
            // the whole notes.
            refreshNoteCache();
            // With an automatic root and a tuning that depends on it, each point gets a root of
            // its own, found at its beat among the notes as they were when the dialog opened.
            // Otherwise all points share the dialog's root.
            const bool bass = d->isAutoRoot() && tuning.rootDependent;
            for (const auto& [id, k] : points)
            {
                int pointRoot = root;
                const auto* n = findCachedNote (id);
                if (bass && n != nullptr && k >= 0 && k < static_cast<int> (n->PP.size()))
                    pointRoot = lowestPitchClassAtBeat (notes, coverage::pointBeat (*n, n->PP[static_cast<size_t> (k)]), *n);
                retunePitchPoint (id, k, tuning, pointRoot, d->getReferenceHz());
            }
        }
        finishTuneApply (*this, *d);
    };
    showTuneDialogIn (*this, std::move (dialog));
}

void PianoRollEditor::showTunePointsDialog()
{
    if (selectedPoints.empty() || ! noteDialogs.hooks.makeTuneDialog)
        return;
    closeTuneDialog();
    const auto all = sequence->getNotes();
    NoteList pseudo;
    for (const auto& [id, k] : selectedPoints)
    {
        // The id is captured by a copy of its own because C++17 lambdas cannot capture a
        // structured binding directly.
        const auto it = std::find_if (all.begin(), all.end(), [id = id] (const NoteData& n) { return n.id == id; });
        if (it == all.end() || k < 0 || k >= static_cast<int> (it->PP.size()))
            continue;
        NoteData p;
        const auto& point = it->PP[static_cast<size_t> (k)];
        // A point 6.7 above note 60 appears as note 67, the same rounding that retunePitchPoint()
        // uses.
        p.nn = static_cast<int> (std::lround (it->nn + point.p));
        p.id = id;
        p.start = coverage::pointBeat (*it, point);
        p.len = 0.0;
        pseudo.push_back (p);
    }
    if (pseudo.empty())
        return;
    auto dialog = noteDialogs.hooks.makeTuneDialog();
    if (dialog == nullptr)
        return;
    dialog->setNotes (pseudo);
    // Points skipped above are still in this list; retunePitchPoint() passes over them by the same
    // checks.
    const std::vector<std::pair<int, int>> points (selectedPoints.begin(), selectedPoints.end());
    dialog->onApply = [this, points]
    {
        auto* d = noteDialogs.tuneDialog.get();
        if (d == nullptr)
            return;
        sequence->pushUndo();
        const auto tuning = d->getChosenTuning();
        for (const auto& [id, k] : points)
            retunePitchPoint (id, k, tuning, d->getRoot(), d->getReferenceHz());
        finishTuneApply (*this, *d);
    };
    showTuneDialogIn (*this, std::move (dialog));
}

void PianoRollEditor::applyLastTuningToSelection()
{
    const auto& last = noteDialogs.lastTuning;
    if (! last.valid)
        return;
    // Unlike the dialog, this tunes the whole note even when only one of its points is selected.
    const auto ids = tuneTargetIds (*this);
    if (ids.empty())
        return;
    // The tuning is found again by name and file, wherever the library now lists it.
    const auto list = tuningListOf (*this);
    const auto it = std::find_if (list.begin(), list.end(), [&last] (const Tuning& t)
                                  { return t.name == last.name && t.userFile.getFullPathName() == last.file; });
    if (it == list.end())
    {
        showHint ("Tune: \"" + last.name + "\" is no longer in the tuning list - open Tune to choose one", kTuneHintMs);
        return;
    }
    // Taken only after every early return, so a key press that tunes nothing adds no undo entry.
    sequence->pushUndo();
    applyTuningToNotes (*sequence, ids, *it, last.fixedRoot, last.root, last.referenceHz);
    refreshNoteCache();
    repaint();
}

} // namespace tq

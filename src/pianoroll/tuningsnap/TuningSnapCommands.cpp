// The Tuning Snap commands: RETUNE and RESET, the old-tuning count and notice, grid conform,
// the reference pitch, tuning file import, the scale-key snap and duplicate removal.

#include "pianoroll/tuningsnap/TuningSnapController.h"

#include "model/NoteSpelling.h"
#include "model/ScaleTable.h"
#include "pianoroll/paint/notes/RollStackedNotes.h"
#include "platform/OutsideFile.h"
#include "tuning/ScalaReport.h"
#include "tuning/NoteCoverage.h"
#include "tuning/Retuning.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// The words bring their own leading space: plural (2, " note", " notes") gives "2 notes".
juce::String plural (int n, const char* one, const char* many) { return juce::String (n) + (n == 1 ? one : many); }

// The range of note numbers that keeps every point of the curve on the keyboard.
std::pair<int, int> keyboardSafeRange (const NoteData& n)
{
    // Both extremes start at 0, so the note number itself must fit as well as its points. Points
    // from -1.5 to +2 give 2 to 125. A curve spanning more than 127 semitones gives a first value
    // above the second: -100 to +100 gives 100 and 27.
    double pmin = 0.0, pmax = 0.0;
    for (const auto& p : n.PP)
    {
        pmin = std::min (pmin, p.p);
        pmax = std::max (pmax, p.p);
    }
    return { std::clamp (static_cast<int> (std::ceil (-pmin)), 0, 127),
             std::clamp (static_cast<int> (std::floor (127.0 - pmax)), 0, 127) };
}

// Looks up the distance of the note above the root in the scale's flags; note 61 with root 2 reads
// degree 11. The + 12 keeps the remainder non-negative for a root of 0 to 11, and a row outside
// the table is clamped into it.
bool inKey (int nn, int root, int row)
{
    const auto& flags = ScaleTable[static_cast<size_t> (std::clamp (row, 0, 11))].flags;
    return flags[static_cast<size_t> ((floorMod (nn, 12) - root + 12) % 12)] != 0;
}

} // namespace

// ---- RETUNE / RESET ----

void TuningSnapController::retuneSelectionToGrid()
{
    // Goes through the whole sequence, not a selection. With snap off, or a tuning that doesn't
    // fit the division, notes that are off the plain grid are first put back on it and the method
    // ends there. Only when there are none does it turn snap on and retune, so the same command
    // resets on one call and can retune on the next.
    auto& seq = *b.sequence;
    const auto copy = seq.getNotes();
    int bentCount = 0;
    std::set<int> flatIds;
    for (const auto& n : copy)
    {
        // Only flat notes are moved further down; bent ones are counted for the message and keep
        // their drawn curves.
        if (coverage::isFlat (n))
            flatIds.insert (n.id);
        else
            ++bentCount;
    }
    // Loads the tuning before the mismatch is judged: fitsGrid is false for an invalid view, which
    // would look like a tuning of the wrong division.
    if (*b.snapOn && ! b.view->valid)
        refreshMtsEspStatus();

    const int n = *b.edoDivisions;
    const bool edo = ! isTwelveNoteGrid();
    const auto fitsGrid = [&] { return b.view->valid && b.view->tuning.matchesDivisions (n); };
    const bool gridMismatch = *b.snapOn && edo && ! fitsGrid();

    if (! *b.snapOn || gridMismatch)
    {
        // In this branch the count measures against the plain grid, as the loop below does,
        // because snap is off or the tuning is not usable on this grid.
        if (countNotesOnOldTuning() > 0)
        {
            seq.pushUndo();
            int count = 0;
            {
                TuningEditGroup group (seq);
                for (const auto& note : copy)
                {
                    if (note.PP.empty() || ! coverage::isFlat (note))
                        continue;
                    // The target comes from the first point and is given to each point, so a flat
                    // note stays flat. Offsets within 0.0001 semitone count as already there and
                    // are left out of the count.
                    const double target = gridPitchOffsetForNote (note);
                    if (std::abs (note.PP.front().p - target) <= 1e-4)
                        continue;
                    for (size_t j = 0; j < note.PP.size(); ++j)
                        seq.movePitchPoint (note.id, static_cast<int> (j), note.PP[j].t, target);
                    ++count;
                }
            }
            *b.oldTuningCount = 0;
            hint ("Reset " + plural (count, " note", " notes")
                      + (edo ? " to the " + juce::String (n) + "-EDO grid" : juce::String (" to 12-TET")),
                  2500);
            call (b.refreshNoteCache);
            call (b.repaint);
            return;
        }
        // Snap has to be on before snapNotes is called, which returns at once without it.
        if (! *b.snapOn)
        {
            *b.snapOn = true;
            refreshMtsEspStatus();
        }
    }
    makeReady();
    // Asked again because the tuning may have been loaded only since the first test. It comes
    // before the undo step, so a refusal leaves none.
    if (edo && ! fitsGrid())
    {
        hint (edoGridHint (n), 3000);
        call (b.repaint);
        return;
    }
    if (flatIds.empty())
    {
        hint (bentCount > 0 ? "Only bent notes here - their drawn curves are kept" : "No notes to retune", 2500);
        return;
    }
    makeReady();
    // Reached only on the 12-note grid: for other divisions fitsGrid has already required a valid
    // view.
    if (! b.view->valid)
    {
        // Nothing to retune to: no undo step, the count stays.
        hint (*b.tuningId == kFollowMtsEsp ? "No MTS-ESP master running" : "No tuning available", 2500);
        call (b.repaint);
        return;
    }
    seq.pushUndo();
    {
        TuningEditGroup group (seq);
        snapNotes (flatIds);
    }
    *b.oldTuningCount = 0;
    // Counts the flat notes handed to snapNotes, including those that were already in tune.
    const int flat = static_cast<int> (flatIds.size());
    hint ("Retuned " + juce::String (flat) + (flat == 1 ? " note to " : " notes to ") + b.view->tuning.name
              + (bentCount > 0 ? "  (" + juce::String (bentCount) + " bent kept as drawn)" : juce::String()),
          3000);
    call (b.refreshNoteCache);
    call (b.repaint);
}

// ---- the old-tuning count and notice ----

double TuningSnapController::gridPitchOffsetForNote (const NoteData& note) const
{
    // Gives the offset in semitones that a note's first point would have on the plain grid. The
    // 12-note grid rounds to a whole semitone and ignores the reference pitch: 0.14 becomes 0 and
    // 1.9 becomes 2.
    const double p0 = coverage::firstPointValue (note);
    const int n = *b.edoDivisions;
    if (n < 2 || n == 12)
        return std::round (p0);
    const double hz = *b.referenceHz;
    const bool ready = b.view->valid;
    double r = 0.0;
    // A loaded tuning supplies its own reference offset. Without one it is the distance from 440
    // Hz in semitones: 432 Hz gives about -0.318. Within 0.01 Hz of 440 it stays 0.
    if (ready)
        r = b.view->tuning.referenceOffsetSemitones (hz);
    else if (std::abs (hz - 440.0) > 0.01)
        r = 12.0 * std::log2 (hz / 440.0);
    return edoSnapOffset (note, EdoGrid { n, 60.0 }, r, ready ? &b.view->tuning : nullptr);
}

// Counts the flat notes that a retune would move. With snap on and a tuning that fits the grid, it
// retunes a scratch sequence and compares first points; otherwise it compares with the plain grid.
// The notes are not changed, but the view may be loaded on the way, which also updates the rows.
int TuningSnapController::countNotesOnOldTuning()
{
    const auto copy = b.sequence->getNotes();
    if (*b.snapOn)
    {
        if (! isTwelveNoteGrid() && ! b.view->valid)
            refreshMtsEspStatus();
        if (isTuningGridUsable())
        {
            makeReady();
            if (! b.view->valid)
                return 0;
            // The ids must survive the copy, since nearestTuningPitch finds its note in the
            // scratch by id. Basses are read from the untouched copy, so notes already retuned in
            // the scratch don't influence the later ones.
            NoteSequence scratch;
            scratch.setNotesKeepingIds (copy);
            for (const auto& n : copy)
                if (coverage::isFlat (n))
                    nearestTuningPitch (scratch, n.id, copy, tuningRootOverride(), nullptr);
            const auto snapped = scratch.getNotes();
            int count = 0;
            // Pairs the notes by position, which relies on both lists being in the same order.
            for (size_t i = 0; i < std::min (copy.size(), snapped.size()); ++i)
                if (coverage::isFlat (copy[i])
                    && std::abs (coverage::firstPointValue (copy[i]) - coverage::firstPointValue (snapped[i])) > 1e-4)
                    ++count;
            return count;
        }
    }
    int count = 0;
    for (const auto& n : copy)
        if (! n.PP.empty() && coverage::isFlat (n)
            && std::abs (n.PP.front().p - gridPitchOffsetForNote (n)) > 1e-4)
            ++count;
    return count;
}

// Recounts the notes off the current tuning and tells the user about them when the dialog is
// closed. A null modalOpen counts as closed.
void TuningSnapController::updateOldTuningNotice()
{
    const bool open = b.modalOpen != nullptr && *b.modalOpen;
    if (*b.snapOn && *b.tuningId == kFollowMtsEsp)
    {
        // While following MTS-ESP no hint is shown, and the count is renewed only with the dialog
        // open; otherwise the earlier number stays.
        if (open)
            *b.oldTuningCount = countNotesOnOldTuning();
    }
    else
    {
        const int n = *b.oldTuningCount = countNotesOnOldTuning();
        if (! open && n > 0)
            hint (juce::String (n) + (n == 1 ? " note follows" : " notes follow")
                      + " the old tuning - open Tuning Snap to update",
                  3500);
    }
    syncRows();
    call (b.repaint);
}

// ---- grid conform ----

void TuningSnapController::conformNotesToGrid()
{
    // Rewrites the base pitch of each note, bent ones included, and leaves the curve's points as
    // they are. The result is split into a whole note number and a remainder in mp.
    auto& seq = *b.sequence;
    seq.pushUndo();
    const auto copy = seq.getNotes();
    const int n = *b.edoDivisions;
    const bool edo = ! isTwelveNoteGrid();
    {
        TuningEditGroup group (seq);
        for (const auto& c : copy)
        {
            const double pitch = c.nn + c.mp;
            double a = std::round (pitch);
            if (edo)
            {
                // Steps are counted from note 60. In 19 divisions a step is about 0.632, so pitch
                // 61 is 1.58 steps up, rounds to 2 and lands on 61.263: note number 61 with mp
                // 0.263.
                const double step = 12.0 / n;
                a = juce::jlimit (0.0, 127.0, std::round ((pitch - 60.0) / step) * step + 60.0);
            }
            const int rounded = static_cast<int> (std::round (a));
            const int clamped = std::clamp (rounded, 0, 127);
            auto live = c;
            const auto [lo, hi] = keyboardSafeRange (live);
            // The bounds are put in order first, because a very wide curve makes lo greater than
            // hi and std::clamp is undefined for such a range.
            live.nn = std::clamp (clamped, std::min (lo, hi), std::max (lo, hi));
            live.start = c.start > 0.0 ? c.start : 0.0;
            live.mp = std::clamp (a - clamped, -0.5, 0.5);
            seq.replaceNote (c.id, live);
        }
    }
    syncRows();
    call (b.refreshNoteCache);
    call (b.repaint);
}

// ---- reference pitch ----

bool TuningSnapController::setReferencePitch (double hz)
{
    // The clamped value is what gets compared and stored: 500 stores 480, and a second call with
    // 500 returns false. True means that the stored pitch changed and the old-tuning count was
    // renewed.
    const double a = std::clamp (hz, 380.0, 480.0);
    if (std::abs (a - *b.referenceHz) < 1e-9)
        return false;
    *b.referenceHz = a;
    updateOldTuningNotice();
    call (b.repaint);
    return true;
}

// ---- tuning file import ----

void TuningSnapController::loadTuningFile (const juce::File& file)
{
    // Takes two kinds of file. A .kbm is only a mapping and is laid over the active tuning;
    // anything else is read as Scala. Either result is written to the tuning library and then
    // selected from the list, so it is chosen by its index like the other tunings.
    if (file == juce::File() || ! file.existsAsFile())
        return;
    Tuning loaded;
    ScalaReport report;
    if (file.getFileExtension().equalsIgnoreCase (".kbm"))
    {
        juce::String text;
        const auto read = platform::readOutsideFileText (file, kMaxScalaFileBytes, text);
        const auto header = parseKbmHeader (text);
        if (! header.ok)
        {
            // A failed read gives its own reason first, since the header's problem would then
            // merely describe text that didn't arrive.
            const auto why = ! read.ok() ? read.reason() : header.problem;
            hint ("Not a readable keyboard map: " + file.getFileName() + (why.isEmpty() ? juce::String() : " (" + why + ")"), 3000);
            return;
        }
        // The map needs a scale to act on: the tuning in the view, or 12 equal steps if none can
        // be loaded.
        makeReady();
        const Tuning base = b.view->valid ? b.view->tuning : Tuning::equalDivision (12);
        loaded = applyKbmToTuning (base, header, file.getFileNameWithoutExtension());
        hint ("Keyboard map: 1/1 on " + noteNameWithOctave (header.middleNote) + ", "
                  + noteNameWithOctave (header.referenceNote) + " = " + juce::String (header.referenceFrequency, 2)
                  + " Hz (rows snap to the nearest degree; the key-by-key map is not used)",
              5000);
    }
    else
    {
        loaded = Tuning::fromScalaFile (file, &report);
    }
    // Empty scale cents mean failure for both branches; nothing has been written or selected by
    // then.
    if (loaded.scaleCents.empty())
    {
        hint ("Not a readable Scala file: " + file.getFileName() + (report.refused ? " (" + report.problem + ")" : juce::String()),
              3000);
        return;
    }
    const auto written = TuningLibrary::writeTuningFile (loaded);
    // The search below needs a fresh list: tuningList() reads the folder only while listRead is
    // false.
    invalidateTuningList();
    if (! written.written)
    {
        hint ("Couldn't save tuning " + loaded.name, 3000);
        return;
    }
    // Selected by the file written, not by name: another user tuning may share the name.
    const auto& all = tuningList();
    // The position in the combined list is the tuning id, and the search starts behind the
    // built-in presets. If the written file isn't found, the current choice stays.
    int index = -1;
    for (size_t i = TuningLibrary::numPresets; i < all.size(); ++i)
        if (all[i].userFile == written.file)
            index = static_cast<int> (i);
    if (index < 0)
        return;
    *b.tuningId = index;
    *b.snapOn = true;
    // The refresh has to be explicit here: makeReady would keep the previous tuning, as its view
    // is still valid. The notice comes after it, so the count is made against the new one.
    refreshMtsEspStatus();
    updateOldTuningNotice();
    call (b.updateKeyboardWidth);
    // A tuning with a middle note from a keyboard map has had its own, longer message above, which
    // this one would replace.
    if (loaded.kbmMiddleNote < 0)
        hint ("Tuning Snap: " + loaded.name + "  (" + juce::String (loaded.numIntervals) + " notes)", 2500);
    call (b.repaint);
}

// ---- scale-key snap ----

std::set<int> TuningSnapController::targetNotes (bool& usedSelection) const
{
    // Adds the focused note to the selection: notes 3 and 5 selected with 8 focused give all
    // three. With neither, usedSelection is false and the empty set stands for the whole sequence,
    // so callers must look at the flag before the set.
    usedSelection = ! b.selectedNotes->empty() || *b.focusedNote >= 0;
    auto ids = *b.selectedNotes;
    if (*b.focusedNote >= 0)
        ids.insert (*b.focusedNote);
    return ids;
}

// Judges a note by its note number alone; mp and bends play no part. The ids found are appended to
// the caller's vector, which isn't cleared first.
int TuningSnapController::countNotesOutsideScale (int root, int row, bool& usedSelection, std::vector<int>* ids) const
{
    const auto target = targetNotes (usedSelection);
    int count = 0;
    for (const auto& n : b.sequence->getNotes())
    {
        if ((usedSelection && target.count (n.id) == 0) || inKey (n.nn, root, row))
            continue;
        ++count;
        if (ids != nullptr)
            ids->push_back (n.id);
    }
    return count;
}

void TuningSnapController::snapSelectionToScale (bool deleteNotes)
{
    // The scale flags describe twelve pitch classes, so other divisions are refused. The undo step
    // comes only after at least one note outside the key was found.
    if (! *b.scaleHighlight || ! isTwelveNoteGrid())
        return;
    bool usedSelection = false;
    std::vector<int> ids;
    const int outside = countNotesOutsideScale (*b.scaleRoot, *b.scaleMode, usedSelection, &ids);
    if (outside == 0)
        return;
    const int mode = std::clamp (*b.scaleMode, 0, 11);
    const juce::String keyName = juce::String (spellNoteName (*b.scaleRoot, *b.scaleFlats)) + " "
                               + (mode == 0 ? "major" : mode == 1 ? "minor" : ScaleTable[static_cast<size_t> (mode)].name);
    auto& seq = *b.sequence;
    const auto copy = seq.getNotes();
    const std::set<int> listed (ids.begin(), ids.end());
    seq.pushUndo();

    if (deleteNotes)
    {
        // The span covered by the deleted notes, kept for the snap of the remaining ones once they
        // are gone.
        double lo = 1e18, hi = -1e18;
        for (const auto& n : copy)
            if (listed.count (n.id) != 0)
            {
                lo = std::min (lo, n.start);
                hi = std::max (hi, n.start + n.len);
            }
        // Called while the notes are still in the sequence.
        if (b.addNoteStrikes)
            b.addNoteStrikes (listed);
        {
            TuningEditGroup group (seq);
            // This copy shrinks along with the sequence, so group sizes are counted on what is
            // left.
            auto work = copy;
            const auto ungroup = [&seq] (NoteData& n)
            {
                n.sgrp = 0;
                seq.replaceNote (n.id, n);
            };
            for (const int id : listed)
            {
                const auto it = std::find_if (work.begin(), work.end(), [id] (const NoteData& n) { return n.id == id; });
                if (it == work.end())
                    continue;
                const int g = it->sgrp;
                ungroup (*it);
                work.erase (it);
                seq.removeNoteById (id);
                if (g < 1)
                    continue;
                // A group reduced to one note is dissolved. If two of three members go, the first
                // removal leaves two and changes nothing; the second frees the survivor. If both
                // notes of a pair go, the first removal already clears the second's group.
                const auto left = std::count_if (work.begin(), work.end(), [g] (const NoteData& n) { return n.sgrp == g; });
                if (left == 1)
                    ungroup (*std::find_if (work.begin(), work.end(), [g] (const NoteData& n) { return n.sgrp == g; }));
            }
            // A deleted note may have been the bass that set the root for notes sounding with it,
            // so those are snapped again.
            snapOverlappingNotes (lo, hi, {});
        }
        for (const int id : listed)
        {
            b.selectedNotes->erase (id);
            if (*b.focusedNote == id)
                *b.focusedNote = -1;
        }
        // Point and segment selections name a note id and an index, so they must not outlast the
        // deleted notes.
        b.selectedPoints->clear();
        b.selectedSegments->clear();
        call (b.refreshNoteCache);
        call (b.repaint);
        hint ("Deleted " + plural (outside, " note", " notes") + " outside " + keyName, 2500);
        return;
    }

    std::set<int> moved;
    {
        TuningEditGroup group (seq);
        for (const auto& n : copy)
        {
            if (listed.count (n.id) == 0)
                continue;
            // Searches down and up for the nearest note in the key, limited to numbers that keep
            // the whole curve on the keyboard; -1 means none on that side.
            const auto [lo, hi] = keyboardSafeRange (n);
            const int k = n.nn;
            int below = -1, above = -1;
            for (int i = k - 1; i >= lo; --i)
                if (i <= hi && inKey (i, *b.scaleRoot, mode))
                {
                    below = i;
                    break;
                }
            for (int j = k + 1; j <= hi; ++j)
                if (j >= lo && inKey (j, *b.scaleRoot, mode))
                {
                    above = j;
                    break;
                }
            int chosen = -1;
            if (below >= 0 && above >= 0)
            {
                // The nearer neighbour wins. On a tie the curve decides: in C major, 61 lies
                // between 60 and 62 and goes to 62 if its last point is over 0.05 semitone above
                // its first, otherwise to 60.
                if (k - below != above - k)
                    chosen = k - below < above - k ? below : above;
                else
                    chosen = n.PP.size() >= 2 && n.PP.back().p - n.PP.front().p > 0.05 ? above : below;
            }
            else
            {
                chosen = below >= 0 ? below : above;
            }
            // No key note is within reach of this curve, so the note stays, and the closing
            // message counts it as left alone.
            if (chosen < 0)
                continue;
            seq.setNotePitchAndStartById (n.id, chosen, n.start);
            moved.insert (n.id);
        }
        // Runs after all the moves, so the tuning offsets are worked out from the new note numbers
        // and the new basses.
        snapNotes (moved);
    }
    call (b.refreshNoteCache);
    call (b.repaint);
    const int m = static_cast<int> (moved.size());
    hint ("Snapped " + plural (m, " note", " notes") + " to " + keyName
              + (outside - m >= 1 ? " (" + juce::String (outside - m) + " bent past the roll's edge, left alone)"
                                  : juce::String()),
          2500);
}

// ---- duplicates ----

std::set<int> TuningSnapController::findDuplicateNoteIds() const
{
    // The selected and focused notes are marked for findStackedNotes; of its two result sets only
    // the lower notes are returned.
    const auto copy = b.sequence->getNotes();
    const auto& sel = *b.selectedNotes;
    const int focused = *b.focusedNote;
    std::set<int> under, over;
    findStackedNotes (copy, [&] (const NoteData& n) { return n.id == focused || sel.count (n.id) != 0; }, under,
                      over);
    return under;
}

// Removes notes that have a near-identical twin and returns how many went; with none it returns 0
// and leaves no undo step. An empty limit means no limit, otherwise only the candidates it names
// are examined.
int TuningSnapController::removeDuplicateNotes (const std::set<int>& limit)
{
    const auto under = findDuplicateNoteIds();
    const auto copy = b.sequence->getNotes();
    std::set<int> victims;
    for (const auto& q : copy)
    {
        if (under.count (q.id) == 0 || victims.count (q.id) != 0 || (! limit.empty() && limit.count (q.id) == 0))
            continue;
        for (const auto& p : copy)
        {
            // A note already marked can't serve as a twin, so one of a stack remains. Of three
            // equal candidates the first falls to the second, the second to the third, and the
            // third finds no partner.
            if (p.id == q.id || victims.count (p.id) != 0)
                continue;
            // Start and length may each differ by up to 1/32 beat (0.03125): starts at 4.0 and
            // 4.03 match, 4.0 and 4.04 don't.
            if (std::abs (p.start - q.start) <= 1.0 / 32.0 && std::abs (p.len - q.len) <= 1.0 / 32.0
                && stackedPitchesMatch (q, p))
            {
                // A ghosted twin goes in place of a candidate that isn't ghosted, so the normal
                // note is the one kept.
                victims.insert (p.ghosted && ! q.ghosted ? p.id : q.id);
                break;
            }
        }
    }
    if (victims.empty())
        return 0;
    auto& seq = *b.sequence;
    seq.pushUndo();
    {
        TuningEditGroup group (seq);
        for (const int id : victims)
        {
            seq.removeNoteById (id);
            b.selectedNotes->erase (id);
            if (*b.focusedNote == id)
                *b.focusedNote = -1;
        }
    }
    call (b.refreshNoteCache);
    return static_cast<int> (victims.size());
}

} // namespace tq

// The active tuning, the MTS-ESP follow and the note snapping of Tuning Snap.

#include "pianoroll/tuningsnap/TuningSnapController.h"

#include "tuning/NoteCoverage.h"
#include "tuning/Retuning.h"

#include <cmath>
#include <map>

namespace tq
{
namespace
{

// The pointer refers into the list passed in and lasts only as long as that list is unchanged;
// null if the id isn't there.
const NoteData* findIn (const NoteList& notes, int id)
{
    for (const auto& n : notes)
        if (n.id == id)
            return &n;
    return nullptr;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int roundHalfAway (double x) { return static_cast<int> (std::lround (x)); }

} // namespace

// The binding points at state owned elsewhere, which must outlive the controller. Pointers such as
// sequence, view and snapOn are dereferenced without a test, while the callbacks may be left
// empty.
TuningSnapController::TuningSnapController (TuningSnapBinding binding) : b (std::move (binding)) {}

void TuningSnapController::hint (const juce::String& text, int ms) const
{
    if (b.showHint)
        b.showHint (text, ms);
}

// Lets a callback of the binding be left empty.
void TuningSnapController::call (const std::function<void()>& f) const
{
    if (f)
        f();
}

// A division count below 2 also counts as the 12-note grid. nearestTuningPitch and
// gridPitchOffsetForNote repeat this test on their own, so a change here has to be made there too.
bool TuningSnapController::isTwelveNoteGrid() const
{
    return *b.edoDivisions < 2 || *b.edoDivisions == 12;
}

// Copies what the row display needs out of the view, so it must run after each change of the
// tuning, the snap switch or the division.
void TuningSnapController::syncRows()
{
    auto& r = *b.rows;
    const auto& t = b.view->tuning;
    r.enabled = *b.snapOn;
    r.loaded = b.view->valid;
    r.rootDependent = b.view->valid && t.rootDependent;
    // The grid's division is used only if the loaded tuning matches it; otherwise the rows follow
    // the tuning's own number of intervals.
    r.divisions = b.view->valid && ! isTwelveNoteGrid() && t.matchesDivisions (*b.edoDivisions) ? *b.edoDivisions
                                                                                                 : t.numIntervals;
    // The keyboard column is as wide as the rows' labels, however the tuning came to change.
    call (b.updateKeyboardWidth);
}

// ---- the tuning list ----

void TuningSnapController::checkTuningFolder()
{
    // Rebuilds the list only when the folder's modification time has changed. listRead forces the
    // first read, whatever the time stamp is.
    const auto folder = TuningLibrary::getTuningsFolder();
    const auto stamp = folder.getLastModificationTime();
    if (listRead && stamp == listStamp)
        return;
    list = TuningLibrary::buildCombinedList();
    listStamp = stamp;
    listRead = true;
}

// Reads the folder on first use and afterwards returns the list as it stands, without looking at
// the time stamp. The reference goes to the member itself, so its elements don't survive the next
// rebuild.
const std::vector<Tuning>& TuningSnapController::tuningList()
{
    if (! listRead)
        checkTuningFolder();
    return list;
}

// ---- the active tuning ----

void TuningSnapController::refreshMtsEspStatus()
{
    // Loads the view for any tuning id, not only for MTS-ESP: either a table made from the running
    // master or a copy of the list entry.
    auto& view = *b.view;
    if (*b.tuningId == kFollowMtsEsp)
    {
        Tuning t;
        const auto name = mtsScaleName();
        t.name = name.isEmpty() ? juce::String ("MTS-ESP") : "MTS-ESP: " + name;
        t.category = "MTS-ESP";
        t.rootDependent = false;
        t.isBuiltIn = false;
        if (auto* client = getMtsClient(); client != nullptr && client->hasMaster())
        {
            // The table holds sounding pitches in semitones: a master that raises note 69 by 0.14
            // gives 69.14. Without a master it stays empty, and the size test below marks the view
            // invalid.
            t.noteTable.resize (128);
            for (int n = 0; n < 128; ++n)
                t.noteTable[static_cast<size_t> (n)] = n + client->getRetuningSemitones (n);
        }
        view.tuning = std::move (t);
        view.valid = view.tuning.noteTable.size() == 128;
        // Remembers the state that was read, so pollMtsEspRetuning can tell when the master has
        // changed.
        mtsSignature = MtsEsp::retuningSignature (getMtsClient());
    }
    else
    {
        checkTuningFolder();
        if (*b.tuningId >= 0 && *b.tuningId < static_cast<int> (list.size()))
        {
            view.tuning = list[static_cast<size_t> (*b.tuningId)];
            view.valid = true;
        }
        else
        {
            // The previous tuning's data stays in the view, so code that relies on it must check
            // valid first.
            view.valid = false;
        }
    }
    syncRows();
}

// Loads a tuning only if none is valid; it doesn't notice a changed tuning id. The view can still
// be invalid afterwards, so callers test it again.
void TuningSnapController::makeReady()
{
    if (! b.view->valid)
        refreshMtsEspStatus();
}

// True on the 12-note grid even with no tuning loaded, which is why callers also test valid.
bool TuningSnapController::isTuningGridUsable() const
{
    return isTwelveNoteGrid() || (b.view->valid && b.view->tuning.matchesDivisions (*b.edoDivisions));
}

// -1 means that the root is found for each note from what sounds with it.
int TuningSnapController::tuningRootOverride() const
{
    return *b.rootSource == static_cast<int> (TuningRootSource::ScaleKey) ? *b.scaleRoot : -1;
}

// Finds the root's grid row at a beat: 0 if the tuning has no movable root, the scale key's row if
// that is the chosen source, otherwise the row of the bass among the other notes. -1 means that no
// other note sounds there.
int TuningSnapController::tuningRootRowAt (double beat, int noteId, bool atEnd) const
{
    const auto& t = b.view->tuning;
    if (! t.rootDependent)
        return 0;
    const EdoGrid grid { *b.edoDivisions, 60.0 };
    if (*b.rootSource == static_cast<int> (TuningRootSource::ScaleKey) && *b.scaleRoot >= 0)
        return grid.rowForPitchClass (*b.scaleRoot);

    NoteList covering;
    if (b.notesCovering)
        covering = b.notesCovering (beat, noteId, atEnd);
    else
        for (const auto& n : b.sequence->getNotes())
            if (coverage::covers (n, beat, noteId, atEnd))
                covering.push_back (n);
    for (const auto& n : covering)
    {
        if (n.id == noteId)
            continue;
        // With atEnd a note counts at its end but not at its start, otherwise the reverse: a note
        // from beat 0 to 4 sounds at beat 4 only with atEnd. The 1e-9 absorbs rounding in the
        // beat.
        const bool sounds = atEnd ? (n.start + 1e-9 < beat && beat <= n.start + n.len + 1e-9)
                                  : (n.start - 1e-9 <= beat && beat < n.start + n.len - 1e-9);
        if (sounds)
            return findBassRowAtBeat (covering, beat, grid, noteId, t.referenceOffsetSemitones (*b.referenceHz), &t,
                                      atEnd);
    }
    return -1;
}

// ---- note snapping ----

bool TuningSnapController::nearestTuningPitch (NoteSequence& seq, int noteId, const NoteList& notes,
                                               int rootOverride, const std::set<int>* points) const
{
    // Moves pitch points in seq onto the tuning and returns whether anything changed. The notes
    // argument is only read, to find the bass, and may be an earlier copy. Null points means the
    // whole note; an empty set means nothing to do. The 12-note grid is left to the tuning's own
    // retuneNotes.
    const auto& tuning = b.view->tuning;
    const double refHz = *b.referenceHz;
    const int n = *b.edoDivisions;
    if (n < 2 || n == 12)
        return tuning.retuneNotes (seq, noteId, notes, refHz, rootOverride, points);
    if (points != nullptr && points->empty())
        return false;
    const auto cents = tuning.degreeCents (n);
    // The rows map one to one onto the degrees, so a tuning that doesn't yield exactly n of them
    // is not applied.
    if (static_cast<int> (cents.size()) != n)
        return false;

    const auto* found = seq.findNote (noteId);
    if (found == nullptr)
        return false;
    // A copy, because the edits below change the note in the sequence while its old points are
    // still being read.
    const NoteData note = *found;
    const double base = note.nn + note.mp;
    const double off = tuning.referenceOffsetSemitones (refHz);
    const EdoGrid grid { n, 60.0 };
    const double step = grid.step();
    const auto rootRowOf = [&] (int r)
    {
        // A keyboard map's middle note fixes the root and overrides the row found: note 62 in 24
        // divisions, with steps of 0.5, gives row 4. A tuning without a movable root uses row 0.
        if (tuning.kbmMiddleNote >= 0)
            return roundHalfAway ((tuning.kbmMiddleNote - 60) / step);
        return tuning.rootDependent ? floorMod (r, n) : 0;
    };

    bool changed = false;
    // A whole flat note gets a single target for all its points, so it stays flat.
    if (points == nullptr && coverage::isFlat (note))
    {
        const int d = nominalEdoRow (note, cents, grid, tuning, off);
        int r = edoRootRowAt (tuning, rootOverride, grid, notes, note, noteId, off) (note.start);
        // With no root to be found, the note serves as its own.
        if (r < 0)
            r = floorMod (d, n);
        const int v = rootRowOf (r);
        const double target = Tuning::pitchOfDegree (cents, grid, d, v, off) - base;
        // A note without points gets two equal ones to carry the offset, but only if it is off by
        // more than 0.0001 semitone.
        if (note.PP.empty())
        {
            if (std::abs (target) <= 1e-4)
                return false;
            seq.insertPitchPoint (noteId, 0.0, target);
            seq.insertPitchPoint (noteId, 1.0, target);
            return true;
        }
        for (size_t j = 0; j < note.PP.size(); ++j)
        {
            if (std::abs (note.PP[j].p - target) > 1e-4)
            {
                seq.movePitchPoint (noteId, static_cast<int> (j), note.PP[j].t, target);
                changed = true;
            }
        }
        return changed;
    }

    // Bent notes, and points named by the caller, are snapped one by one, each to the degree
    // nearest its own sounding pitch.
    for (size_t i = 0; i < note.PP.size(); ++i)
    {
        if (points != nullptr && points->count (static_cast<int> (i)) == 0)
            continue;
        const auto& pt = note.PP[i];
        const double x = base + pt.p;
        const int rowOfX = floorMod (roundHalfAway ((x - off - 60.0) / step), n);
        int r = 0;
        if (tuning.rootDependent)
        {
            if (rootOverride >= 0)
            {
                r = grid.rowForPitchClass (rootOverride);
            }
            else
            {
                const double beat = coverage::pointBeat (note, pt);
                r = -1;
                // The bass is looked up at the point's own beat, so the root can differ along one
                // note. A point at the note's end asks for the notes sounding up to that beat; a
                // note of zero length doesn't.
                if (anotherNoteSoundsAt (notes, beat, note))
                    r = findBassRowAtBeat (notes, beat, grid, noteId, off, &tuning,
                                           note.len > 0.0 && beat >= note.start + note.len - 1e-9);
                if (r < 0)
                    r = rowOfX;
            }
        }
        const int v = rootRowOf (r);
        const double rootPitch = 60.0 + step * v;
        // The distance from the root in cents, whose whole octaves are in k.
        const double c = (x - off - rootPitch) * 100.0;
        const int k = static_cast<int> (std::floor (c / 1200.0));
        double best = 0.0, bestDistance = 1e18;
        // The neighbouring octaves are searched too, since the nearest degree can lie across the
        // boundary. With degrees 0, 50 and so on to 1150, a distance of 1190 has k 0 but is
        // closest to 1200, degree 0 of the next octave. On a tie the first candidate found stays.
        for (int j = k - 1; j <= k + 1; ++j)
        {
            for (const double degree : cents)
            {
                const double candidate = 1200.0 * j + degree;
                if (std::abs (candidate - c) < bestDistance - 1e-9)
                {
                    bestDistance = std::abs (candidate - c);
                    best = candidate;
                }
            }
        }
        // Turns the chosen pitch back into an offset from the note: with base 60, root pitch 60
        // and no reference offset, 1200 cents gives 12.0.
        const double value = best / 100.0 + rootPitch + off - base;
        if (std::abs (value - pt.p) > 1e-4)
        {
            seq.movePitchPoint (noteId, static_cast<int> (i), pt.t, value);
            changed = true;
        }
    }
    return changed;
}

void TuningSnapController::snapNote (int noteId)
{
    if (! *b.snapOn)
        return;
    auto& seq = *b.sequence;
    if (b.view->valid)
    {
        if (! isTuningGridUsable())
            return;
        const auto copy = seq.getNotes();
        nearestTuningPitch (seq, noteId, copy, tuningRootOverride(), nullptr);
        // Snapping this note may change the bass under others, so those overlapping it follow; the
        // note itself is skipped.
        if (const auto* n = findIn (copy, noteId))
            snapOverlappingNotes (n->start, n->start + n->len, { noteId });
        return;
    }
    refreshMtsEspStatus();
    if (b.view->valid && isTuningGridUsable())
        nearestTuningPitch (seq, noteId, seq.getNotes(), tuningRootOverride(), nullptr);
}

void TuningSnapController::snapNotes (const std::set<int>& noteIds)
{
    if (! *b.snapOn || noteIds.empty())
        return;
    makeReady();
    if (! b.view->valid || ! isTuningGridUsable())
        return;
    auto& seq = *b.sequence;
    // All the notes are snapped against this one copy, so the result doesn't depend on the order
    // of the ids.
    const auto copy = seq.getNotes();
    double lo = 1e18, hi = -1e18;
    for (const int id : noteIds)
    {
        nearestTuningPitch (seq, id, copy, tuningRootOverride(), nullptr);
        if (const auto* n = findIn (copy, id))
        {
            lo = std::min (lo, n->start);
            hi = std::max (hi, n->start + n->len);
        }
    }
    // If none of the ids was found, lo is still above hi and the call returns at once.
    snapOverlappingNotes (lo, hi, noteIds);
}

// Snaps flat notes that overlap the span again after something in it was moved or removed. It
// matters only for a tuning whose root follows the bass, so it returns early for a fixed scale
// key. A note that merely touches the span's start or end is not included.
void TuningSnapController::snapOverlappingNotes (double start, double end, const std::set<int>& skip)
{
    if (! *b.snapOn || start >= end)
        return;
    makeReady();
    if (! b.view->valid || ! isTuningGridUsable() || ! b.view->tuning.rootDependent)
        return;
    if (*b.rootSource == static_cast<int> (TuningRootSource::ScaleKey) && *b.scaleRoot >= 0)
        return;
    // Each snap sees the notes snapped before it: the working copy takes each result back.
    auto& seq = *b.sequence;
    auto work = seq.getNotes();
    for (size_t i = 0; i < work.size(); ++i)
    {
        const auto& n = work[i];
        if (skip.count (n.id) != 0 || ! (n.start < end && n.start + n.len > start) || ! coverage::isFlat (n))
            continue;
        const int id = n.id;
        if (nearestTuningPitch (seq, id, work, -1, nullptr))
            if (const auto* now = seq.findNote (id))
                work[i] = *now;
    }
}

void TuningSnapController::snapPoints (const std::set<std::pair<int, int>>& points)
{
    if (! *b.snapOn || points.empty())
        return;
    makeReady();
    if (! b.view->valid || ! isTuningGridUsable())
        return;
    // Grouped so that each note is snapped once with all its indices; negative ids and indices,
    // which stand for no point, are dropped.
    std::map<int, std::set<int>> byNote;
    for (const auto& [id, index] : points)
        if (id >= 0 && index >= 0)
            byNote[id].insert (index);
    auto& seq = *b.sequence;
    const auto copy = seq.getNotes();
    for (const auto& [id, indices] : byNote)
        nearestTuningPitch (seq, id, copy, tuningRootOverride(), &indices);
}

void TuningSnapController::snapPitchPoint (int noteId, int pointIndex)
{
    if (*b.snapOn && pointIndex >= 0)
        snapPoints ({ { noteId, pointIndex } });
}

void TuningSnapController::snapDraggedNotes()
{
    // Works on selected points and segments, not on whole notes. Segment k lies between points k
    // and k + 1, so segments 2 and 3 add points 2, 3 and 4, the shared one once.
    auto pairs = *b.selectedPoints;
    for (const auto& [id, k] : *b.selectedSegments)
    {
        pairs.insert ({ id, k });
        pairs.insert ({ id, k + 1 });
    }
    if (*b.snapOn && ! pairs.empty())
        snapPoints (pairs);
}

void TuningSnapController::snapDraggedPoint()
{
    const auto drag = b.pointDrag ? b.pointDrag() : TuningSnapPointDrag {};
    if (drag.lfoSegmentDrag)
        return;
    const auto count = b.selectedPoints->size();
    // The whole selection is snapped if it has more than two points, or exactly two while a
    // segment is dragged. Two selected points without a segment drag snap only the one under the
    // drag.
    if (drag.pointTool && count > 1 && (count > 2 || drag.segmentDrag))
        snapDraggedNotes();
    else
        snapPoints ({ { drag.noteId, drag.pointIndex } });
}

// ---- MTS-ESP ----

MtsEspClient* TuningSnapController::getMtsClient()
{
    // Made on first use. The flag is kept apart from the pointer because a factory may return
    // null, and that result is kept instead of asking again. The controller owns the client.
    if (! mtsMade)
    {
        mtsMade = true;
        mts = b.makeMtsClient ? b.makeMtsClient() : std::make_unique<LibMtsClient>();
    }
    return mts.get();
}

// Drops the present client, so pointers from getMtsClient() end here; the new factory runs at the
// next request. The view stays as it is until it is refreshed.
void TuningSnapController::setMtsClientFactory (std::function<std::unique_ptr<MtsEspClient>()> factory)
{
    b.makeMtsClient = std::move (factory);
    mts.reset();
    mtsMade = false;
}

bool TuningSnapController::mtsMasterRuns()
{
    auto* client = getMtsClient();
    return client != nullptr && client->hasMaster();
}

juce::String TuningSnapController::mtsScaleName() { return MtsEsp::scaleName (getMtsClient()); }

void TuningSnapController::pollMtsEspRetuning()
{
    if (*b.tuningId != kFollowMtsEsp || ! *b.snapOn)
        return;
    // The refresh below stores the new signature, so one change by the master is handled once and
    // later polls return here.
    if (std::abs (MtsEsp::retuningSignature (getMtsClient()) - mtsSignature) < 1e-9)
        return;
    refreshMtsEspStatus();
    call (b.updateKeyboardWidth);
    updateOldTuningNotice();
}

} // namespace tq

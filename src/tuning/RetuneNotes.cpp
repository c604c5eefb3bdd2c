// Writing a tuning into notes' pitch points: a whole selection, or one note at a time.

#include "model/NoteSequence.h"
#include "tuning/BassIndex.h"
#include "tuning/NoteCoverage.h"
#include "tuning/Retuning.h"
#include "tuning/TuningMath.h"

#include <algorithm>
#include <cmath>

namespace tq
{

using tuningmath::roundToInt;

namespace
{

// Holds one update bracket open, so that the edits inside publish once.
class UpdateBracket
{
public:
    // Opening and closing are tied to scope because retuneNotes has returns between its edits; the
    // destructor closes the update on each of those paths.
    explicit UpdateBracket (NoteSequence& s) : sequence (s) { sequence.beginUpdate(); }
    ~UpdateBracket() { sequence.endUpdate(); }
    // A copy would call endUpdate a second time for a single beginUpdate, so copying is ruled out.
    UpdateBracket (const UpdateBracket&) = delete;
    UpdateBracket& operator= (const UpdateBracket&) = delete;

private:
    NoteSequence& sequence;
};

// The root of each point: the bass under it where another note sounds; elsewhere the root of
// the nearest point that has one (lower index first on a tie, earlier fills included); the
// point's own pitch class when no other note ever sounds under the note.
std::vector<int> automaticPointRoots (const NoteData& note, const NoteList& notes, double shift)
{
    const auto count = note.PP.size();
    std::vector<int> roots (count, -1);
    bool any = false;
    for (size_t i = 0; i < count; ++i)
    {
        const double u = coverage::pointBeat (note, note.PP[i]);
        const bool atEnd = coverage::isEndOf (note, u);
        for (const auto& other : notes)
        {
            if (other.id != note.id && coverage::covers (other, u, -1, atEnd))
            {
                // Another note only decides that a bass is looked up here. The search also counts
                // the note itself through its id, so where the note is the lowest one sounding,
                // its own pitch class becomes the root.
                roots[i] = findNoteAtBeat (notes, u, note.id, shift, atEnd);
                any = true;
                break;
            }
        }
    }

    if (! any)
    {
        // Each point is rounded on its own, so a bend can change root along the note: with nn 60
        // and shift 0, a point at 0.4 gives root 0 and one at 2.1 gives root 2.
        for (size_t i = 0; i < count; ++i)
            roots[i] = floorMod (roundToInt (note.nn + note.PP[i].p - shift), 12);
        return roots;
    }

    // Gaps are filled in place from left to right, so a filled root counts as a neighbour for the
    // next gap. From {2, -1, -1, 7} the result is {2, 2, 2, 7}: index 2 sees the fill at index 1
    // before it looks at the 7. At least one root is known here, so no gap stays at -1.
    for (size_t i = 0; i < count; ++i)
    {
        if (roots[i] >= 0)
            continue;
        for (size_t d = 1; d < count; ++d)
        {
            // The test d <= i must come first; i - d is unsigned and would wrap around below index
            // 0.
            if (d <= i && roots[i - d] >= 0)
            {
                roots[i] = roots[i - d];
                break;
            }
            if (i + d < count && roots[i + d] >= 0)
            {
                roots[i] = roots[i + d];
                break;
            }
        }
    }
    return roots;
}

}  // namespace

void applyTuningToNotes (NoteSequence& sequence, const std::set<int>& ids, const Tuning& tuning, bool fixedRoot,
                         int root, double refHz)
{
    // This is a copy, as are the notes picked from it, so the loops keep reading the values from
    // before the edits while the sequence changes underneath.
    const auto all = sequence.getNotes();
    NoteList selected;
    for (const auto& n : all)
        if (ids.count (n.id) != 0)
            selected.push_back (n);
    if (selected.empty())
        return;

    const double w = tuning.referenceOffsetSemitones (refHz);
    // A tuning that does not depend on the root skips the bass search even when no fixed root was
    // asked for, and the caller's root is passed on unchanged.
    const bool automatic = ! fixedRoot && tuning.rootDependent;
    // The bass search reads the selection as it was before any point was written.
    const BassIndex bass (selected);
    auto rootAt = [&] (const NoteData& note, double beat, bool atEnd) {
        return automatic ? bass.findNoteAtBeat (beat, note.id, 0.0, atEnd) : root;
    };

    UpdateBracket bracket (sequence);
    for (const auto& note : selected)
    {
        if (note.PP.empty())
        {
            const double m = tuning.centsOffsetForNote (note.nn, rootAt (note, note.start, false), refHz);
            // The limit is 0.0001 semitone, or 0.01 cent. A note already that close gets no
            // points; otherwise two points of equal value, at 0 and 1, hold the whole note at one
            // offset.
            if (std::abs (m) / 100.0 > 1e-4)
            {
                sequence.insertPitchPoint (note.id, 0.0, m / 100.0);
                sequence.insertPitchPoint (note.id, 1.0, m / 100.0);
            }
            continue;
        }

        for (size_t i = 0; i < note.PP.size(); ++i)
        {
            const auto& point = note.PP[i];
            const double u = coverage::pointBeat (note, point);
            const int g = rootAt (note, u, coverage::isEndOf (note, u));
            // The reference shift is taken off before rounding, so that a shifted point still
            // finds its own 12-tone pitch; centsOffsetForNote brings the shift back. With nn 60, a
            // point at 3.8, no shift, root 0 and a third of 386.314 cents, o is 64, c is -13.686
            // and the point moves to 3.863.
            const int o = roundToInt (note.nn + point.p - w);
            const double c = tuning.centsOffsetForNote (o, g, refHz);
            sequence.movePitchPoint (note.id, static_cast<int> (i), point.t, (o - note.nn) + c / 100.0);
        }
    }
}

// Takes an absolute pitch x and returns the nearest tuned pitch as an offset from nn. The search
// runs with the reference shift removed (y), and each branch must account for that shift once in
// its result.
double Tuning::snapPitchOffset (int nn, double x, int root, double refHz) const noexcept
{
    const double d = referenceOffsetSemitones (refHz);
    const double y = x - d;

    if (usesNoteTable())
    {
        // No shift is added back, since referenceOffsetSemitones is 0 for a note table. Of two
        // equally near entries the earlier one stays, because only a strictly smaller distance
        // replaces it.
        double best = noteTable.front();
        for (double entry : noteTable)
            if (std::abs (entry - y) < std::abs (best - y))
                best = entry;
        return best - nn;
    }
    if (! scaleCents.empty())
    {
        // Scale cents count from the root note, so the pitch is made relative to it, snapped and
        // moved back. With r at 60, y at 63.8 is 380 cents; if the nearest degree is 386.314, the
        // pitch becomes 63.863.
        const int r = rootNote (root);
        return snapCents ((y - r) * 100.0) / 100.0 + r - nn + d;
    }
    if (numIntervals == 12 || rootDependent || numIntervals < 1)
    {
        // The nearest 12-tone note is chosen first and its deviation applied afterwards.
        // centsOffsetForNote adds the reference shift to the offsets it finds, so adding d here
        // would count it twice.
        const int n = roundToInt (y);
        return centsOffsetForNote (n, root, refHz) / 100.0 + n - nn;
    }

    // An N-division fixed to absolute pitch: the nearest step, looking into the octaves on
    // both sides so that a pitch just below an octave finds step 0 of the next one. Only the
    // two steps around the pitch can be nearest; of equally near ones the lower step wins.
    const double c = y * 100.0;
    const double k = std::floor (c / 1200.0);
    const double q = c - 1200.0 * k;
    const double s = 1200.0 / numIntervals;
    // For a tiny negative c the subtraction above can round q up to exactly 1200; the clamp then
    // keeps the step index at N - 1.
    const double below = std::clamp (std::floor (q / s), 0.0, numIntervals - 1.0);
    const double lower = below * s;
    const bool wraps = below + 1.0 >= numIntervals;
    const double upper = wraps ? 1200.0 : (below + 1.0) * s;
    const double dLower = std::abs (lower - q);
    const double dUpper = std::abs (upper - q);
    // A tie at the octave goes to the upper side, because that is step 0 of the next octave and so
    // the lower step number. With 19 divisions and y at 71.99, q is 1199, the neighbours are
    // 1136.84 and 1200, and the result is pitch 72.
    const double best = (dUpper < dLower || (wraps && dUpper == dLower)) ? upper : lower;
    return best / 100.0 + 12.0 * k - nn + d;
}

// A null `points` means the whole curve, an empty set means nothing to do, and indices beyond the
// curve are ignored. Returns true only if a point was inserted or moved.
bool Tuning::retuneNotes (NoteSequence& sequence, int id, const NoteList& notes, double refHz, int root,
                          const std::set<int>* points) const
{
    if (points != nullptr && points->empty())
        return false;

    NoteData note;
    // The note is copied, so the edits below cannot change or invalidate the values being read.
    if (const auto* found = sequence.findNote (id))
        note = *found;
    else
        return false;

    const double w = referenceOffsetSemitones (refHz);
    const int pitchClass = floorMod (note.nn, 12);

    int d = pitchClass;
    if (! rootDependent)
    {
        d = 0;
    }
    else if (root >= 0)
    {
        d = root % 12;
    }
    else
    {
        for (const auto& other : notes)
        {
            // The end is exclusive: a note from beat 0 with length 4 does not count as sounding
            // under one that starts at beat 4. If nothing else sounds, the note stays its own
            // root.
            if (other.id != id && other.start <= note.start && note.start < other.start + other.len)
            {
                d = findNoteAtBeat (notes, note.start, id, w, false);
                break;
            }
        }
    }

    double h = centsOffsetForNote (note.nn, d, refHz) / 100.0;
    // A note that is its own root takes the reference shift alone, whatever offset the tuning
    // gives for that pitch.
    if (rootDependent && d == pitchClass)
        h = w;

    UpdateBracket bracket (sequence);
    bool moved = false;

    if (note.PP.empty())
    {
        // With no points there is nothing for an index set to select, so only a request for the
        // whole curve may insert any.
        if (points != nullptr || std::abs (h) <= 1e-4)
            return false;
        sequence.insertPitchPoint (id, 0.0, h);
        sequence.insertPitchPoint (id, 1.0, h);
        return true;
    }

    // A flat curve is judged as one note: one nominal pitch and the root at the note's start set a
    // single target for every point, so the curve stays flat. A request for single points skips
    // this and snaps each by itself.
    if (points == nullptr && coverage::isFlat (note))
    {
        const int m = nominalPitchOfFlatNote (note, w);
        const double o = rootDependent && floorMod (m, 12) == d ? w : centsOffsetForNote (m, d, refHz) / 100.0;
        const double target = m - note.nn + o;
        for (size_t i = 0; i < note.PP.size(); ++i)
        {
            if (std::abs (note.PP[i].p - target) > 1e-4)
            {
                sequence.movePitchPoint (id, static_cast<int> (i), note.PP[i].t, target);
                moved = true;
            }
        }
        return moved;
    }

    std::vector<int> roots;
    if (! rootDependent)
        roots.assign (note.PP.size(), 0);
    else if (root >= 0)
        roots.assign (note.PP.size(), root % 12);
    else
        roots = automaticPointRoots (note, notes, w);

    for (size_t j = 0; j < note.PP.size(); ++j)
    {
        if (points != nullptr && points->count (static_cast<int> (j)) == 0)
            continue;
        const double value = note.PP[j].p;
        const int a = roundToInt (note.nn + value - w);
        // A point that rounds to its root's pitch class goes to the plain 12-tone pitch plus the
        // shift; others snap to the tuning. With nn 60, root 0 and no shift, 11.7 rounds to 72 and
        // becomes 12.
        const double b = rootDependent && floorMod (a, 12) == roots[j]
                             ? a - note.nn + w
                             : snapPitchOffset (note.nn, note.nn + value, roots[j], refHz);
        if (std::abs (b - value) > 1e-4)
        {
            sequence.movePitchPoint (id, static_cast<int> (j), note.PP[j].t, b);
            moved = true;
        }
    }
    return moved;
}

}  // namespace tq

// The lowest sounding note at a beat (the automatic root) on the 12-tone grid and on the
// roll's N-row grid, and the row a note stands for.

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

// The object is built on the first call and lives until the program ends, so a reference to it can
// be held for as long as a caller likes.
const Tuning& defaultTuning()
{
    static const Tuning tuning;
    return tuning;
}

}  // namespace

namespace
{

// One note's part in the 12-tone bass search: keeps the lowest pitch seen and its class.
void considerForBass (const NoteData& n, double beat, double shift, double& best, int& result)
{
    const double f = n.getPitchOffsetAtTime (beat);
    double l = 0.0;
    int h = 0;
    if (coverage::isFlat (n) && std::abs (f - coverage::firstPointValue (n)) < 1e-9)
    {
        // Without points the written pitch counts and shift plays no part. With points,
        // nominalPitchOfFlatNote decides whether the offset is only the shift or a real move.
        h = n.PP.empty() ? n.nn : nominalPitchOfFlatNote (n, shift);
        l = h;
    }
    else
    {
        // A moving note is judged where it is at this beat, with the shift taken out: nn 60, f 1.3
        // and shift 0.2 give l 61.1, h 61 and class 1.
        l = n.nn + f - shift;
        h = roundToInt (l);
    }
    if (l < best)
    {
        best = l;
        result = floorMod (h, 12);
    }
}

}  // namespace

int findNoteAtBeat (const NoteList& notes, double beat, int includedId, double shift, bool atEnd)
{
    // The start value lies above any pitch, so the first covering note replaces it. With no
    // covering note the result is 0, the same as for class 0, so a caller that must tell silence
    // apart has to ask separately, as EdoRootRowFinder does.
    double best = 1e9;
    int result = 0;
    for (const auto& n : notes)
        if (coverage::covers (n, beat, includedId, atEnd))
            considerForBass (n, beat, shift, best, result);
    return result;
}

BassIndex::BassIndex (const NoteList& notes)
{
    byStart.reserve (notes.size());
    for (const auto& n : notes)
    {
        byStart.push_back (&n);
        longest = std::max (longest, n.len);
    }
    std::stable_sort (byStart.begin(), byStart.end(),
                      [] (const NoteData* a, const NoteData* b) { return a->start < b->start; });
    // Filled only after the sort, so that starts[i] is the start of *byStart[i]; the search finds
    // positions in one and reads the notes from the other.
    starts.reserve (byStart.size());
    for (const auto* n : byStart)
        starts.push_back (n->start);
}

int BassIndex::findNoteAtBeat (double beat, int includedId, double shift, bool atEnd) const
{
    // Only notes starting within the longest length before the beat can cover it. Equal
    // pitches give equal classes, so the order of the visit does not change the result.
    constexpr double margin = 1e-6;
    // With beat 8 and longest 4 the window holds starts from just under 4 to just over 8. The
    // margin is wider than kEdge, so no note that covers() would accept by its tolerance is cut
    // off; covers() still decides on each one left.
    const auto first = std::lower_bound (starts.begin(), starts.end(), beat - longest - margin);
    const auto last = std::upper_bound (first, starts.end(), beat + margin);
    double best = 1e9;
    int result = 0;
    for (auto i = first - starts.begin(); i < last - starts.begin(); ++i)
    {
        const auto& n = *byStart[static_cast<size_t> (i)];
        if (coverage::covers (n, beat, includedId, atEnd))
            considerForBass (n, beat, shift, best, result);
    }
    return result;
}

int nominalPitchOfFlatNote (const NoteData& note, double shift)
{
    if (note.PP.empty())
        return note.nn;
    const double fv = note.PP.front().p;
    if (std::abs (fv) >= 0.5 && std::abs (fv - shift) >= 0.5)
        return roundToInt (note.nn + fv - shift);
    return note.nn;
}

bool anotherNoteSoundsAt (const NoteList& notes, double beat, const NoteData& note)
{
    // At the note's own end the others are judged by (start, end]: for a note over 0..4 asked at
    // beat 4, one over 2..4 counts and one over 4..8 does not.
    const bool atEnd = coverage::isEndOf (note, beat);
    for (const auto& n : notes)
        if (n.id != note.id && coverage::covers (n, beat, -1, atEnd))
            return true;
    return false;
}

int findBassRowAtBeat (const NoteList& notes, double beat, const EdoGrid& grid, int includedId, double shift,
                       const Tuning* tuning, bool atEnd)
{
    const int n = grid.divisions;
    if (n < 1)
        return 0;
    const auto& t = tuning != nullptr ? *tuning : defaultTuning();
    // Without a tuning the list stays empty, which makes nominalEdoRow skip its comparison with
    // the tuning's degrees.
    const auto degrees = tuning != nullptr ? tuning->degreeCents (n) : std::vector<double>();
    const double step = grid.step();

    double best = 1e9;
    int result = 0;
    for (const auto& note : notes)
    {
        if (! coverage::covers (note, beat, includedId, atEnd))
            continue;
        const double f = note.getPitchOffsetAtTime (beat);
        double l = 0.0;
        int h = 0;
        if (coverage::isFlat (note) && std::abs (f - coverage::firstPointValue (note)) < 1e-9)
        {
            h = nominalEdoRow (note, degrees, grid, t, shift);
            // A flat note competes with the centre of its row and not its sounding pitch, so a
            // small tuning offset cannot decide which note is lowest.
            l = grid.centreNote + h * step;
        }
        else
        {
            l = note.nn + note.mp + f - shift;
            h = roundToInt ((l - grid.centreNote) / step);
        }
        if (l < best)
        {
            best = l;
            result = floorMod (h, n);
        }
    }
    return result;
}

// The readings are tried from the strictest to the loosest, and the order matters. With step 1,
// written row 0, v 1 and shift 0.7, the exact test gives row 1, while the half-step test after it
// would have given row 0.
int nominalEdoRow (const NoteData& note, const std::vector<double>& degrees, const EdoGrid& grid,
                   const Tuning& tuning, double shift)
{
    const int n = grid.divisions;
    if (n < 1)
        return 0;
    const double step = grid.step();
    const int written = roundToInt ((note.nn + note.mp - grid.centreNote) / step);
    const double v = coverage::firstPointValue (note);
    const double sounding = note.nn + note.mp + v;

    const int r = roundToInt ((sounding - grid.centreNote) / step);
    if (std::abs (r * step + grid.centreNote - sounding) < 1e-6)
        return r;
    if (std::abs (v) < step / 2.0 || std::abs (v - shift) < step / 2.0)
        return written;

    if (degrees.size() == static_cast<size_t> (n))
    {
        for (int i = 0; i < n; ++i)
        {
            // The root is not passed in. A keyboard map fixes its row; a root-dependent tuning may
            // have any root, so each row 0..n-1 is tried in turn; otherwise row 0 serves.
            int rootRow = 0;
            if (tuning.kbmMiddleNote >= 0)
                rootRow = roundToInt ((tuning.kbmMiddleNote - grid.centreNote) / step);
            else if (tuning.rootDependent)
                rootRow = i;
            if (std::abs (Tuning::pitchOfDegree (degrees, grid, written, rootRow, shift) - sounding) < 1e-4)
                return written;
        }
    }
    // No reading explains the offset, so the note counts as moved and takes the row nearest to its
    // pitch without the shift.
    return roundToInt ((sounding - shift - grid.centreNote) / step);
}

// The offset that puts the note on the centre of its nominal row. With centre 60, step 0.5, nn 60,
// mp 0.2 and a point at 0.3, the note sounds on row 1 and the result is 0.3.
double edoSnapOffset (const NoteData& note, const EdoGrid& grid, double shift, const Tuning* tuning)
{
    const auto& t = tuning != nullptr ? *tuning : defaultTuning();
    const auto degrees = t.degreeCents (grid.divisions);
    const int row = nominalEdoRow (note, degrees, grid, t, shift);
    return grid.centreNote + row * grid.step() - (note.nn + note.mp);
}

int EdoRootRowFinder::operator() (double beat) const
{
    if (! tuning.rootDependent)
        return 0;
    if (fixedRoot >= 0)
        return grid.rowForPitchClass (fixedRoot);
    // A note sounding alone has no bass to follow; -1 keeps that case apart from row 0, which is a
    // real root.
    if (! anotherNoteSoundsAt (notes, beat, note))
        return -1;
    return findBassRowAtBeat (notes, beat, grid, id, shift, &tuning, coverage::isEndOf (note, beat));
}

}  // namespace tq

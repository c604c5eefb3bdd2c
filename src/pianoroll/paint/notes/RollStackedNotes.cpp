#include "pianoroll/paint/notes/RollStackedNotes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tq
{

namespace
{
constexpr double kSpanTolerance = 1.0 / 32.0;
constexpr double kPitchTolerance = 0.35;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

double pitchAt (const NoteData& n, double beat)
{
    return n.getExactPitch() + n.getPitchOffsetAtTime (beat);
}
} // namespace

std::int64_t stackedNotesSignature (std::int64_t cacheVersion, const std::set<int>& selectedIds, int focusedId)
{
    std::uint64_t h = static_cast<std::uint64_t> (cacheVersion) * kFnvPrime;
    for (const int id : selectedIds)
        h = (h ^ static_cast<std::uint64_t> (static_cast<std::int64_t> (id) + 7)) * kFnvPrime;
    h ^= static_cast<std::uint64_t> (static_cast<std::int64_t> (focusedId) + 3) << 40;
    return static_cast<std::int64_t> (h);
}

bool stackedPitchesMatch (const NoteData& a, const NoteData& b)
{
    for (int k = 0; k <= 6; ++k)
    {
        const double t = a.start + k * a.len / 6.0;
        const double tb = std::clamp (t, b.start, b.start + std::max (0.0, b.len));
        if (! (std::abs (pitchAt (a, t) - pitchAt (b, tb)) <= kPitchTolerance))
            return false;
    }
    return true;
}

void findStackedNotes (NoteView notes, const std::function<bool (const NoteData&)>& isSelected,
                       std::set<int>& under, std::set<int>& over)
{
    under.clear();
    over.clear();
    if (notes.size() < 2)
        return;

    std::vector<size_t> byStart (notes.size());
    std::iota (byStart.begin(), byStart.end(), size_t { 0 });
    // a list already in time order (an import, a move of every note) needs no sort
    bool ordered = true;
    for (size_t i = 0; i < notes.size() && ordered; ++i)
        ordered = std::isfinite (notes[i].start) && (i == 0 || ! (notes[i].start < notes[i - 1].start));
    if (! ordered)
        std::stable_sort (byStart.begin(), byStart.end(), [&] (size_t i, size_t j) { return notes[i].start < notes[j].start; });
    double maxLen = 0.0;
    std::vector<char> selected (notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (std::isfinite (notes[i].len))
            maxLen = std::max (maxLen, notes[i].len);
        selected[i] = isSelected && isSelected (notes[i]) ? 1 : 0;
    }

    // True when B (index j) is drawn on top of A (index i).
    const auto bOnTop = [&] (size_t i, size_t j) {
        const auto &a = notes[i], &b = notes[j];
        if (selected[i] != selected[j])
            return selected[j] != 0;
        if (a.start != b.start)
            return b.start > a.start;
        if (a.nn != b.nn)
            return b.nn > a.nn;
        if (a.len != b.len)
            return a.len > b.len;
        return j > i;
    };

    // Each note's pitch at its start, found once: notes starting together (a chord, a crowd of
    // channels) mostly part there, before their curves are sampled in full.
    std::vector<double> startPitch (notes.size(), 0.0);
    std::vector<char> startKnown (notes.size(), 0);
    const auto pitchAtStart = [&] (size_t k) {
        if (startKnown[k] == 0)
        {
            startPitch[k] = pitchAt (notes[k], notes[k].start);
            startKnown[k] = 1;
        }
        return startPitch[k];
    };
    // True only where stackedPitchesMatch is false: its first time, A's start, is then B's too.
    const auto partAtStart = [&] (size_t i, size_t j) {
        const auto &a = notes[i], &b = notes[j];
        return a.start == b.start && b.len >= 0.0 && ! (std::abs (pitchAtStart (i) - pitchAtStart (j)) <= kPitchTolerance);
    };

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& a = notes[i];
        if (! std::isfinite (a.start) || ! std::isfinite (a.len))
            continue;
        const double ea = a.start + a.len;
        const double u = ea - kSpanTolerance;
        auto it = std::lower_bound (byStart.begin(), byStart.end(), u - maxLen,
                                    [&] (size_t k, double v) { return notes[k].start < v; });
        bool covers = false, covered = false;
        for (; it != byStart.end() && notes[*it].start <= a.start + kSpanTolerance; ++it)
        {
            const size_t j = *it;
            const auto& b = notes[j];
            if (j == i || b.start + b.len < u || partAtStart (i, j) || ! stackedPitchesMatch (a, b))
                continue;
            if (bOnTop (i, j))
            {
                covered = true;
                break;
            }
            covers = true;
        }
        // A note covered after it covered another is in both sets.
        if (covered)
            under.insert (a.id);
        if (covers)
            over.insert (a.id);
    }
}

void findStackedNotesBeyondHeld (NoteView notes, const std::function<bool (const NoteData&)>& isSelected, double heldLength,
                                 const std::set<int>& keptUnder, const std::set<int>& keptOver,
                                 std::set<int>& under, std::set<int>& over)
{
    // A held note ends by heldLength, so it spans no note starting a tolerance later, and spanned
    // none before the move; a note spanning one in front starts at most a tolerance after it.
    const double front = heldLength + 2.0 * kSpanTolerance;
    std::vector<const NoteData*> near;
    std::vector<int> inFront;
    for (const auto& n : notes)
    {
        if (! (n.start >= front + kSpanTolerance))
            near.push_back (&n);
        if (! (n.start >= front))
            inFront.push_back (n.id);
    }
    std::set<int> nearUnder, nearOver;
    findStackedNotes (NoteView (near.data(), near.size()), isSelected, nearUnder, nearOver);
    under = keptUnder;
    over = keptOver;
    for (const int id : inFront)
    {
        under.erase (id);
        over.erase (id);
        if (nearUnder.count (id) != 0)
            under.insert (id);
        if (nearOver.count (id) != 0)
            over.insert (id);
    }
}

} // namespace tq

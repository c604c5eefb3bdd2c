/*
 * Answers which notes start in a range, or sound at a moment, by binary search over sorted copies
 * of a note list. rebuild() fills the tables and the queries read those alone, so the positions
 * they report refer to the list as it stood at that rebuild. The two collect methods share one
 * scratch buffer: each returns a count and leaves its positions for results(), overwriting the
 * previous answer.
 */
#include "processor/PlaybackNoteIndex.h"

#include <algorithm>

namespace tq
{

void PlaybackNoteIndex::rebuild(const NoteList& notes)
{
    const size_t n = notes.size();
    byStart.clear();
    byStart.reserve(n);
    byId.resize(n);
    // Each note has at most one entry in byStart, so n slots hold the matches of any query; the
    // minimum of one gives results() an element to point at for an empty list.
    scratch.resize(std::max<size_t>(n, 1));

    for (size_t i = 0; i < n; ++i)
    {
        const auto& note = notes[i];
        // A note without a comparable start never starts or sounds.
        if (note.start == note.start)
            byStart.push_back({note.start, noteEnd(note), static_cast<int>(i)});
        byId[i] = {note.id, static_cast<int>(i)};
    }
    maxEndUpTo.resize(byStart.size());
    std::sort(byStart.begin(), byStart.end(), [](const ByStart& a, const ByStart& b) {
        return a.start != b.start ? a.start < b.start : a.index < b.index;
    });
    std::sort(byId.begin(), byId.end(), [](const ById& a, const ById& b) {
        return a.id != b.id ? a.id < b.id : a.index < b.index;
    });

    // The running maximum never falls, so it can be binary searched although the ends themselves
    // are unsorted: ends 8, 2, 9 give 8, 8, 9.
    double running = -1.0e300;
    for (size_t i = 0; i < byStart.size(); ++i)
    {
        // A NaN end never sounds, so it must not raise the bound either.
        if (byStart[i].end > running)
            running = byStart[i].end;
        maxEndUpTo[i] = running;
    }

    source = notes.data();
    count = n;
    built = true;
}

void PlaybackNoteIndex::clear() noexcept
{
    byStart.clear();
    byId.clear();
    maxEndUpTo.clear();
    built = false;
    source = nullptr;
    count = 0;
}

int PlaybackNoteIndex::findById(std::int32_t id) const noexcept
{
    // Equal ids are sorted by index, so the lower bound is the earliest such note in the list.
    auto it = std::lower_bound(byId.begin(), byId.end(), id, [](const ById& e, std::int32_t v) { return e.id < v; });
    if (it != byId.end() && it->id == id)
        return it->index;
    return -1;
}

int PlaybackNoteIndex::finish(int n) noexcept
{
    // Matches were gathered in start order; sorting restores list order.
    if (n > 1)
        std::sort(scratch.begin(), scratch.begin() + n);
    return n;
}

int PlaybackNoteIndex::collectStartingIn(double a, double b) noexcept
{
    const auto end = byStart.end();
    auto it = std::lower_bound(byStart.begin(), end, a, [](const ByStart& e, double v) { return e.start < v; });
    int n = 0;
    for (; it != end && it->start < b; ++it)
        scratch[static_cast<size_t>(n++)] = it->index;
    return finish(n);
}

int PlaybackNoteIndex::collectSpanning(double x) noexcept
{
    const auto first = byStart.begin();
    const auto end = byStart.end();
    // Notes after the last start <= x cannot sound; notes before the first position whose
    // running largest end exceeds x have all ended.
    const auto stop = std::upper_bound(first, end, x, [](double v, const ByStart& e) { return v < e.start; });
    const auto from = std::upper_bound(maxEndUpTo.begin(), maxEndUpTo.begin() + (stop - first), x);
    int n = 0;
    // With notes 0 to 8, 1 to 2 and 4 to 5 and x = 3, the range holds the first two, and the end
    // test drops the second.
    for (auto it = first + (from - maxEndUpTo.begin()); it != stop; ++it)
        if (it->start <= x && x < it->end)
            scratch[static_cast<size_t>(n++)] = it->index;
    return finish(n);
}

}  // namespace tq

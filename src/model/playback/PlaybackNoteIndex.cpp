/*
 * Keeps a playback list's notes in two sorted tables, by start and by id, and lays a tree of
 * maximum reaches over the first. A full rebuild sorts both tables, while a patch merges the new
 * entries into the tables of an earlier index; both then fill the tree and finally record which
 * list is covered. The range queries find their bounds by binary search, and those that need an
 * end time go on through the tree. Hits land in the shared scratch list, so each query overwrites
 * the results of the one before.
 */
#include "model/playback/PlaybackNoteIndex.h"

#include <algorithm>
#include <limits>

namespace tq
{

namespace
{

// Merges without sorting the previous entries again: since oldToNew keeps their order, renumbering
// leaves them sorted, ties by index included. With oldToNew {0, -1, 1} the middle entry drops out
// and the last becomes index 1. `out` is cleared before `previous` is read, so the two must be
// different vectors.
template <typename Entry, typename Less>
void mergeKept(const std::vector<Entry>& previous, const std::vector<int>& oldToNew, std::vector<Entry>& fresh,
               Less less, std::vector<Entry>& out)
{
    // Notes changed in place of a list kept in order (a whole-selection move) come in order.
    if (!std::is_sorted(fresh.begin(), fresh.end(), less))
        std::sort(fresh.begin(), fresh.end(), less);
    out.clear();
    out.reserve(previous.size() + fresh.size());
    auto f = fresh.begin();
    for (const auto& e : previous)
    {
        const int to = oldToNew[static_cast<size_t>(e.index)];
        if (to < 0)
            continue;
        Entry moved = e;
        moved.index = to;
        for (; f != fresh.end() && less(*f, moved); ++f)
            out.push_back(*f);
        out.push_back(moved);
    }
    out.insert(out.end(), f, fresh.end());
}

// Equal starts fall back to the list index, so full and patched builds give the same order.
bool startLess(double as, int ai, double bs, int bi) noexcept
{
    return as != bs ? as < bs : ai < bi;
}

}  // namespace

// A note at 4 with len 2 and endOverride 5 gets end 5 but reach 6.
PlaybackNoteIndex::ByStart PlaybackNoteIndex::entryOf(const NoteData& n, int index) noexcept
{
    const double end = noteEnd(n);
    const double byLength = n.start + n.len;
    return { n.start, end, byLength > end ? byLength : end, index };
}

// Sizing scratch to the list here is what lets the queries write without a bounds check, as a
// query stores a note at most once. The minimum of one element keeps results() pointing at storage
// for an empty list.
void PlaybackNoteIndex::setSource(NoteView notes)
{
    scratch.resize(std::max<size_t>(notes.size(), 1));
    source = notes.storage();
    count = notes.size();
    ownChannelBits = 0;
    for (const auto& note : notes)
        if (note.och >= 1 && note.och <= 15)
            ownChannelBits |= 1u << note.och;
    built = true;
}

// Needs byStart in its final order, since leaf i stands for byStart[i]. Five entries give leafBase
// 8 and 16 nodes, with leaves 8 to 12 in use and 13 to 15 left at minus infinity, which no search
// enters.
void PlaybackNoteIndex::fillEndTree()
{
    const size_t n = byStart.size();
    leafBase = 1;
    while (leafBase < n)
        leafBase <<= 1;
    constexpr double none = -std::numeric_limits<double>::infinity();
    endTree.assign(2 * leafBase, none);
    for (size_t i = 0; i < n; ++i)
    {
        // A NaN end never sounds, so it must not raise the bound either.
        const double end = byStart[i].reach;
        endTree[leafBase + i] = end == end ? end : none;
    }
    for (size_t k = leafBase - 1; k >= 1; --k)
        endTree[k] = std::max(endTree[2 * k], endTree[2 * k + 1]);
}

// `previous` must be another object than this one, because the merges clear this index's tables
// before reading the previous ones.
void PlaybackNoteIndex::rebuildFrom(const PlaybackNoteIndex& previous, NoteView notes,
                                    const std::vector<int>& oldToNew, const std::vector<int>& added)
{
    std::vector<ByStart> freshStarts;
    std::vector<ById> freshIds;
    freshStarts.reserve(added.size());
    freshIds.reserve(added.size());
    for (const int i : added)
    {
        const auto& note = notes[static_cast<size_t>(i)];
        // The same NaN test as in rebuild(): a NaN start would break the ordering that sorting and
        // binary search rely on. The note can still be found by id.
        if (note.start == note.start)
            freshStarts.push_back(entryOf(note, i));
        freshIds.push_back({ note.id, i });
    }
    mergeKept(previous.byStart, oldToNew, freshStarts,
              [](const ByStart& a, const ByStart& b) { return startLess(a.start, a.index, b.start, b.index); },
              byStart);
    mergeKept(previous.byId, oldToNew, freshIds,
              [](const ById& a, const ById& b) { return a.id != b.id ? a.id < b.id : a.index < b.index; }, byId);
    fillEndTree();
    setSource(notes);
}

void PlaybackNoteIndex::rebuild(NoteView notes)
{
    const size_t n = notes.size();
    byStart.clear();
    byStart.reserve(n);
    byId.resize(n);

    for (size_t i = 0; i < n; ++i)
    {
        const auto& note = notes[i];
        // A note without a comparable start never starts or sounds.
        if (note.start == note.start)
            byStart.push_back(entryOf(note, static_cast<int>(i)));
        byId[i] = {note.id, static_cast<int>(i)};
    }
    const auto byStartLess = [](const ByStart& a, const ByStart& b) { return startLess(a.start, a.index, b.start, b.index); };
    const auto byIdLess = [](const ById& a, const ById& b) { return a.id != b.id ? a.id < b.id : a.index < b.index; };
    if (!std::is_sorted(byStart.begin(), byStart.end(), byStartLess))
        std::sort(byStart.begin(), byStart.end(), byStartLess);
    if (!std::is_sorted(byId.begin(), byId.end(), byIdLess))
        std::sort(byId.begin(), byId.end(), byIdLess);
    fillEndTree();
    setSource(notes);
}

void PlaybackNoteIndex::clear() noexcept
{
    byStart.clear();
    byId.clear();
    endTree.clear();
    leafBase = 1;
    built = false;
    source = nullptr;
    count = 0;
    ownChannelBits = 0;
}

// Among duplicate ids the lowest list index wins, because byId breaks ties by index.
int PlaybackNoteIndex::findById(std::int32_t id) const noexcept
{
    auto it = std::lower_bound(byId.begin(), byId.end(), id, [](const ById& e, std::int32_t v) { return e.id < v; });
    if (it != byId.end() && it->id == id)
        return it->index;
    return -1;
}

// Hits are gathered in order of start, which need not be list order, so they are sorted to keep
// the ascending promise.
int PlaybackNoteIndex::finish(int n) const noexcept
{
    if (n > 1)
        std::sort(scratch.begin(), scratch.begin() + n);
    return n;
}

int PlaybackNoteIndex::collectStartingIn(double a, double b) const noexcept
{
    const auto end = byStart.end();
    auto it = std::lower_bound(byStart.begin(), end, a, [](const ByStart& e, double v) { return e.start < v; });
    int n = 0;
    for (; it != end && it->start < b; ++it)
        scratch[static_cast<size_t>(n++)] = it->index;
    return finish(n);
}

// A subtree is skipped when it begins at or after `stop` or when its largest reach does not pass
// x. The tree only knows reach, so `keep` makes the exact decision at each leaf.
template <typename Keep>
int PlaybackNoteIndex::collectFromTree(size_t stop, double x, Keep&& keep) const noexcept
{
    int n = 0;
    if (stop == 0 || endTree.empty())
        return n;

    struct Node
    {
        size_t k, lo, span;
    };
    Node pending[2 * 64];  // depth-first, at most one waiting sibling per level
    int top = 0;
    pending[top++] = { 1, 0, leafBase };
    while (top > 0)
    {
        const Node node = pending[--top];
        if (node.lo >= stop || !(endTree[node.k] > x))
            continue;
        if (node.span == 1)
        {
            const auto& e = byStart[node.lo];
            if (keep(e))
                scratch[static_cast<size_t>(n++)] = e.index;
            continue;
        }
        const size_t half = node.span / 2;
        // The right child is pushed first so that the left one is visited first.
        pending[top++] = { 2 * node.k + 1, node.lo + half, half };
        pending[top++] = { 2 * node.k, node.lo, half };
    }
    return n;
}

int PlaybackNoteIndex::collectSpanning(double x) const noexcept
{
    // Only notes with start <= x can sound; among those, walk down the tree into the nodes
    // whose largest reach passes x.
    const auto stop = static_cast<size_t>(
        std::upper_bound(byStart.begin(), byStart.end(), x, [](double v, const ByStart& e) { return v < e.start; })
        - byStart.begin());
    // Reach may lie past the end that sounds, hence the second test against e.end.
    return finish(collectFromTree(stop, x, [x](const ByStart& e) { return e.start <= x && x < e.end; }));
}

// With a = 4 and b = 8, a note at 2 with len 3 and endOverride 3 is found, as its reach is 5,
// although collectSpanning(4) leaves it out.
int PlaybackNoteIndex::collectReaching(double a, double b) const noexcept
{
    const auto stop = static_cast<size_t>(
        std::lower_bound(byStart.begin(), byStart.end(), b, [](const ByStart& e, double v) { return e.start < v; })
        - byStart.begin());
    return finish(collectFromTree(stop, a, [a](const ByStart& e) { return e.reach > a; }));
}

}  // namespace tq

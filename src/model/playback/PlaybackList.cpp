/*
 * Turns a stored note list into the list of notes to play, in which some notes are replaced by the
 * pieces they are played as. Each build starts from the stored notes and takes what it can from
 * the one before: pieces come from a cache keyed by note, and the index is updated from the
 * previous index when the unchanged entries can be matched up. Otherwise the index is rebuilt in
 * full. The finished list is kept as the basis for the next build.
 */
#include "model/playback/PlaybackList.h"

#include "model/playback/PlaybackNotes.h"

#include <algorithm>

namespace tq
{

void PlaybackListBuilder::reset() noexcept
{
    // With no previous list and no cached pieces, the next build makes everything anew.
    previous.reset();
    cache.clear();
}

void PlaybackListBuilder::appendPieces(const NotePtr& note, PlaybackList& list)
{
    // The parent held by the entry keeps its address from being reused: a found entry is of
    // this very note, which never changes.
    auto it = cache.find(note.get());
    CachedPieces entry;
    if (it != cache.end() && it->second.parent == note)
    {
        entry = std::move(it->second);
    }
    else
    {
        auto made = std::make_shared<PlaybackList::Pieces>();
        appendPlaybackPieces(*note, *made);
        entry.parent = note;
        entry.pieces = std::move(made);
    }
    for (const auto& p : *entry.pieces)
        list.notes.push_back(p.get());
    // Only the entries just added are filled with 1, which relies on isPiece having been as long
    // as notes before them.
    list.isPiece.resize(list.notes.size(), 1);
    // The list shares ownership of the pieces because its notes are plain pointers into them. This
    // has to come before the entry is moved into nextCache.
    list.pieces.push_back(entry.pieces);
    list.choppedSources.push_back(note.get());
    nextCache[note.get()] = std::move(entry);
}

// Positions of the previous list's entries in `list`; false when the kept entries are not
// all found in order.
bool PlaybackListBuilder::linkToPrevious(const PlaybackList& list, const std::vector<char>& entryChanged,
                                         std::vector<int>& oldToNew, std::vector<int>& added) const
{
    // Entries are matched by address, which works for pieces because the cache hands out the same
    // objects again. With A B C before and A X C now, X flagged as changed, oldToNew becomes 0,
    // -1, 2 and added holds 1.
    const auto& before = previous->notes;
    oldToNew.assign(before.size(), -1);
    size_t i = 0;
    for (size_t j = 0; j < list.notes.size(); ++j)
    {
        if (entryChanged[j] != 0)
        {
            added.push_back(static_cast<int>(j));
            continue;
        }
        // The search only moves forward, so a kept entry that now stands earlier than before is
        // not found and the match fails.
        while (i < before.size() && before[i] != list.notes[j])
            ++i;
        if (i == before.size())
            return false;
        oldToNew[i++] = static_cast<int>(j);
    }
    return true;
}

// Flags the notes of `now` that `before` does not hold at the same place.
void PlaybackListBuilder::markChangedByPlace(const SharedNoteList& before, const SharedNoteList& now,
                                            std::vector<char>& flags)
{
    // Everything starts as changed, so notes past the end of the earlier list stay flagged.
    flags.assign(now.size(), 1);
    const auto& a = before.chunks();
    const auto& b = now.chunks();
    for (size_t c = 0; c < b.size() && c < a.size(); ++c)
    {
        const size_t from = c << kNoteChunkShift;
        const size_t n = std::min(a[c]->size(), b[c]->size());
        // A chunk shared by both lists holds the same notes, which saves comparing them one by
        // one.
        if (a[c] == b[c])
        {
            std::fill(flags.begin() + static_cast<std::ptrdiff_t>(from),
                      flags.begin() + static_cast<std::ptrdiff_t>(from + n), 0);
            continue;
        }
        for (size_t k = 0; k < n; ++k)
            flags[from + k] = (*a[c])[k] == (*b[c])[k] ? 0 : 1;
    }
}

PlaybackListPtr PlaybackListBuilder::build(const SharedNoteListPtr& source, const std::vector<char>* changed,
                                           const std::vector<char>* chopped)
{
    auto list = std::make_shared<PlaybackList>();
    list->source = source != nullptr ? source : std::make_shared<const SharedNoteList>();
    const SharedNoteList& stored = *list->source;
    std::vector<char> samePlace;
    if (changed == nullptr && previous != nullptr)
    {
        // A replaced list (undo, redo) mostly holds the previous notes where they were.
        markChangedByPlace(*previous->source, stored, samePlace);
        changed = &samePlace;
    }
    // The flags are indexed by stored note below, so an array of another size is not used; the
    // same goes for `chopped`, where playsAsPieces decides instead.
    const bool incremental = changed != nullptr && previous != nullptr && changed->size() == stored.size();
    const bool knownChops = chopped != nullptr && chopped->size() == stored.size();

    std::vector<char> entryChanged;
    list->notes.reserve(stored.size());
    list->isPiece.reserve(stored.size());
    if (incremental)
        entryChanged.reserve(stored.size());
    nextCache.clear();
    for (size_t k = 0; k < stored.size(); ++k)
    {
        const NotePtr& note = stored.pointer(k);
        list->latestEnd = std::max(list->latestEnd, note->start + note->len);
        const bool asPieces = knownChops ? (*chopped)[k] != 0 : playsAsPieces(*note);
        if (asPieces)
        {
            appendPieces(note, *list);
        }
        else
        {
            list->notes.push_back(note.get());
            list->isPiece.push_back(0);
        }
        // A note can add several entries, and each takes the flag of its note: a changed note with
        // three pieces adds three set flags.
        if (incremental)
            while (entryChanged.size() < list->notes.size())
                entryChanged.push_back((*changed)[k]);
    }
    // Only notes met in this build were put in nextCache, so the swap drops the pieces of notes
    // that are gone or no longer chopped.
    cache.swap(nextCache);
    nextCache.clear();

    std::vector<int> oldToNew, added;
    if (incremental && linkToPrevious(*list, entryChanged, oldToNew, added))
        list->index.rebuildFrom(previous->index, list->view(), oldToNew, added);
    else
        list->index.rebuild(list->view());

    // Holding the list also keeps its notes and pieces alive, so the address comparisons in the
    // next build cannot meet a reused address.
    previous = list;
    return list;
}

}  // namespace tq

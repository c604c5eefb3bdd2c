#pragma once

// The writer's working list of a note store: shared notes, each written in place only while
// no other list shares it. share() hands the current notes out as an immutable list; the
// first write to a note after that gives the slot a private copy, later writes change the
// copy in place. Whether a slot may be written follows from when it was last copied, never
// from reference counts (other threads drop their references at any time).
//
// The ids and the chop state of the notes are also kept side by side, so that finding a note
// or walking the list for publication does not visit every note, and a table from id to slot
// makes a lookup by id independent of the list's length. A note handed out by edit() may change
// its id until the next find(). Callers that look notes up in list order (batch edits) find
// each one in the slot after the last one found, read from the side-by-side ids alone.
//
// Writer thread only (the store's mutex held).

#include "model/SharedNotes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>

namespace tq
{

class LiveNoteList
{
public:
    using const_iterator = IndexedNoteIterator<LiveNoteList>;

    std::size_t size() const noexcept { return items.size(); }
    bool empty() const noexcept { return items.empty(); }
    const NoteData& operator[](std::size_t i) const noexcept { return *items[i]; }
    const NoteData& back() const noexcept { return *items.back(); }
    const NotePtr& pointer(std::size_t i) const noexcept { return items[i]; }
    const_iterator begin() const noexcept { return { this, 0 }; }
    const_iterator end() const noexcept { return { this, items.size() }; }
    NoteView view() const noexcept { return { items.data(), items.size() }; }

    // The note at i for writing.
    NoteData& edit(std::size_t i);
    // Position of the first note with the id, or -1.
    int find(std::int32_t id) const noexcept;

    void push_back(NoteData note);
    void reserve(std::size_t n);
    void clear() noexcept;
    // Removes the notes for which pred(const NoteData&) holds; keeps the order of the rest.
    template <typename Pred>
    void removeIf(Pred&& pred);

    // Replaces the notes by copies of `notes`, or by the notes of a shared list.
    void assign(const NoteList& notes);
    void assign(const SharedNoteListPtr& notes);
    // Replaces the notes by these shared ones, never written in place. With the same count, only
    // the places that now hold another note count as changed; else the list counts as replaced.
    void assignShared(const std::vector<const NotePtr*>& notes);

    // The notes as an immutable list; later writes copy the notes they touch first.
    SharedNoteListPtr share();

    // Since the last markPublished(): whether anything changed, whether the list was replaced
    // as a whole, and per note whether it is new or written.
    bool changedSincePublish() const noexcept { return changed; }
    bool replacedSincePublish() const noexcept { return replaced; }
    std::vector<char> changeFlags() const;
    // Per note whether the playback list holds its pieces instead of it.
    const std::vector<char>& pieceFlags() const noexcept;
    void markPublished() noexcept;

    NoteList toList() const;

    // Note slots read to keep the lookup by id current, since construction (diagnostics).
    std::uint64_t lookupReads() const noexcept { return reads; }

private:
    // Reads the id and chop state of the notes handed out for writing since publication.
    void refresh() const noexcept;
    // The same for the notes handed out since the last lookup.
    void refreshPending() const noexcept;
    void readSlot(std::size_t i) const noexcept;
    void indexSlots() const;
    int findIndexed(std::int32_t id) const noexcept;
    void appendSlot(NotePtr note, std::uint64_t stamp);
    void markChunk(std::size_t slot);

    std::vector<NotePtr> items;
    std::vector<NoteChunkPtr> sharedChunks;  // the chunks of the last share()
    std::vector<char> chunkChanged;          // per chunk: a slot in it changed since
    std::vector<std::uint64_t> stamps;  // epoch of each slot's last private copy
    std::uint64_t epoch = 1;            // slots stamped with it may be written in place
    std::uint64_t publishEpoch = 1;     // slots stamped from it on changed since publication
    mutable std::vector<std::int32_t> ids;
    mutable std::vector<char> pieces;
    std::vector<char> written;          // handed out by edit() since publication
    std::vector<std::size_t> writtenSlots;
    mutable std::vector<char> pending;  // handed out by edit() since the last lookup
    mutable std::vector<std::size_t> pendingSlots;
    mutable std::unordered_map<std::int32_t, std::uint32_t> slotOfId;  // the first slot of each id
    mutable bool slotsIndexed = true;
    mutable bool idsRepeat = false;     // some id is in more than one slot (known once indexed)
    mutable std::size_t lastFound = 0;  // the slot the last lookup found
    mutable std::uint64_t reads = 0;
    bool changed = false;
    bool replaced = false;
};

template <typename Pred>
void LiveNoteList::removeIf(Pred&& pred)
{
    refresh();
    size_t out = 0;
    size_t first = items.size();
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (pred(static_cast<const NoteData&>(*items[i])))
        {
            first = std::min(first, i);
            continue;
        }
        if (out != i)
        {
            items[out] = std::move(items[i]);
            stamps[out] = stamps[i];
            ids[out] = ids[i];
            pieces[out] = pieces[i];
            written[out] = written[i];
        }
        ++out;
    }
    if (out == items.size())
        return;
    changed = true;
    slotsIndexed = false;
    for (size_t c = first >> kNoteChunkShift; c < chunkChanged.size(); ++c)
        chunkChanged[c] = 1;
    items.resize(out);
    stamps.resize(out);
    ids.resize(out);
    pieces.resize(out);
    written.resize(out);
    pending.assign(out, 0);
    pendingSlots.clear();
    writtenSlots.clear();
    for (size_t i = 0; i < out; ++i)
        if (written[i] != 0)
            writtenSlots.push_back(i);
}

}  // namespace tq

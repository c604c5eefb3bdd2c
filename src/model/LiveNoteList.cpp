/*
 * Keeps a writer's notes behind shared pointers and hands them out as immutable, chunked
 * snapshots. An epoch counter decides ownership: edit() copies a note unless its stamp equals the
 * current epoch, and share() ends the epoch, so notes already handed out are left alone. Stamps,
 * ids, piece flags and the written and pending marks run parallel to the notes and must change
 * together with them. Lookups first re-read notes edited since the last lookup, then use the id
 * table, which is rebuilt when found out of date. Publication has its own starting epoch, against
 * which the change flags are computed.
 */
#include "model/LiveNoteList.h"

#include "model/playback/PlaybackNotes.h"

namespace tq
{

namespace
{

// Splits the notes into fixed-size chunks, the last possibly shorter. When `reuse` is given,
// `changed` must be given too, since it is dereferenced without a test of its own.
std::vector<NoteChunkPtr> chunksOf(const std::vector<NotePtr>& notes, const std::vector<NoteChunkPtr>* reuse,
                                   const std::vector<char>* changed)
{
    const size_t count = (notes.size() + kNoteChunkSize - 1) >> kNoteChunkShift;
    std::vector<NoteChunkPtr> out(count);
    for (size_t c = 0; c < count; ++c)
    {
        const size_t from = c << kNoteChunkShift;
        const size_t to = std::min(from + kNoteChunkSize, notes.size());
        // An old chunk is taken over only if no slot in it was marked and its length still fits.
        // Chunks beyond the old list have no flag and are built new.
        if (reuse != nullptr && c < reuse->size() && c < changed->size() && (*changed)[c] == 0
            && (*reuse)[c] != nullptr && (*reuse)[c]->size() == to - from)
            out[c] = (*reuse)[c];
        else
            out[c] = std::make_shared<const NoteChunk>(notes.begin() + static_cast<std::ptrdiff_t>(from),
                                                       notes.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

}  // namespace

NoteList NoteView::toList() const
{
    NoteList out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back((*this)[i]);
    return out;
}

SharedNoteList::SharedNoteList(const NoteList& notes) : count(notes.size())
{
    std::vector<NotePtr> items;
    items.reserve(notes.size());
    for (const auto& n : notes)
        items.push_back(std::make_shared<const NoteData>(n));
    noteChunks = chunksOf(items, nullptr, nullptr);
}

NoteList SharedNoteList::toList() const
{
    // Shared notes are never written: the copies may share their lists.
    ShallowCopyScope shallow;
    NoteList out;
    out.reserve(count);
    for (const auto& n : *this)
        out.push_back(n);
    return out;
}

void LiveNoteList::markChunk(std::size_t slot)
{
    // Slots past the last shared chunk have no flag yet and need none: chunksOf() builds those
    // chunks anyway.
    const size_t c = slot >> kNoteChunkShift;
    if (c < chunkChanged.size())
        chunkChanged[c] = 1;
}

NoteData& LiveNoteList::edit(std::size_t i)
{
    changed = true;
    // A different stamp means the note may be in a list already handed out, so the slot gets its
    // own copy. Further edits in the same epoch write to that copy directly.
    if (stamps[i] != epoch)
    {
        // The note is shared and never written again: its copy shares every list until it
        // writes one.
        ShallowCopyScope shallow;
        items[i] = std::make_shared<NoteData>(*items[i]);
        stamps[i] = epoch;
        markChunk(i);
    }
    // Two marks with different lifetimes: written lasts until publication, pending until the next
    // lookup. The flags keep each slot from being queued twice.
    if (written[i] == 0)
    {
        written[i] = 1;
        writtenSlots.push_back(i);
    }
    if (pending[i] == 0)
    {
        pending[i] = 1;
        pendingSlots.push_back(i);
    }
    // Every slot stamped with the current epoch holds a note made here as non-const and
    // not shared since.
    return const_cast<NoteData&>(*items[i]);
}

void LiveNoteList::readSlot(std::size_t i) const noexcept
{
    const auto id = items[i]->id;
    // A changed id makes the whole table stale, because the old id may now belong to a later slot
    // or to none.
    if (ids[i] != id)
    {
        ids[i] = id;
        slotsIndexed = false;
    }
    pieces[i] = playsAsPieces(*items[i]) ? 1 : 0;
    ++reads;
}

void LiveNoteList::refresh() const noexcept
{
    // Notes handed out for writing may have changed since: read them again each time.
    for (const auto i : writtenSlots)
        readSlot(i);
    // Every pending slot is also a written one and was read just above, so only the marks need
    // clearing.
    for (const auto i : pendingSlots)
        pending[i] = 0;
    pendingSlots.clear();
}

void LiveNoteList::refreshPending() const noexcept
{
    for (const auto i : pendingSlots)
    {
        readSlot(i);
        pending[i] = 0;
    }
    pendingSlots.clear();
}

void LiveNoteList::indexSlots() const
{
    slotOfId.clear();
    slotOfId.reserve(ids.size());
    idsRepeat = false;
    // emplace() leaves an existing entry alone, so with ids 7, 9, 7 the table keeps slot 0 for id
    // 7 and idsRepeat is set.
    for (size_t i = 0; i < ids.size(); ++i)
        if (!slotOfId.emplace(ids[i], static_cast<std::uint32_t>(i)).second)
            idsRepeat = true;
    reads += ids.size();
    slotsIndexed = true;
}

int LiveNoteList::find(std::int32_t id) const noexcept
{
    refreshPending();
    // In list order the note is in the next slot; with every id in one slot that is the answer
    // the table would give.
    const size_t next = lastFound + 1;
    // With repeated ids the next slot might not be the first one holding the id, so the shortcut
    // is left out. lastFound may be out of date after a removal; the bounds and id tests decide.
    if (slotsIndexed && !idsRepeat && next < ids.size() && ids[next] == id)
    {
        lastFound = next;
        return static_cast<int>(next);
    }
    const int at = findIndexed(id);
    if (at >= 0)
        lastFound = static_cast<size_t>(at);
    return at;
}

int LiveNoteList::findIndexed(std::int32_t id) const noexcept
{
    if (!slotsIndexed)
    {
        // The function is noexcept, so an allocation failure leaving it would end the program.
        try
        {
            indexSlots();
        }
        catch (...)
        {
            // No memory for the table: a scan finds the note all the same.
            slotOfId.clear();
            slotsIndexed = false;
            reads += ids.size();
            const auto at = std::find(ids.begin(), ids.end(), id);
            return at != ids.end() ? static_cast<int>(at - ids.begin()) : -1;
        }
    }
    const auto it = slotOfId.find(id);
    return it != slotOfId.end() ? static_cast<int>(it->second) : -1;
}

void LiveNoteList::appendSlot(NotePtr note, std::uint64_t stamp)
{
    // The table is extended only while it is valid; otherwise the next lookup builds it whole. The
    // new slot's index is items.size() before the note is added.
    if (slotsIndexed && !slotOfId.emplace(note->id, static_cast<std::uint32_t>(items.size())).second)
        idsRepeat = true;
    ids.push_back(note->id);
    pieces.push_back(playsAsPieces(*note) ? 1 : 0);
    written.push_back(0);
    pending.push_back(0);
    stamps.push_back(stamp);
    // The new slot may fall into a partly filled chunk of the last share, which then has to be
    // rebuilt.
    markChunk(items.size());
    items.push_back(std::move(note));
}

void LiveNoteList::push_back(NoteData note)
{
    note.fitListsToSize();
    // Stamped with the current epoch because the note was just made here: edit() can write it
    // without another copy.
    appendSlot(std::make_shared<NoteData>(std::move(note)), epoch);
    changed = true;
}

void LiveNoteList::reserve(std::size_t n)
{
    items.reserve(n);
    stamps.reserve(n);
    ids.reserve(n);
    pieces.reserve(n);
    written.reserve(n);
    pending.reserve(n);
}

void LiveNoteList::clear() noexcept
{
    if (!items.empty())
        changed = true;
    items.clear();
    stamps.clear();
    ids.clear();
    pieces.clear();
    written.clear();
    writtenSlots.clear();
    pending.clear();
    pendingSlots.clear();
    slotOfId.clear();
    // An empty table is correct for an empty list, so later appends can extend it directly.
    slotsIndexed = true;
    idsRepeat = false;
    sharedChunks.clear();
    chunkChanged.clear();
}

void LiveNoteList::assign(const NoteList& notes)
{
    clear();
    slotsIndexed = false;  // indexed at the first lookup
    reserve(notes.size());
    for (const auto& n : notes)
    {
        auto note = std::make_shared<NoteData>(n);
        note->fitListsToSize();
        appendSlot(std::move(note), epoch);
    }
    changed = true;
    replaced = true;
}

void LiveNoteList::assign(const SharedNoteListPtr& notes)
{
    clear();
    slotsIndexed = false;
    if (notes != nullptr)
    {
        reserve(notes->size());
        // Stamp 0 never equals the epoch, which starts at 1 and only grows, so the first edit of
        // each note makes a copy.
        for (size_t i = 0; i < notes->size(); ++i)
            appendSlot(notes->pointer(i), 0);
        // Taken over after the notes are appended, with clear flags, so the next share() can reuse
        // every chunk that is not edited until then.
        sharedChunks = notes->chunks();
        chunkChanged.assign(sharedChunks.size(), 0);
    }
    changed = true;
    replaced = true;
}

void LiveNoteList::assignShared(const std::vector<const NotePtr*>& notes)
{
    if (notes.size() != items.size())
    {
        clear();
        slotsIndexed = false;
        reserve(notes.size());
        for (const auto* n : notes)
            appendSlot(*n, 0);
        changed = true;
        replaced = true;
        return;
    }
    bool any = false;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const NotePtr& note = *notes[i];
        if (items[i] == note)
            continue;
        items[i] = note;
        if (ids[i] != note->id)
            slotsIndexed = false;
        ids[i] = note->id;
        pieces[i] = playsAsPieces(*note) ? 1 : 0;
        stamps[i] = epoch;  // changed since publication; not writable once the epoch moves on
        markChunk(i);
        any = true;
    }
    if (any)
    {
        changed = true;
        // The replaced slots carry the current epoch as their stamp, which would let edit() write
        // into shared notes. Moving on ends that, while changeFlags() still reports them.
        ++epoch;
    }
}

SharedNoteListPtr LiveNoteList::share()
{
    // The notes written in place since the last share are never written again: the
    // references their edits took are gone.
    for (size_t i = 0; i < items.size(); ++i)
        if (stamps[i] == epoch)
            const_cast<NoteData&>(*items[i]).forgetListWrites();
    // Must follow the loop above, which finds the privately held notes by the epoch that ends
    // here.
    ++epoch;
    sharedChunks = chunksOf(items, &sharedChunks, &chunkChanged);
    chunkChanged.assign(sharedChunks.size(), 0);
    return std::make_shared<const SharedNoteList>(sharedChunks, items.size());
}

std::vector<char> LiveNoteList::changeFlags() const
{
    std::vector<char> flags(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        flags[i] = stamps[i] >= publishEpoch ? 1 : 0;
    return flags;
}

const std::vector<char>& LiveNoteList::pieceFlags() const noexcept
{
    refresh();
    return pieces;
}

void LiveNoteList::markPublished() noexcept
{
    refresh();
    for (const auto i : writtenSlots)
        written[i] = 0;
    writtenSlots.clear();
    // Only slots stamped in an earlier epoch drop out of changeFlags(), so share() has to advance
    // the epoch before this call.
    publishEpoch = epoch;
    changed = false;
    replaced = false;
}

NoteList LiveNoteList::toList() const
{
    // No reference into a note's lists outlives the edit that took it.
    ShallowCopyScope shallow;
    NoteList out;
    out.reserve(items.size());
    for (const auto& n : *this)
        out.push_back(n);
    return out;
}

}  // namespace tq

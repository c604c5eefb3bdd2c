#pragma once

// The roll's copy of the notes: the sequence's note list, shared rather than copied, so that
// taking a new version costs no copy of the notes. Reads like a const vector; edit() gives a
// private, writable copy (made once per version) for code that changes cached notes in place.
//
// The mask of used pitches is derived from the list on first read after a change: a bit for
// the rounded note number, the rounded exact pitch and the rounded pitch of every pitch point
// of every note, clamped to 0..127.
//
// find() looks a note up by id: the first few lookups after a change scan the list, later ones
// read a table from id to position made once for the version, so that code looking up every
// note of a large list one by one does not scan it once per note.

#include "model/SharedNotes.h"

#include <bitset>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace tq
{

class NoteCache
{
public:
    using const_iterator = NoteView::const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using value_type = NoteData;

    NoteCache() : list (emptyList()), notes (list->view()) {}

    // Shares `notes` (null means no notes). The list it replaces is kept until
    // releaseRetired(), so that freeing a large list does not fall into the refresh.
    void share (SharedNoteListPtr shared)
    {
        retired = std::move (list);
        retiredWritable = std::move (writable);
        list = shared != nullptr ? std::move (shared) : emptyList();
        notes = list->view();
        maskStale = true;
        ++generation;
    }

    // Frees the list the last share() replaced (the roll's timer calls it).
    void releaseRetired() noexcept
    {
        retired.reset();
        retiredWritable.reset();
    }

    NoteView get() const noexcept { return notes; }
    // Changes with every share() and edit(): equal values mean the same unchanged notes, as long
    // as the notes are not the private copy edit() made (they may change in place).
    std::uint64_t getGeneration() const noexcept { return generation; }
    bool isPrivateCopy() const noexcept { return writable != nullptr; }
    // The shared note at position i; null while reads see the private copy made by edit().
    NotePtr sharedAt (size_t i) const
    {
        return writable == nullptr && i < list->size() ? list->pointer (i) : nullptr;
    }
    operator NoteView() const noexcept { return notes; }

    size_t size() const noexcept { return notes.size(); }
    bool empty() const noexcept { return notes.empty(); }
    const_iterator begin() const noexcept { return notes.begin(); }
    const_iterator end() const noexcept { return notes.end(); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator (notes.end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator (notes.begin()); }
    const NoteData& operator[] (size_t i) const noexcept { return notes[i]; }
    const NoteData& front() const noexcept { return notes.front(); }
    const NoteData& back() const noexcept { return notes.back(); }

    // The position of the first note with the id, or -1; the note itself, or null.
    int position (int id) const;
    const NoteData* find (int id) const
    {
        const int i = position (id);
        return i >= 0 ? &notes[static_cast<size_t> (i)] : nullptr;
    }

    NoteList& edit()
    {
        if (writable == nullptr)
        {
            writable = std::make_unique<NoteList> (notes.toList());
            notes = *writable;
        }
        maskStale = true;
        ++generation;
        return *writable;
    }

    const std::bitset<128>& usedPitches() const
    {
        if (maskStale)
        {
            mask = computeUsedPitches (notes);
            maskStale = false;
        }
        return mask;
    }

    static std::bitset<128> computeUsedPitches (NoteView notes);

private:
    static SharedNoteListPtr emptyList()
    {
        static const auto empty = std::make_shared<const SharedNoteList>();
        return empty;
    }

    SharedNoteListPtr list;
    std::unique_ptr<NoteList> writable;  // a private copy made by edit(), read in place of `list`
    NoteView notes;                      // what the reads see: `list` or `writable`
    SharedNoteListPtr retired;
    std::unique_ptr<NoteList> retiredWritable;
    mutable std::bitset<128> mask;
    mutable bool maskStale = true;
    std::uint64_t generation = 0;
    mutable std::unordered_map<int, std::uint32_t> positions;  // first position of each id
    mutable std::uint64_t positionsGeneration = 0;             // the version `positions` is of
    mutable bool positionsValid = false;
    mutable int scansOfGeneration = 0;
    mutable std::uint64_t scannedGeneration = 0;
};

// The roll's usedPitchMask: reads like a bitset, derived from the note cache.
class UsedPitchMask
{
public:
    explicit UsedPitchMask (const NoteCache& c) : cache (c) {}
    const std::bitset<128>& bits() const { return cache.usedPitches(); }
    bool test (size_t pitch) const { return bits().test (pitch); }
    size_t count() const { return bits().count(); }
    bool operator== (const std::bitset<128>& other) const { return bits() == other; }

private:
    const NoteCache& cache;
};

} // namespace tq

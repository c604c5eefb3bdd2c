#pragma once

// The roll's copy of the notes: the sequence's published note list, shared rather than
// copied, so that taking a new version costs no copy of the notes. Reads like a const vector;
// edit() gives a private, writable copy (made once per version) for code that changes cached
// notes in place.
//
// The mask of used pitches is derived from the list on first read after a change: a bit for
// the rounded note number, the rounded exact pitch and the rounded pitch of every pitch point
// of every note, clamped to 0..127.

#include "model/NoteData.h"

#include <bitset>
#include <memory>

namespace tq
{

class NoteCache
{
public:
    using const_iterator = NoteList::const_iterator;
    using value_type = NoteData;

    NoteCache() : list (emptyList()) {}

    // Shares `notes` (null means no notes). The list it replaces is kept until
    // releaseRetired(), so that freeing a large list does not fall into the refresh.
    void share (std::shared_ptr<const NoteList> notes)
    {
        retired = std::move (list);
        list = notes != nullptr ? std::move (notes) : emptyList();
        writable.reset();
        maskStale = true;
    }

    // Frees the list the last share() replaced (the roll's timer calls it).
    void releaseRetired() noexcept { retired.reset(); }

    const NoteList& get() const noexcept { return *list; }
    operator const NoteList&() const noexcept { return *list; }

    size_t size() const noexcept { return list->size(); }
    bool empty() const noexcept { return list->empty(); }
    const_iterator begin() const noexcept { return list->begin(); }
    const_iterator end() const noexcept { return list->end(); }
    NoteList::const_reverse_iterator rbegin() const noexcept { return list->rbegin(); }
    NoteList::const_reverse_iterator rend() const noexcept { return list->rend(); }
    const NoteData& operator[] (size_t i) const noexcept { return (*list)[i]; }
    const NoteData& front() const noexcept { return list->front(); }
    const NoteData& back() const noexcept { return list->back(); }
    const NoteData* data() const noexcept { return list->data(); }

    NoteList& edit()
    {
        if (writable == nullptr)
        {
            writable = std::make_shared<NoteList> (*list);
            list = writable;
        }
        maskStale = true;
        return *writable;
    }

    const std::bitset<128>& usedPitches() const
    {
        if (maskStale)
        {
            mask = computeUsedPitches (*list);
            maskStale = false;
        }
        return mask;
    }

    static std::bitset<128> computeUsedPitches (const NoteList& notes);

private:
    static std::shared_ptr<const NoteList> emptyList()
    {
        static const auto empty = std::make_shared<const NoteList>();
        return empty;
    }

    std::shared_ptr<const NoteList> list;
    std::shared_ptr<NoteList> writable;
    std::shared_ptr<const NoteList> retired;
    mutable std::bitset<128> mask;
    mutable bool maskStale = true;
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

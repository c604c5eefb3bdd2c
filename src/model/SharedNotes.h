#pragma once

// Notes held by shared ownership. A stored note never changes once it is shared: a list that
// needs a different note holds a new one, so lists taken at different times (published
// snapshots, undo entries, the roll's copy) share every note that did not change.
//
// NoteView reads either a contiguous array of notes or an array of shared notes through one
// interface, so that code reading notes takes both without copying.

#include "model/NoteData.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace tq
{

using NotePtr = std::shared_ptr<const NoteData>;

// Shared lists hold their notes in chunks of this many (the last one may hold fewer), so that
// lists taken one edit apart share all chunks but the edited ones.
constexpr std::size_t kNoteChunkShift = 6;
constexpr std::size_t kNoteChunkSize = std::size_t { 1 } << kNoteChunkShift;
using NoteChunk = std::vector<NotePtr>;
using NoteChunkPtr = std::shared_ptr<const NoteChunk>;

// Iterates the notes of a list by position through the list's operator[]; valid while the
// list object lives.
template <typename List>
class IndexedNoteIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = NoteData;
    using difference_type = std::ptrdiff_t;
    using pointer = const NoteData*;
    using reference = const NoteData&;

    IndexedNoteIterator() noexcept = default;
    IndexedNoteIterator(const List* l, std::size_t i) noexcept : list(l), index(i) {}

    reference operator*() const noexcept { return (*list)[index]; }
    pointer operator->() const noexcept { return &(*list)[index]; }
    reference operator[](difference_type k) const noexcept { return (*list)[index + static_cast<std::size_t>(k)]; }
    IndexedNoteIterator& operator++() noexcept { ++index; return *this; }
    IndexedNoteIterator operator++(int) noexcept { auto c = *this; ++index; return c; }
    IndexedNoteIterator& operator--() noexcept { --index; return *this; }
    IndexedNoteIterator operator--(int) noexcept { auto c = *this; --index; return c; }
    IndexedNoteIterator& operator+=(difference_type k) noexcept { index += static_cast<std::size_t>(k); return *this; }
    IndexedNoteIterator& operator-=(difference_type k) noexcept { index -= static_cast<std::size_t>(k); return *this; }
    IndexedNoteIterator operator+(difference_type k) const noexcept { auto c = *this; return c += k; }
    IndexedNoteIterator operator-(difference_type k) const noexcept { auto c = *this; return c -= k; }
    difference_type operator-(const IndexedNoteIterator& o) const noexcept
    {
        return static_cast<difference_type>(index) - static_cast<difference_type>(o.index);
    }
    bool operator==(const IndexedNoteIterator& o) const noexcept { return index == o.index; }
    bool operator!=(const IndexedNoteIterator& o) const noexcept { return index != o.index; }
    bool operator<(const IndexedNoteIterator& o) const noexcept { return index < o.index; }

private:
    const List* list = nullptr;
    std::size_t index = 0;
};

// A read-only view of notes; valid while the viewed storage lives and does not change.
class NoteView
{
public:
    using const_iterator = IndexedNoteIterator<NoteView>;
    using value_type = NoteData;

    NoteView() noexcept = default;
    NoteView(const NoteList& list) noexcept : values(list.data()), count(list.size()) {}  // NOLINT: implicit
    NoteView(const NoteData* notes, std::size_t n) noexcept : values(notes), count(n) {}
    NoteView(const NoteData* const* notes, std::size_t n) noexcept : pointers(notes), count(n) {}
    NoteView(const NotePtr* notes, std::size_t n) noexcept : shared(notes), count(n) {}
    NoteView(const NoteChunkPtr* noteChunks, std::size_t n) noexcept : chunks(noteChunks), count(n) {}

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const NoteData& operator[](std::size_t i) const noexcept
    {
        if (values != nullptr)
            return values[i];
        if (pointers != nullptr)
            return *pointers[i];
        if (chunks != nullptr)
            return *(*chunks[i >> kNoteChunkShift])[i & (kNoteChunkSize - 1)];
        return *shared[i];
    }
    const NoteData& front() const noexcept { return (*this)[0]; }
    const NoteData& back() const noexcept { return (*this)[count - 1]; }
    // Iterators refer to this view object: keep it alive while iterating.
    const_iterator begin() const noexcept { return { this, 0 }; }
    const_iterator end() const noexcept { return { this, count }; }

    // The viewed storage: equal for two views of the same list.
    const void* storage() const noexcept
    {
        if (values != nullptr)
            return values;
        if (pointers != nullptr)
            return pointers;
        return chunks != nullptr ? static_cast<const void*>(chunks) : static_cast<const void*>(shared);
    }

    NoteList toList() const;

private:
    const NoteData* values = nullptr;
    const NoteData* const* pointers = nullptr;
    const NotePtr* shared = nullptr;
    const NoteChunkPtr* chunks = nullptr;
    std::size_t count = 0;
};

// An immutable list of shared notes; reads like a const vector of notes.
class SharedNoteList
{
public:
    using const_iterator = IndexedNoteIterator<SharedNoteList>;
    using value_type = NoteData;

    SharedNoteList() = default;
    // `chunks` full but the last, holding `count` notes.
    SharedNoteList(std::vector<NoteChunkPtr> chunks, std::size_t count) noexcept
        : noteChunks(std::move(chunks)), count(count)
    {
    }
    // Copies every note into a new shared note.
    explicit SharedNoteList(const NoteList& notes);

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const NotePtr& pointer(std::size_t i) const noexcept
    {
        return (*noteChunks[i >> kNoteChunkShift])[i & (kNoteChunkSize - 1)];
    }
    const NoteData& operator[](std::size_t i) const noexcept { return *pointer(i); }
    const NoteData& front() const noexcept { return *pointer(0); }
    const NoteData& back() const noexcept { return *pointer(count - 1); }
    NoteView view() const noexcept { return { noteChunks.data(), count }; }
    operator NoteView() const noexcept { return view(); }  // NOLINT: implicit
    const_iterator begin() const noexcept { return { this, 0 }; }
    const_iterator end() const noexcept { return { this, count }; }

    const std::vector<NoteChunkPtr>& chunks() const noexcept { return noteChunks; }

    // A deep copy as plain values.
    NoteList toList() const;

private:
    std::vector<NoteChunkPtr> noteChunks;
    std::size_t count = 0;
};

using SharedNoteListPtr = std::shared_ptr<const SharedNoteList>;

}  // namespace tq

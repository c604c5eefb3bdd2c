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

// A read-only view of notes; valid while the viewed storage lives and does not change.
class NoteView
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = NoteData;
        using difference_type = std::ptrdiff_t;
        using pointer = const NoteData*;
        using reference = const NoteData&;

        const_iterator() noexcept = default;
        const_iterator(const NoteData* v, const NoteData* const* p, const NotePtr* s, std::size_t i) noexcept
            : values(v), pointers(p), shared(s), index(i)
        {
        }

        reference operator*() const noexcept { return at(index); }
        pointer operator->() const noexcept { return &at(index); }
        reference operator[](difference_type k) const noexcept { return at(index + static_cast<std::size_t>(k)); }
        const_iterator& operator++() noexcept { ++index; return *this; }
        const_iterator operator++(int) noexcept { auto c = *this; ++index; return c; }
        const_iterator& operator--() noexcept { --index; return *this; }
        const_iterator operator--(int) noexcept { auto c = *this; --index; return c; }
        const_iterator& operator+=(difference_type k) noexcept { index += static_cast<std::size_t>(k); return *this; }
        const_iterator& operator-=(difference_type k) noexcept { index -= static_cast<std::size_t>(k); return *this; }
        const_iterator operator+(difference_type k) const noexcept { auto c = *this; return c += k; }
        const_iterator operator-(difference_type k) const noexcept { auto c = *this; return c -= k; }
        difference_type operator-(const const_iterator& o) const noexcept
        {
            return static_cast<difference_type>(index) - static_cast<difference_type>(o.index);
        }
        bool operator==(const const_iterator& o) const noexcept { return index == o.index; }
        bool operator!=(const const_iterator& o) const noexcept { return index != o.index; }
        bool operator<(const const_iterator& o) const noexcept { return index < o.index; }

    private:
        reference at(std::size_t i) const noexcept
        {
            return values != nullptr ? values[i] : (pointers != nullptr ? *pointers[i] : *shared[i]);
        }

        const NoteData* values = nullptr;
        const NoteData* const* pointers = nullptr;
        const NotePtr* shared = nullptr;
        std::size_t index = 0;
    };
    using value_type = NoteData;

    NoteView() noexcept = default;
    NoteView(const NoteList& list) noexcept : values(list.data()), count(list.size()) {}  // NOLINT: implicit
    NoteView(const NoteData* notes, std::size_t n) noexcept : values(notes), count(n) {}
    NoteView(const NoteData* const* notes, std::size_t n) noexcept : pointers(notes), count(n) {}
    NoteView(const NotePtr* notes, std::size_t n) noexcept : shared(notes), count(n) {}

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const NoteData& operator[](std::size_t i) const noexcept
    {
        return values != nullptr ? values[i] : (pointers != nullptr ? *pointers[i] : *shared[i]);
    }
    const NoteData& front() const noexcept { return (*this)[0]; }
    const NoteData& back() const noexcept { return (*this)[count - 1]; }
    const_iterator begin() const noexcept { return { values, pointers, shared, 0 }; }
    const_iterator end() const noexcept { return { values, pointers, shared, count }; }

    // The viewed storage: equal for two views of the same list.
    const void* storage() const noexcept
    {
        if (values != nullptr)
            return values;
        return pointers != nullptr ? static_cast<const void*>(pointers) : static_cast<const void*>(shared);
    }

    NoteList toList() const;

private:
    const NoteData* values = nullptr;
    const NoteData* const* pointers = nullptr;
    const NotePtr* shared = nullptr;
    std::size_t count = 0;
};

// An immutable list of shared notes; reads like a const vector of notes.
class SharedNoteList
{
public:
    using const_iterator = NoteView::const_iterator;
    using value_type = NoteData;

    SharedNoteList() = default;
    explicit SharedNoteList(std::vector<NotePtr> notes) noexcept : items(std::move(notes)) {}
    // Copies every note into a new shared note.
    explicit SharedNoteList(const NoteList& notes);

    std::size_t size() const noexcept { return items.size(); }
    bool empty() const noexcept { return items.empty(); }
    const NoteData& operator[](std::size_t i) const noexcept { return *items[i]; }
    const NoteData& front() const noexcept { return *items.front(); }
    const NoteData& back() const noexcept { return *items.back(); }
    NoteView view() const noexcept { return { items.data(), items.size() }; }
    operator NoteView() const noexcept { return view(); }  // NOLINT: implicit
    const_iterator begin() const noexcept { return { nullptr, nullptr, items.data(), 0 }; }
    const_iterator end() const noexcept { return { nullptr, nullptr, items.data(), items.size() }; }

    const NotePtr& pointer(std::size_t i) const noexcept { return items[i]; }
    const std::vector<NotePtr>& pointers() const noexcept { return items; }

    // A deep copy as plain values.
    NoteList toList() const;

private:
    std::vector<NotePtr> items;
};

using SharedNoteListPtr = std::shared_ptr<const SharedNoteList>;

}  // namespace tq

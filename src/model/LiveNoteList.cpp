#include "model/LiveNoteList.h"

namespace tq
{


NoteList NoteView::toList() const
{
    NoteList out;
    out.reserve(count);
    for (const auto& n : *this)
        out.push_back(n);
    return out;
}

SharedNoteList::SharedNoteList(const NoteList& notes)
{
    items.reserve(notes.size());
    for (const auto& n : notes)
        items.push_back(std::make_shared<const NoteData>(n));
}

NoteList SharedNoteList::toList() const
{
    return view().toList();
}

NoteData& LiveNoteList::edit(std::size_t i)
{
    changed = true;
    if (stamps[i] != epoch)
    {
        items[i] = std::make_shared<NoteData>(*items[i]);
        stamps[i] = epoch;
    }
    // Every slot stamped with the current epoch holds a note made here as non-const and
    // not shared since.
    return const_cast<NoteData&>(*items[i]);
}

void LiveNoteList::push_back(NoteData note)
{
    items.push_back(std::make_shared<NoteData>(std::move(note)));
    stamps.push_back(epoch);
    changed = true;
}

void LiveNoteList::reserve(std::size_t n)
{
    items.reserve(n);
    stamps.reserve(n);
}

void LiveNoteList::clear() noexcept
{
    if (!items.empty())
        changed = true;
    items.clear();
    stamps.clear();
}

void LiveNoteList::assign(const NoteList& notes)
{
    items.clear();
    stamps.clear();
    reserve(notes.size());
    for (const auto& n : notes)
        push_back(n);
    changed = true;
    replaced = true;
}

void LiveNoteList::assign(const SharedNoteListPtr& notes)
{
    items.clear();
    stamps.clear();
    if (notes != nullptr)
    {
        items = notes->pointers();
        stamps.assign(items.size(), 0);
    }
    changed = true;
    replaced = true;
}

SharedNoteListPtr LiveNoteList::share()
{
    ++epoch;
    return std::make_shared<const SharedNoteList>(items);
}

std::vector<char> LiveNoteList::changeFlags() const
{
    std::vector<char> flags(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        flags[i] = stamps[i] >= publishEpoch ? 1 : 0;
    return flags;
}

void LiveNoteList::markPublished() noexcept
{
    publishEpoch = epoch;
    changed = false;
    replaced = false;
}

NoteList LiveNoteList::toList() const
{
    return view().toList();
}

}  // namespace tq

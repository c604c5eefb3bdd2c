#pragma once

// Lookup tables over one playback note list, so that a block's work does not grow with the
// number of notes outside it: notes by start, notes by id, and a scratch list for results.
// Built (and allocating) when the list changes; every query is allocation-free.

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

namespace tq
{

class PlaybackNoteIndex
{
public:
    // Indexes `notes`. Must run again after every change of the list.
    void rebuild(const NoteList& notes);
    void clear() noexcept;

    // Whether the index was built from this list (same storage and size).
    bool covers(const NoteList& notes) const noexcept
    {
        return built && notes.data() == source && notes.size() == count;
    }

    // List index of the first note with this id, or -1.
    int findById(std::int32_t id) const noexcept;

    // List indices, ascending, of the notes with a <= start < b. The result stays valid
    // until the next query.
    int collectStartingIn(double a, double b) noexcept;

    // List indices, ascending, of the notes with start <= x < end.
    int collectSpanning(double x) noexcept;

    const int* results() const noexcept { return scratch.data(); }

    static double noteEnd(const NoteData& n) noexcept { return n.endOverride > 0.0 ? n.endOverride : n.start + n.len; }

private:
    struct ByStart
    {
        double start;
        double end;
        int index;
    };
    struct ById
    {
        std::int32_t id;
        int index;
    };

    int finish(int n) noexcept;

    std::vector<ByStart> byStart;
    std::vector<double> maxEndUpTo;  // largest end among byStart[0..i]
    std::vector<ById> byId;
    std::vector<int> scratch;
    const NoteData* source = nullptr;
    size_t count = 0;
    bool built = false;
};

}  // namespace tq

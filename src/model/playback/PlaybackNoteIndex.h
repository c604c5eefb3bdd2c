#pragma once

// Lookup tables over one playback note list, so that a block's work does not grow with the
// number of notes outside it: notes by start, notes by id, and a scratch list for results.
// Built (and allocating) when the list changes; every query is allocation-free.
//
// A built index may be handed to another thread with its list: building never happens
// there, and the queries write only the scratch list, which belongs to the one thread that
// queries.

#include "model/SharedNotes.h"

#include <cstdint>
#include <vector>

namespace tq
{

class PlaybackNoteIndex
{
public:
    // Indexes `notes`. Must run again after every change of the list.
    void rebuild(NoteView notes);
    void clear() noexcept;

    // Indexes `notes` from `previous`, the index of an earlier list. `oldToNew` gives for each
    // entry of the earlier list its position in `notes`, or -1 when it is gone; kept entries
    // keep their order. `added` lists, ascending, the positions of `notes` that are new.
    void rebuildFrom(const PlaybackNoteIndex& previous, NoteView notes, const std::vector<int>& oldToNew,
                     const std::vector<int>& added);

    // Whether the index was built from this list (same storage and size).
    bool covers(NoteView notes) const noexcept
    {
        return built && notes.storage() == source && notes.size() == count;
    }

    // List index of the first note with this id, or -1.
    int findById(std::int32_t id) const noexcept;

    // List indices, ascending, of the notes with a <= start < b. The result stays valid
    // until the next query.
    int collectStartingIn(double a, double b) const noexcept;

    // List indices, ascending, of the notes with start <= x < end. The work grows with the
    // number of such notes (and the log of the list's size), not with the notes before x.
    int collectSpanning(double x) const noexcept;

    // List indices, ascending, of the notes with start < b that last past a by their times or
    // by their lengths (whichever ends later): every note that start and length place inside
    // [a, b) is among them. The work grows with the number found.
    int collectReaching(double a, double b) const noexcept;

    const int* results() const noexcept { return scratch.data(); }

    // Bit c set when a note of the list has its own output channel c (1 to 15).
    std::uint32_t ownChannels() const noexcept { return ownChannelBits; }

    static double noteEnd(const NoteData& n) noexcept { return n.endOverride > 0.0 ? n.endOverride : n.start + n.len; }

private:
    struct ByStart
    {
        double start;
        double end;
        double reach;  // the later of end and start + len
        int index;
    };
    struct ById
    {
        std::int32_t id;
        int index;
    };

    static ByStart entryOf(const NoteData& n, int index) noexcept;
    // Collects the entries before `stop` with reach past x that pass `keep`.
    template <typename Keep>
    int collectFromTree(size_t stop, double x, Keep&& keep) const noexcept;
    int finish(int n) const noexcept;
    void fillEndTree();
    void setSource(NoteView notes);

    std::vector<ByStart> byStart;
    // Largest reach per node of a complete binary tree over byStart (root 1, leaves from
    // leafBase on), so a search skips every run of notes that have all ended.
    std::vector<double> endTree;
    size_t leafBase = 1;
    std::vector<ById> byId;
    mutable std::vector<int> scratch;
    const void* source = nullptr;
    size_t count = 0;
    std::uint32_t ownChannelBits = 0;
    bool built = false;
};

}  // namespace tq

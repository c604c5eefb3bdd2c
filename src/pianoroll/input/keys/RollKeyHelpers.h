#pragma once

// Small helpers the roll's keyboard commands share with the selection operations.

#include "model/NoteSequence.h"
#include "ui/RollUtilities.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tq
{

// A copy of the sequence's lane with the id, if there is one.
inline std::optional<CCAutomationLane> readLane (const NoteSequence& sequence, int laneId)
{
    for (auto& lane : sequence.getCCLanes())
        if (lane.id == laneId)
            return lane;
    return std::nullopt;
}

// Adds copies of the notes moved by `offset` beats in one update (each passed through `adjust`
// first when given); their ids become the selection and the first one the focused note.
inline void addShiftedCopies (NoteSequence& sequence, const std::vector<NoteData>& notes, double offset,
                              const std::function<void (NoteData& copy, const NoteData& source)>& adjust,
                              std::set<int>& selection, int& focused)
{
    selection.clear();
    focused = -1;
    SequenceEditScope scope (sequence);
    for (const auto& source : notes)
    {
        NoteData copy = source;
        copy.start += offset;
        if (adjust)
            adjust (copy, source);
        const int id = sequence.addNoteCopy (copy);
        selection.insert (id);
        if (focused < 0)
            focused = id;
    }
}

// The end of a preview panel on notes: `restore` writes the saved curves back; on Apply the
// previewed notes come back after one undo step, so that undo returns to the saved state.
template <typename Backup, typename Restore>
void finishNotePreview (NoteSequence& sequence, const Backup& backup, bool cancel, Restore&& restore)
{
    std::vector<NoteData> results;
    if (! cancel)
        for (const auto& entry : backup)
            if (const auto* n = sequence.findNote (entry.first))
                results.push_back (*n);
    {
        SequenceEditScope scope (sequence);
        for (const auto& [id, saved] : backup)
            restore (id, saved);
    }
    if (results.empty())
        return;
    sequence.pushUndo();
    SequenceEditScope scope (sequence);
    for (const auto& n : results)
        sequence.replaceNote (n.id, n);
}

} // namespace tq

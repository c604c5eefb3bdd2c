#include "model/NoteSequence.h"

#include <algorithm>

namespace tq
{

void NoteSequence::removeCCLane(int laneId)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto before = ccLanes.size();
    ccLanes.erase(std::remove_if(ccLanes.begin(), ccLanes.end(),
                                 [laneId](const CCAutomationLane& l) { return l.id == laneId; }),
                  ccLanes.end());
    if (ccLanes.size() != before)
        publishLanesLocked();
}

void NoteSequence::copyNotesInto(NoteList& out) const
{
    std::lock_guard<std::mutex> lock(mutex);
    out = notes;
}

std::shared_ptr<const NoteList> NoteSequence::shareNotes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto snapshot = currentNotesSnapshot;
    if (snapshot != nullptr && updateDepth <= 0 && ! commitPending
        && snapshot->revision == revision.load(std::memory_order_relaxed))
        return std::shared_ptr<const NoteList>(snapshot, &snapshot->notes);
    return std::make_shared<const NoteList>(notes);
}

void NoteSequence::copyCCLanesInto(CCLaneList& out) const
{
    std::lock_guard<std::mutex> lock(mutex);
    out = ccLanes;
}

}  // namespace tq

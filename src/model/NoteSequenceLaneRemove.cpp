/*
 * Removes the lane with the given id under the lock and publishes the lanes only when the count
 * shows that one went away.
 */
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

}  // namespace tq

/*
 * Hands out the working notes and lanes, as copies or as a shared list, and removes lanes by id,
 * with the mutex held throughout. Copies belong to the caller, while a shared list is one that
 * later edits do not write into.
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

void NoteSequence::copyNotesInto(NoteList& out) const
{
    std::lock_guard<std::mutex> lock(mutex);
    out.resize(notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        out[i] = notes[i];
}

SharedNoteListPtr NoteSequence::shareNotes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return shareNotesLocked();
}

SharedNoteListPtr NoteSequence::shareNotesLocked()
{
    // With nothing changed since the last publication, the snapshot's list already holds the
    // current notes.
    if (!notes.changedSincePublish() && currentNotesSnapshot != nullptr)
        return currentNotesSnapshot->playback->source;
    return notes.share();
}

void NoteSequence::copyCCLanesInto(CCLaneList& out) const
{
    std::lock_guard<std::mutex> lock(mutex);
    out = ccLanes;
}

}  // namespace tq

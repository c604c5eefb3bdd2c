// Stored states: named snapshots of the notes and lanes between which the user, a host
// parameter or the playlist switches. The list is immutable and shared; every change
// builds a new list and swaps the pointer.

#include "model/NoteSequence.h"

#include <algorithm>

namespace tq
{

// Callers pass the number of states already in the list, so the name follows the position and not
// the id: 0 gives "A", 25 gives "Z" and 26 gives "S27". Names may repeat once states have been
// deleted; only the id identifies a state.
std::string NoteSequence::defaultStateName(int index)
{
    if (index >= 0 && index < 26)
        return std::string(1, static_cast<char>('A' + index));
    return "S" + std::to_string(index + 1);
}

// The result points into `list` and lives only as long as that list does. After `states` has been
// replaced, look the id up again instead of keeping the pointer.
const NoteSequence::SequenceState* NoteSequence::findStateLocked(const StateList& list, int id) const noexcept
{
    for (const auto& s : list)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Changes only the writer's fields. The audio side keeps seeing the queued notes until the next
// commitEdit copies the emptied fields into a new snapshot.
void NoteSequence::clearQueueLocked() noexcept
{
    queuedStateNotes.reset();
    queuedPlayback.reset();
    queuedStateId = 0;
}

NoteSequence::StateListPtr NoteSequence::getStates() const
{
    // The lock covers only the copy of the pointer. The list behind it is never modified, so the
    // caller may read it afterwards without the mutex.
    std::lock_guard<std::mutex> lock(mutex);
    return states;
}

int NoteSequence::getCurrentStateId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return currentStateId;
}

int NoteSequence::getQueuedStateId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return queuedStateId;
}

int NoteSequence::getNextStateId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return nextStateId;
}

int NoteSequence::getAutoStateId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return autoStateId;
}

bool NoteSequence::queueState(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto* state = findStateLocked(*states, id);
    if (state == nullptr || state->notes == nullptr)
        return false;
    // Queuing the state that is already current cancels whatever was queued, as there is nothing
    // to switch to.
    if (id == currentStateId)
    {
        clearQueueLocked();
    }
    else
    {
        queuedStateNotes = state->notes;
        // The playback form is built once here, so each later commitEdit only copies the pointer
        // while the state stays queued.
        queuedPlayback = PlaybackListBuilder().build(std::make_shared<const SharedNoteList>(*state->notes), nullptr);
        queuedStateId = id;
    }
    commitEdit();
    return true;
}

void NoteSequence::clearQueuedState()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (queuedStateId == 0 && queuedStateNotes == nullptr)
        return;
    clearQueueLocked();
    commitEdit();
}

bool NoteSequence::applyQueuedState()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (queuedStateId == 0)
        return false;
    // The id is passed by value because switchToState resets queuedStateId on its way. If the
    // switch is refused, the queue stays as it was.
    return switchToState(queuedStateId);
}

// `list` must be a private copy that is not yet installed in `states`. The state gets new note and
// lane lists instead of changes to the old ones, because undo entries and earlier state lists may
// still share those.
void NoteSequence::storeNotesIntoState(StateList& list, int id)
{
    for (auto& s : list)
    {
        if (s.id == id)
        {
            s.notes = std::make_shared<const NoteList>(notes.toList());
            s.ccLanes = std::make_shared<const CCLaneList>(ccLanes);
            return;
        }
    }
}

// Needs the mutex held by the caller. The working notes are first saved, either into the state
// being left or into a new automatic one, then replaced by those of the target and published.
bool NoteSequence::switchToState(int id)
{
    const auto* target = findStateLocked(*states, id);
    if (target == nullptr || target->notes == nullptr)
        return false;

    autoStateId = 0;

    // Id 0 means that the working notes belong to no state. With one state "A" (id 1) and
    // nextStateId 2, switching to 1 first saves them as "B" with id 2, and autoStateId becomes 2.
    if (currentStateId == 0 && !notes.empty())
    {
        // The unsaved notes would be lost: keep them as a new state first.
        if (states->size() >= static_cast<size_t>(kMaxStates))
            return false;
        // The undo entry has to be taken before nextStateId and `states` change, since
        // restoreUndoSnapshot compares ids with the entry's nextStateId.
        pushUndoLocked();
        auto withAuto = std::make_shared<StateList>(*states);
        SequenceState saved;
        saved.id = nextStateId++;
        saved.name = defaultStateName(static_cast<int>(withAuto->size()));
        saved.notes = std::make_shared<const NoteList>(notes.toList());
        saved.ccLanes = std::make_shared<const CCLaneList>(ccLanes);
        saved.userCreated = false;
        withAuto->push_back(std::move(saved));
        autoStateId = withAuto->back().id;
        states = std::move(withAuto);
        if (findStateLocked(*states, id) == nullptr)
            return false;
    }
    else
    {
        pushUndoLocked();
    }

    auto list = std::make_shared<StateList>(*states);
    // When the target is already current nothing is stored, so the switch reloads the stored notes
    // over the edited ones.
    if (currentStateId != 0 && currentStateId != id)
        storeNotesIntoState(*list, currentStateId);

    const auto* newTarget = findStateLocked(*list, id);
    const NoteListPtr targetNotes = newTarget->notes;
    const CCLaneListPtr targetLanes = newTarget->ccLanes;
    states = std::move(list);
    currentStateId = id;
    clearQueueLocked();

    notes.assign(*targetNotes);
    raiseNoteCountersLocked(notes.view());

    // A state stored without lanes leaves the current lanes in place.
    if (targetLanes != nullptr)
    {
        ccLanes = *targetLanes;
        raiseLaneCounterLocked(ccLanes);
        publishLanesLocked();
    }

    commitEdit();
    return true;
}

// Installs the list without a commitEdit, so the published snapshot stays as it is until a later
// edit commits.
void NoteSequence::setStatesFromList(StateList list, int currentId, int nextId)
{
    std::lock_guard<std::mutex> lock(mutex);

    // A damaged or foreign file may hold more states than a sequence keeps.
    if (list.size() > static_cast<size_t>(kMaxStates))
        list.resize(static_cast<size_t>(kMaxStates));

    int largestId = 0;
    for (auto& s : list)
    {
        if (s.notes != nullptr)
        {
            // The stored notes are const and may be shared, so the new ids go into a copy. Fresh
            // ids keep loaded notes apart from those this sequence has already numbered.
            auto fresh = std::make_shared<NoteList>(*s.notes);
            for (auto& n : *fresh)
                n.id = nextNoteId++;
            s.notes = std::move(fresh);
        }
        largestId = std::max(largestId, static_cast<int>(s.id));
    }

    states = std::make_shared<const StateList>(std::move(list));
    currentStateId = findStateLocked(*states, currentId) != nullptr ? currentId : 0;
    // The stored counter is not relied on alone: with nextId 3 and a largest id of 7, the next
    // state gets 8.
    nextStateId = std::max(nextId, largestId + 1);
    clearQueueLocked();
}

void NoteSequence::copyStatesFrom(NoteSequence& other)
{
    if (&other == this)
        return;

    StateListPtr otherStates;
    int otherCurrent = 0;
    int otherNext = 1;
    {
        // The two mutexes are held one after the other and never together, so two sequences
        // copying from each other cannot deadlock.
        std::lock_guard<std::mutex> lock(other.mutex);
        otherStates = other.states;
        otherCurrent = other.currentStateId;
        otherNext = other.nextStateId;
    }

    std::lock_guard<std::mutex> lock(mutex);
    states = otherStates != nullptr ? std::move(otherStates) : std::make_shared<const StateList>();
    currentStateId = otherCurrent;
    nextStateId = otherNext;
    clearQueueLocked();
}

void NoteSequence::restoreUndoSnapshot(const UndoSnapshot& entry)
{
    StateListPtr restored = entry.states != nullptr ? entry.states : std::make_shared<const StateList>();

    // States the user made after the entry was taken took no undo snapshot: keep them.
    std::shared_ptr<StateList> extended;
    for (const auto& s : *states)
    {
        // Ids from entry.nextStateId on were given out after the entry. With an entry value of 3,
        // a user state with id 3 is carried over, while an automatically saved one is dropped with
        // the switch being undone. nextStateId is not rolled back, so ids are not reused.
        if (s.id < entry.nextStateId || !s.userCreated || findStateLocked(*restored, s.id) != nullptr)
            continue;
        if (extended == nullptr)
            extended = std::make_shared<StateList>(*restored);
        if (extended->size() < static_cast<size_t>(kMaxStates))
            extended->push_back(s);
    }
    if (extended != nullptr)
        restored = std::move(extended);

    states = std::move(restored);
    currentStateId = findStateLocked(*states, entry.currentStateId) != nullptr ? entry.currentStateId : 0;
    clearQueueLocked();
}

}  // namespace tq

// Edits of the stored-state list: adding the current notes as a state, deleting a state and
// keeping one state alone. The list is immutable; each edit installs a new one.

#include "model/NoteSequence.h"

#include <algorithm>

namespace tq
{

int NoteSequence::addState(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (states->size() >= static_cast<std::size_t>(kMaxStates))
        return 0;

    auto list = std::make_shared<StateList>(*states);
    SequenceState state;
    state.id = nextStateId++;
    state.name = name.empty() ? defaultStateName(static_cast<int>(list->size())) : name;
    state.notes = std::make_shared<const NoteList>(notes.toList());
    state.ccLanes = std::make_shared<const CCLaneList>(ccLanes);
    state.userCreated = true;
    const int id = state.id;
    list->push_back(std::move(state));
    states = std::move(list);

    currentStateId = id;
    clearQueueLocked();
    commitEdit();
    return id;
}

bool NoteSequence::deleteState(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (findStateLocked(*states, id) == nullptr)
        return false;

    pushUndoLocked();
    auto list = std::make_shared<StateList>();
    for (const auto& s : *states)
        if (s.id != id)
            list->push_back(s);
    states = std::move(list);

    if (currentStateId == id)
        currentStateId = 0;
    if (queuedStateId == id)
        clearQueueLocked();
    commitEdit();
    return true;
}

bool NoteSequence::keepOnlyState(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (findStateLocked(*states, id) == nullptr)
        return false;

    const bool wasCurrent = id == currentStateId;
    if (wasCurrent)
        pushUndoLocked();
    else if (!switchToState(id))
        return false;

    const SequenceState* kept = findStateLocked(*states, id);
    if (kept == nullptr)
        return false;

    auto list = std::make_shared<StateList>();
    list->push_back(*kept);
    if (wasCurrent)
    {
        list->back().notes = std::make_shared<const NoteList>(notes.toList());
        list->back().ccLanes = std::make_shared<const CCLaneList>(ccLanes);
    }
    states = std::move(list);

    // A state queued for the next switch point is gone with the others; the audio side must
    // not switch to its notes any more.
    if (queuedStateId != 0 && queuedStateId != id)
    {
        clearQueueLocked();
        commitEdit();
    }
    return true;
}

}  // namespace tq

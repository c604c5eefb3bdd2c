/*
 * Checks how a NoteSequence edits its list of stored states: adding, deleting and keeping only one
 * of them. Most tests alternate addNote and addState, so that each state captures the notes
 * present at that moment, and then compare ids, names and pitches. Id 0 stands for "no state",
 * both as a failed addState result and as the current or queued id. The tests also watch the
 * revision counter and the undo history, because a refused edit must leave both untouched.
 */
#include "NoteEditsFixtures.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace tq::testing;

std::vector<std::string> stateNames(const NoteSequence& seq)
{
    std::vector<std::string> names;
    for (const auto& s : *seq.getStates())
        names.push_back(s.name);
    return names;
}

std::vector<int> pitchesOf(const NoteList& notes)
{
    std::vector<int> p;
    for (const auto& n : notes)
        p.push_back(n.nn);
    return p;
}

TEST(StateListEdits, AddStateNamesByPositionAndBecomesCurrent)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    seq.addCCLane(7, "Vol");
    // Read after the setup edits, so the check below counts the publication of the first addState
    // alone.
    const auto before = seq.getRevision();

    EXPECT_EQ(seq.addState(""), 1);
    EXPECT_EQ(seq.getCurrentStateId(), 1);
    EXPECT_EQ(seq.getRevision(), before + 1);
    EXPECT_FALSE(seq.canUndo());

    // State 1 was stored before this note and state 2 after it, hence {60} and {60, 62} below:
    // later live edits must not reach a stored state.
    seq.addNote(62, 1, 1);
    EXPECT_EQ(seq.addState(""), 2);
    EXPECT_EQ(seq.addState("Chorus"), 3);
    // The first two names follow the list position, A for index 0 and B for index 1, while
    // "Chorus" is kept as given.
    EXPECT_EQ(stateNames(seq), (std::vector<std::string> { "A", "B", "Chorus" }));
    EXPECT_EQ(seq.getCurrentStateId(), 3);

    const auto& states = *seq.getStates();
    EXPECT_TRUE(states[0].userCreated);
    EXPECT_EQ(pitchesOf(*states[0].notes), (std::vector<int> { 60 }));
    EXPECT_EQ(pitchesOf(*states[1].notes), (std::vector<int> { 60, 62 }));
    ASSERT_NE(states[0].ccLanes, nullptr);
    EXPECT_EQ(states[0].ccLanes->size(), 1u);
}

TEST(StateListEdits, AddStateRefusesANinthState)
{
    NoteSequence seq;
    for (int i = 0; i < NoteSequence::kMaxStates; ++i)
        EXPECT_GT(seq.addState(""), 0);
    const auto states = seq.getStates();
    const auto before = seq.getRevision();
    const int current = seq.getCurrentStateId();

    EXPECT_EQ(seq.addState("late"), 0);

    // Compares the pointers, so the very same list object is demanded; a rebuilt list with equal
    // contents would fail.
    EXPECT_EQ(seq.getStates(), states);
    EXPECT_EQ(seq.getRevision(), before);
    EXPECT_EQ(seq.getCurrentStateId(), current);
    // H is the eighth letter, so the list still ends with the eighth state.
    EXPECT_EQ(stateNames(seq).back(), "H");
}

TEST(StateListEdits, AddStateClearsAQueuedSwitch)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    const int a = seq.addState("");
    seq.addNote(62, 0, 1);
    seq.addState("");
    ASSERT_TRUE(seq.queueState(a));

    seq.addState("");

    // The queue shows in two places, the id here and the notes a snapshot offers; both have to be
    // cleared.
    EXPECT_EQ(seq.getQueuedStateId(), 0);
    auto guard = seq.acquireSnapshot();
    EXPECT_EQ(guard.queuedStateNotes(), nullptr);
}

TEST(StateListEdits, DeleteCurrentStateLeavesNoCurrentAndKeepsNotes)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    const int a = seq.addState("");
    seq.addNote(62, 0, 1);
    const int b = seq.addState("");
    seq.queueState(a);

    // Deleting the current state resets the current id to 0 but leaves the live notes alone.
    EXPECT_TRUE(seq.deleteState(b));
    EXPECT_EQ(seq.getCurrentStateId(), 0);
    EXPECT_EQ(seq.getQueuedStateId(), a);  // another state's queue stays
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 60, 62 }));
    EXPECT_EQ(stateNames(seq), (std::vector<std::string> { "A" }));
    EXPECT_TRUE(seq.canUndo());

    EXPECT_TRUE(seq.deleteState(a));
    EXPECT_EQ(seq.getQueuedStateId(), 0);

    // Each successful delete took its own undo snapshot, so two undos are needed to get back to b
    // as the current state.
    seq.undo();
    seq.undo();
    EXPECT_EQ(stateNames(seq), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(seq.getCurrentStateId(), b);
}

TEST(StateListEdits, DeleteUnknownStateTakesNoUndoSnapshot)
{
    NoteSequence seq;
    seq.addState("");
    EXPECT_FALSE(seq.deleteState(42));
    EXPECT_FALSE(seq.canUndo());
    EXPECT_EQ(seq.getStates()->size(), 1u);
}

TEST(StateListEdits, KeepOnlyCurrentStateStoresLiveNotesAndUndoRestoresOthers)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    seq.addState("");
    const int b = seq.addState("");
    seq.addState("");

    // Make b current, then edit without saving.
    seq.queueState(b);
    ASSERT_TRUE(seq.applyQueuedState());
    ASSERT_EQ(seq.getCurrentStateId(), b);
    seq.addNote(65, 2, 1);
    const auto before = seq.getRevision();

    // b is already current, so no switch happens: the live {60, 65} replace its stored {60}.
    EXPECT_TRUE(seq.keepOnlyState(b));

    EXPECT_EQ(seq.getRevision(), before);  // publishes nothing itself
    const auto states = seq.getStates();
    ASSERT_EQ(states->size(), 1u);
    EXPECT_EQ((*states)[0].id, b);
    EXPECT_EQ(pitchesOf(*(*states)[0].notes), (std::vector<int> { 60, 65 }));
    EXPECT_EQ(seq.getCurrentStateId(), b);

    seq.undo();
    EXPECT_EQ(seq.getStates()->size(), 3u);
    EXPECT_EQ(seq.getCurrentStateId(), b);
}

TEST(StateListEdits, KeepOnlyAnotherStateSwitchesToItFirst)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    const int a = seq.addState("");
    seq.addNote(62, 0, 1);
    const int b = seq.addState("");
    seq.addNote(64, 0, 1);  // unsaved edit of b

    EXPECT_TRUE(seq.keepOnlyState(a));

    EXPECT_EQ(seq.getCurrentStateId(), a);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 60 }));
    ASSERT_EQ(seq.getStates()->size(), 1u);
    EXPECT_EQ(seq.getStates()->front().id, a);

    // One undo reverses the switch and the removal together. The unsaved 64 returns too, so the
    // snapshot has to predate the switch.
    seq.undo();
    ASSERT_EQ(seq.getStates()->size(), 2u);
    EXPECT_EQ(seq.getCurrentStateId(), b);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 60, 62, 64 }));
}

TEST(StateListEdits, KeepOnlyFailsWhenTheSwitchHasNowhereToSaveNotes)
{
    NoteSequence seq;
    NoteSequence::StateList list;
    for (int i = 1; i <= NoteSequence::kMaxStates; ++i)
    {
        NoteSequence::SequenceState s;
        s.id = i;
        s.name = NoteSequence::defaultStateName(i - 1);
        s.notes = std::make_shared<const NoteList>(NoteList(1));
        list.push_back(s);
    }
    seq.setStatesFromList(list, 0, 9);
    seq.addNote(60, 0, 1);
    const auto states = seq.getStates();

    // Two different refusals: state 3 exists, but the full list has no room to store the live note
    // first, and 99 does not exist.
    EXPECT_FALSE(seq.keepOnlyState(3));
    EXPECT_FALSE(seq.keepOnlyState(99));

    EXPECT_EQ(seq.getStates(), states);
    EXPECT_EQ(seq.getCurrentStateId(), 0);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 60 }));
    EXPECT_FALSE(seq.canUndo());
}

TEST(StateListEdits, KeepOnlyDropsAQueuedSwitchToARemovedState)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    const int a = seq.addState("");
    seq.addNote(62, 0, 1);
    const int b = seq.addState("");
    ASSERT_TRUE(seq.queueState(a));
    const auto before = seq.getRevision();

    // With nothing queued the same call published nothing; here the one publication withdraws a's
    // notes from snapshots.
    EXPECT_TRUE(seq.keepOnlyState(b));

    EXPECT_EQ(seq.getQueuedStateId(), 0);
    EXPECT_FALSE(seq.applyQueuedState());
    auto guard = seq.acquireSnapshot();
    EXPECT_EQ(guard.revision(), before + 1);
    EXPECT_EQ(guard.queuedStateNotes(), nullptr);
}

}  // namespace
}  // namespace tq

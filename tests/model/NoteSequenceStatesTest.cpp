/*
 * Checks how a sequence stores alternative note lists as states, switches between them and carries
 * them through queueing, undo and loading. The helpers build states from pitches and read pitches
 * and names back, so the tests compare short lists instead of whole notes. A typical test installs
 * states with setStatesFromList, giving the list, the current id and the next id, then edits the
 * live notes and switches. Id 0 stands for no current or no queued state. Refused operations are
 * checked through the revision counter, which must not move when nothing is published.
 */
#include "model/NoteSequence.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace tq
{
namespace
{

using State = NoteSequence::SequenceState;

// Places one note per pitch on successive beats. Ids start at 100, so { 60, 62 } gets 100 and 101,
// well away from the low ids a new sequence hands out, which makes renumbering visible.
NoteList notesAt(std::vector<int> pitches)
{
    NoteList list;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        NoteData n;
        n.nn = pitches[i];
        n.start = static_cast<double>(i);
        n.id = static_cast<int>(100 + i);
        list.push_back(n);
    }
    return list;
}

// The state gets a note list but no lane list, so switching to it leaves the sequence's controller
// lanes as they are.
State makeState(int id, std::string name, std::vector<int> pitches, bool userCreated = true)
{
    State s;
    s.id = id;
    s.name = std::move(name);
    s.notes = std::make_shared<const NoteList>(notesAt(std::move(pitches)));
    s.userCreated = userCreated;
    return s;
}

std::vector<int> pitchesOf(const NoteList& notes)
{
    std::vector<int> p;
    for (const auto& n : notes)
        p.push_back(n.nn);
    return p;
}

std::vector<std::string> namesOf(const NoteSequence& seq)
{
    std::vector<std::string> names;
    for (const auto& s : *seq.getStates())
        names.push_back(s.name);
    return names;
}

// switchToState is called with the sequence's mutex held by the caller. A std::mutex is not
// recursive, so this helper must not be called from code that already holds it.
bool switchTo(NoteSequence& seq, int id)
{
    std::lock_guard<std::mutex> lock(seq.getMutex());
    return seq.switchToState(id);
}

TEST(NoteSequenceStates, DefaultNames)
{
    struct Case
    {
        int index;
        const char* name;
    };
    // Indexes 0 to 25 map to letters. From 26 on the name is S followed by index + 1, so 26 gives
    // S27; 25 and 26 test both sides of that border.
    for (const auto c : { Case { 0, "A" }, Case { 2, "C" }, Case { 25, "Z" }, Case { 26, "S27" }, Case { 27, "S28" } })
        EXPECT_EQ(NoteSequence::defaultStateName(c.index), c.name) << c.index;
}

TEST(NoteSequenceStates, FreshSequenceHasNoStates)
{
    NoteSequence seq;
    // The list pointer is set even before any state exists, which lets callers such as namesOf
    // dereference it without a null check.
    ASSERT_NE(seq.getStates(), nullptr);
    EXPECT_TRUE(seq.getStates()->empty());
    EXPECT_EQ(seq.getCurrentStateId(), 0);
    EXPECT_EQ(seq.getQueuedStateId(), 0);
    EXPECT_EQ(seq.getNextStateId(), 1);
}

TEST(NoteSequenceStates, SwitchToUnknownOrEmptyStateChangesNothing)
{
    NoteSequence seq;
    // This state is never given a note list, so it exists by id but has nothing to switch to.
    State empty;
    empty.id = 2;
    empty.name = "B";
    seq.setStatesFromList({ makeState(1, "A", { 60 }), empty }, 0, 3);
    seq.addNote(72, 0, 1);
    // Taken after the note is added, so any publish by the two refused switches would show as a
    // difference.
    const auto rev = seq.getRevision();

    EXPECT_FALSE(switchTo(seq, 9));
    EXPECT_FALSE(switchTo(seq, 2));
    EXPECT_EQ(seq.getRevision(), rev);
    EXPECT_EQ(seq.getStates()->size(), 2u);
    EXPECT_FALSE(seq.canUndo());
    EXPECT_EQ(seq.getCurrentStateId(), 0);
}

TEST(NoteSequenceStates, SwitchWithoutCurrentStateKeepsUnsavedNotesAsNewState)
{
    NoteSequence seq;
    // Current id 0 means that the live notes belong to no state. Switching away would lose them,
    // so they have to be saved as an extra state first.
    seq.setStatesFromList({ makeState(1, "A", { 60, 62 }), makeState(2, "B", { 70 }) }, 0, 3);
    seq.addNote(48, 0, 1);
    seq.addNote(50, 1, 1);

    EXPECT_TRUE(switchTo(seq, 1));
    EXPECT_EQ(namesOf(seq), (std::vector<std::string> { "A", "B", "C" }));
    // Keeps the list alive for the reference taken from it on the next line, whatever the sequence
    // publishes later.
    const auto afterSwitch = seq.getStates();
    const auto& c = afterSwitch->at(2);
    // The saved state takes the next id, 3, and the counter moves on to 4. It is marked as not
    // created by the user and is remembered as the automatic state.
    EXPECT_EQ(c.id, 3);
    EXPECT_FALSE(c.userCreated);
    EXPECT_EQ(pitchesOf(*c.notes), (std::vector<int> { 48, 50 }));
    EXPECT_EQ(seq.getAutoStateId(), 3);
    EXPECT_EQ(seq.getNextStateId(), 4);
    EXPECT_EQ(seq.getCurrentStateId(), 1);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 60, 62 }));

    // Exactly one undo step, which removes "C" and brings the old notes back.
    seq.undo();
    EXPECT_FALSE(seq.canUndo());
    EXPECT_EQ(namesOf(seq), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(seq.getCurrentStateId(), 0);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 48, 50 }));

    // Redo brings the switch back, "C" included.
    seq.redo();
    EXPECT_EQ(namesOf(seq), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(seq.getCurrentStateId(), 1);
}

TEST(NoteSequenceStates, SwitchWithoutCurrentStateRefusesWhenEightStatesExist)
{
    NoteSequence seq;
    NoteSequence::StateList eight;
    for (int i = 1; i <= 8; ++i)
        eight.push_back(makeState(i, NoteSequence::defaultStateName(i - 1), { 60 + i }));
    // With eight states there is no room to save the unsaved note 48, so the switch has to be
    // refused rather than drop it.
    seq.setStatesFromList(eight, 0, 9);
    seq.addNote(48, 0, 1);
    const auto statesBefore = seq.getStates();
    const auto rev = seq.getRevision();

    EXPECT_FALSE(switchTo(seq, 3));
    // This compares the shared pointers, so it fails even if an equal list was published in place
    // of the old one.
    EXPECT_EQ(seq.getStates(), statesBefore);
    EXPECT_EQ(seq.getRevision(), rev);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 48 }));
    EXPECT_FALSE(seq.canUndo());
    EXPECT_EQ(seq.getAutoStateId(), 0);
    EXPECT_EQ(seq.getCurrentStateId(), 0);
}

TEST(NoteSequenceStates, SwitchFromCurrentStateSavesNotesBackIntoIt)
{
    NoteSequence seq;
    seq.setStatesFromList({ makeState(1, "A", { 60 }), makeState(2, "B", { 70 }) }, 1, 3);
    // This changes only the live notes. State A still holds pitch 60 until the switch writes 61
    // and 63 back into it.
    seq.setNotes(notesAt({ 61, 63 }));  // edits since A became current

    const auto lanesRev = seq.getCCRevision();
    EXPECT_TRUE(switchTo(seq, 2));
    EXPECT_EQ(seq.getStates()->size(), 2u);
    EXPECT_EQ(seq.getAutoStateId(), 0);
    EXPECT_EQ(pitchesOf(*seq.getStates()->at(0).notes), (std::vector<int> { 61, 63 }));
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 70 }));
    EXPECT_EQ(seq.getCCRevision(), lanesRev);  // B has no lane list: lanes stay

    // Returning to A must load the saved edits, not the pitch 60 it was installed with.
    EXPECT_TRUE(switchTo(seq, 1));
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 61, 63 }));
    EXPECT_EQ(seq.getCurrentStateId(), 1);
}

TEST(NoteSequenceStates, SwitchInstallsStateLanesAndRaisesCounters)
{
    NoteSequence seq;
    State a = makeState(1, "A", {});
    NoteList withIds(1);
    // Loading replaces note id 50, but group 6 stays and makes the next group id 7. Lane id 30
    // likewise makes the next lane id 31.
    withIds[0].id = 50;
    withIds[0].sgrp = 6;
    a.notes = std::make_shared<const NoteList>(withIds);
    CCAutomationLane lane;
    lane.id = 30;
    lane.cc = 7;
    a.ccLanes = std::make_shared<const CCLaneList>(CCLaneList { lane });
    seq.setStatesFromList({ a }, 0, 2);  // the loader gives state notes fresh ids

    const int noteIdInState = seq.getStates()->at(0).notes->at(0).id;
    const auto ccRev = seq.getCCRevision();
    EXPECT_TRUE(switchTo(seq, 1));
    EXPECT_EQ(seq.getNotes()[0].id, noteIdInState);
    EXPECT_EQ(seq.getNextNoteId(), noteIdInState + 1);
    EXPECT_EQ(seq.getNextGroupId(), 7);
    ASSERT_EQ(seq.getCCLanes().size(), 1u);
    EXPECT_EQ(seq.getNextLaneId(), 31);
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);
}

TEST(NoteSequenceStates, QueueTravelsWithTheSnapshot)
{
    NoteSequence seq;
    State empty;
    empty.id = 3;
    seq.setStatesFromList({ makeState(1, "A", { 60 }), makeState(2, "B", { 70, 72 }), empty }, 1, 4);

    // An unknown id and a state without notes are both refused, and the queue stays empty.
    EXPECT_FALSE(seq.queueState(9));
    EXPECT_FALSE(seq.queueState(3));
    EXPECT_EQ(seq.getQueuedStateId(), 0);

    const auto rev = seq.getRevision();
    EXPECT_TRUE(seq.queueState(2));
    EXPECT_EQ(seq.getQueuedStateId(), 2);
    EXPECT_EQ(seq.getRevision(), rev + 1);
    {
        auto snap = seq.acquireSnapshot();
        ASSERT_NE(snap.queuedStateNotes(), nullptr);
        EXPECT_EQ(pitchesOf(*snap.queuedStateNotes()), (std::vector<int> { 70, 72 }));
    }

    // Queueing the current state clears the queue.
    EXPECT_TRUE(seq.queueState(1));
    EXPECT_EQ(seq.getQueuedStateId(), 0);
    EXPECT_EQ(seq.acquireSnapshot().queuedStateNotes(), nullptr);

    // With nothing queued there is nothing to apply, so the call reports false.
    EXPECT_FALSE(seq.applyQueuedState());
    EXPECT_TRUE(seq.queueState(2));
    EXPECT_TRUE(seq.applyQueuedState());
    EXPECT_EQ(seq.getCurrentStateId(), 2);
    EXPECT_EQ(seq.getQueuedStateId(), 0);
    EXPECT_EQ(pitchesOf(seq.getNotes()), (std::vector<int> { 70, 72 }));

    EXPECT_TRUE(seq.queueState(1));
    const auto queuedRev = seq.getRevision();
    seq.clearQueuedState();
    EXPECT_EQ(seq.getQueuedStateId(), 0);
    EXPECT_EQ(seq.getRevision(), queuedRev + 1);
    seq.clearQueuedState();  // nothing queued: nothing published
    EXPECT_EQ(seq.getRevision(), queuedRev + 1);
}

TEST(NoteSequenceStates, SetStatesFromListGivesFreshNoteIdsAndRaisesStateCounter)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    // Id 5 names no state in the list, so the current id falls back to 0. The given counter 2 is
    // too low for the highest id, 7, and is raised to 8.
    seq.setStatesFromList({ makeState(3, "A", { 60, 61 }), makeState(7, "B", { 62 }) }, 5, 2);

    EXPECT_EQ(seq.getNextStateId(), 8);
    EXPECT_EQ(seq.getCurrentStateId(), 0);
    const auto installed = seq.getStates();
    const auto& states = *installed;
    // The live note already took id 1, so the states' three notes are numbered 2, 3 and 4 across
    // the whole list.
    EXPECT_EQ(states[0].notes->at(0).id, 2);
    EXPECT_EQ(states[0].notes->at(1).id, 3);
    EXPECT_EQ(states[1].notes->at(0).id, 4);
    EXPECT_EQ(seq.getNextNoteId(), 5);

    // Here the given counter 20 already lies above the highest state id, so it is kept.
    seq.setStatesFromList({ makeState(3, "A", { 60 }) }, 3, 20);
    EXPECT_EQ(seq.getCurrentStateId(), 3);
    EXPECT_EQ(seq.getNextStateId(), 20);
}

TEST(NoteSequenceStates, SetStatesFromListKeepsAtMostEightStates)
{
    NoteSequence seq;
    NoteSequence::StateList ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(makeState(i, NoteSequence::defaultStateName(i - 1), { 60 }));
    // The current id 10 belongs to one of the two states cut off at the end, so no state is
    // current afterwards.
    seq.setStatesFromList(ten, 10, 11);

    EXPECT_EQ(seq.getStates()->size(), 8u);
    EXPECT_EQ(seq.getStates()->back().id, 8);
    EXPECT_EQ(seq.getCurrentStateId(), 0);
}

TEST(NoteSequenceStates, UndoKeepsUserStatesMadeAfterTheEntry)
{
    NoteSequence seq;
    seq.setStatesFromList({ makeState(1, "A", { 60 }) }, 1, 2);
    seq.pushUndo();
    // States added later take no undo snapshot of their own.
    seq.setStatesFromList({ makeState(1, "A", { 60 }), makeState(2, "B", { 62 }),
                            makeState(3, "C", { 64 }, false) },
                          2, 4);
    seq.undo();

    EXPECT_EQ(namesOf(seq), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(seq.getCurrentStateId(), 1);
    EXPECT_EQ(seq.getNextStateId(), 4);  // never rolled back
}

TEST(NoteSequenceStates, CopyStatesFromSharesTheList)
{
    NoteSequence source;
    source.setStatesFromList({ makeState(4, "A", { 60 }) }, 4, 6);
    NoteSequence target;
    target.setStatesFromList({ makeState(1, "A", { 60 }), makeState(2, "B", { 70 }) }, 1, 3);
    // A queued id refers to the target's old list, so copying has to clear it.
    ASSERT_TRUE(target.queueState(2));
    const auto rev = target.getRevision();

    target.copyStatesFrom(source);
    EXPECT_EQ(target.getStates(), source.getStates());
    EXPECT_EQ(target.getCurrentStateId(), 4);
    EXPECT_EQ(target.getNextStateId(), 6);
    EXPECT_EQ(target.getQueuedStateId(), 0);
    // The copy itself publishes nothing and leaves no undo step.
    EXPECT_EQ(target.getRevision(), rev);
    EXPECT_FALSE(target.canUndo());
}

}  // namespace
}  // namespace tq

// Shared note lists for readers on the message thread.

#include "model/NoteSequence.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(NoteSequenceShare, SharesThePublishedListWithoutCopying)
{
    NoteSequence seq;
    seq.addNote(60, 0.0, 1.0);
    const auto a = seq.shareNotes();
    const auto b = seq.shareNotes();
    // Comparing pointers proves that both calls hand out one list, where equal contents would also
    // pass if a copy were made.
    EXPECT_EQ(a.get(), b.get());
    ASSERT_EQ(a->size(), 1u);

    seq.addNote(62, 1.0, 1.0);
    const auto c = seq.shareNotes();
    EXPECT_NE(c.get(), a.get());
    EXPECT_EQ(a->size(), 1u);  // the earlier list is immutable and still alive
    EXPECT_EQ(c->size(), 2u);
}

TEST(NoteSequenceShare, CopiesTheLiveNotesWhileAnUpdateIsOpen)
{
    NoteSequence seq;
    EXPECT_TRUE(seq.shareNotes()->empty());
    seq.beginUpdate();
    seq.addNote(60, 0.0, 1.0);
    // The bracket is still open, so the note is unpublished. A size of 1 shows that the call reads
    // the live notes instead of the published list.
    EXPECT_EQ(seq.shareNotes()->size(), 1u);
    seq.endUpdate();
    EXPECT_EQ(seq.shareNotes()->size(), 1u);
}

TEST(NoteSequenceShare, CopiesIntoExistingStorage)
{
    NoteSequence seq;
    seq.addNote(60, 0.0, 1.0);
    seq.addCCLane(74, "Slide");
    // Five leftover entries show that the copy replaces old contents: the size ends at 1, not 6.
    NoteList notes(5);
    CCLaneList lanes;
    seq.copyNotesInto(notes);
    seq.copyCCLanesInto(lanes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].nn, 60);
    ASSERT_EQ(lanes.size(), 1u);
    EXPECT_EQ(lanes[0].cc, 74);
}

}  // namespace
}  // namespace tq

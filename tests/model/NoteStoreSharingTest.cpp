// Notes shared between the working list, the published snapshots, the undo history and
// shareNotes(): a list once handed out never changes, and lists taken around a one-note edit
// share every other note.

#include "model/NoteSequence.h"
#include "model/playback/PlaybackList.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

NoteList plainNotes(int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
    {
        NoteData n;
        n.nn = 40 + i % 40;
        n.start = i * 0.5;
        n.vel = 100;
        if (i % 7 == 0)
        {
            n.chop = true;
            n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
        }
        notes.push_back(n);
    }
    return notes;
}

// Positions at which the two lists hold different note objects.
std::vector<size_t> differingNotes(const SharedNoteList& a, const SharedNoteList& b)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a.pointer(i) != b.pointer(i))
            out.push_back(i);
    return out;
}

TEST(NoteStoreSharing, OneNoteEditSharesEveryOtherNoteAndChunk)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(1000));
    const auto before = seq.shareNotes();
    const int id = (*before)[500].id;

    seq.pushUndo();
    seq.setNoteVelocity(id, 7);
    const auto after = seq.shareNotes();

    ASSERT_EQ(after->size(), before->size());
    EXPECT_EQ(differingNotes(*before, *after), std::vector<size_t>{ 500 });
    EXPECT_EQ((*before)[500].vel, 100);
    EXPECT_EQ((*after)[500].vel, 7);

    size_t sharedChunks = 0;
    for (size_t c = 0; c < after->chunks().size(); ++c)
        sharedChunks += after->chunks()[c] == before->chunks()[c] ? 1 : 0;
    EXPECT_EQ(sharedChunks, after->chunks().size() - 1);

    // The snapshot and the undo entry hold the same lists.
    EXPECT_EQ(&seq.acquireSnapshot().notes(), after.get());
    seq.undo();
    EXPECT_EQ(differingNotes(*before, *seq.shareNotes()), std::vector<size_t>{});
}

TEST(NoteStoreSharing, ListsHandedOutNeverChange)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(100));
    const int id = seq.getNotes()[10].id;

    const auto published = seq.shareNotes();
    seq.beginUpdate();
    seq.setNoteVelocity(id, 20);
    // Inside the bracket nothing is published: sharing hands out the working notes.
    const auto mid = seq.shareNotes();
    seq.pushUndo();
    seq.setNoteVelocity(id, 30);
    if (NoteData* n = seq.findNote(id))
        n->nn = 12;
    seq.endUpdate();

    EXPECT_EQ((*published)[10].vel, 100);
    EXPECT_EQ((*mid)[10].vel, 20);
    EXPECT_EQ((*mid)[10].nn, 50);
    const auto snapshot = seq.acquireSnapshot();
    EXPECT_EQ(snapshot.notes()[10].vel, 30);
    EXPECT_EQ(snapshot.notes()[10].nn, 12);

    // Undo goes back to the notes as they were when the entry was taken, inside the bracket.
    seq.undo();
    EXPECT_EQ(seq.getNotes()[10].vel, 20);
    EXPECT_EQ((*published)[10].vel, 100);
}

TEST(NoteStoreSharing, UnchangedChoppedNotesKeepTheirPlaybackPieces)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(50));
    const auto first = seq.acquireSnapshot().playback().pieces;
    ASSERT_FALSE(first.empty());
    seq.setNoteVelocity(seq.getNotes()[0].id, 5);  // a chopped note
    const auto second = seq.acquireSnapshot().playback().pieces;
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first[0], second[0]);
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
}

TEST(NoteStoreSharing, RemovedAndAddedNotesKeepTheIndexInStep)
{
    NoteSequence seq;
    seq.setNotes(plainNotes(300));
    const auto ids = seq.getNotes();
    seq.removeNoteById(ids[3].id);
    seq.removeNoteById(ids[200].id);
    seq.addNote(70, 1.25, 0.5);

    const auto snapshot = seq.acquireSnapshot();
    const PlaybackList& list = snapshot.playback();
    PlaybackNoteIndex fresh;
    fresh.rebuild(list.view());
    for (double a = 0.0; a < 160.0; a += 3.7)
    {
        const int n = list.index.collectStartingIn(a, a + 5.0);
        const std::vector<int> got(list.index.results(), list.index.results() + n);
        const int m = fresh.collectStartingIn(a, a + 5.0);
        EXPECT_EQ(got, std::vector<int>(fresh.results(), fresh.results() + m)) << a;
    }
    for (size_t i = 0; i < list.notes.size(); ++i)
        EXPECT_EQ(list.index.findById(list.notes[i]->id), fresh.findById(list.notes[i]->id));
}

}  // namespace
}  // namespace tq

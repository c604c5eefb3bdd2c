// Finding notes by id in the store: the right note after removals, replacements, undo, shared
// installs and duplicate ids, and a batch of edits of every note reading each note a few times.

#include "model/NoteEditsFixtures.h"
#include "model/NoteSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq
{
namespace
{

using testing::noteWith;

NoteList notesAt(int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(noteWith(40 + i % 40, i * 0.25, 1.0));
    return notes;
}

// The velocity of the note with the id; -1 when none has it.
int velocityOf(const NoteSequence& seq, int id)
{
    const auto notes = seq.getNotes();
    const auto it = std::find_if(notes.begin(), notes.end(), [id](const NoteData& n) { return n.id == id; });
    return it != notes.end() ? it->vel : -1;
}

TEST(NoteLookup, EditsByIdReachTheirNoteThroughEveryChangeOfTheList)
{
    NoteSequence seq;
    seq.setNotes(notesAt(200));
    auto ids = seq.getNotes();
    const int a = ids[10].id, b = ids[150].id, gone = ids[20].id;

    seq.setNoteVelocity(a, 11);
    EXPECT_EQ(velocityOf(seq, a), 11);

    seq.removeNoteById(gone);
    seq.setNoteVelocity(b, 12);  // its slot moved down by one
    EXPECT_EQ(velocityOf(seq, b), 12);
    seq.setNoteVelocity(gone, 13);  // unknown now: nothing
    EXPECT_EQ(velocityOf(seq, gone), -1);

    const int added = seq.addNote(70, 90.0, 1.0);
    seq.setNoteVelocity(added, 14);
    EXPECT_EQ(velocityOf(seq, added), 14);

    seq.pushUndo();
    seq.setNoteVelocity(a, 15);
    seq.undo();
    seq.setNoteVelocity(b, 16);  // the list was replaced by the undo entry
    EXPECT_EQ(velocityOf(seq, a), 11);
    EXPECT_EQ(velocityOf(seq, b), 16);

    // notes installed with other ids in the same places
    auto shared = seq.shareNotes();
    NoteList renumbered = shared->toList();
    for (auto& n : renumbered)
        n.id += 1000;
    seq.setNotesKeepingIds(renumbered);
    seq.setNoteVelocity(a, 17);  // the old id is gone
    seq.setNoteVelocity(a + 1000, 18);
    EXPECT_EQ(velocityOf(seq, a + 1000), 18);
    EXPECT_EQ(velocityOf(seq, a), -1);

    // with an id twice, the first note of it
    NoteList twice = notesAt(3);
    for (auto& n : twice)
        n.id = 7;
    seq.setNotesKeepingIds(twice);
    seq.setNoteVelocity(7, 19);
    const auto now = seq.getNotes();
    EXPECT_EQ(now[0].vel, 19);
    EXPECT_EQ(now[1].vel, 100);
    EXPECT_EQ(now[2].vel, 100);
}

TEST(NoteLookup, ABatchOfEditsOfEveryNoteReadsEachNoteAFewTimes)
{
    for (const int count : { 300, 3000 })
    {
        SCOPED_TRACE(count);
        NoteSequence seq;
        seq.setNotes(notesAt(count));
        const auto notes = seq.getNotes();
        const auto reads = seq.getNoteLookupReads();
        const auto revision = seq.getRevision();
        seq.pushUndo();
        seq.beginUpdate();
        for (const auto& n : notes)
            seq.setNotePitchAndStartById(n.id, n.nn + 1, n.start + 1.0);
        seq.endUpdate();
        EXPECT_EQ(seq.getRevision(), revision + 1);
        EXPECT_LE(seq.getNoteLookupReads() - reads, static_cast<std::uint64_t>(5 * count));
        const auto moved = seq.getNotes();
        for (size_t i = 0; i < moved.size(); ++i)
        {
            EXPECT_EQ(moved[i].nn, notes[i].nn + 1);
            EXPECT_DOUBLE_EQ(moved[i].start, notes[i].start + 1.0);
        }
    }
}

}  // namespace
}  // namespace tq

// Reverting the newest undo entry by its identity: the notes, lanes and groove values come back
// as undo brings them, but no redo entry is left; an entry that is no longer the newest is not
// touched.

#include "model/NoteSequence.h"

#include <gtest/gtest.h>

namespace tq
{

TEST (UndoRevert, TheOwnEntryGoesBackWithoutARedo)
{
    NoteSequence seq;
    seq.addNote (60, 0.0, 1.0);
    seq.pushUndo();
    const auto id = seq.getNewestUndoId();
    ASSERT_NE (id, 0u);
    NoteSequence::GrooveValues groove;
    groove.active = true;
    groove.swing = 0.4f;
    seq.setGrooveValues (groove);
    seq.addNote (64, 1.0, 1.0);

    EXPECT_TRUE (seq.revertUndo (id));
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_FALSE (seq.getGrooveValues().active);
    EXPECT_EQ (seq.getUndoDepth(), 0);
    EXPECT_FALSE (seq.canRedo());
    EXPECT_FALSE (seq.revertUndo (id)) << "gone with the revert";
}

TEST (UndoRevert, AnEntryNoLongerNewestIsLeftAlone)
{
    NoteSequence seq;
    seq.pushUndo();
    const auto mine = seq.getNewestUndoId();
    seq.addNote (60, 0.0, 1.0);
    seq.pushUndo();
    EXPECT_NE (seq.getNewestUndoId(), mine) << "every step has its own identity";
    seq.addNote (64, 1.0, 1.0);

    EXPECT_FALSE (seq.revertUndo (mine));
    EXPECT_FALSE (seq.revertUndo (0));
    EXPECT_EQ (seq.getNumNotes(), 2);
    EXPECT_EQ (seq.getUndoDepth(), 2);

    // Undone and redone, the entry is a new one.
    seq.undo();
    seq.redo();
    EXPECT_FALSE (seq.revertUndo (mine));
    NoteSequence empty;
    EXPECT_EQ (empty.getNewestUndoId(), 0u);
}

} // namespace tq

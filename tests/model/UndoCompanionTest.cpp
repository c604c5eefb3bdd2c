// An undo step that carries state kept outside the sequence: undo and redo restore it with the
// notes, each direction keeping a record of what it replaced, and the restore runs unlocked.

#include "model/NoteSequence.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq
{
namespace
{

// The outside state: one number, restored through the record.
struct Outside
{
    NoteSequence* sequence = nullptr;
    double value = 0.0;
    int notesSeenOnRestore = -1;
};

class NumberRecord : public NoteSequence::UndoCompanion
{
public:
    NumberRecord (Outside& o) : outside (o), value (o.value) {}
    std::shared_ptr<const UndoCompanion> captureCurrent() const override { return std::make_shared<NumberRecord> (outside); }
    void restore() const override
    {
        outside.value = value;
        outside.notesSeenOnRestore = outside.sequence->getNumNotes();  // the sequence is unlocked by now
    }

private:
    Outside& outside;
    double value;
};

NoteData noteAt (double start)
{
    NoteData n;
    n.nn = 60;
    n.start = start;
    n.len = 1.0;
    return n;
}

TEST (UndoCompanion, UndoAndRedoRestoreTheOutsideStateWithTheNotes)
{
    NoteSequence seq;
    Outside outside { &seq, 16.0 };
    seq.addNoteCopy (noteAt (0.0));

    seq.pushUndo (std::make_shared<NumberRecord> (outside));
    seq.addNoteCopy (noteAt (4.0));
    outside.value = 8.0;

    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_DOUBLE_EQ (outside.value, 16.0);
    EXPECT_EQ (outside.notesSeenOnRestore, 1);

    seq.redo();
    EXPECT_EQ (seq.getNumNotes(), 2);
    EXPECT_DOUBLE_EQ (outside.value, 8.0);

    seq.undo();
    EXPECT_DOUBLE_EQ (outside.value, 16.0);
}

TEST (UndoCompanion, PlainStepsLeaveTheOutsideStateAlone)
{
    NoteSequence seq;
    Outside outside { &seq, 3.0 };
    seq.pushUndo (std::make_shared<NumberRecord> (outside));
    seq.addNoteCopy (noteAt (0.0));
    outside.value = 5.0;
    seq.pushUndo();
    seq.addNoteCopy (noteAt (1.0));
    outside.value = 7.0;

    seq.undo();  // the plain step
    EXPECT_DOUBLE_EQ (outside.value, 7.0);
    EXPECT_EQ (outside.notesSeenOnRestore, -1);
    seq.undo();  // the step with the record
    EXPECT_DOUBLE_EQ (outside.value, 3.0);
    seq.redo();
    EXPECT_DOUBLE_EQ (outside.value, 7.0);  // what the record step replaced
    EXPECT_EQ (seq.getNumNotes(), 1);
}

} // namespace
} // namespace tq

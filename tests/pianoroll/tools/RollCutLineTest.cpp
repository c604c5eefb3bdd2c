// The Cut tool's line: where notes are split, the right piece's rebase, deleting one side with
// the group clean-up, the Pencil's next length, and the release's length rule.

#include "pianoroll/input/drag/RollReleaseFixture.h"

#include <algorithm>

namespace tq::test
{
namespace
{

class RollCutLineTest : public RollReleaseTest
{
protected:
    // A vertical line through the note at beat b, a row above and below it.
    void cutAt (int id, double beat, int mode)
    {
        const auto n = cached (id);
        const float x = roll->beatToX (beat), y = roll->noteNumberToY (n.nn);
        roll->cutNotesAlongLine (x, y - roll->getRowHeight(), x, y + 2.0f * roll->getRowHeight(), mode);
    }
    std::vector<NoteData> notesByStart() const
    {
        auto notes = seq.getNotes();
        std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
        return notes;
    }
};

TEST_F (RollCutLineTest, AVerticalLineThroughABarMakesTwoNotesOrKeepsOneSide)
{
    struct Case { int mode; std::vector<std::pair<double, double>> left; };
    for (const auto& c : { Case { 0, { { 0.0, 1.0 }, { 1.0, 1.0 } } }, Case { 1, { { 1.0, 1.0 } } },
                           Case { 2, { { 0.0, 1.0 } } } })
    {
        seq.clear();
        seq.clearHistory();
        const int id = addNote (60, 0.0, 2.0);
        cutAt (id, 1.0, c.mode);
        const auto notes = notesByStart();
        ASSERT_EQ (notes.size(), c.left.size()) << c.mode;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_NEAR (notes[i].start, c.left[i].first, 1.0e-6) << c.mode;
            EXPECT_NEAR (notes[i].len, c.left[i].second, 1.0e-6) << c.mode;
            EXPECT_EQ (notes[i].nn, 60);
        }
        EXPECT_EQ (undoDepth(), 1) << c.mode;
        seq.undo();
        ASSERT_EQ (seq.getNotes().size(), 1u);
        EXPECT_DOUBLE_EQ (seq.getNotes()[0].len, 2.0);
    }
}

TEST_F (RollCutLineTest, ALineMissingTheBentCurveDoesNotCut)
{
    // the curve climbs to +6 at once: the base row is empty in the middle
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 6.0 }, { 1.0, 6.0 } }));
    cutAt (id, 2.0, 0);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (undoDepth(), 0);

    // the same line moved up onto the curve cuts
    const float x = roll->beatToX (2.0), y = roll->noteNumberToY (66);
    roll->cutNotesAlongLine (x, y - 4.0f, x, y + roll->getRowHeight() + 4.0f, 0);
    EXPECT_EQ (seq.getNumNotes(), 2);
}

TEST_F (RollCutLineTest, TheRightPieceTakesItsWholeSemitones)
{
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 1.0, 4.8 } }));
    const auto before = cached (id);
    const double soundingAt3 = before.nn + before.getPitchOffsetAtTime (3.0);
    // the line crosses the curve where it is 2.4 semitones up
    const float x = roll->beatToX (2.0), y = roll->pitchToY (62.4) + roll->getRowHeight() / 2.0f;
    roll->cutNotesAlongLine (x, y - 6.0f, x, y + 6.0f, 0);
    const auto notes = notesByStart();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_EQ (notes[1].nn, 62);
    EXPECT_NEAR (notes[1].nn + notes[1].getPitchOffsetAtTime (3.0), soundingAt3, 1.0e-6);
}

TEST_F (RollCutLineTest, DeletingAPieceUngroupsALastPartner)
{
    auto a = makeNote (60, 0.0, 2.0);
    a.sgrp = 7;
    auto b = makeNote (64, 4.0, 2.0);
    b.sgrp = 7;
    const int ia = add (a);
    const int ib = add (b);
    roll->selectedNoteIds = { ia };
    roll->focusedNoteId = ia;
    cutAt (ia, 1.0, 1);
    ASSERT_EQ (seq.getNumNotes(), 2);
    for (const auto& n : seq.getNotes())
        EXPECT_EQ (n.sgrp, 0) << n.id;
    EXPECT_NE (seq.findNote (ib), nullptr);
}

TEST_F (RollCutLineTest, TheLeftPieceGivesThePencilsNextLength)
{
    const int id = addNote (60, 0.0, 2.0);
    roll->setNewNoteLength (4.0);
    cutAt (id, 0.5, 0);
    EXPECT_DOUBLE_EQ (roll->getNewNoteLength(), 0.5);
}

TEST_F (RollCutLineTest, CutsNearAnEndAndShortLinesDoNothing)
{
    const int id = addNote (60, 0.0, 2.0);
    cutAt (id, 0.005, 0);
    EXPECT_EQ (seq.getNumNotes(), 1);
    // the release: a line of 5 px or less is not a cut
    const float x = roll->beatToX (1.0), y = roll->noteNumberToY (60);
    roll->cutDragActive = true;
    roll->boxes.cut = { x, y, x, y + 5.0f };
    releaseHere ({ x, y + 5.0f });
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (undoDepth(), 0);
    EXPECT_FALSE (roll->cutDragActive);
    // a longer one with Ctrl keeps the left piece
    roll->cutDragActive = true;
    roll->boxes.cut = { x, y - 4.0f, x, y + roll->getRowHeight() + 4.0f };
    releaseHere ({ x, y + 20.0f }, kCtrl);
    ASSERT_EQ (seq.getNumNotes(), 1);
    EXPECT_NEAR (seq.getNotes()[0].len, 1.0, 1.0e-6);
    EXPECT_EQ (undoDepth(), 1);
}

} // namespace
} // namespace tq::test

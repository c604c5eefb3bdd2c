// A resize drag of the LFO generator's note while the generator is open: the generator's saved
// points and stretch follow the new length, so the stretch stays on its beats.

#include "pianoroll/input/drag/RollDragFixture.h"

namespace tq::test
{

class RollLfoResizeDragTest : public RollDragTest
{
};

TEST_F (RollLfoResizeDragTest, EndResizeRescalesTheOpenGeneratorsStretch)
{
    auto note = makeNote (60, 0.0, 2.0);
    note.PP.resize (4);
    const double times[] = { 0.0, 0.25, 0.5, 0.75 };  // no point at the end edge
    for (size_t i = 0; i < 4; ++i)
    {
        note.PP[i].t = times[i];
    }
    const int id = seq.addNoteCopy (note);
    roll->refreshNoteCache();
    roll->openLfoGenerator (id, 1, 2);
    auto* dialog = roll->editDialogs.lfoDialog.get();
    ASSERT_NE (dialog, nullptr);
    press ({ roll->beatToX (2.0) - 1.0f, roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f });
    ASSERT_TRUE (roll->pencilPress.noteResize.active) << "the press took the end edge";
    dragTo (by (from, 2.0, 0.0));
    ASSERT_DOUBLE_EQ (cached (id).len, 4.0);

    const auto& view = roll->pointMarks.lfoGenerator;
    ASSERT_EQ (view.points.size(), 4u);
    EXPECT_NEAR (view.points[1].t * 4.0, 0.5, 1e-9) << "beat 0.5 as before";
    EXPECT_NEAR (view.points[2].t * 4.0, 1.0, 1e-9) << "beat 1 as before";
    EXPECT_NEAR (std::get<0> (roll->lfoGen.span), 0.125, 1e-9);
    EXPECT_NEAR (std::get<1> (roll->lfoGen.span), 0.25, 1e-9);
    EXPECT_NEAR (dialog->t0, 0.125, 1e-9);
    EXPECT_NEAR (dialog->t1, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ (dialog->noteBeats, 4.0);
    const auto live = cached (id).PP;
    ASSERT_GE (live.size(), 4u);
    EXPECT_NEAR (live[1].t, 0.125, 1e-9) << "the live stretch starts where the saved one does";
    dialog->onCancel();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

} // namespace tq::test

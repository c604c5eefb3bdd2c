// The Detuned Unison rail on a real roll: the pulled depth with and without Ctrl, the voice
// limits, rail edits, and apply and cancel against the note, its selection and the undo lists.

#include "RollWarpToolsFixture.h"

#include "support/PointBuilders.h"

namespace tq::test
{
namespace
{

constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;

using testing::pitchPoint;

// Runs the Detuned Unison tool through its stages: startOnNote arms it, pull sets the depth and
// previews the voices, endPull lets go but leaves the tool armed. After that a test edits the
// voices or the envelope, then applies or cancels.
class RollQuickDetuneTest : public RollWarpToolsTest
{
protected:
    // The note has pitch 60 and covers beats 1 to 3. The undo depth is read after adding it and
    // before the tool starts, so comparisons with depthBefore count only the tool's own steps.
    int startOnNote()
    {
        const int id = add (makeNote (60, 1.0, 2.0));
        roll->selectedNoteIds = { id };
        depthBefore = seq.getUndoDepth();
        EXPECT_TRUE (roll->commandHooks.startQuickDetune (1, at (2.0, 60.5)));
        return id;
    }
    // The pitch is where the pointer is, not how far it moved. Depth is counted from the note's
    // pitch 60, not from the press at 60.5.
    void pull (double pitch, int mods = 0)
    {
        EXPECT_TRUE (tools().detuneDragHint (pointer (at (2.0, pitch), buttons (mods))));
    }
    // The release point at 63.0 has no effect on the depth; the last pull decides it. That is why
    // a pull to 60.1 still cancels although the button goes up at 63.0.
    void endPull() { tools().detuneMouseUp (pointer (at (2.0, 63.0))); }
    std::vector<NoteData> notes() const { return seq.getNotes(); }
    int depthBefore = 0;
};

TEST_F (RollQuickDetuneTest, PulledDepthRoundsToHalvesUnlessCtrlAndStopsAtTwelve)
{
    struct Case { double pitch; int mods; double depth; };
    // 60.74 is 0.74 above the note, nearer to 0.5 than to 1.0, and Ctrl keeps the 0.74. 75.0 would
    // be 15 but stops at 12. 59.0 gives 1.0, since pulling down counts the same as up.
    for (const auto c : { Case { 60.74, 0, 0.5 }, Case { 60.74, kCtrl, 0.74 }, Case { 75.0, 0, 12.0 }, Case { 59.0, 0, 1.0 } })
    {
        // Each case needs its own single note, with nothing left from the one before.
        seq.clear();
        seq.clearHistory();
        startOnNote();
        pull (c.pitch, c.mods);
        // The tolerance is for the Ctrl case, where the depth comes unrounded from a pixel
        // position.
        EXPECT_NEAR (tools().getDetune().depth, c.depth, 0.02) << c.pitch;
        EXPECT_EQ (notes().size(), 3u);
        EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
        tools().cancelQuickDetune();
    }
}

TEST_F (RollQuickDetuneTest, VoicesStayBetweenTwoAndNine)
{
    startOnNote();
    pull (61.0);
    endPull();
    // From three voices, six presses reach 9. The other four change nothing but still return true,
    // so the key doesn't pass on to the roll.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (key (juce::KeyPress::upKey));
    EXPECT_EQ (tools().getDetune().voices, 9);
    EXPECT_EQ (notes().size(), 9u);
    EXPECT_FALSE (tools().detuneWheel (pointer ({ 900.0f, 560.0f }), -1.0f));  // away from the rail
    // The rail's rectangles are read after a paint, which lays them out.
    paintSlot (PaintSlot::quickDetune);
    const auto rail = tools().getDetune().railRect;
    // Going from 9 to 2 takes seven steps; the last three are absorbed at the limit.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (tools().detuneWheel (pointer (rail.getCentre()), -1.0f));
    EXPECT_EQ (tools().getDetune().voices, 2);
    EXPECT_EQ (notes().size(), 2u);
    const auto plus = tools().getDetune().plusRect;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (tools().detuneMouseDown (pointer (plus.getCentre())));
    EXPECT_EQ (tools().getDetune().voices, 9);
    EXPECT_FALSE (tools().detuneKeyPressed (juce::KeyPress ('q')));  // other keys are not the rail's
    tools().cancelQuickDetune();
}

// The envelope starts with its two end points. A press on empty rail adds a point and holds it, so
// the next drag moves that same point.
TEST_F (RollQuickDetuneTest, RailPointsAddDragAndRefuseDeletingTheEnds)
{
    startOnNote();
    pull (61.0);
    endPull();
    paintSlot (PaintSlot::quickDetune);
    const auto rail = tools().getDetune().railRect;
    // Height on the rail is the value p, counted up from the bottom, so a quarter of the way up
    // gives about 0.25. The horizontal place is t.
    const juce::Point<float> mid (rail.getX() + rail.getWidth() * 0.5f, rail.getBottom() - rail.getHeight() * 0.25f);
    EXPECT_TRUE (tools().detuneMouseDown (pointer (mid)));
    ASSERT_EQ (tools().getDetune().envelope.size(), 3u);
    EXPECT_NEAR (tools().getDetune().envelope[1].p, 0.25, 0.06);
    // dragged past its neighbour it stops 0.005 short
    tools().detuneDragHint (pointer ({ rail.getRight() + 50.0f, rail.getY() }));
    // The last point sits at t 1.0, so this one stops at 0.995 and the points stay in order. The
    // pointer at the rail's top edge gives p 1.0.
    EXPECT_NEAR (tools().getDetune().envelope[1].t, 0.995, 1e-9);
    EXPECT_NEAR (tools().getDetune().envelope[1].p, 1.0, 1e-9);
    tools().detuneMouseUp (pointer (mid));
    // The point has moved, so a new paint is needed before pointPositions can be used for hit
    // positions.
    paintSlot (PaintSlot::quickDetune);
    // Alt on the first point: refused; on the interior one: deleted
    const auto first = tools().getDetune().pointPositions.front();
    // The refused deletion still returns true: the rail has taken the press, and it must not reach
    // the roll underneath.
    EXPECT_TRUE (tools().detuneMouseDown (pointer (first, buttons (kAlt))));
    EXPECT_EQ (tools().getDetune().envelope.size(), 3u);
    paintSlot (PaintSlot::quickDetune);
    const auto inner = tools().getDetune().pointPositions[1];
    // The right button deletes a point too, and only the interior one goes, which leaves the two
    // ends.
    EXPECT_TRUE (tools().detuneMouseDown (pointer (inner, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier))));
    EXPECT_EQ (tools().getDetune().envelope.size(), 2u);
    tools().cancelQuickDetune();
}

TEST_F (RollQuickDetuneTest, CancelRestoresTheNoteAndItsSelectionAndLeavesNoHistory)
{
    const int id = startOnNote();
    const auto before = seq.getNotes();
    pull (61.5);
    endPull();
    // Changing the voice count after the pull gives cancel more than the first preview to take
    // back.
    key (juce::KeyPress::upKey);
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (tools().isDetuneArmed());
    const auto after = seq.getNotes();
    ASSERT_EQ (after.size(), 1u);
    // The same id must come back, not just an equal note, because the selection and focus refer to
    // notes by id.
    EXPECT_EQ (after[0].id, id);
    EXPECT_EQ (after[0].nn, 60);
    EXPECT_EQ (after[0].start, 1.0);
    EXPECT_EQ (after[0].len, 2.0);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { id }));
    EXPECT_EQ (roll->focusedNoteId, id);
    // The cancelled voices must not be reachable through redo either.
    EXPECT_FALSE (seq.canRedo());
    EXPECT_EQ (seq.getUndoDepth(), depthBefore);
    EXPECT_TRUE (roll->status.modeHint.isEmpty());
    // undo and redo after the cancel change nothing
    const auto same = [&]
    {
        const auto now = seq.getNotes();
        ASSERT_EQ (now.size(), 1u);
        EXPECT_EQ (now[0].id, id);
        EXPECT_EQ (now[0].start, 1.0);
        EXPECT_EQ (now[0].len, 2.0);
    };
    seq.undo();
    same();
    seq.redo();
    same();
}

TEST_F (RollQuickDetuneTest, ApplyKeepsTheVoicesAsOneUndoStep)
{
    const int id = startOnNote();
    pull (61.0);
    endPull();
    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    EXPECT_FALSE (tools().isDetuneArmed());
    EXPECT_EQ (notes().size(), 3u);
    EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
    // Start, pull and apply together cost one step, and the single undo below brings the original
    // note back under its old id.
    EXPECT_EQ (seq.getUndoDepth(), depthBefore + 1);
    // Applying stores the voice count and the spread in the shared settings.
    EXPECT_EQ (AppSettings::getInstance().quickDetuneVoices, 3);
    EXPECT_DOUBLE_EQ (AppSettings::getInstance().quickDetuneSpread, 1.0);
    seq.undo();
    const auto back = seq.getNotes();
    ASSERT_EQ (back.size(), 1u);
    EXPECT_EQ (back[0].id, id);
}

TEST_F (RollQuickDetuneTest, ATinyPullCancelsAndABentNoteNeverStarts)
{
    const int id = startOnNote();
    // 0.1 rounds to a depth of 0 in half steps, so letting go ends the tool instead of leaving it
    // armed.
    pull (60.1);
    endPull();
    EXPECT_FALSE (tools().isDetuneArmed());
    EXPECT_EQ (notes().size(), 1u);
    EXPECT_EQ (notes()[0].id, id);

    seq.clear();
    // This note's curve rises two semitones. The start is refused with false, and nothing is
    // armed.
    const int bent = add (curve (60, 0.0, 1.0, { pitchPoint (0.0, 0.0), pitchPoint (1.0, 2.0) }));
    roll->selectedNoteIds = { bent };
    EXPECT_FALSE (roll->commandHooks.startQuickDetune (1, at (0.5, 61.0)));
    roll->selectedNoteIds = { id, bent };
    EXPECT_FALSE (roll->commandHooks.startQuickDetune (5, at (0.5, 61.0)));
    EXPECT_FALSE (tools().isDetuneArmed());
}

TEST_F (RollQuickDetuneTest, PullingTheBoxHandleThroughTheRollSpreadsTheNote)
{
    roll->setTool (kToolHighlight);
    const int id = add (makeNote (60, 1.0, 2.0));
    roll->selectedNoteIds = { id };
    const auto b = roll->getSelectionBounds();
    const float rh = roll->getRowHeight();
    // The handle is 0.15 of a row below the top edge of the box's highest row. The scroll position
    // is subtracted to turn a row number into a place on the screen.
    const float top = static_cast<float> (roll->headerHeight)
                      + static_cast<float> (roll->pitchToRow (b.highPitch) - roll->getScrollRows()) * rh + 0.15f * rh;
    const juce::Point<float> handle ((roll->beatToX (b.startBeat) + roll->beatToX (b.endBeat)) / 2.0f, top);
    press (handle);
    ASSERT_TRUE (tools().isDetuneArmed());
    EXPECT_EQ (roll->status.modeHint, "Pull for spread  |  wheel: voices  |  Ctrl: free cents");
    dragTo ({ handle.x, at (2.0, 61.5).y });
    // 1.5 can be compared exactly because the depth has been rounded to halves.
    EXPECT_DOUBLE_EQ (tools().getDetune().depth, 1.5);
    release ({ handle.x, at (2.0, 61.5).y });
    // Letting go ends only the pull. The preview waits, still armed, for Enter.
    EXPECT_TRUE (tools().getDetune().armed);
    EXPECT_FALSE (tools().getDetune().pulling);
    EXPECT_EQ (notes().size(), 3u);
    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    EXPECT_FALSE (tools().isDetuneArmed());
    EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
}

TEST_F (RollQuickDetuneTest, UndoAndRedoWaitWhileTheVoicesPreview)
{
    // Pushed before startOnNote reads the depth, so it is part of depthBefore. Without it an undo
    // might do nothing simply because the list was empty.
    seq.pushUndo();  // an earlier edit to undo
    startOnNote();
    pull (61.5);
    endPull();
    const auto preview = seq.getNotes();
    ASSERT_EQ (preview.size(), 3u);
    // Adding 32 to an ASCII capital gives the small letter: 'Z' is 90 and 'z' is 122.
    for (const auto& [code, mods] : { std::pair { 'Z', kCtrl }, std::pair { 'Z', kCtrl | juce::ModifierKeys::shiftModifier },
                                      std::pair { 'Y', kCtrl } })
    {
        EXPECT_TRUE (key (code, mods, static_cast<juce::juce_wchar> (code + 32)));
        EXPECT_TRUE (tools().isDetuneArmed());
        EXPECT_EQ (seq.getNotes().size(), 3u);
        // The extra step belongs to the preview. If undo took it while the tool is armed, cancel
        // and apply would no longer match the history.
        EXPECT_EQ (seq.getUndoDepth(), depthBefore + 1);
        EXPECT_FALSE (seq.canRedo());
    }
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (seq.getNotes().size(), 1u);
    EXPECT_EQ (seq.getUndoDepth(), depthBefore);
    // The key is handled again after the cancel, but there is nothing to redo, so the note stays
    // single.
    EXPECT_TRUE (key ('Y', kCtrl, 'y'));
    EXPECT_EQ (seq.getNotes().size(), 1u);
}

TEST_F (RollQuickDetuneTest, APressOutsideTheRailAppliesAndGoesOn)
{
    startOnNote();
    pull (61.0);
    endPull();
    paintSlot (PaintSlot::quickDetune);
    // False hands the press on to the roll, yet the voices are applied first. This differs from
    // the wheel away from the rail, which leaves the tool armed.
    EXPECT_FALSE (tools().detuneMouseDown (pointer ({ 900.0f, 560.0f })));
    EXPECT_FALSE (tools().isDetuneArmed());
    EXPECT_EQ (notes().size(), 3u);
}

} // namespace
} // namespace tq::test

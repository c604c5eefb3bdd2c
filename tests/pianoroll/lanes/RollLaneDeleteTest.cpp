// Delete with the EXPRESSION panel open acts on what was chosen last: the notes of a marquee
// made after a lane point was picked, the lane points picked after the notes; never a point of
// a note that is no longer selected. Driven through the roll's own mouse and key handlers.

#include "pianoroll/core/RollPaintAt.h"
#include "pianoroll/input/press/RollPressFixture.h"

namespace tq::test
{
namespace
{

class RollLaneDeleteTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->zoomX = 2.0f;
        roll->setTool (kToolSelect);
        roll->setExpressionPanelOpen (true);
        roll->expressionLaneTab = kExpressionPressure;
        roll->expr.snapOn = false;
        auto bass = makeNote (70, 0.0, 4.0);
        bass.PressP = { { 0.0, 0.2 }, { 0.5, 0.6 }, { 0.88, 0.0 }, { 1.0, 0.4 } };
        bassId = add (std::move (bass));
        otherId = add (makeNote (74, 5.0, 1.0));
        paintWholeRoll (*roll);
    }

    juce::MouseEvent event (juce::Point<float> at, int mods) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, Mods (mods),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(),
                                 juce::Time (downMs + stepMs), downAt, juce::Time (downMs), 1, false);
    }
    void down (juce::Point<float> at)
    {
        downMs += 1000;
        stepMs = 0;
        downAt = at;
        roll->mouseDown (event (at, kLeft));
    }
    void dragTo (juce::Point<float> at)
    {
        stepMs += 10;
        roll->mouseDrag (event (at, kLeft));
    }
    void up (juce::Point<float> at)
    {
        stepMs += 10;
        roll->mouseUp (event (at, 0));
        paintWholeRoll (*roll);
    }
    void click (juce::Point<float> at)
    {
        down (at);
        up (at);
    }
    // A marquee on the note grid around the beats and the rows.
    void marquee (double fromBeat, double toBeat, int topRow, int bottomRow)
    {
        const juce::Point<float> a (roll->beatToX (fromBeat), roll->noteNumberToY (topRow) + 1.0f);
        const juce::Point<float> b (roll->beatToX (toBeat), roll->noteNumberToY (bottomRow) + roll->getRowHeight() - 1.0f);
        ASSERT_LT (b.y, roll->getExpressionLaneArea().getY()) << "the rows lie above the panel";
        down (a);
        for (int i = 1; i <= 8; ++i)
            dragTo (a + (b - a) * (static_cast<float> (i) / 8.0f));
        up (b);
    }
    juce::Point<float> pressurePoint (int id, double t, double v)
    {
        const auto n = cached (id);
        const float x0 = roll->beatToX (n.start), x1 = roll->beatToX (n.start + n.len);
        return { x0 + static_cast<float> (t) * (x1 - x0), PianoRollEditor::expressionValueToY (v, roll->getExpressionLaneArea()) };
    }
    void pressDelete() { EXPECT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey))); }
    size_t bassPoints() { return seq.findNote (bassId)->PressP.size(); }
    bool stored (int id) { return seq.findNote (id) != nullptr; }

    int bassId = -1, otherId = -1;
    juce::int64 downMs = 100000, stepMs = 0;
    juce::Point<float> downAt;
};

TEST_F (RollLaneDeleteTest, NotesChosenByAMarqueeAfterAPointAreWhatDeleteRemoves)
{
    marquee (0.2, 4.5, 71, 69);  // the bass alone
    ASSERT_EQ (roll->selectedNoteIds, std::set<int> { bassId });
    click (pressurePoint (bassId, 0.88, 0.0));
    ASSERT_TRUE (roll->expr.exprPointSelection.has (bassId, 2));

    marquee (4.5, 6.5, 76, 72);  // now the other note alone
    ASSERT_EQ (roll->selectedNoteIds, std::set<int> { otherId });
    pressDelete();
    EXPECT_FALSE (stored (otherId)) << "the marqueed note goes";
    EXPECT_TRUE (stored (bassId));
    EXPECT_EQ (bassPoints(), 4u) << "the bass keeps its pressure points";
}

TEST_F (RollLaneDeleteTest, APointChosenAfterTheNotesIsWhatDeleteRemoves)
{
    marquee (0.2, 6.5, 76, 69);  // both notes
    ASSERT_EQ (roll->selectedNoteIds, (std::set<int> { bassId, otherId }));
    click (pressurePoint (bassId, 0.88, 0.0));
    ASSERT_TRUE (roll->expr.exprPointSelection.has (bassId, 2));
    pressDelete();
    EXPECT_TRUE (stored (bassId));
    EXPECT_TRUE (stored (otherId));
    ASSERT_EQ (bassPoints(), 3u);
    EXPECT_DOUBLE_EQ (seq.findNote (bassId)->PressP[2].t, 1.0) << "the point at 0.88 went";
}

} // namespace
} // namespace tq::test

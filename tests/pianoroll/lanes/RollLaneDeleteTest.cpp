// Delete with the EXPRESSION panel open acts on what was chosen last: the notes of a marquee
// made after a lane point was picked, the lane points picked after the notes; never a point of
// a note that is no longer selected. Driven through the roll's own mouse and key handlers.

#include "pianoroll/core/RollPaintAt.h"
#include "pianoroll/input/press/RollPressFixture.h"

#include <algorithm>
#include <cmath>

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

// Two notes marqueed, then a press on the first one's pressure curve: on a point, or on the
// curve where a point is added. Delete removes what the press chose and keeps both notes; a
// curve of two points keeps both, and the notes stay all the same. Also when the press chose
// the point it had chosen before the marquee.
TEST_F (RollLaneDeleteTest, DeleteAfterAMarqueeAndAPressOnTheCurveKeepsTheNotes)
{
    struct Case
    {
        const char* what;
        double len;      // of each note
        bool snap;
        double t, v;     // the press on the first note's curve
        size_t pointsAfter;
        bool chosenBefore = false;  // the same press and Delete before, then a click on the grid
    };
    const Case cases[] = {
        { "the start point of a two-point curve", 1.0, false, 0.0, 1.0, 2 },
        { "a press snapped onto the start point", 1.0, true, 0.02, 0.5, 2 },
        { "a point added on a longer note", 3.0, false, 0.5, 0.3, 2 },
        { "the start point again", 1.0, false, 0.0, 1.0, 2, true },
        { "a press snapped onto the start point again", 1.0, true, 0.02, 0.5, 2, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        seq.clear();
        const int a = add (makeNote (74, 1.0, c.len));
        const int b = add (makeNote (76, 1.5 + c.len, c.len));
        roll->selectedNoteIds.clear();
        roll->expr.exprPointSelection = {};
        roll->expr.snapOn = c.snap;
        paintWholeRoll (*roll);
        if (c.chosenBefore)
        {
            marquee (0.5, 2.0 + 2.0 * c.len, 77, 73);
            click (pressurePoint (a, c.t, c.v));
            pressDelete();
            click ({ roll->beatToX (7.0), roll->noteNumberToY (76) + 2.0f });  // the empty grid
            ASSERT_TRUE (roll->selectedNoteIds.empty());
        }

        marquee (0.5, 2.0 + 2.0 * c.len, 77, 73);
        ASSERT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));
        click (pressurePoint (a, c.t, c.v));
        ASSERT_EQ (roll->expr.exprPointSelection.owner, a);
        const auto before = seq.findNote (a)->PressP.size();
        pressDelete();
        EXPECT_TRUE (stored (a));
        EXPECT_TRUE (stored (b));
        if (! stored (a))
            continue;
        const auto& left = seq.findNote (a)->PressP;
        EXPECT_EQ (left.size(), c.pointsAfter);
        if (before > 2)
        {
            EXPECT_TRUE (std::none_of (left.begin(), left.end(), [&c] (const CCPoint& p) { return std::abs (p.t - c.t) < 0.01; }))
                << "the added point went";
        }
        seq.clear();
        roll->refreshNoteCache();
    }
}

} // namespace
} // namespace tq::test

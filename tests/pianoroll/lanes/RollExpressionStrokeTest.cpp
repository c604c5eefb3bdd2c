// A left drag from the empty space of an expression lane paints the curve along the pointer:
// driven through the roll's own mouse handlers, with the lane chosen by its tab.

#include "model/CurveEval.h"
#include "pianoroll/core/RollPaintAt.h"
#include "pianoroll/input/press/RollPressFixture.h"

#include <functional>

namespace tq::test
{
namespace
{

// Paints expression curves by dragging across a lane and compares the stored curve with the path
// of the pointer. Each case names a lane tab, a tool and a snap state, which SetUp reaches by real
// clicks, painting first because the clicks need recorded rectangles. Helpers turn a time within
// the note and a value into a point in the lane and send press, drag and release with matching
// times. The tests then read the note's list back from the sequence.
struct PaintCase
{
    const char* name;
    int tab;
    PianoRollTool tool;
    bool snap;
};

class RollExpressionStrokeTest : public RollPressTest, public ::testing::WithParamInterface<PaintCase>
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->zoomX = 2.0f;
        roll->setExpressionPanelOpen (true);
        roll->setTool (GetParam().tool);
        noteId = addNote (60, 0.0, 4.0);
        roll->selectedNoteIds = { noteId };
        roll->focusedNoteId = noteId;
        paintWholeRoll (*roll);
        click (roll->expr.tabRects[(size_t) GetParam().tab].getCentre());  // the lane's tab
        ASSERT_EQ (roll->expressionLaneTab, GetParam().tab);
        // Painted again because the snap button's rectangle belongs to the tab now shown; the one
        // from before the click may be empty.
        paintWholeRoll (*roll);
        // The button toggles, so it is pressed only when the state differs from the wanted one.
        if (roll->expr.snapOn != GetParam().snap)
            click (roll->expr.snapRect.getCentre());
        ASSERT_EQ (roll->expr.snapOn, GetParam().snap);
        paintWholeRoll (*roll);
    }

    juce::MouseEvent event (juce::Point<float> at, int mods = kLeft) const
    {
        // Carries the place and time of the press along with the current ones, so the roll can
        // tell how far and how long the pointer has moved since.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, Mods (mods),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(),
                                 juce::Time (downMs + stepMs), downAt, juce::Time (downMs), 1, false);
    }

    void down (juce::Point<float> at)
    {
        // A second between presses keeps two clicks in a row from looking like a double click.
        downMs += 1000;
        stepMs = 0;
        downAt = at;
        roll->mouseDown (event (at));
    }
    void dragTo (juce::Point<float> at)
    {
        stepMs += 10;
        roll->mouseDrag (event (at));
    }
    void up (juce::Point<float> at)
    {
        stepMs += 10;
        // No button is held any more at the release, hence the 0.
        roll->mouseUp (event (at, 0));
    }
    void click (juce::Point<float> at)
    {
        down (at);
        up (at);
    }

    // Where (t of the note, value) lies in the lane.
    juce::Point<float> laneAt (double t, double v) const
    {
        const auto n = cached (noteId);
        const float a = roll->beatToX (n.start), b = roll->beatToX (n.start + n.len);
        // The note runs from beat 0 to 4, so 0.5 lies at beat 2 and 1.2 at beat 4.8, past its end.
        return { a + static_cast<float> (t) * (b - a), PianoRollEditor::expressionValueToY (v, roll->getExpressionLaneArea()) };
    }

    // A stroke from t0 to t1 (the note's times; past 1 runs beyond its end) whose value follows f.
    void stroke (double t0, double t1, const std::function<double (double)>& f)
    {
        constexpr int steps = 60;
        down (laneAt (t0, f (t0)));
        for (int i = 1; i <= steps; ++i)
        {
            // From 0.1 to 1.2 one step is about 0.018 of the note; the last step is exactly t1,
            // where the release follows.
            const double t = t0 + (t1 - t0) * i / steps;
            dragTo (laneAt (t, f (t)));
        }
        up (laneAt (t1, f (t1)));
    }

    CCPointList curve()
    {
        const auto* n = seq.findNote (noteId);
        // Tab 0 is Velocity and has no curve, so the lists are numbered one below the tabs. This
        // holds for the three lanes used in the cases.
        return n == nullptr ? CCPointList {} : n->expressionList (GetParam().tab - 1);
    }

    // The largest step of a value the lane's snap can round to, with room for the lane's pixels.
    double tolerance() const { return GetParam().snap ? 0.14 : 0.03; }

    int noteId = -1;
    juce::int64 downMs = 1'000'000;
    int stepMs = 0;
    juce::Point<float> downAt;
};

TEST_P (RollExpressionStrokeTest, ADragAcrossTheNotePaintsTheCurveItCrosses)
{
    const auto before = curve();
    const int depth = undoDepth();
    // Flat past the note's end, so the expected value there is 0.1 + 0.8 = 0.9, however far the
    // pointer runs on.
    const auto ramp = [] (double t) { return 0.1 + 0.8 * std::min (t, 1.0); };
    stroke (0.1, 1.2, ramp);

    const auto pts = curve();
    ASSERT_GE (pts.size(), 8u);
    EXPECT_DOUBLE_EQ (pts.front().t, 0.0);  // the first point stays
    int nearTheEnd = 0;
    // 14 of the 60 drag steps lie beyond 0.95, most of them past the end of the note. Storing a
    // point for each would crowd them there.
    for (const auto& p : pts)
        nearTheEnd += p.t > 0.95 ? 1 : 0;
    EXPECT_LE (nearTheEnd, 2) << "points piled at the note's end";
    for (double t = 0.15; t <= 1.0; t += 0.05)
        EXPECT_NEAR (evaluateExpressionCurve (pts, t), ramp (t), tolerance()) << "at t " << t;
    EXPECT_NEAR (pts.back().t, 1.0, 1.0e-9);
    EXPECT_NEAR (pts.back().v, ramp (1.0), tolerance());

    // one stroke, one undo step, back to the curve before it
    EXPECT_EQ (undoDepth(), depth + 1);
    seq.undo();
    EXPECT_EQ (curve().size(), before.size());
    EXPECT_DOUBLE_EQ (curve().back().v, before.back().v);
}

TEST_P (RollExpressionStrokeTest, AStrokeBackwardsOverwritesOnlyWhatItCrosses)
{
    stroke (0.1, 0.95, [] (double) { return 0.9; });
    // Drawn from right to left over the middle of the first stroke, so points have to be replaced
    // against the order in which they are stored.
    stroke (0.7, 0.3, [] (double) { return 0.2; });
    const auto pts = curve();
    // These times stay 0.05 inside the crossed range and the ones below lie well outside it,
    // because the curve needs some room to move between 0.9 and 0.2.
    for (const double t : { 0.35, 0.5, 0.65 })
        EXPECT_NEAR (evaluateExpressionCurve (pts, t), 0.2, tolerance()) << "at t " << t;
    for (const double t : { 0.15, 0.2, 0.8, 0.9 })
        EXPECT_NEAR (evaluateExpressionCurve (pts, t), 0.9, tolerance()) << "at t " << t;
    // Times must rise strictly: a point left in place beside a new one at the same time would fail
    // here.
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_LT (pts[i - 1].t, pts[i].t);
}

TEST_P (RollExpressionStrokeTest, AClickAddsOnePoint)
{
    const auto before = curve().size();
    click (laneAt (0.5, 0.75));
    const auto pts = curve();
    ASSERT_EQ (pts.size(), before + 1);
    // Index 1 is the new point, as the curve's first point stays at the start of the note.
    EXPECT_NEAR (pts[1].t, 0.5, 0.01);
    EXPECT_NEAR (pts[1].v, 0.75, tolerance());
}

// The cases cover both tools with snap on and off, on three lanes between them. Their names become
// part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P (Lanes, RollExpressionStrokeTest,
                          ::testing::Values (PaintCase { "SlidePencil", kExpressionSlide, kToolPencil, false },
                                             PaintCase { "PanPoint", kExpressionPan, kToolPoint, false },
                                             PaintCase { "SlidePointSnapped", kExpressionSlide, kToolPoint, true },
                                             PaintCase { "PressurePencilSnapped", kExpressionPressure, kToolPencil, true }),
                          [] (const ::testing::TestParamInfo<PaintCase>& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq::test

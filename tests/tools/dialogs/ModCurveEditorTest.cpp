// The route curve editor: loading a route, the four presets, the range fields and the grid rows
// they set, the live readout in Add and Ovr modes against the engine's own route arithmetic,
// the layout, and the target kinds' output ranges.

#include "tools/dialogs/DialogTestSupport.h"

#include "processor/trigger/TriggerCues.h"
#include "tools/dialogs/ModCurveEditor.h"

#include <gtest/gtest.h>

#include <cmath>
namespace tq::test
{
namespace
{

// The tests build an EditorRig from a route, act on the editor inside it and read back its public
// state: canvas points, grid rows, range values and label texts. The route comes from pitchRoute,
// target 1 with -12 to 12 unless a test changes it. Edits are counted through the rig's change
// counter, so a test can tell one notification from several. The readout test runs one curve
// through the editor and through evaluateTriggerModRoute and compares the texts. The last test
// leaves the editor out and checks resetOutputRange on the route itself.
TriggerModRoute pitchRoute (double lo = -12.0, double hi = 12.0)
{
    TriggerModRoute r;
    r.target = 1;
    r.outMin = lo;
    r.outMax = hi;
    return r;
}

// The callback captures the rig's own address, so a rig has to stay where it was built; copying or
// moving it would leave the counter pointing at the old object.
struct EditorRig
{
    // onChange is attached after loadRoute, so the counter covers what happens from then on,
    // including setSize.
    explicit EditorRig (const TriggerModRoute& route)
    {
        editor.loadRoute (route, route.target);
        editor.onChange = [this] { ++changes; };
        editor.setSize (370, 410);
    }
    ModCurveEditor editor;
    int changes = 0;
};

TEST (ModCurveEditor, AnEmptyCurveLoadsAsTheStraightLine)
{
    EditorRig rig (pitchRoute());
    const auto& p = rig.editor.canvas.points;
    ASSERT_EQ (p.size(), 2u);
    EXPECT_EQ (p[0].t, 0.0);
    EXPECT_EQ (p[0].v, 0.0);
    EXPECT_EQ (p[1].t, 1.0);
    EXPECT_EQ (p[1].v, 1.0);
    EXPECT_FALSE (p[1].hasHandles());
    EXPECT_EQ (rig.editor.minLabel.getText(), "-12");
    EXPECT_EQ (rig.editor.maxLabel.getText(), "12");
    EXPECT_EQ (rig.changes, 0) << "loading is no edit";
    // An empty curve comes back from the editor as two explicit points, not as an empty list.
    EXPECT_EQ (toRouteCurve (p).size(), 2u);
}

// kind is the route's target, lo and hi its output range, rows the expected canvas.gridRows.
struct GridCase
{
    int kind;
    double lo, hi;
    int rows;
};

TEST (ModCurveEditor, GridRowsAndStepsFollowThePitchRange)
{
    // For target 1 the rows follow the span: 24 for -12 to 12, held at 48 for a span of 100, and 2
    // for 1.5. Targets 2 and 4 get 8 rows whatever their range.
    const GridCase cases[] = { { 1, -12, 12, 24 }, { 1, 0, 100, 48 }, { 1, 0, 1.5, 2 }, { 2, 0, 127, 8 }, { 4, 0, 64, 8 } };
    for (const auto& c : cases)
    {
        auto route = pitchRoute (c.lo, c.hi);
        route.target = c.kind;
        EditorRig rig (route);
        EXPECT_EQ (rig.editor.canvas.gridRows, c.rows) << c.kind << " " << c.hi;
        rig.editor.applyPreset (3);
        // The step preset uses two points per row plus a closing one, so 24 rows give 49 points.
        EXPECT_EQ (rig.editor.canvas.points.size(), static_cast<size_t> (2 * c.rows + 1));
        EXPECT_EQ (rig.changes, 1) << "a preset is one change";
        const auto& p = rig.editor.canvas.points;
        // A step holds its level until 0.001 before the next grid line and then jumps. With 24
        // rows the second point sits at about 0.0407, still at value 0.
        EXPECT_NEAR (p[1].t, 1.0 / c.rows - 0.001, 1e-12);
        EXPECT_EQ (p[1].v, 0.0);
        EXPECT_EQ (p.back().t, 1.0);
        EXPECT_EQ (p.back().v, 1.0);
    }
}

TEST (ModCurveEditor, PresetsLeaveTheRangeAlone)
{
    EditorRig rig (pitchRoute (-5, 7));
    rig.editor.applyPreset (1);
    EXPECT_EQ (rig.editor.canvas.points[0].v, 1.0);
    EXPECT_EQ (rig.editor.canvas.points[1].v, 0.0);
    rig.editor.applyPreset (2);
    // The handles reach a quarter of the width inward from both ends, and hoy at 0 makes the curve
    // leave the first point flat.
    EXPECT_EQ (rig.editor.canvas.points[0].hox, 0.25);
    EXPECT_EQ (rig.editor.canvas.points[1].hix, -0.25);
    EXPECT_EQ (rig.editor.canvas.points[0].hoy, 0.0);
    rig.editor.applyPreset (0);
    EXPECT_EQ (rig.editor.canvas.points.size(), 2u);
    EXPECT_EQ (rig.changes, 3);
    EXPECT_EQ (rig.editor.outMin, -5.0);
    EXPECT_EQ (rig.editor.outMax, 7.0);
}

TEST (ModCurveEditor, RangeFieldsReadTheirLeadingNumber)
{
    auto route = pitchRoute (0, 127);
    route.target = 5;
    EditorRig rig (route);
    // Synchronous notification matters here: the label's handler has to have run before the next
    // line reads outMax.
    rig.editor.maxLabel.setText ("64", juce::sendNotificationSync);
    EXPECT_EQ (rig.editor.outMax, 64.0);
    EXPECT_EQ (rig.changes, 1);
    rig.editor.maxLabel.setText ("loud", juce::sendNotificationSync);
    // Text without a leading number counts as 0 and is still an edit; it is not refused.
    EXPECT_EQ (rig.editor.outMax, 0.0);
    // The kind is set directly, with no reload, so that the next range edit works out the grid by
    // the pitch rule. The maximum is 0 by now, so -30.5 gives a span of 30.5 and 30 rows.
    rig.editor.targetKind = 1;
    rig.editor.minLabel.setText ("-30.5", juce::sendNotificationSync);
    EXPECT_EQ (rig.editor.outMin, -30.5);
    EXPECT_EQ (rig.editor.canvas.gridRows, 30);
    EXPECT_EQ (rig.changes, 3);
    EXPECT_EQ (formatCurveRange (2.4), "2.4");
    EXPECT_EQ (formatCurveRange (-12.0), "-12");
}

// input lies in 0 to 1 and is turned into a 7-bit raw value by the test; preset is the index given
// to applyPreset.
struct ReadoutCase
{
    const char* name;
    bool overrideMode;
    int target;
    double lo, hi, anchor, input;
    int preset;
};

TEST (ModCurveEditor, ReadoutMatchesTheEngineRoute)
{
    const ReadoutCase cases[] = {
        { "AddAtAnchor", false, 1, -12, 12, 0.5, 0.5, 0 },
        { "AddPitchSCurve", false, 1, -12, 12, 0.5, 0.8, 2 },
        { "AddLowestInvert", false, 2, 0, 127, 0.0, 0.3, 1 },
        { "OvrVelocity", true, 5, 0, 127, 0.5, 0.75, 0 },
        { "OvrPitchSteps", true, 1, -2, 2, 0.5, 0.6, 3 },
    };
    for (const auto& c : cases)
    {
        auto route = pitchRoute (c.lo, c.hi);
        route.target = c.target;
        route.anchor = c.anchor;
        route.override = c.overrideMode;
        route.source = 2;  // 7-bit: raw = input x 127
        EditorRig rig (route);
        // The editor gets the same anchor and mode as the route, so that both sides calculate from
        // equal values.
        rig.editor.anchor = c.anchor;
        rig.editor.overrideMode = c.overrideMode;
        rig.editor.applyPreset (c.preset);
        // The curve is taken from the canvas after the preset, so the engine evaluates exactly the
        // points the editor shows.
        route.curve = toRouteCurve (rig.editor.canvas.points);
        // The input is rounded to a raw step first and the editor is asked about the rounded
        // value: 0.5 becomes 63.5, raw 64, and in is 64/127, about 0.504. Passing 0.5 itself could
        // make the two outputs differ.
        const int raw = static_cast<int> (std::lround (c.input * 127.0));
        const double in = raw / 127.0;
        const auto engine = evaluateTriggerModRoute (route, raw);
        const juce::String unit = c.target == 1 ? " st" : "";
        juce::String expected = "In: " + juce::String (in, 2);
        if (c.overrideMode)
            expected << "  Out: " << juce::String (engine.out, 1) << unit;
        else
        {
            double offset = engine.out - engine.anchorOut;
            // This turns a negative zero into a plain zero. Otherwise the text would read "+-0.0",
            // because -0.0 passes the >= 0 test and is still printed with its minus.
            if (offset == 0.0)
                offset = 0.0;
            // A negative number brings its own minus sign, so just the plus has to be added.
            expected << "  Offset: " << (offset >= 0.0 ? "+" : "") << juce::String (offset, 1) << unit;
        }
        EXPECT_EQ (rig.editor.readoutText (in), expected) << c.name;
    }
    EditorRig atRest (pitchRoute());
    EXPECT_EQ (atRest.editor.readoutText (0.5), "In: 0.50  Offset: +0.0 st");
}

TEST (ModCurveEditor, LiveInputDrawsTheCrosshairOnlyWhileSet)
{
    ScopedUiScale scale (100);
    EditorRig rig (pitchRoute());
    rig.editor.resized();
    const auto c = rig.editor.canvas.getBounds();
    // An input of 0.5 on the straight line gives the middle of the canvas in both directions, so
    // this is the pixel where the crosshair is expected.
    const auto centre = juce::Point<int> (c.getX() + c.getWidth() / 2, c.getY() + static_cast<int> (c.getHeight() * 0.5f));
    const auto without = paintToImage (rig.editor).getPixelAt (centre.x, centre.y);
    rig.editor.getLiveInput = [] { return 0.5; };
    const auto with = paintToImage (rig.editor).getPixelAt (centre.x, centre.y);
    EXPECT_NE (without, with);
    EXPECT_GT (with.getGreen(), with.getRed());
}

TEST (ModCurveEditor, LayoutAndButtons)
{
    // The scale is fixed before the rig exists, because the rig's constructor already sizes the
    // editor and the numbers below are pixels at scale 1.
    ScopedUiScale scale (100);
    EditorRig rig (pitchRoute());
    rig.editor.resized();
    const auto& e = rig.editor;
    EXPECT_EQ (e.headerHeight, 42);
    EXPECT_EQ (e.canvas.getY(), 42);
    EXPECT_EQ (e.canvas.getX(), e.axisColumnWidth + 14);
    EXPECT_EQ (e.canvas.getWidth(), 370 - 28 - e.axisColumnWidth);
    // The height is at most 200 and shrinks to the width when the axis column leaves less than
    // that, so the canvas is never taller than wide.
    EXPECT_EQ (e.canvas.getHeight(), std::min (410 - 210, e.canvas.getWidth()));
    EXPECT_EQ (e.rangeRowY, 42 + e.canvas.getHeight() + 28);
    EXPECT_EQ (e.cancelBounds.getX(), 370 - 90 - 14);
    // Both buttons are 90 wide with 8 between them: Apply runs from 168 to 258, Cancel starts at
    // 266 and ends 14 short of the right edge.
    EXPECT_EQ (e.applyBounds.getX(), 370 - 180 - 8 - 14);

    int applies = 0, cancels = 0;
    rig.editor.onApply = [&applies] { ++applies; };
    rig.editor.onCancel = [&cancels] { ++cancels; };
    // The buttons act on the press itself; no release is sent.
    rig.editor.mouseDown (mouseAt (rig.editor, e.applyBounds.getCentre(), kLeft));
    rig.editor.mouseDown (mouseAt (rig.editor, e.cancelBounds.getCentre(), kLeft));
    rig.editor.mouseDown (mouseAt (rig.editor, e.presetBounds[1].getCentre(), kLeft));
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (rig.changes, 1) << "only the preset changed the curve";
}

TEST (ModCurveEditor, TargetKindsResetTheirOutputRange)
{
    struct Case
    {
        int target;
        double lo, hi;
    } cases[] = { { 1, -12, 12 }, { 2, 0, 127 }, { 3, 0, 127 }, { 4, 0, 127 }, { 5, 0, 127 }, { 0, 0, 1 }, { 9, 0, 1 } };
    // The range starts at 40 to 50, which matches none of the expected bounds, so a bound left
    // unwritten shows up. Targets 0 and 9, outside 1 to 5, fall back to 0 to 1.
    for (const auto& c : cases)
    {
        TriggerModRoute r;
        r.target = c.target;
        r.outMin = 40;
        r.outMax = 50;
        r.resetOutputRange();
        EXPECT_EQ (r.outMin, c.lo) << c.target;
        EXPECT_EQ (r.outMax, c.hi) << c.target;
    }
}

} // namespace
} // namespace tq::test

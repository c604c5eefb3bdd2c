// Modal and gesture tests, selection queries and the small shared routines.

#include "RollFixture.h"

#include "pianoroll/lfo/RollLfoEditState.h"
#include "platform/AppFolders.h"

namespace tq::test
{
namespace
{

// Checks the roll's queries for open modals, running gestures and selected points or segments,
// then free routines for number text, LFO preview defaults, colour rows and chop presets. The
// first group works on the fixture's roll and sets its public fields directly; the rest call the
// routines without a roll. Two cases touch state that outlives them: the LFO defaults are one
// shared object, reset before and after use, and the presets are real files in a temporary folder
// that is emptied first.
class RollModalTest : public RollTest
{
};

TEST_F (RollModalTest, EveryListedFlagCounts)
{
    // The starting point must be false, or the true results in the loop would prove nothing.
    EXPECT_FALSE (roll->isAnyModalOpen());
    // Each flag is set alone and cleared again before the next, so one that the query leaves out
    // fails on its own turn and is not hidden by another.
    for (const auto flag : kModalOpenFlags)
    {
        (*roll).*flag = true;
        EXPECT_TRUE (roll->isAnyModalOpen());
        (*roll).*flag = false;
    }
    std::unique_ptr<juce::Component> panel = std::make_unique<juce::Component>();
    // The list takes the address of the owning pointer, not the component. The entry can therefore
    // stay after the release below, when the pointer is null and must count as closed.
    roll->ownedPanels.push_back (&panel);
    EXPECT_FALSE (roll->isAnyModalOpen());  // not visible
    panel->setVisible (true);
    EXPECT_TRUE (roll->isAnyModalOpen());
    roll->addChildComponent (*panel);
    // Must both empty the pointer and take the component out of the roll at once, before any
    // message is handled.
    roll->releaseOwnedDialog (panel);
    EXPECT_EQ (panel, nullptr);
    EXPECT_EQ (roll->getNumChildComponents(), 0);
    EXPECT_FALSE (roll->isAnyModalOpen());
    // Gives the message queue 20 ms, so that anything the release may have posted runs within this
    // case and not in a later one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_FALSE (roll->isMouseGestureActive());
    for (const auto flag : kGestureFlags)
    {
        (*roll).*flag = true;
        EXPECT_TRUE (roll->isMouseGestureActive());
        (*roll).*flag = false;
    }
}

TEST_F (RollModalTest, PointSelectionNeedsTwoPointsAndSegmentRunsMerge)
{
    roll->selectedPoints = { { 5, 1 } };
    roll->setTool (kToolPoint);
    EXPECT_FALSE (roll->isPointSelected (5, 1));  // a lone point
    roll->selectedPoints.insert ({ 5, 2 });
    EXPECT_TRUE (roll->isPointSelected (5, 1));
    EXPECT_FALSE (roll->isPointSelected (5, 3));
    // From here the selected segments take precedence: the point set still holds two points, yet
    // point 1 counts as unselected until pointSelectionMode is on.
    roll->selectedSegments = { { 5, 7 }, { 5, 1 }, { 5, 2 }, { 5, 3 }, { 6, 4 } };
    EXPECT_FALSE (roll->isPointSelected (5, 1));  // segments selected, no point mode
    roll->pointSelectionMode = true;
    EXPECT_TRUE (roll->isPointSelected (5, 1));

    // A run is the first segment and one past the last: 1, 2 and 3 merge into { 1, 4 }, and the
    // lone 7 gives { 7, 8 }. The segment of note 6 stays out.
    EXPECT_EQ (roll->getSelectedSegmentRuns (5), (std::vector<std::pair<int, int>> { { 1, 4 }, { 7, 8 } }));
    EXPECT_TRUE (roll->getSelectedSegmentRuns (9).empty());
}

TEST (RollSmallRoutines, PercentScaleAndStroke)
{
    // 4.56 keeps one rounded decimal, while 50 and 10 are printed without one.
    EXPECT_EQ (formatPercent (0.0456f), "4.6%");
    EXPECT_EQ (formatPercent (0.5f), "50%");
    EXPECT_EQ (formatPercent (0.1f), "10%");
    // 0.02 and 2.0 are the two ends of the slider; a scale beyond the end, such as 5.0, stays at
    // 1.
    EXPECT_FLOAT_EQ (sliderPositionForScale (0.02f), 0.0f);
    EXPECT_FLOAT_EQ (sliderPositionForScale (2.0f), 1.0f);
    EXPECT_FLOAT_EQ (sliderPositionForScale (5.0f), 1.0f);
    EXPECT_FLOAT_EQ (minStrokeWidth (1.0f, 1.0f), 1.5f);
    EXPECT_FLOAT_EQ (minStrokeWidth (2.0f, 1.5f), 3.0f);
}

TEST (RollSmallRoutines, LastLfoRateIsClampedAndZeroSpansKeepIt)
{
    auto& last = lfoPreviewDefaults();
    last = {};
    const auto segment = [] (double t0, double t1, double cycles, bool perp, CCPointList shape)
    {
        NoteLfo r;
        r.t0 = t0, r.t1 = t1, r.cy = cycles, r.perp = perp, r.SP = std::move (shape);
        return r;
    };
    // 100 cycles over a span of 1 would be a rate of 100, which is held to 64; 0.01 below is
    // raised to 0.05.
    setLfoPreviewGlobals (segment (0.0, 1.0, 100.0, true, {}), 1.0);
    EXPECT_DOUBLE_EQ (last.speed, 64.0);
    setLfoPreviewGlobals (segment (0.0, 1.0, 0.01, false, {}), 1.0);
    EXPECT_DOUBLE_EQ (last.speed, 0.05);
    setLfoPreviewGlobals (segment (0.0, 1.0, 2.0, false, { CCPoint {} }), 1.0);
    EXPECT_TRUE (last.shape.empty()) << "a single shape point is no shape";
    // A span of zero gives no rate to divide out, so the 2.0 of the call before stays. The
    // direction and the two-point shape are still taken over.
    setLfoPreviewGlobals (segment (0.5, 0.5, 3.0, true, { CCPoint {}, CCPoint {} }), 4.0);  // zero length
    EXPECT_DOUBLE_EQ (last.speed, 2.0);
    EXPECT_TRUE (last.perp);
    EXPECT_EQ (last.shape.size(), 2u);
    EXPECT_TRUE (last.valid);
    last = {};
}

TEST (RollSmallRoutines, ColourRowsDrawTheirBarAndMarker)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    juce::Rectangle<float> bar;
    // The bar leaves 16 pixels free at the left, so its width is 116 - 16 = 100. The returned
    // position is the next row's top: 10 + 12 and a gap of 3.
    const float next = drawHueSliderRow (g, { 0.0f, 10.0f, 116.0f, 12.0f, 1.0f }, 0.5f, juce::Colours::red, &bar);
    EXPECT_FLOAT_EQ (next, 25.0f);
    EXPECT_EQ (bar, juce::Rectangle<float> (16.0f, 10.0f, 100.0f, 12.0f));
    // The marker lies at 16 + 0.5 * 100 = 66, and y 16 is the middle of the bar.
    EXPECT_EQ (image.getPixelAt (66, 16), juce::Colours::white);  // the marker at 0.5
    EXPECT_EQ (image.getPixelAt (17, 16).getRed(), 255);          // hue 0: red
    drawBrightnessSliderRow (g, { 0.0f, 10.0f, 116.0f, 12.0f, 1.0f }, 1.0f, juce::Colours::red);
    // Two pixels into the bar the brightness is about 0.02. The marker stands at the far right for
    // 1.0, so it does not cover this pixel.
    EXPECT_LT (image.getPixelAt (18, 16).getBrightness(), 0.1f);  // brightness 0 at the left
}

TEST (RollSmallRoutines, ChopPresetOnlyAsALegalNameInsideItsFolder)
{
    const auto folder = platform::getUserFolder (platform::UserFolder::temp).getChildFile ("chop-presets");
    // Without this a file left by an earlier run could pass for the one written here. The routine
    // also has to create the folder itself.
    folder.deleteRecursively();
    const auto written = writeChopPreset (folder, "Groove 1.txt", "a\nb");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (written.getParentDirectory(), folder);
    // Line ends are stored as CR LF, whatever the text passed in used.
    EXPECT_EQ (written.loadFileAsString(), "a\r\nb");
    for (const char* bad : { "", "..", "../escape.txt", "sub/dir.txt", "a:b?.txt" })
        EXPECT_EQ (writeChopPreset (folder, bad, "x"), juce::File()) << bad;
    // The empty File returned above would not by itself show that nothing was written outside the
    // folder.
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.txt").exists());

    bool called = false;
    // Result 0 means do not replace: the old text stays and the callback is not run. Result 1
    // below does both.
    onReplaceChopPresetResult (0, folder, "Groove 1.txt", "changed", [&called] (const juce::File&) { called = true; });
    EXPECT_FALSE (called);
    EXPECT_EQ (written.loadFileAsString(), "a\r\nb");
    onReplaceChopPresetResult (1, folder, "Groove 1.txt", "changed", [&called] (const juce::File&) { called = true; });
    EXPECT_TRUE (called);
    EXPECT_EQ (written.loadFileAsString(), "changed");
}

} // namespace
} // namespace tq::test

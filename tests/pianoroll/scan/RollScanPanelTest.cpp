// The scan panel through the roll's mouse handlers: every tab painted with one and five layers,
// a table of presses and what each changes (a reload or a recolour counted), slider drags,
// the right-click menus, the wheel, Lock, CLEAR, A|B, the level curve's points and the colour
// strip's stops; and the widget painters' edge cases.

#include "app/ExactBlend.h"
#include "pianoroll/commands/RollMenuCapture.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/scan/RollScanWidgets.h"
#include "processor/scan/ScanTestFiles.h"
#include "support/ImageBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace tq::test
{
namespace
{

using R = juce::Rectangle<float>;

// Drives the scan panel as a user would: paint it, read the hit rectangles that painting left in
// the roll's panel state, then send mouse events to the roll at those places and check what
// changed. Painting comes before pressing because the rectangles describe the last painted frame,
// so a change of tab, layer count or section shows in them only after another paint. The tests
// share the AppSettings singleton, which outlives each test, so SetUp copies the settings that the
// presses may alter and TearDown writes them back. Layers come from one generated tone file, and
// menus are captured so that a test can answer them by item id.
class RollScanPanelTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        auto& s = AppSettings::getInstance();
        // Filled by position, so this order must match the fields of Saved: tab, onTop, ghost,
        // snap. Three of them are bools, and a swap among those would compile and restore the
        // wrong setting.
        saved = { s.scanPanelTab, s.scanOverlayOnTop, s.scanGhostNotes, s.scanAnchorSnap };
        bind();
        // The layout checks follow from this size. The panel ends 52 px from the right and 12 px
        // from the bottom, so it spans x 674 to 994 and its bottom is at y 788.
        roll->setSize (1046, 800);
        wav = sineWav (dir, "tone.wav", 330.0, 0.4, 16000.0);
        menus.captureMenusOf (*roll);
    }

    void TearDown() override
    {
        // The layers go first, while the processor can still be reached; the base class tears down
        // after that.
        processor->scanLayers.clear();
        RollProcessorTest::TearDown();
        auto& s = AppSettings::getInstance();
        s.scanPanelTab = saved.tab;
        s.scanOverlayOnTop = saved.onTop;
        s.scanGhostNotes = saved.ghost;
        s.scanAnchorSnap = saved.snap;
    }

    // Adds layers named "layer 1" to "layer n" behind those already in the list. An ASSERT that
    // fails here returns only from this helper, and the calling test carries on.
    void addLayers (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (roll->addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, "layer " + juce::String (i + 1), 0, false,
                                                     false, 0.0, 0, 4, -1.0, -1.0));
            // The wait looks at the active analyzer only, so it runs once per layer and not once
            // after the loop.
            ASSERT_TRUE (waitIdle (a()));
        }
    }

    // Looks the analyzer up on every call, so it follows the active layer when a press changes it.
    // It dereferences a pointer, so call it only while a layer is active.
    SpectralAnalyzer& a() { return *roll->getActiveSpectralAnalyzer(); }
    ScanLayerList& list() { return processor->scanLayers; }
    // A live reference: the next paint rewrites what it shows. Copy a rectangle out if the old
    // position is still needed.
    RollScanPanelHits& hits() { return roll->scanPanelState.hits; }

    void tab (int t) { AppSettings::getInstance().scanPanelTab = t; }

    // Draws the panel alone on a transparent image of the roll's size, so a pixel the panel leaves
    // untouched keeps alpha 0. Many tests drop the image and call this only to refresh the hit
    // rectangles and the panel's own rectangle.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->drawScanPanel (g);
        return image;
    }

    // Paints, then presses the centre (or a point) of the rectangle through the roll.
    void click (const R& r, bool right = false) { clickAt (r.getCentre(), right); }
    // Takes the point by value, and click works out the centre before this paint runs. After a
    // change that moves or reveals a control, paint first, or the press lands where the control
    // was in the previous frame.
    void clickAt (juce::Point<float> at, bool right = false)
    {
        paint();
        const auto mods = right ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)
                                : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        roll->mouseDown (rollMouseEvent (*roll, at.x, at.y, mods));
        roll->mouseUp (rollMouseEvent (*roll, at.x, at.y, mods));
    }
    // The ends are fractions of the width and may lie outside 0 to 1 to test clamping: -1 is one
    // full width left of the control, 2 one full width past its right edge. The rectangle is a
    // reference read after the paint, so one passed straight from hits() is up to date here,
    // unlike in click.
    void dragAcross (const R& r, float from, float to)
    {
        paint();
        const auto y = r.getCentreY();
        roll->mouseDown (rollMouseEvent (*roll, r.getX() + from * r.getWidth(), y));
        roll->mouseDrag (rollMouseEvent (*roll, r.getX() + to * r.getWidth(), y));
        roll->mouseUp (rollMouseEvent (*roll, r.getX() + to * r.getWidth(), y));
    }

    // Field order matters, since SetUp fills this with a braced list.
    struct Saved
    {
        int tab;
        bool onTop, ghost, snap;
    } saved {};
    TempFolder dir { "tq-scanpanel-" };
    juce::File wav;
    RollMenuCapture menus;
};

// Every tab at 100 and 200 %, over a busy background, leaves the bytes of the framework's own fills.
TEST_F (RollScanPanelTest, EveryTabKeepsTheFrameworksBytes)
{
    addLayers (2);
    // Saved does not cover the scale, so this test puts it back itself. The comparisons use
    // EXPECT, which does not return, so a differing row still leads to the restore at the end.
    const int savedScale = AppSettings::getInstance().uiScale;
    // Both renderings start from noise with the same seed, so a difference between them can only
    // come from how the panel was filled.
    const auto busy = [this] (bool framework)
    {
        auto image = noiseImage (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), 7u);
        juce::Graphics g (image);
        // The guard must live until the panel is drawn but exist only for the framework rendering.
        // An optional gives it the lambda's scope while building it on demand.
        std::optional<ScopedFrameworkFills> plain;
        if (framework)
            plain.emplace();
        roll->drawScanPanel (g);
        return image;
    };
    for (const int percent : { 100, 200 })
    {
        AppSettings::getInstance().uiScale = percent;
        for (int t = 0; t < 5; ++t)
        {
            tab (t);
            const auto expected = busy (true), actual = busy (false);
            // Inside this loop the name a is the pixel data and hides the fixture's a().
            const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly), a (actual, juce::Image::BitmapData::readOnly);
            // Counts rows, not pixels: a row with one wrong byte and a row that is wrong
            // throughout each add 1. Only width times pixel stride bytes are compared, which
            // leaves out padding at the end of a line.
            int differing = 0;
            for (int y = 0; y < e.height; ++y)
                differing += std::memcmp (e.getLinePointer (y), a.getLinePointer (y), static_cast<size_t> (e.width * e.pixelStride)) != 0;
            EXPECT_EQ (differing, 0) << "tab " << t << " at " << percent << " %: rows differing";
        }
    }
    AppSettings::getInstance().uiScale = savedScale;
}

TEST_F (RollScanPanelTest, EveryTabPaintsWithOneAndFiveLayers)
{
    for (const int count : { 1, 5 })
    {
        // Without this the second pass would hold six layers instead of five.
        list().clear();
        addLayers (count);
        for (int t = 0; t < 5; ++t)
        {
            tab (t);
            const auto image = paint();
            const auto panel = roll->scanPanelRect;
            ASSERT_EQ (panel.getWidth(), 320.0f) << t;
            EXPECT_EQ (panel.getRight(), roll->getWidth() - 52.0f);
            EXPECT_EQ (panel.getBottom(), roll->getHeight() - 12.0f);
            // Just inside the top edge the panel is nearly opaque, while 3 px left of it nothing
            // may be painted.
            EXPECT_GT (image.getPixelAt (static_cast<int> (panel.getX() + 30.0f), static_cast<int> (panel.getY() + 3.0f)).getAlpha(), 0xf0);
            EXPECT_EQ (image.getPixelAt (static_cast<int> (panel.getX()) - 3, static_cast<int> (panel.getCentreY())).getAlpha(), 0);
            const auto current = hits().tabs[static_cast<size_t> (t)];
            EXPECT_FALSE (current.isEmpty());
            EXPECT_EQ (hits().ab.isEmpty(), count == 1) << "A|B needs two layers";
        }
    }
    tab (0);
    paint();
    // Five layers remain from the last pass and the list shows four rows, so slot 3 holds the
    // fourth layer and slot 4 holds -1.
    EXPECT_EQ (roll->scanPanelState.rowLayerIds[3], list().layers[3].id);
    EXPECT_EQ (roll->scanPanelState.rowLayerIds[4], -1);
    EXPECT_TRUE (hits().rows[3].remove.getWidth() > 0.0f);
    // the wheel over the rows moves them one row
    const auto rows = roll->hover.regions.scanLayerList;
    // One notch down makes the second layer the top row. The row ids are filled by painting, hence
    // the paint before they are read.
    roll->mouseWheelMove (rollMouseEvent (*roll, rows.getCentreX(), rows.getCentreY(), {}), { 0.0f, -1.0f, false, false, false });
    paint();
    EXPECT_EQ (roll->scanPanelState.rowLayerIds[0], list().layers[1].id);
    // A second notch has nowhere to go: with five layers and four rows the highest first row is 5
    // - 4 = 1.
    roll->mouseWheelMove (rollMouseEvent (*roll, rows.getCentreX(), rows.getCentreY(), {}), { 0.0f, -1.0f, false, false, false });
    EXPECT_EQ (roll->hover.scrolls.scanLayerListFirst, 1) << "clamped to count - 4";

    // no layer: nothing drawn, nothing hit
    roll->clearScanLayers();
    paint();
    EXPECT_TRUE (roll->scanPanelRect.isEmpty());
}

// The owner's status bar lies over the roll's bottom: the panel, its footer row (AUDIO, SYNTH,
// BOTH, TRACE) included, keeps above it on every tab, and its presses still land.
TEST_F (RollScanPanelTest, KeepsAboveTheOwnersStatusBar)
{
    addLayers (1);
    // On the 1046 by 800 roll this bar covers x 200 to 1004 from y 756 down. That is the full
    // width of the panel, whose usual bottom at 788 would reach 32 px into it.
    setOwnerStatusBarArea (*roll, { 200, roll->getHeight() - 44, roll->getWidth() - 242, 42 });
    for (int t = 0; t < 5; ++t)
    {
        tab (t);
        paint();
        const auto bar = getOwnerStatusBarArea (*roll).toFloat();
        EXPECT_LE (roll->scanPanelRect.getBottom(), bar.getY()) << t;
        for (const auto& chip : hits().monitor)
            EXPECT_FALSE (chip.intersects (bar)) << t;
        EXPECT_FALSE (hits().trace.intersects (bar)) << t;
    }
    const bool traceBefore = roll->traceTool.traceMode;
    // The loop ended on the last tab, so this also shows that the footer can be pressed away from
    // the first tab.
    click (hits().trace);
    EXPECT_NE (roll->traceTool.traceMode, traceBefore);
    setOwnerStatusBarArea (*roll, {});
    paint();
    EXPECT_EQ (roll->scanPanelRect.getBottom(), roll->getHeight() - 12.0f) << "without a bar, the usual place";
}

TEST_F (RollScanPanelTest, PressesChangeTheirFieldSettingOrList)
{
    addLayers (2);
    auto& s = AppSettings::getInstance();
    const auto recolours = [&] { return a().getSettingsCounter(); };
    // The starting value depends on the stored setting, so the case checks for a flip and not for
    // a fixed value.
    const bool snap0 = roll->scanAnchorSnap;
    // The control and the check are functions because both need late reading: the rectangle exists
    // only once the case's tab is painted, and the result only after the press.
    struct Case
    {
        const char* name;
        int tab;
        std::function<R()> control;
        std::function<bool()> changed;
        int reload;  // 1 the source reloads, 0 it recolours, -1 neither
    };
    // The order is part of the test, as each press keeps its effect for the next. SYNTH turns
    // monitoring off so that AUDIO can be seen turning it on, and the custom curve comes before
    // the simple one that undoes it. Solo looks at layer 0 before "up" swaps the two layers.
    // Insert new cases with that in mind.
    const std::vector<Case> cases {
        { "visibility", 0, [&] { return hits().rows[0].visible; }, [&] { return ! list().layers[0].visible; }, -1 },
        { "swatch", 0, [&] { return hits().rows[1].swatch; }, [&] { return list().layers[1].paletteIndex == 1; }, -1 },
        { "solo", 0, [&] { return hits().rows[0].solo; },
          [&] { return list().layers[0].solo && list().activeLayerId == list().layers[0].id; }, -1 },
        { "up", 0, [&] { return hits().rows[0].up; }, [&] { return list().layers[1].name == "layer 1"; }, -1 },
        { "SYNTH", 0, [&] { return hits().monitor[1]; }, [&] { return ! a().monitorOn.load(); }, -1 },
        { "AUDIO", 0, [&] { return hits().monitor[0]; }, [&] { return a().monitorOn.load() && processor->scanRunning.load(); }, -1 },
        { "BOTH", 0, [&] { return hits().monitor[2]; }, [&] { return a().monitorOn.load() && ! processor->scanRunning.load(); }, -1 },
        { "TRACE", 0, [&] { return hits().trace; }, [&] { return roll->traceTool.traceMode; }, -1 },
        { "ALIGN tab", 0, [&] { return hits().tabs[3]; }, [&] { return s.scanPanelTab == 3; }, -1 },
        { "octave up", 3, [&] { return hits().octaveUp; }, [&] { return a().octaveShift == 1; }, 0 },
        { "tune down", 3, [&] { return hits().tuneDown; }, [&] { return a().tuningA4 == 439.0f; }, 1 },
        { "channel", 3, [&] { return hits().channel; }, [&] { return a().channel == 1; }, 1 },
        { "snap anchor", 3, [&] { return hits().anchorSnap; },
          [&] { return roll->scanAnchorSnap != snap0 && s.scanAnchorSnap == roll->scanAnchorSnap; }, -1 },
        { "above notes", 2, [&] { return hits().above; }, [&] { return s.scanOverlayOnTop; }, -1 },
        { "dim notes", 2, [&] { return hits().ghost; }, [&] { return s.scanGhostNotes != saved.ghost; }, -1 },
        { "whole layer", 1, [&] { return hits().levelWhole; }, [&] { return a().wholeLayerReference; }, 0 },
        { "custom curve", 1, [&] { return hits().curveCustom; }, [&] { return a().useLevelCurve; }, 0 },
        { "simple curve", 1, [&] { return hits().curveSimple; }, [&] { return ! a().useLevelCurve; }, 0 },
        { "advanced", 1, [&] { return hits().expander; }, [&] { return roll->scanPanelState.advancedOpen; }, -1 },
        { "fine view", 1, [&] { return hits().fineView; }, [&] { return ! a().fineView; }, -1 },
        { "BENT", 4, [&] { return hits().bent; }, [&] { return roll->scanPreview.notesMode == 2; }, -1 },
        { "STRAIGHT", 4, [&] { return hits().straight; }, [&] { return roll->scanPreview.notesMode == 0; }, -1 },
        { "keep tuning", 4, [&] { return hits().keepTuning; }, [&] { return roll->scanPreview.notesMode == 1; }, -1 },
        { "CLASSIC", 4, [&] { return hits().engineClassic; }, [&] { return roll->scanPreview.engine == 1; }, -1 },
    };
    // Gives the two checks on the notes settings a known start: "dim notes" expects a value other
    // than the saved one, and "above notes" expects true.
    s.scanGhostNotes = saved.ghost;
    s.scanOverlayOnTop = false;
    for (const auto& c : cases)
    {
        tab (c.tab);
        paint();
        const auto rect = c.control();
        ASSERT_FALSE (rect.isEmpty()) << c.name;
        // Lets work from the previous case finish before the counters are read, or its new
        // analysis would be credited to this press.
        ASSERT_TRUE (waitIdle (a()));
        const int before = recolours();
        const int generation = a().getAnalysisGeneration();
        click (rect);
        EXPECT_TRUE (c.changed()) << c.name;
        // A reload of a short file can be over before this looks: it shows in a new analysis.
        if (c.reload != 1)
        {
            EXPECT_FALSE (a().isLoading()) << c.name;
        }
        // A recolour must raise the settings counter while the analysis generation stays as it
        // was. For -1 the counter is not checked, only that no new analysis came.
        if (c.reload == 0)
        {
            EXPECT_GT (recolours(), before) << c.name;
        }
        // The generation is compared only after the analyzer is idle, so a reload still under way
        // is counted.
        ASSERT_TRUE (waitIdle (a()));
        if (c.reload == 1)
        {
            EXPECT_GT (a().getAnalysisGeneration(), generation) << c.name;
        }
        else
        {
            EXPECT_EQ (a().getAnalysisGeneration(), generation) << c.name;
        }
    }
    // with CLASSIC the notes controls still choose how its notes come
    tab (4);
    paint();
    ASSERT_FALSE (hits().bent.isEmpty());
    // The last case left the engine on CLASSIC and "keep tuning" left the notes mode at 1, so
    // reaching 2 shows that the control still works with that engine.
    click (hits().bent);
    EXPECT_EQ (roll->scanPreview.notesMode, 2);
}

TEST_F (RollScanPanelTest, SteppersStopAtTheirLimitsAndTheChannelCycles)
{
    addLayers (1);
    tab (3);
    // Presses more often than the four steps from 0 to the limit, so the extra ones run into it.
    for (int i = 0; i < 6; ++i)
        click (hits().octaveUp);
    EXPECT_EQ (a().octaveShift, 4);
    paint();
    // Set directly to one step above the lower limit: the first press gives 420 and the second
    // must leave it there.
    a().tuningA4 = 421.0f;
    click (hits().tuneDown);
    click (hits().tuneDown);
    EXPECT_EQ (a().tuningA4, 420.0f);
    // Starts on the upper limit itself, so one press is enough to show that it holds.
    a().tuningA4 = 460.0f;
    click (hits().tuneUp);
    EXPECT_EQ (a().tuningA4, 460.0f);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
    {
        click (hits().channel);
        seen.push_back (a().channel);
    }
    // The channel starts at 0, so three presses go through 1 and 2 and wrap round to 0.
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 0 }));
    // stretching needs a BPM first
    click (hits().stretch);
    EXPECT_EQ (roll->canvas.bannerTitle, "No source BPM");
    EXPECT_TRUE (a().stretchToBpm);
    // With a source BPM present the same press takes effect and turns the flag off.
    a().audioBpm = 96.0;
    click (hits().stretch);
    EXPECT_FALSE (a().stretchToBpm);
    // Work started by the presses is given time to end before TearDown drops the layer.
    waitIdle (a());
}

TEST_F (RollScanPanelTest, SlidersWriteTheirValueAcrossTheControl)
{
    addLayers (1);
    tab (1);
    paint();
    // The drag ends one width left of the control, so the value has to stop at the lower end, -90
    // dB. The next drag overshoots to the right and stops at 0 dB.
    dragAcross (hits().threshold, 0.5f, -1.0f);
    EXPECT_EQ (a().floorDb, -90.0f);
    dragAcross (hits().threshold, 0.5f, 2.0f);
    EXPECT_EQ (a().floorDb, 0.0f);
    dragAcross (hits().brightness, 0.2f, 1.5f);
    EXPECT_EQ (a().brightness, 4.0f);
    click (hits().expander);
    // Opening the section changes the layout, and the new rectangles appear only with a paint.
    paint();
    dragAcross (hits().lineWidth, 0.1f, 0.5f);
    EXPECT_FLOAT_EQ (a().lineWidth, 1.0f);
    paint();
    EXPECT_FALSE (hits().reset.isEmpty()) << "MODIFIED while a value is off its default";
    // The smoothing takes whole steps: 0.9 of the way across gives 3.
    dragAcross (hits().ridge, 0.5f, 0.9f);
    EXPECT_EQ (a().ridgeSmoothing, 3);
    // One press puts back both values changed in this section, and the reset control then
    // disappears, as the paint below shows.
    click (hits().reset);
    EXPECT_EQ (a().lineWidth, 0.0f);
    EXPECT_EQ (a().ridgeSmoothing, 1);
    paint();
    EXPECT_TRUE (hits().reset.isEmpty());

    tab (2);
    paint();
    dragAcross (hits().traceSmoothing, 0.1f, 0.25f);
    // This value lives in the roll and not in the layer's analyzer, and equals the fraction of the
    // width: a quarter across is 0.25.
    EXPECT_FLOAT_EQ (roll->releaseState.traceSmoothing, 0.25f);
    tab (0);
    paint();
    dragAcross (hits().gainBar, 0.5f, 0.75f);
    EXPECT_NEAR (a().monitorGain.load(), 0.75f, 0.01f);
    dragAcross (hits().rows[0].opacity, 0.5f, 0.0f);
    EXPECT_EQ (list().layers[0].opacity, 0.0f);
}

TEST_F (RollScanPanelTest, MenusLockClearAndCompare)
{
    addLayers (2);
    tab (0);
    paint();
    // the swatch's menu
    click (hits().rows[0].swatch, true);
    ASSERT_EQ (menus.menus.size(), 1u);
    // A reference into the list of captured menus. Another captured menu can move the elements, so
    // it is used only up to the next press that opens one; later checks call back() again.
    const auto& swatch = menus.menus.back();
    ASSERT_NE (findRollMenuItem (swatch, 1), nullptr);
    EXPECT_EQ (findRollMenuItem (swatch, 1)->text, "Inferno");
    EXPECT_TRUE (findRollMenuItem (swatch, 1)->ticked);
    EXPECT_FALSE (findRollMenuItem (swatch, 105)->enabled) << "copy needs a custom gradient";
    // Item 104 gives layer 0 a custom gradient. That is what enables item 105, which then copies
    // it to the other layer.
    menus.answerMenu (104);
    // A cast to a reference throws when the analyzer has another type, so a wrong type fails the
    // test here instead of giving a null pointer.
    EXPECT_TRUE (dynamic_cast<SpectralAnalyzer&> (*list().layers[0].analyzer).usesCustomGradient());
    click (hits().rows[0].swatch, true);
    EXPECT_TRUE (findRollMenuItem (menus.menus.back(), 105)->enabled);
    menus.answerMenu (105);
    EXPECT_TRUE (dynamic_cast<SpectralAnalyzer&> (*list().layers[1].analyzer).usesCustomGradient());

    // the detail pill: a new size reloads, the same one does not
    click (hits().fftPill);
    const auto& detail = menus.menus.back();
    EXPECT_TRUE (findRollMenuItem (detail, 5)->ticked) << "512";
    EXPECT_EQ (findRollMenuItem (detail, 7), nullptr) << "blend modes only with BLEND";
    // Answers with the item already ticked, so no loading may begin.
    menus.answerMenu (5);
    EXPECT_FALSE (a().isLoading());
    menus.answerMenu (3);
    EXPECT_EQ (a().fftDetail, 2);
    EXPECT_TRUE (a().isLoading());
    ASSERT_TRUE (waitIdle (a()));

    // Lock lets left presses through; the menu still unlocks
    clickAt (hits().titleBar.getCentre(), true);
    EXPECT_EQ (findRollMenuItem (menus.menus.back(), 2)->text, "Lock");
    menus.answerMenu (2);
    EXPECT_TRUE (roll->scanPanelState.locked);
    paint();
    // Goes to the panel's press handler directly, because its return value is what matters: false
    // means the press was not taken and is left to whatever lies beneath.
    RollPointer p;
    p.position = hits().tabs[2].getCentre();
    EXPECT_FALSE (roll->pressScanPanel (p));
    clickAt (hits().titleBar.getCentre(), true);
    EXPECT_EQ (findRollMenuItem (menus.menus.back(), 2)->text, "Unlock");
    // Item 1 hides the settings. The panel shrinks to a strip 34 px high, and CLEAR loses its
    // rectangle, so it cannot be pressed.
    menus.answerMenu (1);
    EXPECT_TRUE (roll->scanPanelState.settingsHidden);
    paint();
    EXPECT_EQ (roll->scanPanelRect.getHeight(), 34.0f);
    EXPECT_TRUE (hits().clear.isEmpty());
    // Both flags are reset by hand, since the A|B and CLEAR presses below need the full, unlocked
    // panel.
    roll->scanPanelState.settingsHidden = false;
    roll->scanPanelState.locked = false;

    // A|B flips between the two; CLEAR removes both with the tip
    paint();
    click (hits().ab);
    EXPECT_FALSE (list().layers[0].visible);
    EXPECT_TRUE (list().layers[1].visible);
    // The second press returns to the first layer, making it both visible and active again.
    click (hits().ab);
    EXPECT_EQ (list().activeLayerId, list().layers[0].id);
    EXPECT_TRUE (list().layers[0].visible);
    paint();
    click (hits().clear);
    EXPECT_TRUE (list().layers.empty());
    EXPECT_EQ (roll->canvas.bannerTitle, "Scan cleared");
    EXPECT_EQ (roll->canvas.bannerText, "2 layers removed");
}

TEST_F (RollScanPanelTest, CurvePointsAndColourStripStops)
{
    addLayers (1);
    tab (1);
    paint();
    // The curve that the slider values stand for, taken before the press so its point count can
    // serve as the base for the check.
    const auto shape = makeLevelCurve (a().floorDb, a().knee, a().brightness).points;
    // a press on the graph turns the curve custom with the same shape, then adds a point
    const auto area = hits().curveArea;
    clickAt ({ area.getX() + area.getWidth() * 0.37f, area.getY() + 4.0f });
    ASSERT_TRUE (a().useLevelCurve);
    EXPECT_EQ (a().levelCurve.points.size(), shape.size() + 1);
    // drag an inner point out of the graph: it goes
    paint();
    // A reference to the live points, which the drag changes. The position and the count are
    // therefore taken before the mouse goes down.
    const auto& pts = a().levelCurve.points;
    const size_t inner = 1;
    // Points are stored as fractions with y pointing up, while the screen's y points down: a level
    // of 1 lies on the top edge of the graph and 0 on the bottom edge.
    const juce::Point<float> at (area.getX() + pts[inner].first * area.getWidth(), area.getBottom() - pts[inner].second * area.getHeight());
    const auto count = pts.size();
    roll->mouseDown (rollMouseEvent (*roll, at.x, at.y));
    roll->mouseDrag (rollMouseEvent (*roll, at.x, at.y - 400.0f));
    roll->mouseUp (rollMouseEvent (*roll, at.x, at.y - 400.0f));
    EXPECT_EQ (a().levelCurve.points.size(), count - 1);
    // the first point keeps x = 0
    paint();
    const juce::Point<float> first (area.getX(), area.getBottom() - a().levelCurve.points[0].second * area.getHeight());
    roll->mouseDown (rollMouseEvent (*roll, first.x, first.y));
    // Pulls the first point 60 px right and 10 px up. Only the sideways part must be ignored, so
    // that the curve still begins at the left edge.
    roll->mouseDrag (rollMouseEvent (*roll, first.x + 60.0f, first.y - 10.0f));
    roll->mouseUp (rollMouseEvent (*roll, first.x + 60.0f, first.y - 10.0f));
    EXPECT_EQ (a().levelCurve.points[0].first, 0.0f);

    // the strip: a click adds a stop (palette seeded first), the ninth is refused
    std::unique_ptr<juce::Component> opened;
    // Catches the selector instead of launching it, so the test can tell whether one was asked
    // for. The hook refers to a local variable and is valid only while this test runs.
    roll->colourPickerFeature->launchStopSelector = [&opened] (std::unique_ptr<juce::Component> c, juce::Rectangle<int>) { opened = std::move (c); };
    paint();
    const auto strip = hits().strip;
    int stops = a().getGradientStopCount();
    for (float f : { 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f })
    {
        clickAt ({ strip.getX() + f * strip.getWidth(), strip.getCentreY() });
        // The expected count grows by one per click and is capped at 8, so the loop holds even if
        // the strip starts with more than two stops.
        EXPECT_EQ (a().getGradientStopCount(), std::min (8, ++stops));
    }
    EXPECT_TRUE (a().usesCustomGradient());
    clickAt ({ strip.getX() + 0.9f * strip.getWidth(), strip.getCentreY() });
    EXPECT_EQ (a().getGradientStopCount(), 8);
    EXPECT_EQ (roll->hintText, "Colour strip: 8 stops maximum");
    // Neither adding stops nor being refused one may open the selector.
    EXPECT_EQ (opened, nullptr);
    // a click on a stop without moving opens the selector; 3 px still counts as a click
    paint();
    const auto stop = hits().stops[2].getCentre();
    roll->mouseDown (rollMouseEvent (*roll, stop.x, stop.y));
    // If 3 px counted as a drag, the selector would not be requested and opened would stay null.
    roll->mouseDrag (rollMouseEvent (*roll, stop.x + 3.0f, stop.y));
    roll->mouseUp (rollMouseEvent (*roll, stop.x + 3.0f, stop.y));
    EXPECT_NE (opened, nullptr);
    // right-click removes an inner stop
    clickAt (hits().stops[2].getCentre(), true);
    EXPECT_EQ (a().getGradientStopCount(), 7);
}

TEST (ScanWidgets, SlidersAndDisabledButtons)
{
    juce::Image image (juce::Image::ARGB, 300, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    ScanWidgetPainter w (g, 1.0f, juce::Colour (0xff22c55e));
    // The painter is used without a roll, so the row geometry is set by hand. Its y starts at 0
    // and each slider row moves it down by advance.
    w.x = 10.0f;
    w.width = 200.0f;
    w.advance = 34.0f;
    R hit;
    // Compares the green channel alone, within 11 of the accent's 0xc5 (197), so values from 186
    // to 208 count as accent.
    const auto accentAt = [&image] (int x, int y) { return std::abs (image.getPixelAt (x, y).getGreen() - 0xc5) < 12; };
    w.drawScanSliderRow ("Level", 0.5f, "50%", hit);
    EXPECT_EQ (hit, R (10.0f, 14.0f, 200.0f, 19.0f));
    // At 0.5 the fill covers 100 of the 200 px from x = 10 and ends near 110, so x = 40 is filled
    // and x = 180 is not.
    EXPECT_TRUE (accentAt (40, 23));
    EXPECT_FALSE (accentAt (180, 23));
    w.drawScanSliderRow ("Level", 1.5f, "150%", hit);
    // The second row lies 34 px lower. A value of 1.5 fills the track to its end at 210 and no
    // further, so 190 is now in the accent colour.
    EXPECT_TRUE (accentAt (190, 34 + 23)) << "drawn as 1";
    EXPECT_EQ (w.y, 68.0f);
    // Starts out non-empty on purpose: only then does an empty result prove that the painter
    // cleared it.
    R action { 1.0f, 1.0f, 1.0f, 1.0f };
    w.drawScanActionButton ("Accept", false, true, action);
    EXPECT_TRUE (action.isEmpty());
    // A disabled button still takes its space, 6 px and then 28 px, so the rows after it do not
    // shift when it becomes enabled.
    EXPECT_EQ (w.y, 68.0f + 6.0f + 28.0f);
}

} // namespace
} // namespace tq::test

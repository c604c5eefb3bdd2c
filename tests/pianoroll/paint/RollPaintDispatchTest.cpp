// The roll's paint: the order of its phases as the pixel probe logs them, the per-frame view
// work, and the probe report itself.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "app/Theme.h"

#include <cmath>

namespace tq::test
{
namespace
{

// The phase labels of a probe report, in order.
juce::StringArray probeLabels (const juce::String& report)
{
    // Walks the report as a small state machine: lines are skipped up to the one starting with
    // [1], then collected until the roll final line ends the section.
    juce::StringArray lines, labels;
    lines.addLines (report);
    bool inPasses = false;
    for (const auto& line : lines)
    {
        if (line.startsWith ("[1]"))
        {
            inPasses = true;
            continue;
        }
        if (! inPasses)
            continue;
        if (line.contains ("roll final:"))
            break;
        // Drops the eight characters of indent and change mark, then cuts at the last colon and
        // space, where the pixel value starts. Using the last one keeps labels that hold a colon
        // themselves, such as prep: fillAll(background). Nested stamps keep their two extra
        // spaces, and a row logged without a name gives an empty string.
        labels.add (line.substring (8).upToLastOccurrenceOf (": ", false, false));
    }
    return labels;
}

// Keeps the change mark and the pixel value, which probeLabels throws away. Four characters are
// cut from the front, so a changed row reads "  * drawNotes: FFFF0000" and an unchanged one starts
// with four spaces.
juce::StringArray probePassLines (const juce::String& report)
{
    juce::StringArray lines, out;
    lines.addLines (report);
    for (const auto& line : lines)
        if (line.startsWith ("      * ") || (line.startsWith ("        ") && line.contains (": ")))
            out.add (line.substring (4));
    return out;
}

// The rows logged by a roll on which no panel or dialog flag has been set. Comparisons are exact
// and in order, so a phase added to, removed from or moved within the default paint has to be
// changed here as well.
const juce::StringArray& defaultLabels()
{
    // The stamps of the quick action bar come before the bar's own label because a row is stamped
    // after it has drawn.
    static const juce::StringArray labels {
        "start", "prep: fillAll(background)", "prep (background, scroll clamp)", "drawGrid", "drawScrollApron",
        "drawLinkedGhostNotes", "drawSpectrogramLayer (under notes)", "drawBeatNumbers", "drawPlaybackBar",
        "drawTimelineBar", "drawNavBar", "drawLoopMarker", "drawToolIcons", "drawCameraPath", "drawNotes",
        "drawExtractPreview", "drawLFODepthHandles", "drawSegmentButtonBar",
        // the quick action bar's own stamps, then its row
        "  qab: after fit rule", "  qab: after 8 buttons", "  qab: after flip pair", "  qab: after join flyout",
        "  qab: before chevron", "drawQuickActionBar", "drawHighlightRect",
        "drawSelectionBoundingBox", "drawRepeatSpan", "drawPointSelectionBoundingBox", "drawFreeTransform",
        "drawQuickDetune", "drawRazorLine", "drawBrushPreview", "drawTracePreview", "drawStampPreview",
        "drawCustomStampGhost", "drawStampPanel", "drawBrushPanel", "drawPlaybackCursor", "drawNoteStrikes",
        "drawPitchPointLabels", "drawSaveStampDialog", "drawPerformOverlay", "drawRunner", "drawScanPanel",
        "drawPianoKeys", "exprShadowRetired", "drawVelocityPanel", "drawVoiceTrace", "drawModePills",
        "drawImageOverlayPanel", "drawHeaderTip", "drawRecArmPanel", "drawStretchBpmModal"
    };
    return labels;
}

// Runs the roll on a clock that moves when a test tells it to, so timings and camera wobble are
// repeatable. It also keeps three shared AppSettings values and restores them, which lets the
// tests below change them freely.
class RollPaintTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedOnTop = s.scanOverlayOnTop;
        savedShake = s.cameraShake;
        savedSmoothing = s.cameraFollowSmoothing;
        // Has to follow the base SetUp, which provides the roll.
        roll->clock = &clock;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.scanOverlayOnTop = savedOnTop;
        s.cameraShake = savedShake;
        s.cameraFollowSmoothing = savedSmoothing;
        RollTest::TearDown();
    }

    juce::Image paintRoll()
    {
        // Sizes are raised to at least 1 because a JUCE image needs a positive width and height.
        // The software image type keeps the pixels in plain memory on every platform.
        juce::Image image (juce::Image::ARGB, std::max (1, roll->getWidth()), std::max (1, roll->getHeight()), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    SteppedRollClock clock;
    bool savedOnTop = false;
    float savedShake = 0.0f, savedSmoothing = 0.5f;
};

TEST_F (RollPaintTest, ProbeLogsEveryUnconditionalAndCallOnlyRowInTableOrder)
{
    const auto labels = probeLabels (roll->dumpPaintProbe (300, 300));
    // Compares whole lists, so a missing, extra or misplaced row fails alike.
    EXPECT_EQ (labels, defaultLabels());
}

// One flag that adds a row to the paint, together with the row expected directly before it.
// Checking the neighbour pins the drawing order, and with it what covers what.
struct FlagCase
{
    // Becomes the suffix of the test name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Opens the panel under test. It gets the roll, but may change AppSettings instead, as the
    // ScanOnTop case does; the fixture's TearDown puts that value back.
    std::function<void (PianoRollEditor&)> set;
    const char* label;      // expected extra label
    const char* after;      // the label it follows
};

class RollPaintFlagTest : public RollPaintTest, public ::testing::WithParamInterface<FlagCase>
{
};

TEST_P (RollPaintFlagTest, OpenFlagAddsItsRowInPlace)
{
    const auto& c = GetParam();
    c.set (*roll);
    const auto labels = probeLabels (roll->dumpPaintProbe (300, 300));
    // indexOf gives -1 for a missing label, and 0 would leave no row before it to read, hence the
    // lower bound of 1. The match is for the whole string, so the empty label of the ScanSection
    // case finds a row logged without a name.
    const int at = labels.indexOf (c.label);
    ASSERT_GE (at, 1) << labels.joinIntoString (" | ");
    EXPECT_EQ (labels[at - 1], c.after);
}

// Most cases set one flag. NavPopup needs the bar both visible and floating, and
// MpeRecordAfterDefaults opens two dialogs at once to show that the record dialog is drawn over
// the defaults.
INSTANTIATE_TEST_SUITE_P (
    Table, RollPaintFlagTest,
    ::testing::Values (
        FlagCase { "ColourPicker", [] (PianoRollEditor& r) { r.colourPickerOpen = true; }, "drawColorPicker", "drawHeaderTip" },
        FlagCase { "Design", [] (PianoRollEditor& r) { r.designModalOpen = true; }, "drawDesignModal", "drawHeaderTip" },
        FlagCase { "Export", [] (PianoRollEditor& r) { r.exportModalOpen = true; }, "drawExportModal", "drawHeaderTip" },
        FlagCase { "Preferences", [] (PianoRollEditor& r) { r.preferencesOpen = true; }, "drawPreferencesModal", "drawHeaderTip" },
        FlagCase { "AiConnect", [] (PianoRollEditor& r) { r.aiConnectOpen = true; }, "drawAiConnectModal", "drawHeaderTip" },
        FlagCase { "Camera", [] (PianoRollEditor& r) { r.cameraModalOpen = true; }, "drawCameraModal", "drawHeaderTip" },
        FlagCase { "ScanConfirm", [] (PianoRollEditor& r) { r.scanConfirmOpen = true; }, "drawScanConfirmModal", "drawHeaderTip" },
        FlagCase { "NavPopup", [] (PianoRollEditor& r) { r.navBarVisible = true; r.navFloating = true; }, "drawNavPopup", "drawHeaderTip" },
        FlagCase { "ScanSection", [] (PianoRollEditor& r) { r.scanSectionOpen = true; }, "", "drawHeaderTip" },
        FlagCase { "States", [] (PianoRollEditor& r) { r.statesPanelOpen = true; }, "drawStatesPanel", "drawHeaderTip" },
        FlagCase { "LinkDrag", [] (PianoRollEditor& r) { r.linkDragActive = true; }, "drawLinkDragPreview", "drawHeaderTip" },
        FlagCase { "MpeDefaults", [] (PianoRollEditor& r) { r.mpeDefaultsOpen = true; }, "drawMpeDefaultsModal", "drawRecArmPanel" },
        FlagCase { "MpeRecordAfterDefaults", [] (PianoRollEditor& r) { r.mpeDefaultsOpen = r.mpeRecordOpen = true; }, "drawMpeRecordModal", "drawMpeDefaultsModal" },
        FlagCase { "TuningSnap", [] (PianoRollEditor& r) { r.tuningSnapOpen = true; }, "drawTuningSnapModal", "drawRecArmPanel" },
        FlagCase { "SetPitch", [] (PianoRollEditor& r) { r.setPitchOpen = true; }, "drawSetPitchModal", "drawRecArmPanel" },
        FlagCase { "PlaybackSettings", [] (PianoRollEditor& r) { r.playbackSettingsOpen = true; }, "drawPlaybackSettingsModal", "drawStretchBpmModal" },
        FlagCase { "ScanOnTop", [] (PianoRollEditor&) { AppSettings::getInstance().scanOverlayOnTop = true; }, "drawSpectrogramLayer (over notes)", "drawNotes" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollPaintTest, SpectrogramRowIsDrawnOnceOnEitherSideOfTheNotes)
{
    // The layer has two places in the order, before and after the notes. Both labels are checked
    // for both settings, so drawing it twice or not at all would fail.
    for (const bool onTop : { false, true })
    {
        AppSettings::getInstance().scanOverlayOnTop = onTop;
        const auto labels = probeLabels (roll->dumpPaintProbe (10, 10));
        EXPECT_EQ (labels.contains ("drawSpectrogramLayer (under notes)"), ! onTop);
        EXPECT_EQ (labels.contains ("drawSpectrogramLayer (over notes)"), onTop);
    }
}

TEST_F (RollPaintTest, HelpStripHidesStatesAndScanPickerAndEmptiesTheirHitState)
{
    // Both panels are flagged open and given old hit rectangles, so the test shows that the help
    // strip wins over their own flags.
    roll->statesPanelOpen = roll->scanSectionOpen = roll->helpStripOpen = true;
    roll->statesPanelRect = { 10, 10, 100, 100 };
    roll->scanSectionRect = { 10, 10, 100, 100 };
    const auto labels = probeLabels (roll->dumpPaintProbe (10, 10));
    EXPECT_FALSE (labels.contains ("drawStatesPanel"));
    EXPECT_FALSE (labels.contains (""));
    // A panel that is not drawn must not keep the rectangle of an earlier frame, or clicks would
    // still land on something the user cannot see.
    EXPECT_TRUE (roll->statesPanelRect.isEmpty());
    EXPECT_TRUE (roll->scanSectionRect.isEmpty());
}

TEST_F (RollPaintTest, StampLinesMarkTheRowsThatChangedThePixel)
{
    // The notes phase is replaced by a plain red square covering 290 to 309 in both directions, so
    // the probed point 300, 300 is sure to change there. The velocity panel then covers the same
    // square in green.
    roll->paintSlots.fill (PaintSlot::notes, [] (juce::Graphics& g) { g.setColour (juce::Colour (0xFFFF0000)); g.fillRect (290, 290, 20, 20); });
    roll->paintSlots.fill (PaintSlot::velocityPanel, [] (juce::Graphics& g) { g.setColour (juce::Colour (0xFF00FF00)); g.fillRect (290, 290, 20, 20); });
    const auto report = roll->dumpPaintProbe (300, 300);
    const auto lines = probePassLines (report);
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_TRUE (lines[0].startsWith ("  * start: ")) << lines[0];
    // The star marks a row after which the pixel differs from the row before. drawNotes turns it
    // red and is starred; drawExtractPreview leaves it red and is not; drawVelocityPanel turns it
    // green and is starred again.
    EXPECT_TRUE (lines.contains ("  * drawNotes: FFFF0000"));
    EXPECT_TRUE (lines.contains ("    drawExtractPreview: FFFF0000"));
    EXPECT_TRUE (lines.contains ("  * drawVelocityPanel: FF00FF00"));
    EXPECT_TRUE (report.contains ("roll final: FF00FF00"));
    EXPECT_TRUE (report.contains ("roll point 300, 300   roll size 1046x600   headerHeight "));
    EXPECT_TRUE (report.contains ("velocityPanelOpen no"));
    // A point outside the roll reads as nothing.
    EXPECT_TRUE (roll->dumpPaintProbe (-1, 5).contains ("roll final: 00000000"));
    // The probe has to disarm itself after its report, so that ordinary paints do not go on
    // logging.
    EXPECT_FALSE (roll->probe.armed);
}

TEST_F (RollPaintTest, ZeroSizedRollIsProbedAsOnePixel)
{
    // With no area at all the phases must still run and be logged in the usual order, and the
    // single pixel must end up in the theme's background colour.
    roll->setSize (0, 0);
    const auto report = roll->dumpPaintProbe (0, 0);
    EXPECT_TRUE (report.contains ("roll size 0x0"));
    EXPECT_EQ (probeLabels (report), defaultLabels());
    EXPECT_TRUE (report.contains ("roll final: " + paintProbePixelText (getTheme().getBackgroundColour().getARGB())));
}

TEST_F (RollPaintTest, ProbeListsComponentsOverThePointInsideAParent)
{
    juce::Component parent;
    parent.setSize (1200, 700);
    parent.addAndMakeVisible (*roll);
    // The roll's offset is added to the probed point: 100 + 10 and 50 + 20 give the top-level
    // position 110, 70 expected below.
    roll->setTopLeftPosition (100, 50);
    juce::Component child;
    child.setName ("cover");
    parent.addAndMakeVisible (child);
    // The cover spans 0 to 500 both ways and so contains 110, 70. It was added after the roll and
    // therefore lies above it. A bare component paints nothing, which is why its pixel is expected
    // as 00000000.
    child.setBounds (0, 0, 500, 500);
    const auto report = roll->dumpPaintProbe (10, 20);
    EXPECT_TRUE (report.contains ("top-level coords 110, 70;"));
    EXPECT_TRUE (report.contains ("(the roll - see [1])"));
    EXPECT_TRUE (report.contains ("\"cover\"  bounds 0 0 500 500  opaque n  alpha 1.00  clickThrough n  pixel 00000000"));
    EXPECT_TRUE (report.contains ("[3] full editor composite pixel: "));
    // Detaches the roll, which belongs to the fixture and outlives this local parent.
    parent.removeAllChildren();
}

TEST_F (RollPaintTest, ProbeWritesItsReportWithWindowsLineEnds)
{
    roll->runPaintProbe (5, 5);
    const auto file = PianoRollEditor::getPaintProbeFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Tonquill");
    juce::MemoryBlock data;
    // Loaded as raw bytes, so the carriage returns are compared just as they were written.
    file.loadFileAsData (data);
    EXPECT_TRUE (data.toString().startsWith ("Tonquill paint probe  "));
    EXPECT_TRUE (data.toString().contains ("\r\n[1] roll paint passes"));
    EXPECT_EQ (roll->hintText, "Paint probe: copied to clipboard + " + file.getFullPathName());

    // A folder that cannot be made: the hint names no file.
    file.getParentDirectory().deleteRecursively();
    // A plain file now takes the folder's name, so the folder cannot be created and writing the
    // report must fail. The clipboard copy is still announced.
    file.getParentDirectory().replaceWithText ("in the way");
    roll->runPaintProbe (5, 5);
    EXPECT_EQ (roll->hintText, "Paint probe: copied to clipboard");
    // Removes the blocking file, or later runs could not create the folder either.
    file.getParentDirectory().deleteFile();
}

// The timer reports when it goes out of scope, so the braces matter: leaving each block is what
// updates the peak.
TEST (PaintProbeTimer, KeepsADecayingPeakOnlyWhenEnabled)
{
    SteppedRollClock clock;
    float peak = 10.0f;
    {
        PaintProbe p (clock, &peak, true);
        clock.advance (4.0);
    }
    // The old peak decays by a factor of 0.995 and the larger value stays: 10 x 0.995 = 9.95 beats
    // the new 4 ms.
    EXPECT_FLOAT_EQ (peak, 9.95f);
    {
        PaintProbe p (clock, &peak, true);
        clock.advance (20.0);
        // Stores 20 ms, which is above the decayed 9.90. Had the destructor run the update again,
        // the extra 100 ms would show up in the peak.
        p.finish();
        clock.advance (100.0);  // finished once: the destructor adds nothing
    }
    EXPECT_FLOAT_EQ (peak, 20.0f);
    {
        // When disabled the pointer is left alone: the peak neither rises to 50 nor decays.
        PaintProbe p (clock, &peak, false);
        clock.advance (50.0);
    }
    EXPECT_FLOAT_EQ (peak, 20.0f);
    EXPECT_STREQ (paintPeakLabel (PaintPeak::dialogs), "paint.dialogs ");
}

// ---- frame preparation --------------------------------------------------------------------

struct TimelineCase
{
    const char* name;
    // autoExpand is the app setting, dragging marks a note drag in progress, and withNote adds a
    // note ending on beat 200.
    bool autoExpand, dragging, withNote;
    int timeline;
    // With the note the timeline grows to 200 + 32 = 232 beats. Unless auto expand is on, the zoom
    // grows in proportion to keep the visible span: 2 x 232 / 64 = 7.25. Shrinking leaves the zoom
    // at 2 and is held back during a drag, whereas growing is not.
    int expectTimeline;
    float expectZoom;
};

class RollTimelineGrowthTest : public RollPaintTest, public ::testing::WithParamInterface<TimelineCase>
{
};

TEST_P (RollTimelineGrowthTest, TimelineFollowsTheNotes)
{
    const auto& c = GetParam();
    AppSettings::getInstance().autoExpandTimeline = c.autoExpand;
    if (c.withNote)
        seq.addNote (60, 196.0, 4.0);  // ends on beat 200
    roll->timelineBeats = c.timeline;
    roll->zoomX = 2.0f;
    roll->noteDragging = c.dragging;
    // Painting is what triggers the work: the timeline and zoom are adjusted while the frame is
    // prepared, so both are read after this call.
    paintRoll();
    EXPECT_EQ (roll->timelineBeats, c.expectTimeline);
    EXPECT_FLOAT_EQ (roll->zoomX, c.expectZoom);
}

INSTANTIATE_TEST_SUITE_P (
    Table, RollTimelineGrowthTest,
    ::testing::Values (TimelineCase { "GrowKeepsSpan", false, false, true, 64, 232, 7.25f },
                       TimelineCase { "GrowAutoExpandKeepsZoom", true, false, true, 64, 232, 2.0f },
                       TimelineCase { "GrowWhileDragging", false, true, true, 64, 232, 7.25f },
                       TimelineCase { "ShrinkTakenOver", false, false, false, 300, 156, 2.0f },
                       TimelineCase { "NoShrinkWhileDragging", false, true, false, 300, 300, 2.0f },
                       TimelineCase { "ShrinkAutoExpand", true, false, false, 300, 64, 2.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// A drag that grows the timeline scales the zoom with it (the visible span stays); where that
// moves the pixels per beat only in the last bits of its rounding, the note images and the note
// layer are kept: they would all be drawn again for a change of a millionth of a pixel.
TEST_F (RollPaintTest, TimelineGrownByADragKeepsTheNoteImages)
{
    // The zoom is scaled with the timeline only while auto expand is off, and that scaling is what
    // this test is about.
    AppSettings::getInstance().autoExpandTimeline = false;
    seq.addNote (60, 352.0, 4.0);  // ends on beat 356
    roll->noteDragging = true;
    // Collects the two keys that decide whether drawings can be reused, one for the note images
    // and one for the note layer. They are taken before and after the paint and must match.
    const auto keys = [this] {
        GridKeyHash layer;
        const auto content = roll->getRollContentArea();
        roll->addNoteLayerInputs (layer, content, content);
        return std::pair { roll->noteSpriteViewKey(), layer.get() };
    };
    // Counts the rounds in which the pixels per beat changed in their last bits. Without at least
    // one, the key comparison would pass without having met the case it is there for.
    int rounded = 0;
    // Twelve zooms from 1.1 up to about 35, in uneven steps so that the products round
    // differently, with two view starts for each.
    for (float zoom = 1.1f; zoom < 40.0f; zoom *= 1.37f)
        for (const float viewStart : { 0.0f, 37.0f })
        {
            SCOPED_TRACE (testing::Message() << zoom << ", view from beat " << viewStart);
            // Set again in each round, because the previous paint has already grown the timeline
            // and scaled the zoom.
            roll->timelineBeats = 352;
            roll->zoomX = zoom;
            roll->viewStartBeat = viewStart;
            const float ppb = roll->getPixelsPerBeat();
            const auto before = keys();
            paintRoll();
            const int grown = roll->timelineBeats;
            ASSERT_GT (grown, 352);
            EXPECT_FLOAT_EQ (roll->zoomX, zoom * static_cast<float> (grown) / 352.0f);
            // EXPECT_FLOAT_EQ accepts a gap of a few last bits, while the next line compares
            // exactly to count those gaps. Keys built from the raw float would change in such a
            // round.
            EXPECT_FLOAT_EQ (roll->getPixelsPerBeat(), ppb);
            rounded += roll->getPixelsPerBeat() != ppb ? 1 : 0;
            EXPECT_EQ (keys(), before);
        }
    EXPECT_GT (rounded, 0);  // the table holds scales the rounding moves
}

TEST_F (RollPaintTest, ZoomIsClampedToTheNavigationSpan)
{
    AppSettings::getInstance().autoExpandTimeline = true;  // the zoom is not scaled with the timeline
    // The limits are 1 and 128: 0.25 is raised, 500 is lowered and 3 passes through unchanged.
    for (const auto& [zoom, expected] : { std::pair { 0.25f, 1.0f }, std::pair { 500.0f, 128.0f }, std::pair { 3.0f, 3.0f } })
    {
        roll->zoomX = zoom;
        paintRoll();
        EXPECT_FLOAT_EQ (roll->zoomX, expected) << zoom;
    }
}

TEST_F (RollPaintTest, PlayheadFollowCentresUnclampedAndRestoresAfterStop)
{
    // Mode 1 keeps the playhead in the middle of the view and leaves the rows alone.
    roll->uiFollow = 1;
    roll->setPlaying (true);
    roll->setPlayheadBeat (2.0);
    const float rows = roll->scrollRows;
    paintRoll();
    const float visible = roll->getVisibleBeats();
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 2.0f - visible / 2.0f);  // negative, not clamped
    EXPECT_FLOAT_EQ (roll->scrollRows, rows);

    roll->setPlaying (false);
    // Stands for a view moved after playback stopped. The next paint must still override it once
    // with the last followed view, now held within the timeline, whose last start is 64 beats less
    // the visible span.
    roll->viewStartBeat = 20.0f;
    paintRoll();  // the followed view comes back once, clamped
    EXPECT_FLOAT_EQ (roll->viewStartBeat, roll->clampViewStartBeat (std::max (0.0f, 64.0f - visible), 2.0f - visible / 2.0f));
    // The same move again, but the restore has been used up, so this one has to stay.
    roll->viewStartBeat = 20.0f;
    paintRoll();  // then the user scrolls freely
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 20.0f);
}

TEST_F (RollPaintTest, CameraPathSetsTheScroll)
{
    roll->uiFollow = 2;
    roll->setPlaying (true);
    roll->setPlayheadBeat (4.0);
    const float before = roll->scrollRows;
    roll->camera.path = { PitchPoint { 0.0, 0.0 } };
    paintRoll();
    EXPECT_FLOAT_EQ (roll->scrollRows, before);  // one point: only the view start moves

    // The playhead at beat 4 is halfway from 0 to 8, so the straight path gives 5, halfway from 0
    // to 10. The expected scroll adds 55 to that and is clamped.
    PitchPoint a { 0.0, 0.0 }, b { 8.0, 10.0 };
    roll->camera.path = { a, b };
    paintRoll();
    EXPECT_FLOAT_EQ (roll->scrollRows, roll->clampScrollRows (5.0f + 55.0f));

    roll->camera.path[0].hiy = 4.0;  // a handle makes the segment a cubic
    paintRoll();
    // Beat 4 of 8 gives t = 0.5. The control values are 0, 4, 10 and 10, so the curve gives 1.5 +
    // 3.75 + 1.25 = 6.5 in place of the straight 5.
    const double t = 0.5, s = 0.5;
    const double cubic = 3 * s * s * t * 4.0 + 3 * s * t * t * 10.0 + t * t * t * 10.0;
    EXPECT_FLOAT_EQ (roll->scrollRows, roll->clampScrollRows (static_cast<float> (cubic) + 55.0f));
    // Outside its points the path holds the end values: 0 before the first and 10 after the last.
    EXPECT_DOUBLE_EQ (PianoRollEditor::evaluateCameraPath (roll->camera.path, -3.0), 0.0);
    EXPECT_DOUBLE_EQ (PianoRollEditor::evaluateCameraPath (roll->camera.path, 99.0), 10.0);
}

TEST_F (RollPaintTest, NoteFollowEasesTowardTheNoteOnlyNearIt)
{
    AppSettings::getInstance().cameraFollowSmoothing = 0.5f;
    const int id = seq.addNote (40, 8.0, 4.0);
    roll->uiFollow = 3;
    roll->camera.followNoteId = id;
    roll->setPlaying (true);
    // A known starting row, so the distance covered by a single paint can be worked out below.
    roll->scrollRows = 30.0f;

    // The note starts at beat 8, six beats away, so the view has to stay put.
    roll->setPlayheadBeat (2.0);  // more than a beat before the note
    paintRoll();
    EXPECT_FLOAT_EQ (roll->scrollRows, 30.0f);

    roll->setPlayheadBeat (9.0);
    paintRoll();
    // The scroll that would put the note's row in the middle of the view. With smoothing at 0.5
    // one paint covers 51% of the way there and does not jump.
    const float target = static_cast<float> (roll->pitchToRow (40.0)) - roll->getVisibleRows() / 2.0f;
    EXPECT_NEAR (roll->scrollRows, 30.0f + 0.51f * (target - 30.0f), 1e-3);

    roll->camera.followNoteId = 9999;  // missing note
    const float now = roll->scrollRows;
    paintRoll();
    EXPECT_FLOAT_EQ (roll->scrollRows, now);
}

TEST_F (RollPaintTest, WobbleMovesTheFollowedViewByTheClock)
{
    AppSettings::getInstance().cameraShake = 0.5f;
    roll->uiFollow = 1;
    roll->setPlaying (true);
    roll->setPlayheadBeat (30.0);
    // The wobble takes its time from the clock in seconds, so 2500 ms is the t = 2.5 used below.
    clock.nowMs = 2500.0;
    const float rows = roll->scrollRows;
    paintRoll();
    // w is 2 pi rounded to four places, so the factors beside it are frequencies in hertz. The
    // three weights in each sum add up to 1, which limits the wobble at shake 0.5 to 0.75 rows and
    // 0.4 beats.
    const double t = 2.5, w = 6.2832;
    const double dr = 0.5 * 1.5 * (0.3 * std::sin (w * 1.41 * t + 2.3) + 0.5 * std::sin (w * 0.37 * t + 1.7) + 0.2 * std::sin (w * 4.13 * t + 0.9));
    const double dv = 0.5 * 0.8 * (0.5 * std::sin (w * 0.31 * t) + 0.3 * std::sin (w * 1.17 * t) + 0.2 * std::sin (w * 3.73 * t));
    EXPECT_NEAR (roll->scrollRows, rows + dr, 1e-4);
    // The wobble is added on top of the centred follow position and does not replace it.
    EXPECT_NEAR (roll->viewStartBeat, 30.0f - roll->getVisibleBeats() / 2.0f + dv, 1e-4);
}

// ---- with a processor ------------------------------------------------------------------------

class RollPaintProcessorTest : public RollProcessorTest
{
};

TEST_F (RollPaintProcessorTest, ProbeRunsWithAProcessorAndLinkPanelOnlyInPlugIns)
{
    for (const auto& [type, plugin] : { std::pair { juce::AudioProcessor::wrapperType_Standalone, false },
                                       std::pair { juce::AudioProcessor::wrapperType_VST3, true } })
    {
        makeProcessor (type);
        bind();
        // Set the same way in both rounds, so the wrapper type alone decides. Standalone must skip
        // the panel and also empty its rectangle, so that no hits land on it.
        roll->linkPanelOpen = true;
        roll->linkPanelRect = { 1, 1, 50, 50 };
        const auto labels = probeLabels (roll->dumpPaintProbe (200, 200));
        EXPECT_EQ (labels.contains ("drawLinkPanel"), plugin);
        EXPECT_EQ (roll->linkPanelRect.isEmpty(), ! plugin);
        EXPECT_TRUE (labels.contains ("drawRecArmPanel"));
    }
}

TEST_F (RollPaintProcessorTest, PhaseTimingsAreStoredOnlyWhileTheTraceRuns)
{
    // The first paint runs with the trace off and must leave the stored peaks at zero.
    bind();
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        roll->paint (g);
    }
    for (const float p : roll->paintPeaks)
        EXPECT_EQ (p, 0.0f);

    SteppedRollClock clock;
    roll->clock = &clock;
    // Replaces the note drawing with a step of 3 ms. The clock stands still in the other phases,
    // so the whole paint takes exactly 3 ms.
    roll->paintSlots.fill (PaintSlot::notes, [&clock] (juce::Graphics&) { clock.advance (3.0); });
    processor->perfTraceEnabled = true;
    {
        juce::Graphics g (image);
        roll->paint (g);
    }
    // The 3 ms belong to the notes phase, the grid stays at 0, and the worst paint time of the
    // processor is the total of the frame, again 3.
    EXPECT_FLOAT_EQ (roll->paintPeaks[static_cast<size_t> (PaintPeak::notes)], 3.0f);
    EXPECT_FLOAT_EQ (roll->paintPeaks[static_cast<size_t> (PaintPeak::grid)], 0.0f);
    EXPECT_DOUBLE_EQ (processor->worstPaintMs.load(), 3.0);
    processor->perfTraceEnabled = false;
}

} // namespace
} // namespace tq::test

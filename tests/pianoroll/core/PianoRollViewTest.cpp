// Roll construction, layout, view transform and its clamps.

#include "RollFixture.h"

namespace tq::test
{
namespace
{

// The pixel values in the other tests rest on these sizes: notes start at x = 46 and y = 88. The
// roll must also work with no processor at all.
TEST_F (RollTest, ConstructsHeadlessWithoutProcessor)
{
    EXPECT_EQ (roll->processor, nullptr);
    EXPECT_EQ (roll->getSequence(), &seq);
    EXPECT_EQ (roll->headerHeight, 88);
    EXPECT_EQ (roll->keyboardWidth, 46);
    EXPECT_EQ (roll->getTimerInterval(), 33);
    EXPECT_TRUE (roll->isOpaque());
}

TEST_F (RollTest, MapsBeatsAndPitchesAtTheReferenceView)
{
    EXPECT_FLOAT_EQ (roll->getPixelsPerBeat(), 31.25f);
    // 46 + 4 * 31.25 = 171.
    EXPECT_FLOAT_EQ (roll->beatToX (4.0), 171.0f);
    EXPECT_DOUBLE_EQ (roll->xToBeat (171.0f), 4.0);

    roll->scrollRows = 55.0f;
    EXPECT_FLOAT_EQ (roll->getRowHeight(), 20.48f);
    // Row 0 is pitch 127, so pitch 72 is row 55. With scrollRows at 55 that row starts right under
    // the header, and half a semitone lower adds half a row, 10.24 pixels.
    EXPECT_FLOAT_EQ (roll->pitchToY (72.0), 88.0f);
    EXPECT_NEAR (roll->pitchToY (71.5), 98.24f, 1.0e-4);
}

// One view to try. Some cases lie outside the scroll clamps on purpose, such as scrollRows -5,
// because the mapping itself must stay linear there.
struct ViewCase
{
    float zoomX, zoomY, viewStart, scrollRows;
};

class RollViewRoundTrip : public RollTest, public ::testing::WithParamInterface<ViewCase>
{
};

TEST_P (RollViewRoundTrip, MapsBothWays)
{
    const auto c = GetParam();
    // The fields are written directly, since going through a setter could clamp them and hide an
    // error in the plain mapping.
    roll->zoomX = c.zoomX;
    roll->zoomY = c.zoomY;
    roll->viewStartBeat = c.viewStart;
    roll->scrollRows = c.scrollRows;

    const float ppb = roll->getPixelsPerBeat();
    for (const double beat : { -1.5, 0.0, 3.25, 17.0, 63.0 })
    {
        const float x = roll->beatToX (beat);
        EXPECT_NEAR (x, 46.0 + (beat - c.viewStart) * ppb, 1.0e-3);
        // Both directions are checked against a formula written out here and against each other,
        // so a matching error in the two cannot pass. The tolerances allow for float pixels.
        EXPECT_NEAR (roll->xToBeat (x), beat, 1.0e-4);
    }
    const float rh = roll->getRowHeight();
    for (const double pitch : { 0.0, 33.5, 60.0, 71.25, 127.0 })
    {
        const float y = roll->pitchToY (pitch);
        EXPECT_NEAR (y, 88.0 + (127.0 - pitch - c.scrollRows) * rh, 1.0e-2);
        EXPECT_NEAR (roll->yToPitch (y), pitch, 1.0e-4);
        EXPECT_NEAR (roll->pixelsToPitchSpan (pitch, roll->pitchSpanToPixels (pitch, 2.5)), 2.5, 1.0e-5);
    }
}

INSTANTIATE_TEST_SUITE_P (Views, RollViewRoundTrip,
                          ::testing::Values (ViewCase { 2.0f, 5.12f, 0.0f, 55.0f }, ViewCase { 1.0f, 2.0f, 10.5f, 20.0f },
                                             ViewCase { 7.5f, 12.0f, -3.0f, 90.25f }, ViewCase { 32.0f, 1.0f, 40.0f, -5.0f }));

TEST_F (RollTest, NoteNumbersOutsideTheRowsClampToTheEnds)
{
    roll->scrollRows = -10.0f;
    // Row -10 is on top here, so this point would be pitch 137 without the clamp. With scrollRows
    // at 120 the lower point would fall below pitch 0.
    EXPECT_EQ (roll->yToNoteNumber (90.0f), 127);
    roll->scrollRows = 120.0f;
    EXPECT_EQ (roll->yToNoteNumber (590.0f), 0);
    roll->scrollRows = 0.0f;
    // Two and a half rows down lies inside the third row, 127 - 2 = 125: the row index is cut off,
    // not rounded.
    EXPECT_EQ (roll->yToNoteNumber (88.0f + 20.48f * 2.5f), 125);
}

TEST_F (RollTest, FoldedRowsInterpolateBetweenShownRows)
{
    // C major folded: 75 rows, the black keys between their neighbours.
    roll->setScaleHighlight (true, 0, 0, false);
    roll->setScaleFold (true);
    // The row table is rebuilt by hand here, before anything reads it. Ten octaves of seven notes
    // plus C, D, E, F and G from 120 to 127 make 75 rows.
    roll->refreshFoldedRows();
    ASSERT_TRUE (roll->areRowsFolded());
    ASSERT_EQ (roll->getTotalRows(), 75);

    const double b4 = roll->pitchToRow (71.0);
    EXPECT_EQ (roll->rowToPitch (static_cast<int> (b4)), 71);
    EXPECT_EQ (roll->rowToPitch (static_cast<int> (b4) + 1), 69);
    // Pitch 70 has no row of its own and sits halfway between B on 71 and A on 69, so a note there
    // is still drawn in the right place.
    EXPECT_DOUBLE_EQ (roll->pitchToRow (70.0), b4 + 0.5);
    EXPECT_DOUBLE_EQ (roll->fractionalRowToPitch (b4 + 0.5), 70.0);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (127.0), 0.0);
    // Past either end the rows go on in single semitones: two above 127 is 129, and one below 0 is
    // -1. Callers that need a real note number must clamp, as yToNoteNumber does below.
    EXPECT_EQ (roll->rowToPitch (-2), 129);
    EXPECT_EQ (roll->rowToPitch (75), -1);

    roll->scrollRows = static_cast<float> (b4);
    const float rh = roll->getRowHeight();
    // One row down from 71 is two semitones, so a pixel distance has no fixed pitch span while
    // folded. That is why the starting pitch is passed in.
    EXPECT_NEAR (roll->pixelsToPitchSpan (71.0, rh), -2.0, 1.0e-6);
    EXPECT_EQ (roll->yToNoteNumber (88.0f + rh * 0.5f), 71);
    EXPECT_EQ (roll->yToNoteNumber (88.0f + rh * 1.5f), 69);
    roll->scrollRows = -5.0f;
    EXPECT_EQ (roll->yToNoteNumber (90.0f), 127);  // above the first row
}

TEST_F (RollTest, FirstResizeCentresPitch72)
{
    PianoRollEditor fresh (seq);
    fresh.setSize (1046, 400);
    EXPECT_TRUE (fresh.initialScrollDone);
    // Pitch 72 is row 55. A top row of 43 leaves twelve rows above it, about half of the 25
    // visible.
    EXPECT_FLOAT_EQ (fresh.scrollRows, 43.0f);
}

TEST_F (RollTest, FirstResizeKeepsARestoredScroll)
{
    PianoRollEditor fresh (seq);
    // Any value other than the initial 55 counts as a restored position, which the first layout
    // must not overwrite.
    fresh.scrollRows = 40.0f;
    fresh.setSize (1046, 400);
    EXPECT_TRUE (fresh.initialScrollDone);
    EXPECT_FLOAT_EQ (fresh.scrollRows, 40.0f);
}

TEST_F (RollTest, FirstResizeWithOneVisibleRowDoesNothing)
{
    PianoRollEditor fresh (seq);
    fresh.zoomY = 128.0f;
    fresh.setSize (1046, 400);
    // A zoomY of 128 leaves room for a single row, so there is nothing to centre. The flag stays
    // false, which keeps the first scroll pending for a later resize.
    EXPECT_FALSE (fresh.initialScrollDone);
    EXPECT_FLOAT_EQ (fresh.scrollRows, 55.0f);
}

TEST_F (RollTest, ClampsScrollRows)
{
    // At this zoom 25 rows are visible, and a quarter of them, 6.25, may lie empty past each end.
    // The lowest scroll is -6.25 and the highest 128 - 25 + 6.25 = 109.25.
    EXPECT_FLOAT_EQ (roll->clampScrollRows (-100.0f), -6.25f);
    EXPECT_FLOAT_EQ (roll->clampScrollRows (500.0f), 109.25f);
    EXPECT_FLOAT_EQ (roll->clampScrollRows (30.0f), 30.0f);
    // Now 256 rows fit, twice as many as exist. The limits become -64 and 128 - 256 + 64 = -64, so
    // both meet and the rows are held in the middle.
    roll->zoomY = 0.5f;
    EXPECT_FLOAT_EQ (roll->clampScrollRows (-100.0f), -64.0f);
    EXPECT_FLOAT_EQ (roll->clampScrollRows (100.0f), -64.0f);
}

TEST_F (RollTest, ClampsViewStartWithLeadIn)
{
    AppSettings::getInstance().viewBeforeBarOne = true;
    EXPECT_FLOAT_EQ (roll->getLeadInMargin(), 8.0f);
    // The first argument is the upper limit and the second the wanted start.
    EXPECT_FLOAT_EQ (roll->clampViewStartBeat (32.0f, -20.0f), -8.0f);
    EXPECT_FLOAT_EQ (roll->clampViewStartBeat (32.0f, 50.0f), 32.0f);
    // An upper limit below the lead-in must not win: the lower bound of -8 is applied last.
    EXPECT_FLOAT_EQ (roll->clampViewStartBeat (-10.0f, 5.0f), -8.0f);
    AppSettings::getInstance().viewBeforeBarOne = false;
    EXPECT_FLOAT_EQ (roll->clampViewStartBeat (32.0f, -20.0f), 0.0f);
}

TEST_F (RollTest, RestoresTheSavedView)
{
    AppSettings::getInstance().autoExpandTimeline = false;
    // A saved scroll of 55 equals the untouched initial value, so the view is centred on pitch 72
    // as in a first layout and ends at 43.
    roll->restoreViewState (0.0f, 55.0f, 2.0f, 5.12f);
    EXPECT_EQ (roll->timelineBeats, 64);
    EXPECT_FLOAT_EQ (roll->zoomX, 2.0f);
    EXPECT_FLOAT_EQ (roll->scrollRows, 43.0f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 0.0f);

    roll->restoreViewState (12.0f, 500.0f, 0.5f, 5.12f);
    EXPECT_FLOAT_EQ (roll->zoomX, 1.0f);
    EXPECT_FLOAT_EQ (roll->scrollRows, 109.25f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 0.0f);  // one zoom shows all 64 beats
}

TEST_F (RollTest, RestoreCapsTheZoomAtTheContent)
{
    AppSettings::getInstance().autoExpandTimeline = true;
    // The note ends at beat 200 and the cache is not refreshed here, so restoreViewState must take
    // the new content into account before it caps the zoom.
    seq.addNote (60, 180.0, 20.0);
    roll->restoreViewState (0.0f, 40.0f, 1000.0f, 5.12f);
    EXPECT_GE (roll->timelineBeats, 200);
    EXPECT_FLOAT_EQ (roll->zoomX, static_cast<float> (roll->timelineBeats));
}

TEST_F (RollTest, PlayingSwitchesTheTimerRate)
{
    roll->setPlaying (true);
    EXPECT_EQ (roll->getTimerInterval(), 16);
    roll->setPlaying (true);
    EXPECT_EQ (roll->getTimerInterval(), 16);
    roll->setPlaying (false);
    EXPECT_EQ (roll->getTimerInterval(), 33);

    roll->setPlaying (true);
    // setPlaying may change the rate of a running timer but must not start a stopped one, for
    // which getTimerInterval returns 0.
    roll->stopTimer();
    roll->setPlaying (false);
    EXPECT_EQ (roll->getTimerInterval(), 0);
}

TEST_F (RollTest, KeyboardHandleIsSixPixelsLeftOfTheEdge)
{
    // The handle covers x from 40 up to but not including 46. Points in the header, at y = 80, do
    // not count.
    EXPECT_TRUE (roll->hitTestKeyboardEdge (40.0f, 300.0f));
    EXPECT_TRUE (roll->hitTestKeyboardEdge (45.9f, 300.0f));
    EXPECT_FALSE (roll->hitTestKeyboardEdge (46.0f, 300.0f));
    EXPECT_FALSE (roll->hitTestKeyboardEdge (39.9f, 300.0f));
    EXPECT_FALSE (roll->hitTestKeyboardEdge (42.0f, 80.0f));
    EXPECT_FALSE (roll->hitTestKeyboardEdge (42.0f, 590.0f));  // EXPRESSION strip
    // The toggle button overlaps the handle here, and the button wins.
    roll->expressionToggleRect = { 38.0f, 290.0f, 10.0f, 20.0f };
    EXPECT_FALSE (roll->hitTestKeyboardEdge (42.0f, 300.0f));
}

TEST_F (RollTest, KeyboardWidthFollowsTheSettingAndRowNames)
{
    // Zero means automatic: the width starts at 46 and grows with long row names. A value set by
    // the user, 120 below, replaces that measurement.
    AppSettings::getInstance().pianoKeyUserWidth = 0;
    roll->updateKeyboardWidth();
    EXPECT_EQ (roll->keyboardWidth, 46);
    roll->customNoteSettings[60].name = "A rather long row name for the keyboard";
    roll->updateKeyboardWidth();
    EXPECT_GT (roll->keyboardWidth, 46);
    AppSettings::getInstance().pianoKeyUserWidth = 120;
    roll->updateKeyboardWidth();
    EXPECT_EQ (roll->keyboardWidth, 120);
}

TEST_F (RollTest, ContentAreaShrinksAsTheExpressionPanelOpens)
{
    EXPECT_EQ (roll->getRollContentArea(), juce::Rectangle<float> (46.0f, 88.0f, 1000.0f, 472.0f));
    roll->setExpressionPanelOpen (true);
    EXPECT_TRUE (roll->isExpressionPanelSettled());
    // The open panel takes 168 pixels from the bottom of the note area. setExpressionPanelOpen
    // goes straight to the end position without a slide.
    EXPECT_EQ (roll->getRollContentArea().getHeight(), 472.0f - 168.0f);
    // Even 0.999 is still moving: settled means the progress has fully arrived at its end.
    roll->expressionPanelProgress = 0.999;
    EXPECT_FALSE (roll->isExpressionPanelSettled());
}

TEST_F (RollTest, TransposeFollowsOnlyWhenNotesLeaveTheView)
{
    AppSettings::getInstance().transposeFollow = 1;
    roll->scrollRows = 55.0f;  // rows 72 down to 47 visible
    // The arguments are the lowest and highest pitch before the move, then the same after it. In
    // mode 1, 62 to 66 is still in view, while 74 lies above the top row at 72.
    EXPECT_FALSE (roll->shouldFollowTranspose (60, 64, 62, 66));
    EXPECT_TRUE (roll->shouldFollowTranspose (60, 64, 70, 74));
    EXPECT_FALSE (roll->shouldFollowTranspose (70, 80, 69, 79));  // partly out, moved down, still inside below
    // The notes already stick out at the top and move further that way, so the view follows.
    EXPECT_TRUE (roll->shouldFollowTranspose (70, 80, 71, 81));
    AppSettings::getInstance().transposeFollow = 0;
    EXPECT_FALSE (roll->shouldFollowTranspose (60, 64, 100, 104));
    // Mode 2 follows even though these notes stay in view, while mode 0 above ignores a move far
    // out of it.
    AppSettings::getInstance().transposeFollow = 2;
    EXPECT_TRUE (roll->shouldFollowTranspose (60, 64, 61, 65));
}

// The second base is what marks a child for the position limits. The plain component in the test
// below goes without it and stays where it is put.
class TestDialog : public juce::Component, public FloatingNoteDialog
{
};

TEST_F (RollTest, FloatingDialogsStayInsideTheNoteArea)
{
    TestDialog dialog;
    roll->addAndMakeVisible (dialog);
    // The bottom would be 650, so the dialog is moved up to end at 600 with its size kept.
    dialog.setBounds (100, 500, 200, 150);
    EXPECT_EQ (dialog.getBottom(), 600);
    dialog.setTopLeftPosition (100, 20);
    EXPECT_EQ (dialog.getY(), 88);

    // At 600 pixels it cannot fit between 88 and 600, so its position is left alone instead of
    // jumping between two limits.
    dialog.setBounds (100, 20, 200, 600);  // taller than the area
    EXPECT_EQ (dialog.getY(), 20);

    juce::Component other;
    roll->addAndMakeVisible (other);
    other.setBounds (-50, 550, 100, 100);
    EXPECT_EQ (other.getX(), -50);
    roll->removeChildComponent (&other);
    roll->removeChildComponent (&dialog);
}

TEST_F (RollTest, ClosingWithTheGrooveDialogOpenRestoresNotes)
{
    const int id = seq.addNote (60, 1.0, 1.0);
    // Filling the snapshot by hand stands in for an open dialog. Destroying the roll while it is
    // filled must write these notes back, which works because the sequence outlives the roll.
    roll->grooveSnapshot = seq.getNotes();
    roll->savedGrooveSettings.swing = 0.3f;
    seq.setNoteTimeRange (id, 1.5, 1.0);
    roll.reset();
    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].start, 1.0);
    EXPECT_EQ (notes[0].id, id);
}

} // namespace
} // namespace tq::test

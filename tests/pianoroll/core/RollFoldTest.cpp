// Rows folded to the scale: the row list and pitch-to-row table, when the fold applies, the
// rebuild held while a mouse button is down, the centre pitch, and the row labels.

#include "RollFixture.h"
#include "pianoroll/core/RollFold.h"
#include "pianoroll/core/RollNaming.h"
#include "processor/recording/ScanLayers.h"

#include <vector>

namespace tq::test
{
namespace
{

// Checks which pitches keep a row when the roll is folded to a scale, and where a pitch without a
// row is placed. The tests choose a scale, add notes, call refreshFoldedRows and then read the row
// tables and the conversions between row and pitch. Notes must be in the note cache before that
// refresh, because an occupied pitch keeps its row. The fixture's own clock lets a test hold a
// mouse button down and see the rebuild wait for the release. The last tests cover label text and
// the root's row in other tunings.
class RollFoldTest : public RollTest
{
protected:
    void SetUp() override
    {
        // The base makes the roll, so it has to run before the clock is attached. The base
        // TearDown destroys the roll before this fixture's members go, so the pointer to the clock
        // stays valid.
        RollTest::SetUp();
        roll->clock = &clock;
    }

    // The setters leave the rows as they were; the refresh at the end builds them. The highlight
    // must be on too, since the fold does not apply without it.
    void foldTo (int root, int mode)
    {
        roll->setScaleHighlight (true, root, mode, false);
        roll->setScaleFold (true);
        roll->refreshFoldedRows();
    }

    void addNote (int pitch)
    {
        seq.addNote (pitch, 0.0, 1.0);
        roll->refreshNoteCache();
    }

    SteppedRollClock clock;
};

// These are UTF-8 bytes and must go through juce::String::fromUTF8, as the plain constructor for
// char pointers expects ASCII.
const char* const kFlat = "\xe2\x99\xad";
const char* const kSharp = "\xe2\x99\xaf";
const char* const kDot = "\xc2\xb7";

// ---- the rows ---------------------------------------------------------------------------------

TEST_F (RollFoldTest, MajorScaleRowsAndPositions)
{
    foldTo (0, 0);
    ASSERT_TRUE (roll->areRowsFolded());
    const auto& rows = roll->rowNoteTable;
    // Ten full octaves of seven notes give 70 rows, and 120, 122, 124, 125 and 127 add five.
    ASSERT_EQ (rows.size(), 75u);
    EXPECT_EQ (std::vector<int> (rows.begin(), rows.begin() + 6), (std::vector<int> { 127, 125, 124, 122, 120, 119 }));
    EXPECT_EQ (rows.back(), 0);

    const auto& pos = roll->notePositionTable;
    EXPECT_DOUBLE_EQ (pos[127], 0.0);
    EXPECT_DOUBLE_EQ (pos[126], 0.5);  // between G and F
    EXPECT_DOUBLE_EQ (pos[123], 2.5);
    EXPECT_DOUBLE_EQ (pos[0], 74.0);

    // Beyond the table the rows go on one per semitone: row -2 is 127 + 2, and with pitch 0 on row
    // 74, row 76 is pitch -2.
    EXPECT_EQ (roll->rowToPitch (-2), 129);
    EXPECT_EQ (roll->rowToPitch (3), 122);
    EXPECT_EQ (roll->rowToPitch (76), -2);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (128.5), -1.5);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (-1.0), 75.0);
    EXPECT_DOUBLE_EQ (roll->fractionalRowToPitch (-2.0), 129.0);
    EXPECT_DOUBLE_EQ (roll->fractionalRowToPitch (76.0), -2.0);
}

TEST_F (RollFoldTest, HiddenRowsSitBetweenTheirNeighbours)
{
    foldTo (0, 0);  // rows 84, 83, 81 follow each other
    // Rows count downwards, so a higher pitch has a smaller row. 82 lies halfway between 83 and
    // 81, and 85 halfway between 86 and 84.
    const double b = roll->pitchToRow (84.0);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (83.0), b + 1.0);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (82.0), b + 1.5);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (85.0), b - 0.5);
}

TEST_F (RollFoldTest, UnfoldedRowsAreOnePerNote)
{
    roll->refreshFoldedRows();
    EXPECT_FALSE (roll->areRowsFolded());
    EXPECT_EQ (roll->rowToPitch (5), 122);
    EXPECT_EQ (roll->rowToPitch (-2), 129);
    EXPECT_DOUBLE_EQ (roll->pitchToRow (60.0), 67.0);
    EXPECT_DOUBLE_EQ (roll->fractionalRowToPitch (67.5), 59.5);
    EXPECT_EQ (roll->getTotalRows(), 128);
}

TEST_F (RollFoldTest, OccupiedRowsStayVisible)
{
    addNote (61);
    foldTo (0, 0);
    const auto& rows = roll->rowNoteTable;
    EXPECT_NE (std::find (rows.begin(), rows.end(), 61), rows.end());
    EXPECT_EQ (rows.size(), 76u);
    EXPECT_EQ (std::find (rows.begin(), rows.end(), 63), rows.end());
}

TEST_F (RollFoldTest, EveryRowOccupiedLeavesTheRollUnfolded)
{
    // Added straight to the sequence so that the cache is refreshed once, not 128 times. With
    // every pitch occupied the fold has no row to hide, and the roll counts as unfolded.
    for (int p = 0; p < 128; ++p)
        seq.addNote (p, 0.0, 1.0);
    roll->refreshNoteCache();
    foldTo (0, 0);
    EXPECT_FALSE (roll->areRowsFolded());
    EXPECT_EQ (roll->getTotalRows(), 128);
}

// ---- when the fold applies -------------------------------------------------------------------

struct BlockCase
{
    const char* name;
    // unblock has to undo whatever block changed, because the test expects the rows to be folded
    // again after it.
    std::function<void (PianoRollEditor&, ScanLayerList&)> block;
    std::function<void (PianoRollEditor&, ScanLayerList&)> unblock;
};

class RollFoldBlockTest : public RollFoldTest, public ::testing::WithParamInterface<BlockCase>
{
};

TEST_P (RollFoldBlockTest, UnfoldsWhileBlockedAndFoldsAgainAfter)
{
    const auto& c = GetParam();
    ScanLayerList layers (juce::File::getSpecialLocation (juce::File::tempDirectory));
    roll->scanLayers = &layers;
    foldTo (2, 1);
    ASSERT_TRUE (roll->areRowsFolded());

    c.block (*roll, layers);
    roll->refreshFoldedRows();
    EXPECT_FALSE (roll->areRowsFolded());
    EXPECT_EQ (roll->getTotalRows(), 128);

    c.unblock (*roll, layers);
    roll->refreshFoldedRows();
    EXPECT_TRUE (roll->areRowsFolded());
    layers.layers.clear();
    // The list is a local that dies before TearDown destroys the roll, so the roll must let go of
    // its pointer here.
    roll->scanLayers = nullptr;
}

// Each name becomes part of a test name, so it must be unique and hold only letters and digits.
// The second row unblocks with 1 division instead of 12, as that value folds too.
INSTANTIATE_TEST_SUITE_P (
    Table, RollFoldBlockTest,
    ::testing::Values (
        BlockCase { "Edo19", [] (PianoRollEditor& r, ScanLayerList&) { r.edoDivisions = 19; },
                    [] (PianoRollEditor& r, ScanLayerList&) { r.edoDivisions = 12; } },
        BlockCase { "Edo1Folds", [] (PianoRollEditor& r, ScanLayerList&) { r.edoDivisions = 24; },
                    [] (PianoRollEditor& r, ScanLayerList&) { r.edoDivisions = 1; } },
        BlockCase { "ImageOverlay", [] (PianoRollEditor& r, ScanLayerList&) { r.overlayVisible = true; },
                    [] (PianoRollEditor& r, ScanLayerList&) { r.overlayVisible = false; } },
        BlockCase { "ScanLayer", [] (PianoRollEditor&, ScanLayerList& l) { l.layers.push_back ({ 1, nullptr, {}, false }); },
                    [] (PianoRollEditor&, ScanLayerList& l) { l.layers.clear(); } },
        BlockCase { "HighlightOff", [] (PianoRollEditor& r, ScanLayerList&) { r.setScaleHighlight (false, 2, 1, false); },
                    [] (PianoRollEditor& r, ScanLayerList&) { r.setScaleHighlight (true, 2, 1, false); } },
        BlockCase { "FoldOff", [] (PianoRollEditor& r, ScanLayerList&) { r.setScaleFold (false); },
                    [] (PianoRollEditor& r, ScanLayerList&) { r.setScaleFold (true); } }),
    [] (const auto& info) { return std::string (info.param.name); });

// ---- rebuild timing ---------------------------------------------------------------------------

TEST_F (RollFoldTest, NoRebuildWhileAButtonIsHeld)
{
    foldTo (0, 0);
    clock.buttonDown = true;
    addNote (61);  // a note dragged onto a hidden row
    roll->refreshFoldedRows();
    EXPECT_EQ (roll->rowNoteTable.size(), 75u);

    roll->setScaleHighlight (true, 2, 0, false);
    roll->refreshFoldedRows();
    EXPECT_EQ (roll->rowNoteTable.front(), 127) << "still the C major rows";

    clock.buttonDown = false;
    roll->refreshFoldedRows();
    const auto& rows = roll->rowNoteTable;
    // 60 belongs to C major and holds no note, so only a rebuild for the new root can remove its
    // row.
    EXPECT_EQ (std::find (rows.begin(), rows.end(), 60), rows.end()) << "now the D major rows";
    EXPECT_NE (std::find (rows.begin(), rows.end(), 61), rows.end());
}

TEST_F (RollFoldTest, MouseUpOverAChildRebuilds)
{
    foldTo (0, 0);
    juce::Component child;
    roll->addAndMakeVisible (child);
    child.setBounds (400, 300, 100, 100);

    clock.buttonDown = true;
    addNote (61);
    roll->refreshFoldedRows();
    EXPECT_EQ (roll->rowNoteTable.size(), 75u);

    // The watcher hears the release of the child (it listens to all nested children).
    clock.buttonDown = false;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 50.0f }, {},
                               juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &child, &child, now,
                               { 50.0f, 50.0f }, now, 1, false);
    // No refreshFoldedRows call follows the release, so the 76th row must come from the watcher.
    // The clock is set to released first, because a refresh with the button still down keeps the
    // old rows.
    roll->foldReleaseWatcher.mouseUp (up);
    EXPECT_EQ (roll->rowNoteTable.size(), 76u);
    roll->removeChildComponent (&child);
}

TEST_F (RollFoldTest, CentrePitchStaysAtTheCentre)
{
    const auto grid = roll->getRollContentArea();
    roll->scrollRows = 40.0f;
    // Folding changes how many rows lie above the centre, so the scroll has to move for the same
    // pitch to stay there. scrollRows is a float, hence the small tolerance below.
    const double before = roll->yToPitch (grid.getCentreY());
    roll->setScaleHighlight (true, 0, 0, false);
    roll->setScaleFold (true);
    roll->refreshFoldedRows();
    ASSERT_TRUE (roll->areRowsFolded());
    EXPECT_NEAR (roll->yToPitch (grid.getCentreY()), before, 1.0e-3);

    roll->setScaleFold (false);
    roll->refreshFoldedRows();
    EXPECT_FALSE (roll->areRowsFolded());
    EXPECT_NEAR (roll->yToPitch (grid.getCentreY()), before, 1.0e-3);
}

TEST_F (RollFoldTest, ThePaintFoldsTheRows)
{
    roll->setScaleHighlight (true, 0, 0, false);
    roll->setScaleFold (true);
    EXPECT_FALSE (roll->areRowsFolded());
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    juce::Graphics g (image);
    roll->paintEntireComponent (g, false);
    EXPECT_TRUE (roll->areRowsFolded());

    seq.addNote (61, 0.0, 1.0);  // the paint takes the new notes first
    roll->paintEntireComponent (g, false);
    EXPECT_EQ (roll->getTotalRows(), 76);
}

TEST_F (RollFoldTest, UnchangedInputsDoNotRebuild)
{
    foldTo (0, 0);
    // The scroll is not an input of the fold. A rebuild may shift it to hold the centre pitch, so
    // an untouched value is the sign that the rows were left alone.
    roll->scrollRows = 12.0f;
    roll->refreshFoldedRows();
    EXPECT_FLOAT_EQ (roll->scrollRows, 12.0f);
}

TEST (RollFoldSignature, ChangesWithEachInputAndHasAValueForNoFold)
{
    std::bitset<128> mask;
    const auto base = computeFoldSignature (true, 0, 0, mask);
    EXPECT_EQ (base, computeFoldSignature (true, 0, 0, mask));
    EXPECT_NE (base, computeFoldSignature (true, 1, 0, mask));
    EXPECT_NE (base, computeFoldSignature (true, 0, 1, mask));
    // Bits 3 and 100 lie in different 64-bit halves of the mask, so both halves must enter the
    // signature.
    mask.set (3);
    EXPECT_NE (base, computeFoldSignature (true, 0, 0, mask));
    auto high = std::bitset<128>().set (100);
    EXPECT_NE (base, computeFoldSignature (true, 0, 0, high));
    // With the fold off, root, mode and mask no longer matter: differing values give one shared
    // signature.
    EXPECT_EQ (computeFoldSignature (false, 0, 0, mask), computeFoldSignature (false, 5, 3, high));
    EXPECT_NE (computeFoldSignature (false, 0, 0, mask), base);
}

// ---- labels -----------------------------------------------------------------------------------

struct DegreeCase
{
    int mode, relative;
    juce::String text;
};

class RollDegreeText : public ::testing::TestWithParam<DegreeCase>
{
};

TEST_P (RollDegreeText, NamesTheDegree)
{
    const auto c = GetParam();
    EXPECT_EQ (scaleDegreeText (ScaleTable[static_cast<size_t> (c.mode)].flags, c.relative), c.text);
}

// A note outside the scale is named as a flat of the scale note just above it. In mode 0, 6 lies
// below 7, the fifth note, and reads flat 5. In mode 1, 3 is itself the third note, so 4 reads
// flat 4.
INSTANTIATE_TEST_SUITE_P (Table, RollDegreeText,
                          ::testing::Values (DegreeCase { 0, 0, "1" }, DegreeCase { 0, 1, juce::String::fromUTF8 (kFlat) + "2" },
                                             DegreeCase { 0, 3, juce::String::fromUTF8 (kFlat) + "3" },
                                             DegreeCase { 0, 6, juce::String::fromUTF8 (kFlat) + "5" },
                                             DegreeCase { 0, 11, "7" }, DegreeCase { 1, 4, juce::String::fromUTF8 (kFlat) + "4" },
                                             DegreeCase { 1, 3, "3" }));

TEST (RollDegreeTextEdges, SharpBelowAndNumberFallback)
{
    std::array<int, 12> sparse {};
    sparse[0] = 1;  // only the root
    // No scale note lies just above 1 or 2, so the root one or two semitones below gives sharp 1.
    // For 11 the next root, at 12, is just above and gives flat 1. 5 has neither, so the text is
    // the number 5 + 1.
    EXPECT_EQ (scaleDegreeText (sparse, 1), juce::String::fromUTF8 (kSharp) + "1");
    EXPECT_EQ (scaleDegreeText (sparse, 2), juce::String::fromUTF8 (kSharp) + "1");
    EXPECT_EQ (scaleDegreeText (sparse, 11), juce::String::fromUTF8 (kFlat) + "1");
    EXPECT_EQ (scaleDegreeText (sparse, 5), "6");
}

TEST_F (RollFoldTest, RowLabels)
{
    roll->setScaleHighlight (true, 0, 0, false);
    EXPECT_EQ (roll->getPitchRowLabel (60), "C5");
    roll->customNoteSettings[60].name = "Kick";
    roll->customNoteSettings[62].name = "";
    EXPECT_EQ (roll->getPitchRowLabel (60), "Kick");
    EXPECT_EQ (roll->getPitchRowLabel (62), "D5") << "an empty name does not hide the note name";

    roll->nameRowsByDegree = true;
    EXPECT_EQ (roll->getPitchRowLabel (62), juce::String ("2") + juce::String::fromUTF8 (kDot) + "D5");
    // 63 is outside C major, so its degree is flat 3. The expected name comes from noteNameInKey,
    // which leaves the spelling to that function.
    EXPECT_EQ (roll->getPitchRowLabel (63),
               juce::String::fromUTF8 (kFlat) + "3" + juce::String::fromUTF8 (kDot) + noteNameInKey (roll->syncScaleSnapToProcessor(), 63, 0));
    EXPECT_EQ (roll->getPitchRowLabel (60), "Kick");
}

TEST_F (RollFoldTest, EdoRowOfRoot)
{
    roll->setScaleHighlight (true, 2, 0, false);
    roll->edoDivisions = 19;
    // 2 * 19 / 12 = 3.17, which rounds to 3.
    EXPECT_EQ (roll->edoRowOfRoot(), 3);
    roll->edoDivisions = 12;
    // The root is still 2, yet 12 divisions, 1 division and a highlight that is off each give row
    // 0.
    EXPECT_EQ (roll->edoRowOfRoot(), 0);
    roll->edoDivisions = 1;
    EXPECT_EQ (roll->edoRowOfRoot(), 0);
    roll->edoDivisions = 31;
    roll->setScaleHighlight (false, 2, 0, false);
    EXPECT_EQ (roll->edoRowOfRoot(), 0);
    EXPECT_EQ (edoRootRow (31, 11), 28);  // 28.41
    EXPECT_EQ (edoRootRow (24, 5), 10);
    EXPECT_EQ (edoRootRow (5, 6), 3);     // 2.5 rounds away from zero
}

} // namespace
} // namespace tq::test

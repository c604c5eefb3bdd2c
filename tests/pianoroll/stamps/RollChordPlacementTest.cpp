// The Stamp tool's chords on a real roll, driven by synthetic mouse events and keys: the
// panel's clicks, the ghost and its lengths, placement as one undo step, the chord builder
// with Enter and Escape, and chords retuned under a 19-division Tuning Snap.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/input/press/RollPressFixture.h"
#include "pianoroll/stamps/RollChordFeature.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/tuningsnap/TuningSnapController.h"
#include "pianoroll/core/RollPaintAt.h"

#include <cmath>

namespace tq::test
{
namespace
{

// Runs the Stamp tool's chords on a live roll. Tests send events in, then read back the sequence
// and what the last paint laid out (pills, button bounds, hint box, outlines), so a state change
// is followed by paint() before positions that depend on it are read.
class RollChordTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use roll.
        RollPressTest::SetUp();
        roll->setTool (kToolStamp);
        roll->uiGridFixed = 3;  // quarter-beat grid
        roll->scaleHighlight = false;
        // AppSettings is one shared instance, so an earlier test could have left the panel
        // collapsed. The tests click pills that exist only in the expanded panel.
        AppSettings::getInstance().set (&AppSettings::stampPanelCollapsed, false);
        // Some tests read lastLayout() as their first step, so a layout has to exist before the
        // test body starts.
        paint();
    }

    RollChordFeature& chords() { return *roll->chordFeature; }

    juce::Image paint() { return paintWholeRoll (*roll); }
    juce::Point<float> at (double beat, int pitch) const { return rowPointAt (*roll, beat, pitch); }

    void move (juce::Point<float> p) { roll->mouseMove (rollMouseEvent (*roll, p.x, p.y, {})); }
    void down (juce::Point<float> p, int mods = kLeft) { roll->mouseDown (rollMouseEvent (*roll, p.x, p.y, Mods (mods))); }
    void drag (juce::Point<float> p) { roll->mouseDrag (rollMouseEvent (*roll, p.x, p.y, Mods (kLeft))); }
    void up (juce::Point<float> p) { roll->mouseUp (rollMouseEvent (*roll, p.x, p.y, {})); }
    void click (juce::Point<float> p, int mods = kLeft)
    {
        down (p, mods);
        up (p);
    }
    bool key (int code) { return roll->keyPressed (juce::KeyPress (code)); }

    // Sorted, so a test compares the set of pitches and does not depend on the order in which the
    // sequence holds the notes.
    std::vector<int> pitches() const
    {
        std::vector<int> out;
        for (const auto& n : seq.getNotes())
            out.push_back (n.nn);
        std::sort (out.begin(), out.end());
        return out;
    }
};

TEST_F (RollChordTest, ClickingDrawnPillsChangesTheSelectionThroughTheRoll)
{
    // Looks the pill up in the last painted layout, so the click goes where it was drawn. A
    // missing pill records a failure but does not stop the test: the point returned is then (0,
    // 0).
    const auto centreOf = [this] (PaletteControl c, int value)
    {
        for (const auto& p : chords().lastLayout().pills)
            if (p.control == c && p.value == value)
                return p.r.getCentre();
        ADD_FAILURE() << "no pill " << static_cast<int> (c) << " " << value;
        return juce::Point<float>();
    };
    click (centreOf (PaletteControl::family, 3));
    EXPECT_EQ (roll->chordSelection.chordFamilyIndex, 3);
    // The next lookup reads lastLayout(), which must show the pills of the family just chosen.
    paint();
    click (centreOf (PaletteControl::chord, 4));
    EXPECT_EQ (roll->chordSelection.chordIndex, 4);
    paint();
    click (centreOf (PaletteControl::inversion, 2));
    EXPECT_EQ (roll->chordSelection.chordInversion, 2);
    click (centreOf (PaletteControl::arp, 0));
    EXPECT_TRUE (roll->chordSelection.chordArpEnabled);
    EXPECT_TRUE (seq.getNotes().empty()) << "presses on the panel place nothing";
    // The panel's bounds reach the landed readers.
    EXPECT_EQ (roll->stampPaletteRect, chords().lastLayout().bounds);
    EXPECT_EQ (roll->playbackCursor.stampPanelRect, chords().lastLayout().bounds);
    EXPECT_FALSE (roll->hover.regions.stampControls.empty());

    // The grip drags the panel by the mouse movement.
    const auto before = chords().lastLayout().bounds;
    // The grip point lies 40 pixels in and 8 down from the panel's top left corner. The panel must
    // move by exactly the drag's offset, 100 left and 30 down, wherever on the grip the press was.
    const juce::Point<float> grip (before.getX() + 40.0f, before.getY() + 8.0f);
    down (grip);
    drag (grip.translated (-100.0f, 30.0f));
    up (grip.translated (-100.0f, 30.0f));
    paint();
    EXPECT_FLOAT_EQ (chords().lastLayout().bounds.getX(), before.getX() - 100.0f);
    EXPECT_FLOAT_EQ (chords().lastLayout().bounds.getY(), before.getY() + 30.0f);
}

TEST_F (RollChordTest, PlacementLengthsAndOneUndoStep)
{
    // With snapping off, releases at 2.1 and 2.22 stay drags of 0.1 and 0.22 beats and are not
    // pulled to the quarter-beat grid.
    roll->timeSnapping = false;
    struct Case { double releaseBeat; double placed; double nextLength; };
    // A click and 0.1 keep 4 beats; 0.22 is shown but not kept; 0.5 is kept and becomes the
    // length; a drag to the left places that length.
    const Case cases[] = { { 2.0, 4.0, 4.0 }, { 2.1, 4.0, 4.0 }, { 2.22, 4.0, 4.0 }, { 2.5, 0.5, 0.5 }, { 1.0, 0.5, 0.5 } };
    // The cases depend on their order, because stampChordLength carries over from one to the next.
    // The first three leave it at 4, the drag to 2.5 sets 0.5, and the last case places that 0.5
    // after a drag to the left.
    for (const auto& c : cases)
    {
        seq.clear();
        // The notes were removed directly in the sequence, so the roll's note cache is brought up
        // to date before the next press hits the same spot.
        roll->refreshNoteCache();
        // Read after the clear, so whatever clearing does to the history is not counted as part of
        // the placement.
        const int undoBefore = undoDepth();
        down (at (2.0, 60));
        drag (at (c.releaseBeat, 60));
        up (at (c.releaseBeat, 60));
        EXPECT_EQ (pitches(), (std::vector<int> { 60, 64, 67 })) << c.releaseBeat;
        for (const auto& n : seq.getNotes())
        {
            EXPECT_NEAR (n.start, 2.0, 0.05);
            EXPECT_NEAR (n.len, c.placed, 1e-3) << c.releaseBeat;
            EXPECT_EQ (n.vel, 100);
        }
        EXPECT_EQ (undoDepth(), undoBefore + 1);
        EXPECT_NEAR (roll->releaseState.stampChordLength, c.nextLength, 1e-3);
        EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
    }
    // The last case started from an empty sequence, so one undo has to take away all three notes
    // together.
    seq.undo();
    roll->refreshNoteCache();
    EXPECT_TRUE (seq.getNotes().empty());
}

// With the bass on and set below, a click on 70 gives the triad 70, 74, 77 and a bass an octave
// under the root: 70 - 12 = 58.
TEST_F (RollChordTest, GhostRowsFollowTheBassRule)
{
    roll->chordSelection.chordBassEnabled = true;
    roll->chordSelection.chordBassBelow = true;
    const auto p = at (1.0, 70);
    // Over the panel there would be no ghost to sample, so the point has to lie on the free grid.
    ASSERT_FALSE (chords().lastLayout().bounds.contains (p));
    move (p);
    const auto image = paint();
    // Samples the middle of a row at beat 2, one beat into a ghost that starts at 1. That column
    // is inside the ghost for any length above one beat.
    const auto rowColour = [&] (int pitch)
    { return image.getPixelAt (juce::roundToInt (roll->beatToX (2.0)), juce::roundToInt (roll->noteNumberToY (pitch) + roll->getRowHeight() * 0.5f)); };
    // Row 64 belongs neither to the bass nor to the triad, so it gives the colour of the bare grid
    // for comparison.
    const auto bass = rowColour (58), tone = rowColour (70), none = rowColour (64);
    EXPECT_GT (bass.getRed(), bass.getBlue() + 20) << "amber bass row " << bass.toString();
    EXPECT_NE (tone, none);
    EXPECT_NE (bass, none);
    // The placed notes match the ghost.
    click (p);
    EXPECT_EQ (pitches(), (std::vector<int> { 58, 70, 74, 77 }));
}

// Escape dismisses the build for one note with one chord. The selection stays as it was, so a
// change of chord alone is enough to bring the offer back.
TEST_F (RollChordTest, BuilderFollowsTheSelectionEnterBuildsEscapeDismisses)
{
    const int id = addNote (60, 4.0, 2.0);
    // Selection and focus are set together, as the build needs a single selected note that is also
    // the focused one here.
    roll->selectedNoteIds = { id };
    roll->focusedNoteId = id;
    paint();
    ASSERT_NE (chords().getChordBuildNote(), nullptr) << "a single selected note is the target";
    EXPECT_FALSE (chords().chordBuildButtonBounds.isEmpty());

    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    paint();
    EXPECT_EQ (chords().getChordBuildNote(), nullptr);
    // Another chord brings the build back for the same note.
    roll->chordSelection.chordIndex = 1;  // Minor
    paint();
    ASSERT_NE (chords().getChordBuildNote(), nullptr);

    const int undoBefore = undoDepth();
    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    // The target is the root and stays in place. Minor adds 63 and 67, three and seven semitones
    // above 60, and both arrive in one undo step.
    EXPECT_EQ (pitches(), (std::vector<int> { 60, 63, 67 }));
    EXPECT_EQ (undoDepth(), undoBefore + 1);
    EXPECT_EQ (roll->focusedNoteId, id) << "the target stays the primary note";
    EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
    // The added notes start with the target at beat 4.
    for (const auto& n : seq.getNotes())
        EXPECT_DOUBLE_EQ (n.start, 4.0);
}

// A target whose end lies under the palette gets its "Add chord" button beside the palette,
// whole, and a click on it builds the chord.
TEST_F (RollChordTest, TheAddChordButtonIsNotUnderThePalette)
{
    roll->setSize (1400, 900);
    // The new size takes effect in the layout with this paint; the palette's bounds are read only
    // after it.
    paint();
    const auto palette = chords().lastLayout().bounds;
    ASSERT_FALSE (palette.isEmpty());
    // the note ends under the palette, its chord's ghosts reach up into it
    const double end = roll->xToBeat (palette.getX() + 40.0f);
    // A row 60 percent of the way down the palette. Together with an end 40 pixels inside its left
    // edge, this puts the note's end underneath it.
    const int pitch = roll->yToNoteNumber (palette.getY() + 0.6f * palette.getHeight());
    const int id = addNote (pitch, end - 2.0, 2.0);
    roll->selectedNoteIds = { id };
    roll->focusedNoteId = id;
    paint();
    ASSERT_NE (chords().getChordBuildNote(), nullptr);
    const auto button = chords().chordBuildButtonBounds;
    ASSERT_FALSE (button.isEmpty());
    // Compared with the bounds of the latest paint and not with the earlier copy, so the check
    // still holds if that paint moved the palette.
    EXPECT_FALSE (button.intersects (chords().lastLayout().bounds)) << button.toString() << " under " << palette.toString();
    EXPECT_TRUE (roll->getLocalBounds().toFloat().contains (button));
    const int undoBefore = undoDepth();
    click (button.getCentre());
    // The target and the two notes the build adds to it.
    EXPECT_EQ (seq.getNumNotes(), 3);
    EXPECT_EQ (undoDepth(), undoBefore + 1);
}

// A placed chord leaves its notes selected with a primary note, which looks much like a build
// target. No build may be offered for it until the user picks a note.
TEST_F (RollChordTest, APlacedChordIsNoBuildAndAPressOnEmptyGridEndsABuild)
{
    click (at (1.0, 60));
    paint();
    EXPECT_EQ (chords().getChordBuildNote(), nullptr) << "the placed chord's primary note is pre-dismissed";
    const int notes = seq.getNumNotes();

    const int id = addNote (72, 3.0, 1.0);
    // Beat 3.5 is the middle of the note from 3 to 4, so this click picks the note and does not
    // place a chord.
    click (at (3.5, 72));
    paint();
    ASSERT_NE (chords().getChordBuildNote(), nullptr);
    EXPECT_EQ (chords().getChordBuildNote()->id, id);
    click (at (0.5, 55));
    EXPECT_EQ (chords().getChordBuildNote(), nullptr);
    // The count was 3 after the first chord. The added note makes 4, and the chord from this press
    // makes 7. The press is not used up by ending the build.
    EXPECT_EQ (seq.getNumNotes(), notes + 4) << "the press ends the build and places the chord";
}

TEST_F (RollChordTest, FirstStampClickWithAJustDrawnNoteSelectedPlacesTheChord)
{
    // Drawn with the Pencil: the new note is the selection and the focused note.
    roll->setTool (kToolPencil);
    paint();
    click (at (2.0, 64));
    ASSERT_EQ (seq.getNumNotes(), 1);
    ASSERT_EQ (roll->selectedNoteIds.size(), 1u);
    // The id is kept because the drawn note starts at beat 2 and has to be left out of the start
    // check below.
    const int drawn = *roll->selectedNoteIds.begin();

    roll->setTool (kToolStamp);
    paint();
    ASSERT_NE (chords().getChordBuildNote(), nullptr) << "the drawn note offers a chord build";
    // Taken after the Pencil's click, so only the Stamp click is counted.
    const int undo = undoDepth();
    // A build is on offer at this moment, yet the very first click on empty grid must already
    // place the chord and not merely dismiss the offer.
    click (at (8.0, 60));
    const auto notes = seq.getNotes();
    EXPECT_EQ (notes.size(), 4u) << "the drawn note and a chord of three";
    for (const auto& n : notes)
    {
        if (n.id != drawn)
        {
            EXPECT_DOUBLE_EQ (n.start, 8.0);
        }
    }
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (RollChordTest, TuneChordNotesUnderNineteenDivisions)
{
    roll->edoDivisions = 19;
    roll->tuneSnapIdx = 7;  // 19-EDO in the combined list
    roll->tuneSnapOn = true;
    roll->refreshMtsEspStatus();
    // Guards what follows: if the tuning did not apply to chords, the offsets checked below would
    // not exist.
    ASSERT_TRUE (chords().tuningAppliesToChords());
    auto v = chords().voicing();
    const auto raw = v.buildChordNotes (60, 0.0, 1.0);
    // Held by reference because a later check compares addresses: an equal address shows that the
    // cached result was returned and no new one was built.
    const auto& tuned = chords().tuneChordNotes (raw);
    ASSERT_EQ (tuned.size(), 3u);
    const double step = 1200.0 / 19.0;
    ASSERT_FALSE (tuned[1].PP.empty()) << "the major third moves onto the grid";
    // One step is 63.16 cents. The third at 400 cents is nearest to step 6, at 378.95 cents, so
    // its offset is 3.7895 - 4 = -0.2105 semitones.
    EXPECT_NEAR (tuned[1].PP.front().p, 6.0 * step / 100.0 - 4.0, 1e-6);
    for (size_t i = 0; i < tuned.size(); ++i)
    {
        const double offset = tuned[i].PP.empty() ? 0.0 : tuned[i].PP.front().p;
        const double cents = (tuned[i].nn + offset - 60.0) * 100.0;
        // std::remainder gives the signed distance to the nearest multiple, so a value a hair
        // below a step still reads as about 0. With fmod it would read as almost a whole step.
        EXPECT_NEAR (std::remainder (cents, step), 0.0, 1e-6) << "on a 19-division step: " << i;
        // The nearest step is at most half a step away, about 32 cents, so no note may move as far
        // as half a semitone.
        EXPECT_LT (std::abs (offset), 0.5);
    }
    // The cache answers again with the same result; Tuning Snap off gives plain copies.
    EXPECT_EQ (&chords().tuneChordNotes (raw), &tuned);
    roll->tuneSnapOn = false;
    const auto& plain = chords().tuneChordNotes (raw);
    // No points at all and a first point at 0 both mean that the note sounds at its plain pitch.
    EXPECT_TRUE (plain[1].PP.empty() || plain[1].PP.front().p == 0.0);

    // A build heard on a note between two steps: its own copy sounds on the grid too.
    roll->tuneSnapOn = true;
    // 61 lies 100 cents above 60, between the steps at 63.2 and 126.3 cents, so it cannot be in
    // tune without an offset.
    const int id = seq.addNote (61, 0.0, 1.0);
    roll->refreshNoteCache();
    chords().pressOnNote (id);
    const auto heard = chords().chordNotesForBuild();
    ASSERT_EQ (heard.size(), 3u);
    // The two added notes come first and the copy of the target last. Its id of -1 marks it as no
    // note of the sequence, and the retuning goes into this copy alone.
    const auto& copy = heard.back();
    EXPECT_EQ (copy.id, -1);
    ASSERT_FALSE (copy.PP.empty()) << "the target's copy is retuned";
    EXPECT_NEAR (std::remainder ((copy.nn + copy.PP.front().p - 60.0) * 100.0, step), 0.0, 1e-6);
    EXPECT_TRUE (seq.findNote (id)->PP.empty()) << "the note itself is not changed";
}

TEST_F (RollChordTest, HoveringANoteShowsTheBuildHintInsteadOfTheGhost)
{
    // The row in the middle of the visible grid, so the note can be hovered at whatever height the
    // roll is scrolled to.
    const int root = roll->yToNoteNumber (roll->getRollContentArea().getCentreY());
    const int id = seq.addNote (root, 2.0, 1.0);
    const int other = seq.addNote (root - 5, 6.0, 1.0);
    roll->refreshNoteCache();
    const auto p = at (2.5, root);
    move (p);
    auto image = paint();
    const auto box = chords().hintBounds;
    ASSERT_FALSE (box.isEmpty());
    const float s = roll->uiScale();
    EXPECT_NEAR (box.getX(), p.x + 16.0f * s, 0.01f);
    EXPECT_NEAR (box.getY(), p.y + 18.0f * s, 0.01f);
    // Two pixels in from the left edge at mid height is box background. The three channel
    // differences are added up, so a small deviation from the fill colour is tolerated.
    const auto fill = image.getPixelAt (juce::roundToInt (box.getX() + 2.0f), juce::roundToInt (box.getCentreY()));
    EXPECT_LT (std::abs (fill.getRed() - 0x0e) + std::abs (fill.getGreen() - 0x12) + std::abs (fill.getBlue() - 0x20), 24)
        << fill.toDisplayString (true);
    std::vector<int> around;
    for (const auto& n : chords().hoverChordNotes)
        around.push_back (n.nn);
    // Only the notes a build would add are listed; the hovered root itself is not among them.
    EXPECT_EQ (around, (std::vector<int> { root + 4, root + 7 }));
    // Near the bottom right the box flips to the other side of the pointer.
    const juce::Point<float> corner (static_cast<float> (roll->getWidth()) - 5.0f, static_cast<float> (roll->getHeight()) - 3.0f);
    // The hint needs a note under the pointer. One is added only if the corner has none, starting
    // half a beat before the pointer so that it lies over the middle of it.
    const int cornerId = roll->findNoteAt (corner.x, corner.y, false, false);
    if (cornerId < 0)
    {
        const double beat = roll->xToBeat (corner.x);
        seq.addNote (roll->yToNoteNumber (corner.y), beat - 0.5, 1.0);
        roll->refreshNoteCache();
    }
    move (corner);
    paint();
    ASSERT_FALSE (chords().hintBounds.isEmpty());
    // The box normally opens to the right of and below the pointer. Here its right and bottom
    // edges must lie before the pointer, so it has flipped in both directions.
    EXPECT_LT (chords().hintBounds.getRight(), corner.x);
    EXPECT_LT (chords().hintBounds.getBottom(), corner.y);

    // A note of a selection of two shows the plain ghost.
    roll->selectedNoteIds = { id, other };
    // The same point as at the start. Only the selection differs, so the missing hint comes from
    // that.
    move (p);
    paint();
    EXPECT_TRUE (chords().hintBounds.isEmpty());
}

TEST_F (RollChordTest, CurvedBuildNotesKeepTheirShapeMovedByTheTuning)
{
    roll->edoDivisions = 19;
    roll->tuneSnapIdx = 7;  // 19-EDO in the combined list
    roll->tuneSnapOn = true;
    roll->refreshMtsEspStatus();
    ASSERT_TRUE (roll->rowsFollowTuning());
    const int id = seq.addNote (60, 2.0, 2.0);
    // The two points make the note rise by one semitone, from 0 to 1.
    seq.insertPitchPoint (id, 0.0, 0.0);
    seq.insertPitchPoint (id, 1.0, 1.0);
    roll->refreshNoteCache();
    chords().pressOnNote (id);
    paint();
    ASSERT_NE (chords().getChordBuildNote(), nullptr);
    // The build's outlines follow the curve: a rising line, not a row box.
    ASSERT_EQ (chords().builderPaths().size(), 2u);
    // A flat note's outline is about one row high. The rise of a semitone adds to that, so a
    // height over 1.1 rows shows that the curve was followed.
    EXPECT_GT (chords().builderPaths()[0].getBounds().getHeight(), roll->getRowHeight() * 1.1f);

    ASSERT_TRUE (chords().buildChordOnFocusedNote());
    // Here a step is counted in semitones, 0.6316, because the pitch points are.
    const double step = 12.0 / 19.0;
    // A copy of the notes; the built pointers below point into it, so it has to outlive the loop.
    const auto notes = seq.getNotes();
    struct Expect
    {
        int pitch;
        double shift;  // the nearest 19-division step above the root, minus the 12-tone pitch
    };
    // Six steps are 3.789 semitones, a shift of -0.2105 for the third. Eleven steps are 6.947, a
    // shift of -0.0526 for the fifth.
    for (const auto& e : { Expect { 64, 6 * step - 4.0 }, Expect { 67, 11 * step - 7.0 } })
    {
        const NoteData* built = nullptr;
        for (const auto& n : notes)
            if (n.nn == e.pitch)
                built = &n;
        ASSERT_NE (built, nullptr) << e.pitch;
        ASSERT_EQ (built->PP.size(), 2u) << e.pitch;
        // The note number keeps the 12-tone pitch, and the tuning is added equally to both points:
        // 0 and 1 become shift and 1 + shift. The rise between them stays one semitone.
        EXPECT_NEAR (built->PP[0].p, e.shift, 1e-9) << e.pitch;
        EXPECT_NEAR (built->PP[1].p, 1.0 + e.shift, 1e-9) << e.pitch;
    }
}

TEST_F (RollChordTest, TwelveToneTuningMovesTheBuildRowsByItsCents)
{
    // Tall rows turn a few cents into a distance that can be measured. The two shifts differ by
    // 0.156 of a row, which passes one pixel only when a row is higher than about 6.4.
    roll->zoomY = 8.0f;
    roll->tuneSnapIdx = 0;  // 5-limit just intonation
    roll->tuneSnapOn = true;
    roll->refreshMtsEspStatus();
    ASSERT_TRUE (chords().twelveToneCorrection());
    // Integer division drops the remainder: row 64 gives 12 * 5 = 60.
    const int root = 12 * (roll->yToNoteNumber (roll->getRollContentArea().getCentreY()) / 12);  // a C
    const int id = seq.addNote (root, 2.0, 1.0);
    roll->refreshNoteCache();
    chords().pressOnNote (id);
    paint();
    ASSERT_EQ (chords().builderPaths().size(), 2u);
    // The distance from the row's top to the outline's top. Taking the fifth's value from the
    // third's cancels any inset that both outlines share.
    const float third = chords().builderPaths()[0].getBounds().getY() - roll->noteNumberToY (root + 4);
    const float fifth = chords().builderPaths()[1].getBounds().getY() - roll->noteNumberToY (root + 7);
    // 5/4 is 13.69 cents below the tempered third, 3/2 1.96 cents above the fifth.
    const double pureThird = 1200.0 * std::log2 (5.0 / 4.0) - 400.0, pureFifth = 1200.0 * std::log2 (3.0 / 2.0) - 700.0;
    // The sign is turned round because y grows downward: a third with lower pitch has the larger
    // y.
    EXPECT_NEAR (third - fifth, -(pureThird - pureFifth) / 100.0 * roll->getRowHeight(), 0.05);
    EXPECT_GT (third - fifth, 1.0f) << "the third sits visibly lower";
    // Following an MTS-ESP master the rows stay.
    roll->tuneSnapIdx = kFollowMtsEsp;
    EXPECT_FALSE (chords().twelveToneCorrection());
}

TEST_F (RollChordTest, CustomChordEditorSavesIntoTheSharedList)
{
    const auto create = chords().lastLayout().createPill.getCentre();
    click (create);
    ASSERT_TRUE (roll->bandPress.chordEditor.open);
    paint();
    // The layout is taken once and reused for the keys and both clicks on Save.
    const auto l = chords().customEditorLayout();
    for (const auto& k : l.keys)
        if (k.interval == 5 || k.interval == 10 || k.interval == 0)
            click (k.r.getCentre());
    EXPECT_EQ (roll->bandPress.chordEditor.intervals, (std::vector<int> { 0, 5, 10 }));
    click (l.save.getCentre());
    EXPECT_TRUE (roll->bandPress.chordEditor.open) << "no name: Save is disabled";
    // The name is written straight into the editor's state. The same click on Save that did
    // nothing before now closes the editor.
    roll->bandPress.chordEditor.name = "Fourths";
    click (l.save.getCentre());
    EXPECT_FALSE (roll->bandPress.chordEditor.open);
    EXPECT_EQ (roll->chordSelection.chordFamilyIndex, kChordFamilyCustomIndex);
    EXPECT_EQ (chords().voicing().currentChord().name, "Fourths");
    EXPECT_TRUE (CustomChordStore::shared().getFile().loadFileAsString().contains ("\"Fourths\""));
    // A second roll sees it and deleting there keeps the file in step.
    NoteSequence other;
    // This roll has its own sequence; what the two rolls have in common is the chord store.
    PianoRollEditor second (other);
    EXPECT_EQ (second.chordFeature->chordCount (kChordFamilyCustomIndex), chords().chordCount (kChordFamilyCustomIndex));
    // The new chord is the last of the family, so its index is the count minus one. The deletion
    // also keeps it out of the shared file for later tests.
    EXPECT_TRUE (second.chordFeature->deleteCustomChord (chords().chordCount (kChordFamilyCustomIndex) - 1));
    EXPECT_FALSE (CustomChordStore::shared().getFile().loadFileAsString().contains ("\"Fourths\""));
}

TEST_F (RollChordTest, AuditionKeyPickerRefusesAndExplains)
{
    roll->auditionKeyPickerOpen = true;
    paint();
    struct Case { juce::KeyPress key; const char* reason; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), "That key edits the roll everywhere." },
        { juce::KeyPress (juce::KeyPress::upKey), "The arrows move notes (and a chord build's note)." },
        { juce::KeyPress (juce::KeyPress::spaceKey), "Space on its own is play / stop." },
        { juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z'), "Ctrl shortcuts (undo, copy...) stay as they are." },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (auditionKeyRefusal (c.key), c.reason);
        // A refused key is still reported as handled, so Enter or an arrow does not go on to edit
        // the roll while the picker is open.
        EXPECT_TRUE (roll->keyPressed (c.key));
        EXPECT_TRUE (roll->auditionKeyPickerOpen) << c.reason;
    }
    EXPECT_EQ (roll->canvas.bannerTitle, "Pick another key");
    EXPECT_TRUE (roll->canvas.bannerText.endsWith (" Esc keeps Shift+Space.")) << roll->canvas.bannerText;

    // A key a tool is bound to is taken, and the tip names what it no longer does in Stamp.
    const auto& pencil = getToolRegistry().getBinding (toolPencil);
    // Without a bound key there would be nothing to press, and the case below would be
    // meaningless.
    ASSERT_NE (pencil.key, 0);
    const auto c = static_cast<juce::juce_wchar> (pencil.key);
    // JUCE key codes for letters are upper case while the text character is kept as bound, so the
    // two are passed separately.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), {}, c)));
    EXPECT_FALSE (roll->auditionKeyPickerOpen);
    EXPECT_TRUE (roll->canvas.bannerText.startsWith ("In Stamp it now auditions instead of " + pencil.name)) << roll->canvas.bannerText;

    // Accepting the previous key closed the picker, so it is opened again for a key with a
    // modifier.
    roll->auditionKeyPickerOpen = true;
    paint();
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('q', juce::ModifierKeys::altModifier, 'q')));
    EXPECT_FALSE (roll->auditionKeyPickerOpen);
    EXPECT_TRUE (roll->formatAuditionKeyText().startsWith ("Alt+")) << roll->formatAuditionKeyText();
    EXPECT_EQ (roll->canvas.bannerText, "Hold it with the Stamp tool to hear the chord.");
    // The audition key lives in the shared settings, so Alt+Q would otherwise stay in force for
    // the tests that follow.
    AppSettings::getInstance().setStampAuditionKey ({});
}

} // namespace
} // namespace tq::test

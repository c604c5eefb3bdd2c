// Pattern stamps on a real roll: placing the chosen stamp (clamping, snapping, exact curves,
// one undo step, row colours), its ghost where the click places, the Patterns tab's browser
// with many stamps and its menu, Open Folder, and Save as Pattern through the note menu.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/input/press/RollBandPressFixture.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/RollPatternFeature.h"
#include "pianoroll/stamps/StampFolders.h"

#include "app/AppSettings.h"
#include "pianoroll/commands/RollNoteCommandsState.h"
#include "support/FakeXdgOpen.h"
#include "pianoroll/core/RollPaintAt.h"

#include <cmath>

namespace tq::test
{

// Places saved stamps on a live roll. choose() takes notes through the real path of making a
// stamp, saving it in the library and selecting it. The library is shared by all rolls, while the
// choice belongs to this roll's pattern feature.
class RollPatternStampsTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        AppSettings::getInstance().set (&AppSettings::stampPanelCollapsed, false);
        roll->setTool (kToolStamp);
        roll->uiGridFixed = 3;  // quarter-beat grid
        roll->scaleHighlight = false;
        // The tab is switched on directly, without a press on its pill. Nothing is painted here,
        // so a test that needs the panel's layout paints first.
        chords().patternsTabActive = true;
    }

    RollChordFeature& chords() { return *roll->chordFeature; }
    RollPatternFeature& patterns() { return *roll->patternFeature; }
    StampLibrary& library() { return StampLibrary::getInstance(); }

    juce::Image paint() { return paintWholeRoll (*roll); }
    juce::Point<float> at (double beat, int pitch) const { return rowPointAt (*roll, beat, pitch); }
    void move (juce::Point<float> p) { roll->mouseMove (rollMouseEvent (*roll, p.x, p.y, {})); }
    void click (juce::Point<float> p, int mods = kLeft)
    {
        roll->mouseDown (rollMouseEvent (*roll, p.x, p.y, Mods (mods)));
        roll->mouseUp (rollMouseEvent (*roll, p.x, p.y, {}));
    }

    // Types into a field: its change notice is posted, so the queue is run once.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        // The second argument asks the field to send its change notice, without which the roll
        // would not learn of the new text.
        editor.setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // A saved stamp made from these notes, chosen in the roll.
    void choose (const std::vector<NoteData>& notes, const juce::String& name = "Riff")
    {
        auto s = Stamp::fromNotes (notes);
        s.name = name;
        // saveStamp() fills in the stamp's file, which the next line uses to find its index. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE (library().saveStamp (s));
        patterns().selectStamp (library().indexOfFile (s.file));
    }

    static NoteData note (int nn, double start, double len = 1.0)
    {
        NoteData n;
        n.nn = nn;
        n.start = start;
        n.len = len;
        return n;
    }

    // Sorted by start and then by pitch, so the expected lists are written in that order.
    std::vector<std::pair<double, int>> placed() const
    {
        std::vector<std::pair<double, int>> out;
        for (const auto& n : seq.getNotes())
            out.emplace_back (n.start, n.nn);
        std::sort (out.begin(), out.end());
        return out;
    }

    // As a member this is constructed before SetUp() runs, and it lasts until the fixture is
    // destroyed.
    StampFolders folders;
};

TEST_F (RollPatternStampsTest, PlacingClampsPitchesAndStartsWhereTheClickSnaps)
{
    struct Row
    {
        const char* what;
        std::vector<NoteData> notes;
        double beat;
        int pitch;
        std::vector<std::pair<double, int>> expected;
    };
    // A stamp is anchored at its earliest start and its lowest pitch, and each pitch is clamped
    // only after its offset is added. In the first row 72 is 12 above 60, so 120 + 12 = 132
    // becomes 127. In the last row 52 gives -5 + 12 = 7; clamping the anchor to 0 first would have
    // given 12.
    const std::vector<Row> rows {
        { "an octave clamps at 127", { note (60, 0.0), note (72, 0.0) }, 8.0, 120, { { 8.0, 120 }, { 8.0, 127 } } },
        { "offsets from the earliest note", { note (64, 3.0), note (62, 4.0) }, 8.0, 60, { { 8.0, 62 }, { 9.0, 60 } } },
        { "low notes clamp at 0", { note (40, 0.0), note (52, 2.0) }, 0.0, -5, { { 0.0, 0 }, { 2.0, 7 } } },
    };
    for (const auto& row : rows)
    {
        seq.clear();
        choose (row.notes);
        // Read after the stamp is saved and the sequence cleared, so the difference is the
        // placement alone.
        const int undo = undoDepth();
        EXPECT_TRUE (patterns().placeStampAt (row.beat, row.pitch)) << row.what;
        EXPECT_EQ (placed(), row.expected) << row.what;
        EXPECT_EQ (undoDepth(), undo + 1) << row.what;
    }

    // Through a click on the canvas: snapped to the grid on, the exact beat off.
    seq.clear();
    choose ({ note (62, 3.0), note (60, 4.0) });
    paint();
    // Four pixels to the right of beat 8, so the snapped and the exact beat differ and the two
    // halves of this check cannot pass for each other.
    const auto point = at (8.0, 60) + juce::Point<float> (4.0f, 0.0f);
    const double snapped = roll->snapBeatNonNegative (roll->xToBeat (point.x), false);
    // Quarter beats are exact in binary, so the comparison with 0 needs no tolerance.
    ASSERT_EQ (std::fmod (snapped, 0.25), 0.0);
    click (point);
    EXPECT_EQ (placed(), (std::vector<std::pair<double, int>> { { snapped, 62 }, { snapped + 1.0, 60 } }));
    // Unlike a placed chord, whose notes are selected, a placed stamp leaves the selection empty.
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    seq.clear();
    roll->refreshNoteCache();
    roll->timeSnapping = false;
    click (point);
    const double beat = roll->xToBeat (point.x);
    // Makes sure that the point really is off the grid line, without which the exact placement
    // would look like a snapped one.
    ASSERT_GT (beat, 8.0);
    EXPECT_EQ (placed(), (std::vector<std::pair<double, int>> { { beat, 62 }, { beat + 1.0, 60 } }));
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 0);

    // No stamp chosen: the click places a chord instead.
    patterns().selectStamp (-1);
    roll->timeSnapping = true;
    click (point);
    EXPECT_GT (seq.getNumNotes(), 0);
    // Three stamps from the rows and one from the click. All were saved under the name "Riff", so
    // an equal name must not overwrite an earlier stamp.
    EXPECT_EQ (library().size(), 4);
}

TEST_F (RollPatternStampsTest, PlacedNotesGetTheStampsCurvesExactlyAndTheRowColour)
{
    // A file with points out of time order and two at one time, with handles and broken flags.
    auto n = note (62, 0.0, 2.0);
    // Points a and b share the time 0.5 and c comes earlier at 0.2, so the file order a, b, c has
    // to become c, a, b.
    PitchPoint a { 0.5, 1.0, 0.1, 0.2, 0.3, 0.4, true, 0 };
    PitchPoint b { 0.5, -1.0, 0.0, 0.0, 0.25, 0.0, false, 1 };
    PitchPoint c { 0.2, 2.0, 0.0, 0.0, 0.0, 0.0, false, 0 };
    n.PP = { a, b, c };
    n.PressP = { CCPoint { 0.0, 0.9, 0.0, 0.0, 0.0, 0.0, false }, CCPoint { 1.0, 0.1, 0.0, 0.0, 0.0, 0.0, false } };
    n.vel = 90;
    n.mp = 0.75;  // the sequence clamps fine pitch to 0.5
    choose ({ n, note (64, 1.0) });
    // The stamp's lowest note is 62 and it is placed at 62, so its second note lands on row 64,
    // the only row given a colour here.
    roll->customNoteSettings[64].hasColour = true;
    roll->customNoteSettings[64].colour = 0xff123456;

    EXPECT_TRUE (patterns().placeStampAt (4.0, 62));
    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    // The two notes are told apart by pitch, so the order in which the sequence returns them does
    // not matter.
    const auto& first = notes[0].nn == 62 ? notes[0] : notes[1];
    const auto& second = notes[0].nn == 62 ? notes[1] : notes[0];
    ASSERT_EQ (first.PP.size(), 3u);
    const std::vector<PitchPoint> expected { c, a, b };  // in time order, equal times as in the file
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        // Compared without tolerance: the values have to arrive unchanged, with no rounding on the
        // way.
        EXPECT_EQ (first.PP[i].t, expected[i].t);
        EXPECT_EQ (first.PP[i].p, expected[i].p);
        EXPECT_EQ (first.PP[i].hix, expected[i].hix);
        EXPECT_EQ (first.PP[i].hoy, expected[i].hoy);
        EXPECT_EQ (first.PP[i].hox, expected[i].hox);
        EXPECT_EQ (first.PP[i].broken, expected[i].broken);
        // This field is checked against 0 and not against the source point, unlike the others.
        EXPECT_EQ (first.PP[i].org, 0);
    }
    ASSERT_EQ (first.PressP.size(), 2u);
    EXPECT_EQ (first.PressP[0].v, 0.9);
    EXPECT_EQ (first.vel, 90);
    EXPECT_EQ (first.mp, 0.5);
    // The second note has no pressure of its own: it keeps what a new note gets.
    const int fresh = seq.addNote (70, 0.0, 1.0);
    // The expected pressure is taken from a note added just now and not written out, so the check
    // follows whatever default the sequence gives.
    const auto freshPressure = seq.findNote (fresh)->PressP;
    ASSERT_EQ (second.PressP.size(), freshPressure.size());
    for (size_t i = 0; i < freshPressure.size(); ++i)
        EXPECT_EQ (second.PressP[i].v, freshPressure[i].v);
    EXPECT_EQ (second.colA, 0xff123456u);
    EXPECT_EQ (second.colB, 0xff123456u);
    // Row 62 has no colour set, so the colour of row 64 must not spread to the whole stamp.
    EXPECT_NE (first.colA, 0xff123456u);
}

TEST_F (RollPatternStampsTest, GhostIsDrawnWhereTheClickPlacesAndHiddenOverTheKeysAndPanel)
{
    choose ({ note (60, 0.0, 2.0) });
    const auto chosen = patterns().selectedStampFile;
    const auto hover = at (6.0, 60) + juce::Point<float> (5.0f, 2.0f);
    const double beat = roll->snapBeatNonNegative (roll->xToBeat (hover.x), false);
    ASSERT_EQ (std::fmod (beat, 0.25), 0.0);
    // Takes the picture with or without a chosen stamp and leaves everything else alike, so a
    // difference between two shots comes from the choice. The first paint brings the layout up to
    // date before the pointer moves.
    const auto shot = [&] (juce::Point<float> where, bool withStamp)
    {
        patterns().selectedStampFile = withStamp ? chosen : juce::File();
        paint();
        move (where);
        return paint();
    };
    const auto without = shot (hover, false), with = shot (hover, true);
    // The ghost's place is worked out from the snapped beat, the hovered row and the stamp's two
    // beats, not read back from the feature.
    const juce::Rectangle<float> ghost (roll->beatToX (beat), roll->noteNumberToY (60), 2.0f * roll->getPixelsPerBeat(), roll->getRowHeight());
    const auto inside = ghost.getCentre().translated (0.0f, 3.0f).toInt();
    EXPECT_NE (with.getPixelAt (inside.x, inside.y), without.getPixelAt (inside.x, inside.y));
    // Three pixels below the ghost and, further down, three pixels to its left the pictures must
    // agree. Together with the changed pixel inside, this pins the ghost to its row and its start.
    const int belowY = static_cast<int> (ghost.getBottom() + 3.0f);
    EXPECT_EQ (with.getPixelAt (inside.x, belowY), without.getPixelAt (inside.x, belowY));
    const int leftX = static_cast<int> (ghost.getX() - 3.0f);
    EXPECT_EQ (with.getPixelAt (leftX, inside.y), without.getPixelAt (leftX, inside.y));

    // The click lands on the ghost's place.
    click (hover);
    EXPECT_EQ (placed(), (std::vector<std::pair<double, int>> { { beat, 60 } }));
    // The placed note is removed, or it would cover part of the grid compared below.
    seq.clear();
    roll->refreshNoteCache();

    // Over the keyboard column and over the panel nothing of the ghost is drawn (the panel
    // itself shows the chosen card, so only the grid around it is compared).
    const auto panel = chords().lastLayout().bounds;
    ASSERT_FALSE (panel.isEmpty());
    const auto grid = roll->getRollContentArea();
    // The first point is over the keyboard column at the height of the earlier hover, the second
    // in the middle of the panel.
    for (const auto where : { juce::Point<float> (5.0f, hover.y), panel.getCentre() })
    {
        const auto a = shot (where, false), b = shot (where, true);
        bool same = true;
        // Every second pixel in both directions is enough to find a ghost. The two pixels left out
        // around the panel keep its edge from counting as a difference.
        for (int y = static_cast<int> (grid.getY()); y < a.getHeight(); y += 2)
            for (int x = static_cast<int> (grid.getX()); x < a.getWidth(); x += 2)
                if (! panel.expanded (2.0f).contains (static_cast<float> (x), static_cast<float> (y)))
                    same = same && a.getPixelAt (x, y) == b.getPixelAt (x, y);
        EXPECT_TRUE (same) << where.toString();
    }
}

// The choice is held as a file and the index is looked up from it, so it stays on "Second" while
// the list around it changes.
TEST_F (RollPatternStampsTest, ChoiceFollowsTheStampAcrossAnotherRollsDeleteAndRescan)
{
    choose ({ note (60, 0.0) }, "First");
    choose ({ note (60, 0.0), note (67, 1.0) }, "Second");
    EXPECT_EQ (patterns().selectedStampIndex(), 1);
    // The file is copied before the deletion, which removes the entry it comes from.
    const auto first = library()[0].file;
    EXPECT_TRUE (library().deleteStamp (first));  // as another instance's menu does
    // With "First" gone, "Second" moves from index 1 to 0 and the choice moves with it.
    EXPECT_EQ (patterns().selectedStampIndex(), 0);
    library().loadFolders();
    ASSERT_GE (patterns().selectedStampIndex(), 0);
    EXPECT_EQ (library()[patterns().selectedStampIndex()].name, "Second");
    EXPECT_TRUE (patterns().placeStampAt (2.0, 60));
    // "Second" has two notes and "First" had one, so the count shows which stamp was placed.
    EXPECT_EQ (seq.getNumNotes(), 2);
}

// Fills the folders with 30 user stamps and one factory stamp, enough to make the list scroll, and
// then opens the Patterns tab by a press on its pill. That press makes the library read the files.
class RollPatternBrowserTest : public RollPatternStampsTest
{
protected:
    void SetUp() override
    {
        RollPatternStampsTest::SetUp();
        // The tab starts closed, because it is the press on the pill that rescans the folders.
        chords().patternsTabActive = false;
        // Ten stamps, numbers 0, 3, 6 up to 27, get the tag "drums" and the other twenty "keys".
        for (int i = 0; i < 30; ++i)
            StampFolders::save ("Stamp " + juce::String (i), i % 3 == 0 ? juce::StringArray ("drums") : juce::StringArray ("keys"));
        folders.factory().createDirectory();
        Stamp f;
        f.name = "Factory";
        f.notes.resize (1);
        f.file = folders.factory().getChildFile ("factory.tqkstamp");
        // This only writes the file. The library learns of the stamp when the tab is opened.
        ASSERT_TRUE (StampLibrary::writeStampFile (f));
        paint();
        openPatternsTab();
    }

    void openPatternsTab()
    {
        for (const auto& pill : chords().lastLayout().pills)
            if (pill.control == PaletteControl::tabPatterns)
            {
                pressAt (pill.r.getCentre());
                // Leaves the loop right after the press, which may have changed the layout that
                // the loop is reading.
                break;
            }
        ASSERT_TRUE (chords().patternsTabActive);
        paint();
    }

    const PatternBrowserLayout& browser() const { return roll->patternFeature->lastBrowserLayout(); }
    // Returned by reference, so a test can set the scroll as well as read it. A value past the end
    // stays until the next paint clamps it.
    float& scroll() { return roll->hover.scrolls.patternListScroll; }
    // Card of result i at the current scroll.
    juce::Rectangle<float> card (int i) { return browser().card (i, scroll(), roll->uiScale()); }
};

// The search field is a child component, drawn over anything the roll paints: it stands aside
// while an in-canvas modal (the Design modal, Preferences) is open over the palette.
TEST_F (RollPatternBrowserTest, TheSearchFieldStandsAsideUnderAnInCanvasModal)
{
    ASSERT_NE (patterns().patternSearchEditor, nullptr);
    auto& field = *patterns().patternSearchEditor;
    EXPECT_TRUE (field.isVisible());
    // Pointers to the two flags let one body check both modals. The field is shown or hidden
    // during a paint, so each change of a flag is followed by one.
    for (auto flag : { &PianoRollEditor::designModalOpen, &PianoRollEditor::preferencesOpen })
    {
        (*roll).*flag = true;
        paint();
        EXPECT_FALSE (field.isVisible());
        (*roll).*flag = false;
        paint();
        EXPECT_TRUE (field.isVisible());
    }
}

TEST_F (RollPatternBrowserTest, ScrollIsClampedAndCardClicksChooseStamps)
{
    ASSERT_EQ (library().size(), 31);  // the tab rescanned: 30 of the user's, then the factory one
    ASSERT_EQ (browser().results.size(), 31u);
    EXPECT_GT (browser().contentHeight, browser().visibleHeight);
    // Two cards stand side by side, so 31 results need 16 rows, the last with a single card. A row
    // is 128 units high before scaling.
    EXPECT_EQ (browser().contentHeight, 16.0f * 128.0f * roll->uiScale());

    const auto panel = chords().lastLayout().bounds;
    juce::MouseWheelDetails wheel {};
    // Far more than the list's length, to run past its end.
    wheel.deltaY = -100.0f;
    roll->mouseWheelMove (rollMouseEvent (*roll, panel.getCentreX(), panel.getCentreY(), {}), wheel);
    // The wheel itself may leave the scroll beyond the end; the limit is applied by the next
    // paint.
    EXPECT_GT (scroll(), browser().maxScroll());
    paint();
    EXPECT_FLOAT_EQ (scroll(), browser().maxScroll());

    // The last card (the factory stamp) is visible now; click the one before it.
    const auto last = card (29);
    // The card must lie within the visible list, or the press would land on something above it.
    ASSERT_GE (last.getY(), browser().listTop);
    pressAt (last.getCentre());
    // A card number counts the filtered results; results[] turns it into an index in the library.
    EXPECT_EQ (patterns().selectedStampIndex(), browser().results[29]);
    // Between two cards nothing changes.
    pressAt ({ card (28).getRight() + 4.0f * roll->uiScale(), last.getCentreY() });
    EXPECT_EQ (patterns().selectedStampIndex(), browser().results[29]);

    // A chip filters and returns the list to the top; the active chip again shows all.
    ASSERT_EQ (browser().chipTags, (std::vector<juce::String> { "", "drums", "keys" }));
    // The first chip has the empty tag and stands for all stamps, so number 1 is "drums".
    pressAt (browser().chips[1].getCentre());
    EXPECT_EQ (patterns().patternTagFilter, "drums");
    EXPECT_EQ (scroll(), 0.0f);
    paint();
    EXPECT_EQ (browser().results.size(), 10u);
    pressAt (browser().chips[1].getCentre());
    EXPECT_TRUE (patterns().patternTagFilter.isEmpty());

    // Typing in the search field filters the same way.
    scroll() = 500.0f;
    ASSERT_NE (patterns().patternSearchEditor, nullptr);
    EXPECT_EQ (patterns().patternSearchEditor->getName(), "stampSearch");
    type (*patterns().patternSearchEditor, "stamp 2");
    // Checked before the paint, so the 0 comes from the typing itself and not from clamping 500 to
    // a shorter list.
    EXPECT_EQ (scroll(), 0.0f);
    paint();
    EXPECT_EQ (browser().results.size(), 11u);  // 2 and 20 .. 29

    // Rescan clears the choice.
    pressAt (patterns().rescanButtonBounds.getCentre());
    EXPECT_EQ (patterns().selectedStampIndex(), -1);
}

TEST_F (RollPatternBrowserTest, MenuEditsUserStampsAndLeavesFactoryOnesAlone)
{
    // A value far past the end, which the paint pulls back to the maximum so that the last cards
    // are in view.
    scroll() = 1.0e6f;
    paint();
    const int factoryResult = 30;
    ASSERT_TRUE (library()[browser().results[factoryResult]].isFactory);
    pressAt (card (factoryResult).getCentre(), kRight);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menuTexts (menus[0]), (std::vector<std::pair<int, juce::String>> { { 1, "Rename..." }, { 2, "Edit Tags..." }, { 3, "Delete" } }));
    // Entries with the id 0 are no commands and are left out. What remains must be disabled for a
    // factory stamp.
    for (const auto& item : menus[0])
        EXPECT_FALSE (item.enabled && item.id != 0) << item.text;

    const int k = browser().results[28];
    // Both the index and the file are kept, and the file is a copy: it is still needed after the
    // stamp has been deleted.
    const auto file = library()[k].file;
    pressAt (card (28).getCentre(), kRight);
    ASSERT_EQ (menus.size(), 2u);
    for (const auto& item : menus[1])
        EXPECT_TRUE (item.enabled || item.id == 0) << item.text;

    answerMenu (1);
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Rename Pattern");
    EXPECT_EQ (prompts[0].fieldName, "name");
    EXPECT_EQ (prompts[0].fieldText, library()[k].name);
    answerPrompt (1, "  Renamed ");
    // Read again from the same path. Renaming trims the name and changes it inside the file, but
    // does not move the file.
    EXPECT_EQ (StampLibrary::readStampFile (file, false).name, "Renamed");

    pressAt (card (28).getCentre(), kRight);
    answerMenu (2);
    ASSERT_EQ (prompts.size(), 2u);
    EXPECT_EQ (prompts[1].title, "Edit Tags");
    EXPECT_EQ (prompts[1].fieldText, library()[k].tags.joinIntoString (", "));
    // The text is split at commas, the empty part is dropped, and each tag is trimmed and put in
    // lower case. The space inside "Soft Pad" stays.
    answerPrompt (1, "Lead, , Soft Pad");
    EXPECT_EQ (StampLibrary::readStampFile (file, false).tags, (juce::StringArray { "lead", "soft pad" }));

    // Chosen first, so that the deletion also has to clear the choice.
    patterns().selectStamp (k);
    pressAt (card (28).getCentre(), kRight);
    answerMenu (3);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (library().indexOfFile (file), -1);
    EXPECT_EQ (patterns().selectedStampIndex(), -1);
    // One of the 31 is gone. The list shrinks from 16 rows to 15, so the old scroll position lies
    // past its new end.
    EXPECT_EQ (library().size(), 30);
    paint();
    EXPECT_FLOAT_EQ (scroll(), browser().maxScroll());  // pulled back for the shorter list
}

TEST_F (RollPatternBrowserTest, NoMatchesKeepsTheButtonsAndAnEmptyLibraryHasNone)
{
    type (*patterns().patternSearchEditor, "nothing like it");
    const auto image = paint();
    EXPECT_TRUE (browser().results.empty());
    const auto open = patterns().openFolderButtonBounds, rescan = patterns().rescanButtonBounds;
    ASSERT_FALSE (open.isEmpty());
    ASSERT_FALSE (rescan.isEmpty());
    // A non-empty rectangle would not show that the button was drawn, so a pixel just inside its
    // left edge is checked as well.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (open.getX() + 3.0f), static_cast<int> (open.getCentreY())), juce::Colour (0xff1e293b));

    folders.user().deleteRecursively();
    pressAt (rescan.getCentre());
    // The expected 0 covers the factory stamp as well as the 30 user stamps. Here the buttons go
    // away, while a search without matches keeps them.
    EXPECT_EQ (library().size(), 0);
    paint();
    EXPECT_TRUE (patterns().openFolderButtonBounds.isEmpty());
    EXPECT_TRUE (patterns().rescanButtonBounds.isEmpty());
}

TEST (RollPatternOpenFolderTest, TheFolderGoesToXdgOpenAsOneArgumentAndNothingRuns)
{
    FakeXdgOpen fake;
    TempFolder root ("tq-stamps-open-");
    // The name holds spaces, both kinds of quotes and two forms of command substitution. Run
    // through a shell, the path would be split up and would create the files pwned and pwned2.
    const auto base = root.child ("odd $(touch pwned) `touch pwned2` \"q\" 'a' b");
    // Has to come before the library loads its folders, and holds until the end of the test.
    platform::ScopedFolderOverride appData (platform::UserFolder::applicationData, base);
    NoteSequence seq;
    PianoRollEditor roll (seq);
    roll.setSize (1046, 600);
    StampLibrary::getInstance().loadFolders();
    roll.patternFeature->openStampsFolder();
    const auto args = fake.waitForArguments();
    // The expected array has exactly one entry, so the whole path must arrive unsplit and
    // unchanged.
    EXPECT_EQ (args, juce::StringArray (StampLibrary::getStampsFolder().getFullPathName()));
    EXPECT_TRUE (StampLibrary::getStampsFolder().isDirectory());
    // Both the working directory and the temporary folder are searched, as a relative file name
    // could have ended up in either.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (const auto* name : { "pwned", "pwned2" })
    {
        EXPECT_FALSE (cwd.getChildFile (name).exists()) << name;
        EXPECT_FALSE (root.child (name).exists()) << name;
    }
    // The library outlives this test, while the folder it was loaded from does not.
    StampFolders::clearLibrary();
}

// Starts with one stamp already in the library, two selected notes and a third outside the
// selection. The dialog's numbers, the tag chips and the default name all build on this.
class RollSaveAsPatternTest : public RollPatternStampsTest
{
protected:
    void SetUp() override
    {
        RollPatternStampsTest::SetUp();
        // The tab starts closed, so a test can tell whether saving opened it.
        chords().patternsTabActive = false;
        StampFolders::save ("Old", { "bass" });
        a = addNote (60, 1.0, 1.0);
        b = addNote (67, 2.0, 2.0);
        addNote (72, 5.0, 1.0);  // not selected
        roll->selectedNoteIds = { a, b };
        roll->focusedNoteId = a;
    }

    void openThroughTheNoteMenu()
    {
        roll->showNoteContextMenu (a, onNote (a));
        // Asserted here, since the next line takes the last menu and there would be none to take.
        ASSERT_FALSE (menus.empty());
        const auto* item = findRollMenuItem (menus.back(), noteMenuSavePattern);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->text, "Save as Pattern...");
        EXPECT_TRUE (item->enabled);
        answerMenu (noteMenuSavePattern);
        ASSERT_TRUE (roll->saveStampDialogOpen);
    }

    juce::Rectangle<float> card() const { return patternDialogCard (roll->getWidth(), roll->getHeight()); }

    int a = -1, b = -1;
};

TEST_F (RollSaveAsPatternTest, NoteMenuOpensTheDialogAndSaveWritesTheStamp)
{
    // Taken before the dialog opens, for the comparison of brightness below.
    const auto before = paint();
    openThroughTheNoteMenu();
    auto& d = roll->bandPress.patternDialog;
    EXPECT_EQ (d.pendingStamp.noteCount, 2);
    // The selected notes run from beat 1 to 2 + 2 = 4, which makes 3 beats, and from 60 to 67,
    // which makes a span of 7. The note at 72 must not count.
    EXPECT_EQ (d.pendingStamp.totalBeats, 3.0);
    EXPECT_EQ (d.pendingStamp.pitchSpan, 7);
    ASSERT_NE (d.patternNameEditor, nullptr);
    EXPECT_EQ (d.patternNameEditor->getName(), "stampName");

    const auto image = paint();
    const auto c = card();
    // The backdrop darkens the roll outside the card; the preview holds the thumbnail.
    EXPECT_LT (image.getPixelAt (3, 3).getBrightness(), before.getPixelAt (3, 3).getBrightness() + 0.001f);
    // The thumbnail is made while painting, which clears the flag.
    EXPECT_FALSE (d.pendingStamp.thumbnailDirty);
    ASSERT_TRUE (d.pendingStamp.thumbnail.isValid());
    EXPECT_EQ (d.pendingStamp.thumbnail.getWidth(), 280);
    EXPECT_EQ (d.patternNameEditor->getBounds(), juce::Rectangle<int> (static_cast<int> (c.getX()) + 20, static_cast<int> (c.getY()) + 128, 280, 24));
    // Save and Cancel differ: the Save button carries the accent.
    const auto save = image.getPixelAt (static_cast<int> (c.getX()) + 170, static_cast<int> (c.getY()) + 330);
    const auto cancel = image.getPixelAt (static_cast<int> (c.getX()) + 26, static_cast<int> (c.getY()) + 330);
    EXPECT_NE (save, cancel);

    // "+ Add" through the roll's prompt, then a chip of the library's tags.
    const auto chips = layoutDialogChips (library().getTagIndex(), d.pendingPatternTags, c.getX(), c.getY());
    // One chip for "bass", the library's only tag, and after it the "+ Add" chip.
    ASSERT_EQ (chips.size(), 2u);
    pressAt (chips[1].getCentre());
    ASSERT_EQ (prompts.size(), 1u);
    answerPrompt (1, " riff ");
    pressAt (chips[0].getCentre());
    // The tags stand in the order in which they were added, not in the order of the chips, and the
    // typed one has lost its spaces.
    EXPECT_EQ (d.pendingPatternTags, (juce::StringArray { "riff", "bass" }));

    type (*d.patternNameEditor, "My Riff");
    EXPECT_EQ (d.pendingPatternName, "My Riff");
    pressAt ({ c.getX() + 200.0f, c.getY() + 340.0f });
    EXPECT_FALSE (roll->saveStampDialogOpen);
    // The field goes away with the dialog, so the pointer must be read afresh each time the dialog
    // opens.
    EXPECT_EQ (d.patternNameEditor, nullptr);
    // The space becomes an underscore in the file name only; the name stored inside keeps it.
    const auto file = folders.user().getChildFile ("My_Riff.tqkstamp");
    ASSERT_TRUE (file.existsAsFile());
    const auto back = StampLibrary::readStampFile (file, false);
    EXPECT_EQ (back.name, "My Riff");
    EXPECT_EQ (back.tags, (juce::StringArray { "riff", "bass" }));
    ASSERT_EQ (back.notes.size(), 2u);
    // Offsets count from the selection's first start and lowest pitch: 2 - 1 = 1 beat and 67 - 60
    // = 7 semitones.
    EXPECT_EQ (back.notes[1].beatOffset, 1.0);
    EXPECT_EQ (back.notes[1].pitchOffset, 7);
    // The Stamp tool is active: the new stamp is chosen on the Patterns tab.
    EXPECT_TRUE (chords().patternsTabActive);
    EXPECT_EQ (patterns().selectedStampIndex(), library().indexOfFile (file));
}

TEST_F (RollSaveAsPatternTest, RightClickOnTheSelectionWithTheStampToolOffersSaveAsPatternAndErasesNothing)
{
    // What the Patterns tab says: "Select notes > Right Click > Save as Pattern".
    chords().patternsTabActive = true;
    paint();
    const int notes = seq.getNumNotes();
    const auto p = onNote (a);
    // A whole right click is sent, press and release, because the notes must survive both.
    roll->mouseDown (rollMouseEvent (*roll, p.x, p.y, Mods (kRight)));
    roll->mouseUp (rollMouseEvent (*roll, p.x, p.y, {}));
    EXPECT_EQ (seq.getNumNotes(), notes) << "nothing is erased";
    ASSERT_FALSE (menus.empty());
    const auto* item = findRollMenuItem (menus.back(), noteMenuSavePattern);
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (item->enabled);
    answerMenu (noteMenuSavePattern);
    EXPECT_TRUE (roll->saveStampDialogOpen);
    EXPECT_EQ (roll->bandPress.patternDialog.pendingStamp.noteCount, 2);
}

TEST_F (RollSaveAsPatternTest, NothingSelectedOpensNothingAndAFailedSaveKeepsTheDialog)
{
    roll->selectedNoteIds.clear();
    EXPECT_FALSE (patterns().showPatternNameEditor());
    EXPECT_FALSE (roll->saveStampDialogOpen);

    roll->selectedNoteIds = { a };
    // Under a tool other than Stamp, saving must not change the palette's tab or the choice, as
    // the end of the test checks.
    roll->setTool (kToolPencil);
    EXPECT_TRUE (patterns().showPatternNameEditor());
    folders.user().deleteRecursively();
    // A plain file takes the place of the folder, so the folder cannot be created and the save
    // fails whatever rights the test runs with.
    ASSERT_TRUE (folders.user().replaceWithText ("in the way"));
    EXPECT_FALSE (patterns().commitSaveAsPattern());
    EXPECT_TRUE (roll->saveStampDialogOpen);
    EXPECT_TRUE (roll->bandPress.patternDialog.saveError.isNotEmpty());
    // The list in memory still holds "Old", though its file is gone, since nothing has rescanned
    // the folder. The failed stamp was not added.
    EXPECT_EQ (library().size(), 1);

    // Fixed, it saves as "Pattern 2" and leaves the palette's tab alone under another tool.
    ASSERT_TRUE (folders.user().deleteFile());
    // With the name empty a default is used. One stamp is in the library, so the number is 2.
    roll->bandPress.patternDialog.pendingPatternName.clear();
    EXPECT_TRUE (patterns().commitSaveAsPattern());
    EXPECT_EQ (library()[library().size() - 1].name, "Pattern 2");
    EXPECT_FALSE (chords().patternsTabActive);
    EXPECT_EQ (patterns().selectedStampIndex(), -1);
}

} // namespace tq::test

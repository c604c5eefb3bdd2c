// Notes, start edges, pitch points, handles, segments, badges and LFO tags under the mouse, in
// two zooms and with the rows folded.

#include "RollHitTestFixture.h"

#include <cmath>

namespace tq::test
{
namespace
{

// Asks the roll what lies under a given pixel and compares the answer with notes placed there on
// purpose. Each test adds notes through add, which refreshes the cache the hit tests read, and
// takes its pixels from the note's placement in the current view, so the same distances hold at
// both zooms and with folded rows. Selection, focus, the hovered segment and the open generator
// live on the roll and change the answers. A test that loops over a table therefore clears the
// sequence for each row, and resets any such marks it has set.
TEST_P (RollHitTest, FindNoteAtTieBreaks)
{
    struct Entry { NoteData note; bool selected, focused; };
    const auto flat = [] (double start, double len) { return makeNote (60, start, len); };
    // Note 59 whose curve sits one semitone up, on the row of note 60.
    const auto raised = [] (double start, double len) { return curve (59, start, len, { pp (0, 1), pp (1, 1) }); };
    struct Case
    {
        const char* name;
        std::vector<Entry> notes;
        int winner;  // index into notes
    };
    // The reversed rows swap the order in which the notes are added while the expected note stays
    // the same, which shows that the start, note number and length decide before the order in the
    // cache does.
    const Case cases[] = {
        { "stacked exactly: the later one", { { flat (1, 1), false, false }, { flat (1, 1), false, false } }, 1 },
        { "stacked exactly: the selected one", { { flat (1, 1), true, false }, { flat (1, 1), false, false } }, 0 },
        { "focused beats a later selected note", { { flat (0.5, 2), false, true }, { flat (1, 1), true, false } }, 0 },
        { "later start", { { flat (0.5, 2), false, false }, { flat (1, 1), false, false } }, 1 },
        { "later start, cache order reversed", { { flat (1, 1), false, false }, { flat (0.5, 2), false, false } }, 0 },
        { "same start: higher note number", { { flat (1, 1), false, false }, { raised (1, 1), false, false } }, 0 },
        { "same start: higher note number, reversed", { { raised (1, 1), false, false }, { flat (1, 1), false, false } }, 1 },
        { "same start and pitch: shorter", { { flat (1, 2), false, false }, { flat (1, 1), false, false } }, 1 },
        { "same start and pitch: shorter, reversed", { { flat (1, 1), false, false }, { flat (1, 2), false, false } }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.clear();
        roll->selectedNoteIds.clear();
        roll->focusedNoteId = -1;
        std::vector<int> ids;
        for (const auto& s : c.notes)
        {
            ids.push_back (add (s.note));
            if (s.selected)
                roll->selectedNoteIds.insert (ids.back());
            if (s.focused)
                roll->focusedNoteId = ids.back();
        }
        // Beat 1.25 lies inside every note of the table, whether it spans 0.5 to 2.5, 1 to 2 or 1
        // to 3, so each row is a real tie.
        EXPECT_EQ (roll->findNoteAt (roll->beatToX (1.25), centreY (60), true, false), ids[static_cast<size_t> (c.winner)]);
    }
}

TEST_P (RollHitTest, GhostNotesAreFoundOnlyByTheTestsThatWantThem)
{
    auto note = curve (60, 1, 2, { pp (0, 0), pp (0.5, 0), pp (1, 0) });
    note.ghosted = true;
    NoteLfo seg;
    seg.t0 = 0.25, seg.t1 = 0.75, seg.dp = 1.0;
    seg.GP = { cc (0.25, 0), cc (0.5, 0.5), cc (0.75, 0) };
    note.LFO.push_back (seg);
    const int id = add (note);
    const auto p = place (id);

    // The last argument lets ghosted notes count. The start edge and both LFO tests find the ghost
    // without being asked, while its pitch points and pitch segments are not hit.
    EXPECT_EQ (roll->findNoteAt (p.x + 5.0f, p.centreY, true, false), -1);
    EXPECT_EQ (roll->findNoteAt (p.x + 5.0f, p.centreY, true, true), id);
    EXPECT_EQ (roll->hitTestNoteStartEdge (p.x, p.centreY), id);
    EXPECT_EQ (roll->findPitchPointAt (p.x + p.w * 0.5f, p.centreY), kNoHit);
    EXPECT_EQ (roll->hitTestPitchSegment (p.x + p.w * 0.5f, p.centreY), kNoHit);
    EXPECT_EQ (roll->hitTestLfoSegment (p.x + p.w * 0.5f, p.centreY), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestCurveLfoSegment (p.x + p.w * 0.5f, p.centreY), RollHit (id, 0));
}

TEST_P (RollHitTest, StartEdgeToleranceFollowsTheNoteWidth)
{
    struct Case { float width, tolerance; };
    // The rows fit 15 percent of the note width held between 3 and 6 pixels: 10 gives 1.5, raised
    // to 3; 30 gives 4.5; 100 gives 15, cut to 6.
    for (const auto c : { Case { 10.0f, 3.0f }, Case { 30.0f, 4.5f }, Case { 100.0f, 6.0f } })
    {
        SCOPED_TRACE (c.width);
        seq.clear();
        const int id = add (makeNote (60, 1, beatsForPixels (c.width)));
        const auto p = place (id);
        EXPECT_EQ (roll->hitTestNoteStartEdge (p.x - c.tolerance + 0.05f, p.centreY), id);
        EXPECT_EQ (roll->hitTestNoteStartEdge (p.x + c.tolerance - 0.05f, p.centreY), id);
        EXPECT_EQ (roll->hitTestNoteStartEdge (p.x - c.tolerance - 0.1f, p.centreY), -1);
        EXPECT_EQ (roll->hitTestNoteStartEdge (p.x + c.tolerance + 0.1f, p.centreY), -1);
        // The tolerance is horizontal only: half a pixel above the note is already a miss.
        EXPECT_EQ (roll->hitTestNoteStartEdge (p.x, p.top - 0.5f), -1);
    }
}

TEST_P (RollHitTest, NoteContainsItsCurveBandAndOptionallyItsStraightSegments)
{
    // A rendered LFO lifts the curve six semitones over the first half, away from the straight
    // line between the points.
    auto bent = curve (60, 1, beatsForPixels (200.0f), { pp (0, 0), pp (0.5, 0), pp (1, 0) });
    NoteLfo lifted;
    lifted.t0 = 0.0, lifted.t1 = 0.5;
    lifted.GP = { cc (0.0, 6), cc (0.5, 6) };
    bent.LFO.push_back (lifted);
    const int id = add (bent);
    const auto note = cached (id);
    const auto p = place (id);
    // The band reaches at least 8 pixels from the curve, or half a row where rows are taller than
    // 16 pixels.
    const float tol = std::max (8.0f, p.rowH / 2.0f);
    const float x = p.x + p.w * 0.25f;
    const float curveY = roll->curveYAt (p, 6.0);
    EXPECT_TRUE (roll->noteContainsPoint (note, x, curveY + tol - 0.5f, true));
    EXPECT_FALSE (roll->noteContainsPoint (note, x, curveY - tol - 0.5f, true));
    // The straight line runs at the note's own pitch here, far below the lifted curve. It counts
    // only when the last argument is false; findNoteAt takes the same choice as its third
    // argument.
    EXPECT_FALSE (roll->noteContainsPoint (note, x, p.centreY, true));
    EXPECT_TRUE (roll->noteContainsPoint (note, x, p.centreY, false));
    EXPECT_FALSE (roll->noteContainsPoint (note, p.x - 0.5f, p.centreY, false));
    EXPECT_FALSE (roll->noteContainsPoint (note, p.x + p.w + 0.5f, p.centreY, false));
    EXPECT_EQ (roll->findNoteAt (x, p.centreY, true, false), -1);
    EXPECT_EQ (roll->findNoteAt (x, p.centreY, false, false), id);
}

TEST_P (RollHitTest, PitchPointRadiusShrinksWithCloseNeighbours)
{
    struct Case { const char* name; int scalePercent; float gap; float radius; };
    // The radii fit 0.4 of the gap, held between 5 and 12 pixels times the UI scale. A gap of 10
    // gives 4, raised to 5; 20 gives 8; 40 gives 16, cut to 12. At 200 percent the lower limit is
    // 10.
    const Case cases[] = {
        { "lone point", 100, 0.0f, 12.0f },
        { "10 px apart", 100, 10.0f, 5.0f },
        { "20 px apart", 100, 20.0f, 8.0f },
        { "40 px apart", 100, 40.0f, 12.0f },
        { "10 px apart at scale 2", 200, 10.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.clear();
        AppSettings::getInstance().setUiScalePercent (c.scalePercent);
        PitchPointList points { pp (0.3, 0) };
        // The note is 200 pixels wide, so a gap in pixels divided by 200 is its share of the
        // length.
        if (c.gap > 0.0f)
            points.push_back (pp (0.3 + c.gap / 200.0, 0));
        const int id = add (curve (60, 1, beatsForPixels (200.0f), points));
        const auto p = place (id);
        const float px = p.x + p.w * 0.3f;
        // The probe moves straight up from the point, so the neighbour to the right is always
        // farther away and cannot take the hit.
        EXPECT_EQ (roll->findPitchPointAt (px, p.centreY - (c.radius - 0.1f)), RollHit (id, 0));
        EXPECT_EQ (roll->findPitchPointAt (px, p.centreY - (c.radius + 0.1f)), kNoHit);
    }
}

TEST_P (RollHitTest, SelectedNotesArePointTestedFirstAndTheirTagsHidePoints)
{
    // Two notes with a point at the same place: the selected one wins even though it comes first.
    const int a = add (curve (60, 1, 2, { pp (0, 0), pp (1, 0) }));
    const int b = add (curve (60, 1, 2, { pp (0, 0), pp (1, 0) }));
    const auto p = place (a);
    // With nothing selected the note added first wins, unlike findNoteAt, where the later of two
    // equal notes does.
    EXPECT_EQ (roll->findPitchPointAt (p.x, p.centreY), RollHit (a, 0));
    roll->selectedNoteIds.insert (b);
    EXPECT_EQ (roll->findPitchPointAt (p.x, p.centreY), RollHit (b, 0));

    // Next to its end point lies the selected note's LFO tag: there its points are not hit, but
    // the same point of the unselected note (which shows no tag) is.
    juce::Rectangle<float> tag, box;
    ASSERT_TRUE (roll->getNoteLfoTagRect (cached (b), tag, box));
    // 11.5 pixels is still within the 12 pixel radius of the end point, and half a pixel left of
    // the tag, inside its larger hit box.
    const float x = p.x + p.w + 11.5f;
    ASSERT_TRUE (rectHolds (box, x, p.centreY));
    EXPECT_EQ (roll->findPitchPointAt (x, p.centreY), RollHit (a, 1));
}

TEST_P (RollHitTest, HandlesAreHitOnlyWhenShownAndWithin11Pixels)
{
    auto note = curve (60, 1, beatsForPixels (200.0f), { pp (0, 0), pp (0.5, 0), pp (1, 0) });
    note.PP[1].hix = -0.1, note.PP[1].hiy = 1.0;  // in-handle 20 px left, one semitone up
    note.PP[0].hox = 0.1;                         // out-handle only
    const int id = add (note);
    const auto p = place (id);
    const float rowH = roll->getRowHeight();
    const juce::Point<float> in (p.x + p.w * 0.5f - 20.0f, p.centreY - rowH);
    const juce::Point<float> out (p.x + 20.0f, p.centreY);

    bool inHandle = false;
    EXPECT_EQ (roll->hitTestPitchHandle (id, in.x, in.y, inHandle), -1) << "hidden while not selected";
    roll->selectedPoints.insert ({ id, 1 });
    EXPECT_EQ (roll->hitTestPitchHandle (id, in.x, in.y, inHandle), 1);
    EXPECT_TRUE (inHandle);
    EXPECT_EQ (roll->hitTestPitchHandle (id, in.x, in.y - 10.9f, inHandle), 1);
    // The limit is strict: exactly 11 pixels away is a miss.
    EXPECT_EQ (roll->hitTestPitchHandle (id, in.x, in.y - 11.0f, inHandle), -1);

    EXPECT_EQ (roll->hitTestPitchHandle (id, out.x, out.y, inHandle), -1) << "point 0 not shown yet";
    roll->pointMarks.hoveredSegment = { id, 0 };  // shows points 0 and 1
    EXPECT_EQ (roll->hitTestPitchHandle (id, out.x, out.y, inHandle), 0);
    EXPECT_FALSE (inHandle);
    // Point 0's in-handle is zero: the point itself is no handle.
    EXPECT_EQ (roll->hitTestPitchHandle (id, p.x, p.centreY, inHandle), -1);
    EXPECT_EQ (roll->hitTestPitchHandle (id + 100, in.x, in.y, inHandle), -1);
}

TEST_P (RollHitTest, SegmentHitsStrictlyWithin12Pixels)
{
    const int id = add (curve (60, 1, beatsForPixels (200.0f), { pp (0, 0), pp (0.5, 0), pp (1, 0) }));
    const auto p = place (id);
    // A segment is named by the index of its left point, so three quarters along the note is
    // segment 1.
    EXPECT_EQ (roll->hitTestPitchSegment (p.x, p.centreY - 11.9f), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestPitchSegment (p.x, p.centreY - 12.0f), kNoHit);
    EXPECT_EQ (roll->hitTestPitchSegment (p.x + p.w * 0.75f, p.centreY + 3.0f), RollHit (id, 1));
}

TEST_P (RollHitTest, AnOpenLfoGeneratorHidesItsPointsAndSegments)
{
    const PitchPointList points { pp (0, 0), pp (0.25, 0), pp (0.5, 0), pp (0.75, 0), pp (1, 0) };
    const int id = add (curve (60, 1, beatsForPixels (200.0f), points));
    const auto p = place (id);
    const float mid = p.x + p.w * 0.5f;
    EXPECT_EQ (roll->findPitchPointAt (mid, p.centreY), RollHit (id, 2));
    // The middle point belongs to segments 1 and 2 at equal distance, and the lower index is
    // returned.
    EXPECT_EQ (roll->hitTestPitchSegment (mid, p.centreY - 5.0f), RollHit (id, 1));

    auto& gen = roll->pointMarks.lfoGenerator;
    gen.open = true;
    gen.noteId = id;
    gen.points = points;
    gen.startIndex = 1;
    gen.endIndex = 3;
    EXPECT_EQ (roll->findPitchPointAt (mid, p.centreY), kNoHit);
    // Both segments that meet here lie inside the generator's span. The nearest ones outside it
    // end 50 pixels away, well beyond the 12 pixel reach.
    EXPECT_EQ (roll->hitTestPitchSegment (mid, p.centreY - 5.0f), kNoHit);
    // The span's own end points stay.
    EXPECT_EQ (roll->findPitchPointAt (p.x + p.w * 0.25f, p.centreY - 11.5f), RollHit (id, 1));
}

TEST_P (RollHitTest, BadgeBoxAndItsEdges)
{
    auto note = makeNote (60, 2, 1);
    note.sgrp = 3;
    const int id = add (note);
    const auto p = place (id);
    struct Case { float dx, dy; int expected; };
    // The box is 20 by 20 pixels, centred 14 pixels left of the note start. Its left and top edges
    // belong to it, its right and bottom edges do not.
    const Case cases[] = {
        { -24.0f, 0.0f, id }, { -4.0f, 0.0f, -1 }, { -4.1f, 0.0f, id }, { -24.1f, 0.0f, -1 },
        { -14.0f, -10.0f, id }, { -14.0f, 10.0f, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roll->hitTestNoteBadge (p.x + c.dx, p.centreY + c.dy), c.expected) << c.dx << ", " << c.dy;

    // A group with pitch points: the badge follows the first point's value.
    seq.clear();
    auto bent = curve (60, 2, 1, { pp (0, 2), pp (1, 0) });
    bent.sgrp = 1;
    const int b = add (bent);
    const auto q = place (b);
    const float c = roll->curveYAt (q, 2.0);
    EXPECT_EQ (roll->hitTestNoteBadge (q.x - 14.0f, c), b);
    // The two heights must differ by more than half the box, or the miss below would prove
    // nothing.
    ASSERT_GT (std::abs (c - q.centreY), 10.0f);
    EXPECT_EQ (roll->hitTestNoteBadge (q.x - 14.0f, q.centreY), -1);

    // Below 8 pixels per beat there are no badges.
    roll->zoomX = 7.9f * static_cast<float> (roll->timelineBeats) / static_cast<float> (roll->getWidth() - roll->keyboardWidth);
    const auto r = place (b);
    EXPECT_EQ (roll->hitTestNoteBadge (r.x - 14.0f, roll->curveYAt (r, 2.0)), -1);
}

TEST_P (RollHitTest, LfoTagNeedsAFocusedOrSelectedNote)
{
    const int id = add (curve (60, 1, 2, { pp (0, 0), pp (1, 1) }));
    const int plain = add (makeNote (62, 1, 2));
    juce::Rectangle<float> tag, box;
    EXPECT_FALSE (roll->getNoteLfoTagRect (cached (id), tag, box));
    roll->focusedNoteId = id;
    ASSERT_TRUE (roll->getNoteLfoTagRect (cached (id), tag, box));
    const auto p = place (id);
    EXPECT_FLOAT_EQ (tag.getX(), p.x + p.w + 12.0f);
    EXPECT_FLOAT_EQ (tag.getWidth(), std::min (p.rowH + 2.0f, 24.0f));
    EXPECT_FLOAT_EQ (tag.getCentreY(), roll->curveYAt (p, 1.0));
    // The hit box grows the tag towards 28 pixels, by at least 4 on a side: a tag 24 wide gets 4,
    // one 14 wide gets 7.
    const float g = std::max ((28.0f - tag.getWidth()) / 2.0f, 4.0f);
    EXPECT_EQ (roll->hitTestNoteLfoTag (tag.getCentreX(), tag.getCentreY()), id);
    EXPECT_EQ (roll->hitTestNoteLfoTag (tag.getX() - 0.5f, tag.getCentreY()), id);
    // On the left, towards the note's end point, the box reaches out by less than 1.5 pixels, not
    // by g.
    EXPECT_EQ (roll->hitTestNoteLfoTag (tag.getX() - 1.5f, tag.getCentreY()), -1);
    EXPECT_EQ (roll->hitTestNoteLfoTag (tag.getRight() + g - 0.5f, tag.getY() - g + 0.5f), id);
    // A focused note with neither points nor a rendered LFO has no tag.
    roll->focusedNoteId = plain;
    EXPECT_FALSE (roll->getNoteLfoTagRect (cached (plain), tag, box));
    roll->focusedNoteId = -1;
    EXPECT_EQ (roll->hitTestNoteLfoTag (tag.getCentreX(), tag.getCentreY()), -1);
}

TEST_P (RollHitTest, NoteAtPitchAndBeatUsesTheGridStep)
{
    add (makeNote (60, 1, 1));
    struct Case { int divisions; double pitch; bool expected; };
    // A note reaches half a grid step from its pitch, with the limit itself outside: 0.5 semitones
    // at 12 divisions, 0.25 at 24.
    const Case cases[] = {
        { 12, 60.49, true }, { 12, 60.5, false }, { 24, 60.24, true }, { 24, 60.26, false }, { 1, 60.49, true },
    };
    for (const auto& c : cases)
    {
        roll->edoDivisions = c.divisions;
        EXPECT_EQ (roll->isNoteAtPitchAndBeat (c.pitch, 1.5), c.expected) << c.divisions << " " << c.pitch;
    }
    roll->edoDivisions = 12;
    EXPECT_FALSE (roll->isNoteAtPitchAndBeat (60.0, 2.0)) << "the end is outside";
}

// Runs every test above once per view. The view's name ends the test name, so a failure tells
// which zoom or fold it came from.
INSTANTIATE_TEST_SUITE_P (Views, RollHitTest, ::testing::ValuesIn (kHitViews), hitViewName);

} // namespace
} // namespace tq::test

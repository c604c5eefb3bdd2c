// The pitch-point menu's commands, run on captured contexts without a popup.

#include "RollPointActionsFixture.h"
#include "app/Theme.h"

namespace tq::test
{
namespace
{

// Tests capture a context from the roll and pass it with an item number straight to the function
// that handles the menu's result. Commands thus run at once, and a test can change the roll or the
// notes between capture and command.
class RollPitchPointMenuTest : public RollPointActionsTest
{
protected:
    void run (const PitchPointMenuContext& m, int item) { handlePitchPointMenuResult (roll.get(), m, item); }

    // A context on the clicked point with nothing else selected.
    PitchPointMenuContext clickedOnly (int id, int index) { return roll->capturePitchPointMenu (id, index); }
};

struct TrimCase
{
    double middle;         // time of the point before the last
    double lengthAfter;    // beats
};

class RollPitchPointTrimTest : public RollPitchPointMenuTest, public ::testing::WithParamInterface<TrimCase>
{
};

TEST_P (RollPitchPointTrimTest, DeletingTheLastPointEndsTheNoteAtTheNewLastPoint)
{
    const auto c = GetParam();
    // Point times are fractions of the note's length, so the point at c.middle lies at c.middle *
    // 2 beats from the note's start.
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { c.middle, 1.0 }, { 1.0, 0.0 } }));
    const int depth = seq().getUndoDepth();
    // Index 2 is the last point and item 1 is the delete command.
    run (clickedOnly (a, 2), 1);
    EXPECT_EQ (note (a)->PP.size(), 2u);
    EXPECT_DOUBLE_EQ (note (a)->len, c.lengthAfter);
    EXPECT_DOUBLE_EQ (note (a)->start, 1.0);
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
}

// A point at 0.5 of 2 beats leaves a note of 1 beat. At 0.02 it would leave 0.04 beats, which is
// raised to the shortest length of 0.125.
INSTANTIATE_TEST_SUITE_P (Cases, RollPitchPointTrimTest,
                          ::testing::Values (TrimCase { 0.5, 1.0 }, TrimCase { 0.02, 0.125 }));

TEST_F (RollPitchPointMenuTest, DeleteOnTheSelectionRemovesFromTheHighestIndexDown)
{
    // Each pitch after the second rises by one with its index, so the values left at the end name
    // the points that survived.
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.4, 2.0 }, { 0.6, 3.0 }, { 0.8, 4.0 }, { 1.0, 5.0 } }));
    // With the Point tool the command acts on the whole selection. With the Pencil, further down,
    // the same kind of selection leaves it on the clicked point.
    roll->setTool (kToolPoint);
    roll->selectedPoints = { { a, 1 }, { a, 2 }, { a, 4 } };
    const auto m = roll->capturePitchPointMenu (a, 2);
    ASSERT_TRUE (m.actsOnSelection);
    // Going upwards would hit the wrong points: once 1 is gone, the old 3 sits at index 2 and
    // would be removed next. Going 4, 2, 1 leaves the indices still to come unchanged and keeps 0,
    // 3 and 5.
    run (m, 1);
    std::vector<double> values;
    for (const auto& p : note (a)->PP)
        values.push_back (p.p);
    EXPECT_EQ (values, (std::vector<double> { 0.0, 3.0, 5.0 }));
    // The stored indices would now name other points, so the selection has to be emptied.
    EXPECT_TRUE (roll->selectedPoints.empty());
}

TEST_F (RollPitchPointMenuTest, ACommandThatChangesNothingTakesNoUndoStep)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    auto m = clickedOnly (a, 1);
    m.points = { { a, 1 } };
    // The context was captured while the note existed, so every command below works from the id of
    // a note that is gone.
    seq().removeNoteById (a);
    roll->refreshNoteCache();
    // Taken after the removal, which may itself have added an undo step.
    const int depth = seq().getUndoDepth();
    for (const int item : { 1, m.smoothId(), m.pastePitchId() })
        run (m, item);
    // The first paste stopped at an empty clipboard. With a pitch in it, paste has to find out for
    // itself that there is no note to change.
    roll->pointActions.pitchClipboard = 62.0;
    run (m, m.pastePitchId());
    EXPECT_EQ (seq().getUndoDepth(), depth);
}

TEST_F (RollPitchPointMenuTest, TwoDeleteItemsShiftTheCommandsAndSmoothActsOnTheClickedPoint)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 2.0 } }));
    const int b = add (curve (64, 4.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 2.0 } }));
    roll->selectedPoints = { { a, 1 }, { b, 1 } };  // Pencil tool, no box: the menu offers both deletes
    const auto m = roll->capturePitchPointMenu (a, 1);
    EXPECT_FALSE (m.actsOnSelection);
    EXPECT_TRUE (m.deleteSelectedShown);
    // The second delete item moves the commands after it, so callers ask the context for their
    // numbers and do not use fixed ones.
    EXPECT_EQ (m.smoothId(), 7);
    EXPECT_EQ (m.lfoNote, -1);  // points on two notes: no Add LFO

    std::vector<std::pair<int, int>> setPitchPoints;
    // Replaces the dialog and records which points it would have been opened for.
    roll->commandHooks.openSetPitchModal = [&] (const auto& points, const auto&) { setPitchPoints = points; };
    run (m, m.setPitchId());
    // Set Pitch receives every point of the context, on both notes, while Smooth below changes
    // only the clicked one.
    EXPECT_EQ (setPitchPoints, m.points);

    run (m, m.smoothId());
    EXPECT_TRUE (note (a)->PP[1].hasHandles());
    EXPECT_FALSE (note (b)->PP[1].hasHandles());

    run (m, 2);  // Delete the 2 selected points
    // Item 2 works across notes: one selected point goes from each, so both drop from three points
    // to two.
    EXPECT_EQ (note (a)->PP.size(), 2u);
    EXPECT_EQ (note (b)->PP.size(), 2u);
}

// Three point values, the index of the clicked point, and the handle offsets expected on it. The
// hi pair lies before the point and the ho pair after it, in time and pitch.
struct SmoothCase
{
    const char* name;
    double v0, v1, v2;
    int index;
    double hix, hiy, hox, hoy;
};

class RollPitchPointSmoothTest : public RollPitchPointMenuTest, public ::testing::WithParamInterface<SmoothCase>
{
};

TEST_P (RollPitchPointSmoothTest, SetsHandlesAlongTheNeighboursSlope)
{
    const auto c = GetParam();
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, c.v0 }, { 0.5, c.v1 }, { 1.0, c.v2 } }));
    const auto m = clickedOnly (a, c.index);
    // Smooth is a toggle, so the point must start without handles or the first run would remove
    // them.
    ASSERT_FALSE (m.clickedHasHandles);
    std::vector<int> reanchored;
    // Records the notes whose LFO segments are anchored again. The check below expects this once,
    // for the changed note.
    roll->inputHooks.reanchorLfoSegments = [&reanchored] (int id) { reanchored.push_back (id); };
    const int depth = seq().getUndoDepth();
    run (m, m.smoothId());
    const auto& p = note (a)->PP[static_cast<size_t> (c.index)];
    // The offsets are thirds and sixths, which have no exact binary form, hence the small
    // tolerance.
    EXPECT_NEAR (p.hix, c.hix, 1e-12);
    EXPECT_NEAR (p.hiy, c.hiy, 1e-12);
    EXPECT_NEAR (p.hox, c.hox, 1e-12);
    EXPECT_NEAR (p.hoy, c.hoy, 1e-12);
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
    EXPECT_EQ (reanchored, std::vector<int> { a });

    // The point has handles now: the same item removes them.
    const auto again = clickedOnly (a, c.index);
    if (again.clickedHasHandles)
    {
        run (again, again.smoothId());
        EXPECT_FALSE (note (a)->PP[static_cast<size_t> (c.index)].hasHandles());
    }
}

// A handle reaches a third of the way to its neighbour: 0.5 / 3 = 1/6 in time. In Rising the
// neighbours go from 0 to 2 over a time of 1, a slope of 2, so the pitch offset is 2 / 6 = 1/3. In
// Peak both neighbours are level and the handles are flat. The first point has no left neighbour,
// so it gets only the outgoing handle, also flat.
INSTANTIATE_TEST_SUITE_P (
    Cases, RollPitchPointSmoothTest,
    ::testing::Values (SmoothCase { "Rising", 0.0, 1.0, 2.0, 1, -1.0 / 6.0, -1.0 / 3.0, 1.0 / 6.0, 1.0 / 3.0 },
                       SmoothCase { "Peak", 0.0, 2.0, 0.0, 1, -1.0 / 6.0, 0.0, 1.0 / 6.0, 0.0 },
                       SmoothCase { "FirstPoint", 0.0, 1.0, 2.0, 0, 0.0, 0.0, 1.0 / 6.0, 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollPitchPointMenuTest, CopyAndPastePitchBetweenNotes)
{
    auto source = curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    source.mp = 0.3;  // the fine offset is not part of the copied pitch
    const int a = add (source);
    const int b = add (curve (64, 4.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    const int c = add (curve (57, 8.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));

    roll->selectedPoints = { { a, 1 } };
    auto copy = roll->capturePitchPointMenu (a, 1);
    run (copy, copy.pastePitchId());  // empty clipboard: nothing
    EXPECT_DOUBLE_EQ (note (b)->PP[1].p, 1.0);
    run (copy, copy.copyPitchId());
    // The clipboard holds an absolute pitch: note 60 plus the point's 2 gives 62, without the 0.3.
    EXPECT_DOUBLE_EQ (roll->pointActions.pitchClipboard, 62.0);

    roll->selectedPoints = { { b, 1 }, { c, 1 } };
    const int depth = seq().getUndoDepth();
    const auto paste = roll->capturePitchPointMenu (b, 1);
    run (paste, paste.pastePitchId());
    // Each note turns the absolute pitch into its own offset: 62 - 64 = -2 here and 62 - 57 = 5 on
    // the other note. Both end up sounding at 62, in one undo step.
    EXPECT_DOUBLE_EQ (note (b)->PP[1].p, -2.0);
    EXPECT_DOUBLE_EQ (note (c)->PP[1].p, 5.0);
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
}

TEST_F (RollPitchPointMenuTest, AddLfoOpensTheGeneratorOnTheSelectedStretch)
{
    const int a = add (curve (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 0.75, 1.0 }, { 1.0, 0.0 } }));
    std::vector<int> opened;
    roll->commandHooks.openLfoGenerator = [&opened] (int id, int first, int last) { opened = { id, first, last }; };

    roll->setTool (kToolPoint);
    roll->selectedPoints = { { a, 1 }, { a, 3 } };
    auto m = roll->capturePitchPointMenu (a, 1);
    run (m, m.addLfoId());
    // The stretch runs from the first to the last selected point, so point 2 is inside it without
    // being selected.
    EXPECT_EQ (opened, (std::vector<int> { a, 1, 3 }));

    roll->selectedSegments = { { a, 2 }, { a, 3 } };  // a run of segments: its start and end points
    m = roll->capturePitchPointMenu (a, 1);
    run (m, m.addLfoId());
    // Segment i joins points i and i + 1, so segments 2 and 3 cover points 2 to 4. The points 1
    // and 3 are still selected, so selected segments take precedence.
    EXPECT_EQ (opened, (std::vector<int> { a, 2, 4 }));
}

TEST_F (RollPitchPointMenuTest, AResultAfterTheRollIsGoneDoesNothing)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    const auto m = clickedOnly (a, 1);
    // A SafePointer becomes null when its component is deleted, which is how the handler can tell
    // that the roll closed while the menu was open.
    juce::Component::SafePointer<PianoRollEditor> gone (roll.get());
    roll.reset();
    handlePitchPointMenuResult (gone, m, 1);
    const auto notes = seq().getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // The sequence outlives the roll, so it can still be asked whether the delete reached the
    // note.
    EXPECT_EQ (notes[0].PP.size(), 3u);
}

TEST_F (RollPitchPointMenuTest, JoinRunsOnlyOnTheFirstButtonWhileTheRollExists)
{
    int joins = 0;
    roll->commandHooks.joinSelectedPoints = [&joins] { ++joins; };
    onJoinPointsConfirmed (roll.get(), 0);
    onJoinPointsConfirmed (roll.get(), 1);
    // Two calls but one join: button 0 does nothing, button 1 joins.
    EXPECT_EQ (joins, 1);
    juce::Component::SafePointer<PianoRollEditor> gone (roll.get());
    roll.reset();
    onJoinPointsConfirmed (gone, 1);
    EXPECT_EQ (joins, 1);
}

TEST_F (RollPitchPointMenuTest, ThemeColourFollowsNotesOnTheOldThemeOnly)
{
    // oldB is oldA with each colour channel multiplied by the factor used below and cut to a whole
    // number, such as 0x11 = 17 giving 14 = 0x0E.
    constexpr Argb oldA = 0xFF112233, oldB = 0xFF0E1D2C, own = 0xFF884400;
    auto onOld = makeNote (60, 1.0, 1.0);
    onOld.customCol = true;
    onOld.colA = oldA;
    onOld.colB = oldB;
    auto custom = makeNote (62, 1.0, 1.0);
    custom.customCol = true;
    custom.colA = custom.colB = own;
    const int a = add (onOld);
    const int b = add (custom);
    // A note without a colour of its own takes the theme's colour too, just like one that still
    // carries the old theme's pair.
    const int plain = add (makeNote (64, 1.0, 1.0));

    roll->applyThemeColourToNotes (oldA, oldB);
    const juce::Colour themeNote (getTheme().getCurrentSkin().note);
    // The cast cuts the fraction off instead of rounding: 200 becomes 173, not 174. Rounding here
    // would put the expected channel one too high for some skins.
    const auto scaled = [] (juce::uint8 c) { return static_cast<int> (static_cast<float> (c) * 0.86956525f); };
    for (const int id : { a, plain })
    {
        const auto* n = note (id);
        EXPECT_TRUE (n->customCol);
        EXPECT_TRUE (n->desDef);
        EXPECT_EQ (n->colA, themeNote.getARGB());
        EXPECT_EQ (juce::Colour (n->colB).getRed(), scaled (themeNote.getRed()));
        EXPECT_EQ (juce::Colour (n->colB).getAlpha(), themeNote.getAlpha());
    }
    // A colour that is not the old theme's is the user's own, so it stays and the note is not
    // marked as following the theme.
    EXPECT_EQ (note (b)->colA, own);
    EXPECT_FALSE (note (b)->desDef);
}

} // namespace
} // namespace tq::test

// Gamepad ticks on a headless roll with a stepped clock, and the selection menu they open.

#include "pianoroll/core/RollFixture.h"

namespace tq::test
{
namespace
{

// Drives the roll's gamepad handler one tick at a time and checks cursor moves, note edits, box
// selection, zoom and the selection menu. Sticks, triggers and held buttons live in state and stay
// as set until a test changes them, while button edges last for a single tick. Time comes from the
// stepped clock, so delays and repeats can be checked to the tick.
class RollGamepadTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->clock = &clock;
        // The third value is the horizontal zoom. At 4.0 the gamepad step is a quarter beat, and
        // the positions expected in the tests below rest on that.
        roll->restoreViewState (0.0f, 50.0f, 4.0f, 5.12f);
        state.connected = true;
    }

    void TearDown() override
    {
        // Hooks set by a test capture its local variables by reference. Those locals are already
        // gone here, so the hooks are dropped before the base class takes the roll down.
        roll->inputHooks = {};
        RollTest::TearDown();
    }

    // One tick with the given edges, then the clock moves on by 16 ms.
    void tick (std::initializer_list<ButtonEdges::Edge> pressed = {})
    {
        // Input is handled before the clock moves, so the first tick runs at the current time and
        // the tick numbered n, counting from 0, runs 16 * n ms later.
        ButtonEdges edges;
        for (const auto e : pressed)
            edges[e] = true;
        roll->handleGamepadInput (state, edges);
        clock.advance (16.0);
    }

    void placeCursor (double beat, int note)
    {
        auto& c = roll->gamepad.cursor;
        c.visible = true;
        c.beat = beat;
        // The pitch is fractional and noteNumber is whole. Both are set, so that the cursor's two
        // views of its row agree.
        c.pitch = note;
        c.noteNumber = note;
        c.lastMoveTime = clock.wallClockMs();
    }

    int add (int pitch, double start, double length)
    {
        const int id = seq.addNote (pitch, start, length);
        // The note goes into the sequence first. The roll works from its own note cache, so it has
        // to be refreshed before the next tick can find the note.
        roll->refreshNoteCache();
        return id;
    }

    SteppedRollClock clock;
    GamepadState state;
    using E = ButtonEdges;
};

TEST_F (RollGamepadTest, StepSizeFollowsTheZoom)
{
    // At zoom 16 a beat is 250 px wide, so 1/16 beat is about 15.6 px. At 9.6 it is 150 px and 1/8
    // beat is 18.75 px. The step gets longer as beats get narrower, which keeps a move visible.
    struct Case { float zoomX; double step; };
    // 1000 px of grid over 64 beats: 15.6 px per beat at zoom 1.
    for (const auto c : { Case { 16.0f, 1.0 / 16.0 }, Case { 9.6f, 1.0 / 8.0 }, Case { 4.0f, 1.0 / 4.0 }, Case { 1.0f, 1.0 } })
    {
        roll->restoreViewState (0.0f, 50.0f, c.zoomX, 5.12f);
        EXPECT_DOUBLE_EQ (roll->gamepadStepBeats(), c.step) << roll->getPixelsPerBeat();
    }
    roll->setSize (120, 600);  // 74 px over 64 beats: about 1.2 px per beat
    roll->restoreViewState (0.0f, 50.0f, 1.0f, 5.12f);
    EXPECT_DOUBLE_EQ (roll->gamepadStepBeats(), 4.0);
}

TEST_F (RollGamepadTest, DpadMovesAtOnceAfter350MsThenEvery70)
{
    placeCursor (4.0, 60);
    // The held flag drives the repeats and the edge in the first tick makes the immediate move, so
    // both are needed here.
    state.dpadRight = true;
    std::vector<double> beats;
    tick ({ E::dpadRightPressed });
    beats.push_back (roll->gamepad.cursor.beat);
    for (int i = 0; i < 30; ++i)  // 480 ms more held
    {
        tick();
        beats.push_back (roll->gamepad.cursor.beat);
    }
    // Moves at 0 ms, at 352 ms (22 ticks) and at 432 ms (27 ticks), with 1/4-beat steps.
    EXPECT_DOUBLE_EQ (beats[0], 4.25);
    // Tick 21 runs at 336 ms and tick 26 at 416 ms, each the last one before a repeat falls due.
    // Checking both sides of a move catches a repeat that comes a tick early.
    EXPECT_DOUBLE_EQ (beats[21], 4.25);
    EXPECT_DOUBLE_EQ (beats[22], 4.5);
    EXPECT_DOUBLE_EQ (beats[26], 4.5);
    EXPECT_DOUBLE_EQ (beats[27], 4.75);
    EXPECT_TRUE (roll->gamepad.active);
}

TEST_F (RollGamepadTest, APlacesANoteUnlessTheSpotIsTakenAtItsPitch)
{
    const int existing = add (60, 0.0, 2.0);
    // The new spot overlaps the existing note in time but lies two semitones higher, so it counts
    // as free.
    placeCursor (1.0, 62);
    state.a = true;
    tick ({ E::aPressed });
    EXPECT_EQ (seq.getNumNotes(), 2);
    const int placed = roll->gamepad.newNoteId;
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { placed }));
    EXPECT_EQ (cached (placed).nn, 62);
    EXPECT_DOUBLE_EQ (cached (placed).start, 1.0);
    state.a = false;
    tick ({ E::aReleased });

    // The existing note is under the cursor: A grabs it and places nothing.
    placeCursor (1.0, 60);
    state.a = true;
    tick ({ E::aPressed });
    EXPECT_EQ (roll->gamepad.grabbedNoteId, existing);
    EXPECT_EQ (seq.getNumNotes(), 2);
    state.a = false;
    tick ({ E::aReleased });
    EXPECT_EQ (roll->gamepad.grabbedNoteId, -1);
}

TEST_F (RollGamepadTest, HoldingAOnANewNoteSetsItsLength)
{
    // The starting length is fixed at one beat so that the lengths below can be worked out.
    roll->setNewNoteLength (1.0);
    placeCursor (0.0, 60);
    state.a = true;
    tick ({ E::aPressed });
    // The last of these ticks runs 176 ms after the press, long enough for the press to count as a
    // hold. Mode 1 sets the length of the note just placed, and mode 2, used further down, moves
    // an existing one.
    for (int i = 0; i < 11; ++i)
        tick();
    EXPECT_EQ (roll->gamepad.grabMode, 1);
    // Three edges without the held flag give three single steps and no repeats: 1.0 + 3 * 0.25 =
    // 1.75. The result also becomes the length for new notes.
    for (int i = 0; i < 3; ++i)
        tick ({ E::dpadRightPressed });
    const int id = roll->gamepad.newNoteId;
    EXPECT_DOUBLE_EQ (cached (id).len, 1.75);
    EXPECT_DOUBLE_EQ (roll->getNewNoteLength(), 1.75);
    EXPECT_DOUBLE_EQ (roll->gamepad.cursor.beat, 0.0);  // the cursor stays while grabbing
    state.a = false;
    tick ({ E::aReleased });
    EXPECT_EQ (roll->gamepad.grabMode, 0);
    EXPECT_DOUBLE_EQ (roll->gamepad.cursor.noteLength, 1.75);
}

TEST_F (RollGamepadTest, ShortAPressLeavesNoGrabAndHeldAMovesAGrabbedNote)
{
    const int id = add (60, 2.0, 1.0);
    placeCursor (2.0, 60);
    state.a = true;
    tick ({ E::aPressed });
    // The release comes 96 ms after the press, too soon for a hold, so the following D-pad press
    // goes to the cursor.
    for (int i = 0; i < 5; ++i)
        tick();
    state.a = false;
    tick ({ E::aReleased });
    state.dpadUp = true;
    tick ({ E::dpadUpPressed });
    state.dpadUp = false;
    EXPECT_EQ (cached (id).nn, 60);  // the cursor moved, not the note
    EXPECT_DOUBLE_EQ (roll->gamepad.cursor.pitch, 61.0);

    placeCursor (2.0, 60);
    state.a = true;
    tick ({ E::aPressed });
    for (int i = 0; i < 11; ++i)
        tick();
    ASSERT_EQ (roll->gamepad.grabMode, 2);
    tick ({ E::dpadUpPressed });
    tick ({ E::dpadLeftPressed });
    EXPECT_EQ (cached (id).nn, 61);
    EXPECT_DOUBLE_EQ (cached (id).start, 1.75);
    EXPECT_EQ (roll->gamepad.cursor.noteNumber, 61);
    EXPECT_DOUBLE_EQ (roll->gamepad.cursor.beat, 1.75);
    // The pitch moved before the start did, so undoing just the last move would leave the note at
    // 61. Getting 60 back shows that the whole grab shares one step.
    seq.undo();  // the grab's undo step
    roll->refreshNoteCache();
    EXPECT_EQ (cached (id).nn, 60);
}

TEST_F (RollGamepadTest, TriggerBoxSelectsAndBDeletesWithOneUndoStep)
{
    const int a = add (60, 0.0, 1.0);
    const int b = add (62, 1.0, 1.0);
    const int ghost = add (61, 0.5, 1.0);
    const int outside = add (70, 0.0, 1.0);
    seq.setNoteGhostById (ghost, true);
    roll->refreshNoteCache();
    placeCursor (0.0, 60);
    // Pulling the trigger anchors the box at the cursor. The cursor is then moved by hand, and the
    // second tick stretches the box to the new place.
    state.leftTrigger = 0.8f;
    tick();
    roll->gamepad.cursor.beat = 1.5;
    roll->gamepad.cursor.pitch = 62.0;
    roll->gamepad.cursor.noteNumber = 62;
    tick();
    // The box covers beats 0 to 1.5 and pitches 60 to 62. Note b runs on to beat 2, so touching
    // the box is enough, while the ghost at 61 lies in it and is skipped.
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));
    EXPECT_EQ (roll->focusedNoteId, a);
    EXPECT_TRUE (roll->gamepad.boxSelecting);

    juce::StringArray menus;
    roll->inputHooks.selectionMenuShown = [&menus] (const juce::String& first, juce::Point<int>) { menus.add (first); };
    state.leftTrigger = 0.0f;
    // Letting go of the trigger ends the box and opens the menu for what it selected. Y then opens
    // the same menu again.
    tick();
    EXPECT_FALSE (roll->gamepad.boxSelecting);
    EXPECT_EQ (menus, juce::StringArray ({ "Delete 2 notes" }));
    tick ({ E::yPressed });
    EXPECT_EQ (menus.size(), 2);

    tick ({ E::bPressed });
    EXPECT_EQ (seq.getNumNotes(), 2);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->noteStrikes.size(), 2u);
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 4);
    (void) outside;
}

TEST_F (RollGamepadTest, ShouldersCycleSixToolsAndSticksUndo)
{
    struct Case { int from, delta, to; };
    // The cycle covers tools 0 to 5 and wraps at both ends. A tool outside it acts as position 0:
    // from 7, +1 gives 1, and from 6, -1 gives 5.
    for (const auto c : { Case { 0, -1, 5 }, Case { 5, 1, 0 }, Case { 2, 1, 3 }, Case { 7, 1, 1 }, Case { 6, -1, 5 } })
    {
        roll->setTool (c.from);
        roll->cycleTool (c.delta);
        EXPECT_EQ (roll->getTool(), c.to) << c.from << " " << c.delta;
    }
    roll->setTool (kToolPencil);
    tick ({ E::rightShoulderPressed });
    EXPECT_EQ (roll->getTool(), kToolPoint);

    const int id = add (60, 0.0, 1.0);
    roll->selectedNoteIds = { id };
    // The snapshot is taken while the note still exists, so the left stick's undo brings it back
    // and the right stick's redo removes it again.
    seq.pushUndo();
    seq.removeNoteById (id);
    roll->refreshNoteCache();
    tick ({ E::leftStickPressed });
    EXPECT_EQ (seq.getNumNotes(), 1);
    tick ({ E::rightStickPressed });
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
}

TEST_F (RollGamepadTest, XPlaysTouchpadRecalibratesAndDisconnectClearsGrabAndBox)
{
    std::vector<double> toggles;
    roll->onTogglePlayback = [&toggles] (double beat) { toggles.push_back (beat); };
    int calibrations = 0;
    roll->inputHooks.recalibrateSticks = [&calibrations] { ++calibrations; };
    tick ({ E::xPressed });
    EXPECT_EQ (toggles.size(), 1u);
    tick ({ E::touchpadPressed });
    EXPECT_EQ (calibrations, 1);
    // This callback is not one of the input hooks that TearDown clears, and it captures a local,
    // so the test resets it itself.
    roll->onTogglePlayback = nullptr;

    // The grab and the box are switched on directly, since the check is about a disconnect in the
    // middle of either.
    roll->gamepad.grabMode = 2;
    roll->gamepad.boxSelecting = true;
    roll->selectedNoteIds = { add (60, 0.0, 1.0) };
    state.connected = false;
    tick();
    EXPECT_FALSE (roll->gamepad.active);
    EXPECT_FALSE (roll->gamepad.cursor.visible);
    EXPECT_EQ (roll->gamepad.grabMode, 0);
    EXPECT_FALSE (roll->gamepad.boxSelecting);
}

TEST_F (RollGamepadTest, RightStickZoomStopsAtItsLimits)
{
    state.rightY = 1.0f;  // zoom out vertically
    // 400 ticks are 6.4 s of full deflection, far more than the zoom needs to reach its lower
    // limit of 1.
    for (int i = 0; i < 400; ++i)
        tick();
    EXPECT_FLOAT_EQ (roll->getZoomY(), 1.0f);
    state.rightY = 0.0f;
    state.rightX = 0.05f;  // inside the dead band
    const float zoomX = roll->getZoomX();
    tick();
    EXPECT_FLOAT_EQ (roll->getZoomX(), zoomX);
}

TEST_F (RollGamepadTest, CursorHidesAfterFiveQuietSeconds)
{
    state.leftX = 0.5f;
    tick();
    EXPECT_TRUE (roll->gamepad.cursor.visible);
    state.leftX = 0.0f;
    // With the 16 ms from the previous tick, the next one runs 5016 ms after the last stick
    // movement, just past the limit.
    clock.advance (5000.0);
    tick();
    EXPECT_FALSE (roll->gamepad.cursor.visible);
}

// ---- selection menu ---------------------------------------------------------------------------

TEST_F (RollGamepadTest, SelectionMenuTextsAndResults)
{
    const int a = add (60, 0.0, 1.0);
    const int b = add (62, 0.0, 1.0);
    const int c = add (64, 0.0, 1.0);
    // The menu is built anew on each call, so the texts follow the current selection. Separators
    // become a dash so that the grouping is checked too.
    const auto texts = [this]
    {
        juce::StringArray out;
        const auto menu = roll->buildSelectionMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            out.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        return out;
    };
    roll->selectedNoteIds = { a };
    EXPECT_EQ (texts(), juce::StringArray ({ "Delete 1 note", "Copy 1 note", "-", "Ghost 1 note", "Simplify Pitch Points", "-",
                                             "Join notes" }));
    roll->selectedNoteIds = { a, b, c };
    EXPECT_EQ (texts()[0], "Delete 3 notes");

    std::vector<juce::String> calls;
    roll->inputHooks.copySelection = [&calls] { calls.push_back ("copy"); };
    roll->inputHooks.joinSelection = [&calls] { calls.push_back ("join"); };
    roll->inputHooks.simplifySelection = [&calls] { calls.push_back ("simplify"); };
    // Result 2 copies, 5 joins and 4 simplifies. JUCE returns 0 when a menu is dismissed, and 9
    // belongs to no item, so neither adds a call.
    for (const int r : { 2, 5, 4, 0, 9 })
        roll->handleSelectionMenuResult (r);
    EXPECT_EQ (calls, (std::vector<juce::String> { "copy", "join", "simplify" }));

    // Ghosting keeps the selection, unlike deleting with result 1 below.
    roll->handleSelectionMenuResult (3);
    EXPECT_TRUE (cached (b).ghosted);
    EXPECT_EQ (roll->selectedNoteIds.size(), 3u);

    roll->selectedNoteIds = { a, c };
    roll->handleSelectionMenuResult (1);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_EQ (roll->focusedNoteId, -1);
    seq.undo();  // one step brings both back
    EXPECT_EQ (seq.getNumNotes(), 3);

    int shown = 0;
    roll->inputHooks.selectionMenuShown = [&shown] (const juce::String&, juce::Point<int>) { ++shown; };
    roll->selectedNoteIds.clear();
    roll->showSelectionMenu();  // nothing selected: no menu
    tick ({ E::yPressed });
    EXPECT_EQ (shown, 0);
    roll->selectedNoteIds = { a };
    roll->showSelectionMenu();
    EXPECT_EQ (shown, 1);
}

} // namespace
} // namespace tq::test

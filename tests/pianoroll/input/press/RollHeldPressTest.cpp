// Held presses: a left press held still on a note selects its pitch points at the release, and
// a right press in "drag = erase" mode held 250 ms opens its menu from the roll's timer, after
// which the release deletes nothing; a quick one deletes and no menu follows.

#include "pianoroll/input/drag/RollReleaseFixture.h"

namespace tq::test
{
namespace
{

// Checks what the length of a press decides, using a clock that the tests move by hand. The press
// stores its time, the clock advances, and then either the release or a direct call of the roll's
// timer callback compares the two. Menus are not shown but recorded in lists, so a test can count
// them and see which note or point they were for. The right-click modes are shared settings, saved
// before a test and restored after it.
class RollHeldPressTest : public RollReleaseTest
{
protected:
    void SetUp() override
    {
        RollReleaseTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedMode = s.rightClickMode;
        savedPointsMode = s.rightClickPointsMode;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.rightClickMode = savedMode;
        s.rightClickPointsMode = savedPointsMode;
        RollReleaseTest::TearDown();
    }

    // Three points on a flat curve, so there is something to select and its pitch does not bend.
    int curvedNote()
    {
        return add (curve (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
    }

    // A press stamped with the clock's time, as the framework's press record is.
    void pressNow (juce::Point<float> at, int mods = kLeft)
    {
        auto p = pointer (at, mods);
        // The hold is measured from these stamps; without the clock's current time the lengths
        // below would be counted from some other moment.
        p.timeMs = p.pressTimeMs = clock.nowMs;
        roll->pressAt (p);
    }

    int savedMode = 0, savedPointsMode = 0;
};

} // namespace

TEST_F (RollHeldPressTest, ALeftPressHeldStillOnANoteSelectsItsPitchPoints)
{
    struct Case
    {
        double heldMs;
        bool selectsAll;
    };
    // The limit belongs to the hold: 249 ms selects nothing, 250 ms selects every point.
    for (const auto c : { Case { 100.0, false }, Case { 249.0, false }, Case { 250.0, true }, Case { 600.0, true } })
    {
        const int id = curvedNote();
        const auto at = onNote (id, 0.3f);
        pressNow (at);
        EXPECT_EQ (roll->releaseState.longPressNoteId, id);
        clock.advance (c.heldMs);
        releaseHere (at);
        EXPECT_EQ (roll->releaseState.longPressNoteId, -1);
        const auto& note = cached (id);
        std::set<std::pair<int, int>> all;
        for (int i = 0; i < static_cast<int> (note.PP.size()); ++i)
            all.insert ({ id, i });
        // Both parts are needed, the full set of points and the box flag; a short press has to
        // fail at least one of them.
        EXPECT_EQ (roll->selectedPoints == all && roll->boxes.pencilSelectionBox, c.selectsAll) << c.heldMs;
        // The next case adds a note at the same place, so the old note, its cached copy and the
        // selection have to go first.
        seq.removeNoteById (id);
        roll->refreshNoteCache();
        roll->selectedPoints.clear();
        roll->boxes.pencilSelectionBox = false;
    }
}

TEST_F (RollHeldPressTest, AHeldRightPressOpensTheNoteMenuOnceAndTheReleaseKeepsTheNote)
{
    AppSettings::getInstance().rightClickMode = 1;
    const int id = addNote (64, 2.0, 2.0);
    const auto at = onNote (id);
    pressNow (at, kRight);
    ASSERT_TRUE (roll->rightPressState.rightDragNote.active);
    clock.advance (200.0);
    roll->timerCallback();
    EXPECT_TRUE (noteMenus.empty());
    // Now 260 ms since the press, past the limit that the 200 ms of the first timer call had not
    // reached.
    clock.advance (60.0);
    roll->timerCallback();
    EXPECT_EQ (noteMenus, std::vector<int> { id });
    // The button is still down, so this further call proves that one hold opens one menu.
    roll->timerCallback();
    releaseHere (at, kRight);
    EXPECT_EQ (noteMenus, std::vector<int> { id });
    EXPECT_NE (seq.findNote (id), nullptr);
}

TEST_F (RollHeldPressTest, AQuickRightPressDeletesAndNoMenuFollows)
{
    AppSettings::getInstance().rightClickMode = 1;
    const int id = addNote (64, 2.0, 2.0);
    const auto at = onNote (id);
    pressNow (at, kRight);
    clock.advance (100.0);
    releaseHere (at, kRight);
    EXPECT_EQ (seq.findNote (id), nullptr);
    // 500 ms after the press: the release has ended the hold, so the timer must not count on from
    // the old press time.
    clock.advance (400.0);
    roll->timerCallback();
    EXPECT_TRUE (noteMenus.empty());
}

TEST_F (RollHeldPressTest, ARightDragThatErasesOpensNoMenu)
{
    AppSettings::getInstance().rightClickMode = 1;
    const int id = addNote (64, 2.0, 2.0);
    const auto at = onNote (id);
    pressNow (at, kRight);
    // Moving 30 px turns the press into an erasing drag, which cancels the menu however long the
    // button stays down.
    roll->dragAt (releasePointer (at, at + juce::Point<float> (30.0f, 0.0f), kRight));
    clock.advance (400.0);
    roll->timerCallback();
    EXPECT_TRUE (noteMenus.empty());
}

TEST_F (RollHeldPressTest, AHeldRightPressOnAPitchPointOpensThePointMenu)
{
    AppSettings::getInstance().rightClickPointsMode = 1;
    const int id = add (curve (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    const auto note = cached (id);
    // The middle point is raised to 2.0, and its position on screen comes from the roll's own
    // layout, so the press hits the point and not the note's body.
    const auto at = roll->pitchPointPosition (note, roll->placeNote (note), 1);
    pressNow (at, kRight);
    ASSERT_TRUE (roll->rightPressState.rightDragPoint.active);
    clock.advance (300.0);
    roll->timerCallback();
    ASSERT_EQ (pointMenus.size(), 1u);
    EXPECT_EQ (pointMenus[0], std::make_pair (id, 1));
    releaseHere (at, kRight);
    EXPECT_EQ (pointMenus.size(), 1u);
    // Three points remain, so the release after the menu has not erased the one that was pressed.
    EXPECT_EQ (seq.findNote (id)->PP.size(), 3u);
}

} // namespace tq::test

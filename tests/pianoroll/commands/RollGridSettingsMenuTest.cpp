// The grid settings menu: its items, and what its choices do to the sequence, the roll and
// the processor.

#include "pianoroll/input/press/RollBandPressFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "model/TimeSignature.h"

namespace tq::test
{

namespace
{
// Finds an item by id, in submenus too. When it is missing the test fails here, and the caller
// still gets an empty item to read. That item is static, so the reference stays valid after the
// return.
const RollMenuItem& item (const RollMenuItems& items, int id)
{
    const auto* found = findRollMenuItem (items, id);
    EXPECT_NE (found, nullptr) << id;
    static const RollMenuItem none;
    return found != nullptr ? *found : none;
}

// Looks only at the top level and only at entries that have sub-items. A prefix is enough, as the
// title may end with the current value.
const RollMenuItem* submenu (const RollMenuItems& items, const juce::String& prefix)
{
    for (const auto& i : items)
        if (! i.subItems.empty() && i.text.startsWith (prefix))
            return &i;
    return nullptr;
}

const juce::String kCheck = "  " + juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93"));
} // namespace

class RollGridSettingsMenuTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        roll->transportRects.gridSettings = control (400.0f, 10.0f);
    }

    RollMenuItems open()
    {
        // Earlier menus are dropped first, so a count of 1 proves that this press opened exactly
        // one. The menu is returned as a copy, so opening another does not change it.
        menus.clear();
        pressAt (roll->transportRects.gridSettings.getCentre());
        EXPECT_EQ (menus.size(), 1u);
        return menus.empty() ? RollMenuItems() : menus.back();
    }

    int ghost (int pitch, double start)
    {
        const int id = seq.addNote (pitch, start, 1.0);
        seq.setNoteGhostById (id, true);
        // The sequence was changed directly, so the roll's note cache has to be refreshed before
        // the roll sees the ghost.
        roll->refreshNoteCache();
        return id;
    }
};

TEST_F (RollGridSettingsMenuTest, ItemsFollowSelectionGhostsAndPitchDivision)
{
    // The hook is set for both openings below, so it is not what turns item 24 from disabled to
    // enabled.
    roll->commandHooks.showTuneDialog = [] (const RollCommandHooks::NoteIds&) {};
    auto items = open();
    EXPECT_TRUE (item (items, 24).text.startsWith ("Tune Points  ("));
    EXPECT_FALSE (item (items, 24).enabled);
    EXPECT_EQ (item (items, 19).text, "Unghost All Notes");
    EXPECT_FALSE (item (items, 19).enabled);
    EXPECT_EQ (item (items, 28).text, "Delete All Ghost Notes");
    EXPECT_FALSE (item (items, 28).enabled);
    EXPECT_EQ (item (items, 23).text, "Hide Points        Shift+P");
    EXPECT_EQ (item (items, 27).text, "Groove        Shift+G");
    EXPECT_EQ (item (items, 21).text, "MPE Defaults  (Auto)");
    EXPECT_EQ (item (items, 14).text, "Computer Keyboard");
    ASSERT_NE (submenu (items, "Pitch Division  (12-TET)"), nullptr);
    // The current division is marked by a check in the text itself, while the item's ticked flag
    // stays false.
    EXPECT_EQ (item (items, 40).text, "12-TET (Standard)" + kCheck);
    EXPECT_FALSE (item (items, 40).ticked);
    EXPECT_EQ (item (items, 44).text, "24-EDO (Quarter-tone)");
    ASSERT_NE (submenu (items, "Grid Division"), nullptr);
    EXPECT_NE (findRollMenuItem (items, 60), nullptr);  // the snap division menu inside

    const int a = addNote (60, 0.0, 1.0);
    // Three ghosts, at notes 62 to 64 and beats 0, 2 and 4. The delete item shows their number,
    // and leaves the brackets out when there are none.
    for (int i = 0; i < 3; ++i)
        ghost (62 + i, 2.0 * i);
    roll->selectedNoteIds = { a };
    roll->edoDivisions = 31;
    roll->pointMarks.pointsHidden = true;
    items = open();
    EXPECT_TRUE (item (items, 24).enabled);
    EXPECT_TRUE (item (items, 19).enabled);
    EXPECT_EQ (item (items, 28).text, "Delete All Ghost Notes (3)");
    EXPECT_TRUE (item (items, 28).enabled);
    EXPECT_EQ (item (items, 23).text, "Show Points        Shift+P");
    ASSERT_NE (submenu (items, "Pitch Division  (31-EDO)"), nullptr);
    EXPECT_EQ (item (items, 45).text, "31-EDO" + kCheck);
    EXPECT_EQ (item (items, 40).text, "12-TET (Standard)");
    // without a processor the host item says so, and choosing it changes nothing
    EXPECT_EQ (item (items, 700).text, "Auto (follow host)  -  no host meter");
    answerMenu (700);
}

TEST_F (RollGridSettingsMenuTest, DeleteAllGhostsIsOneUndoStepAndDropsTheFocus)
{
    const int keep = addNote (60, 0.0, 1.0);
    const int g1 = ghost (62, 1.0), g2 = ghost (64, 2.0);
    roll->focusedNoteId = g1;
    // The focus is on one ghost and the selection holds the other beside a normal note, so
    // deleting has to clean up both. Only the normal note may stay selected.
    roll->selectedNoteIds = { keep, g2 };
    roll->selectedPoints = { { keep, 0 } };
    const int depth = undoDepth();
    open();
    answerMenu (28);
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_EQ (noteCount(), 1);
    EXPECT_EQ (roll->focusedNoteId, -1);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { keep });
    // The selected point belonged to the note that stays, and the point selection is emptied all
    // the same.
    EXPECT_TRUE (roll->selectedPoints.empty());
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 3);

    // with no ghosts left nothing is pushed
    open();
    answerMenu (28);
    answerMenu (19);
    EXPECT_EQ (undoDepth(), depth);
}

TEST_F (RollGridSettingsMenuTest, UnghostAllIsOneUndoStep)
{
    ghost (62, 1.0);
    ghost (64, 2.0);
    const int depth = undoDepth();
    open();
    answerMenu (19);
    EXPECT_EQ (undoDepth(), depth + 1);
    // Reads the roll's cache, not the sequence, so the command has to bring the cache up to date
    // as well.
    for (const auto& n : roll->noteCache)
        EXPECT_FALSE (n.ghosted);
}

TEST_F (RollGridSettingsMenuTest, PitchDivisionsAskToConformOnlyWhenTheyChange)
{
    int prompts = 0;
    roll->commandHooks.promptConformOnGridChange = [&] { ++prompts; };
    std::function<void (int)> apply;
    int dialogStart = 0;
    // Replaces the dialog and keeps its callback, so the test can answer as often, and as late, as
    // it likes.
    roll->commandHooks.showPitchDivisionDialog = [&] (int current, std::function<void (int)> a)
    {
        dialogStart = current;
        apply = std::move (a);
    };
    open();
    answerMenu (42);  // 19-EDO from 12-TET
    EXPECT_EQ (roll->edoDivisions, 19);
    EXPECT_EQ (prompts, 1);
    // The same choice again leaves the division at 19, so there is nothing to conform and no
    // second prompt.
    answerMenu (42);
    EXPECT_EQ (prompts, 1);

    open();
    answerMenu (49);
    EXPECT_EQ (dialogStart, 19);
    ASSERT_TRUE (apply);
    struct Case
    {
        int divisions;
        int expected;
    };
    // Divisions from 2 to 128 are accepted. 1, 129 and 0 lie outside and leave the current value
    // alone, which is why 0 still gives 128.
    for (const auto c : { Case { 1, 19 }, Case { 129, 19 }, Case { 2, 2 }, Case { 128, 128 }, Case { 0, 128 } })
    {
        apply (c.divisions);
        EXPECT_EQ (roll->edoDivisions, c.expected) << c.divisions;
    }
    // One prompt from the menu and one each for 2 and 128; the refused values ask nothing.
    EXPECT_EQ (prompts, 3);

    // the dialog answering after the roll is gone
    roll.reset();
    // The callback outlives the roll, so it has to notice that the roll is gone and do nothing.
    apply (31);
}

TEST_F (RollGridSettingsMenuTest, CustomDivisionIsDisabledWithoutTheDialog)
{
    // The temporary menu lives until the end of this statement, long enough for the reference into
    // it to be read.
    EXPECT_TRUE (item (open(), 49).enabled) << "the roll's own division dialog";
    roll->commandHooks.showPitchDivisionDialog = nullptr;
    const auto items = open();
    EXPECT_FALSE (item (items, 49).enabled);
    EXPECT_EQ (item (items, 49).text, "Custom...");
}

class RollGridMeterTest : public RollProcessorTest, protected RollMenuCapture
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        captureMenusOf (*roll);
        roll->transportRects.gridSettings = { 400.0f, 10.0f, 20.0f, 16.0f };
    }

    // Returns the menu captured last, by reference and without clearing the earlier ones, so the
    // tests can go on reading it through menus.back().
    const RollMenuItems& openMenu()
    {
        leftPressAt (*roll, roll->transportRects.gridSettings.getCentre());
        return menus.back();
    }
};

TEST_F (RollGridMeterTest, FollowingTheHostTicksOnlyTheHostItem)
{
    // Puts a host meter where the processor publishes it, as no real host is running.
    processor->block.published.hostTimeSignature.store (packTimeSignature (6, 8));
    processor->timeSigFollowHost.store (true);
    // The roll already shows 6/8, the same as item 709, so only the following can keep that item
    // unticked below.
    ASSERT_TRUE (roll->applyTimeSignature (6, 8, true));
    const auto* meter = findRollMenuItem (openMenu(), 700);
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->text, "Auto (follow host)  -  host is 6/8");
    EXPECT_TRUE (meter->ticked);
    for (int id = 701; id <= 712; ++id)
        EXPECT_FALSE (findRollMenuItem (menus.back(), id)->ticked) << id;
    EXPECT_EQ (findRollMenuItem (menus.back(), 709)->text, "6/8");

    // a chosen meter ends following and is ticked from then on
    answerMenu (705);  // 6/4
    EXPECT_EQ (roll->timeSigNumerator, 6);
    EXPECT_EQ (roll->timeSigDenominator, 4);
    EXPECT_FALSE (processor->timeSigFollowHost.load());
    EXPECT_TRUE (findRollMenuItem (openMenu(), 705)->ticked);
    EXPECT_FALSE (findRollMenuItem (menus.back(), 700)->ticked);

    // following again takes the host's meter at once
    answerMenu (700);
    // The published host meter was left at 6/8 throughout, so it can be taken over at once,
    // without waiting for new host data.
    EXPECT_TRUE (processor->timeSigFollowHost.load());
    EXPECT_EQ (roll->timeSigNumerator, 6);
    EXPECT_EQ (roll->timeSigDenominator, 8);
}

} // namespace tq::test

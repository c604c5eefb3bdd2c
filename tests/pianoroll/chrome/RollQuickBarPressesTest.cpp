// Presses on the quick action bar: commands, settings gears, flips and the chevron.

#include "pianoroll/input/press/RollBandPressFixture.h"

namespace tq::test
{

// Presses the quick action bar's controls and checks which command hooks run and with which notes.
// SetUp places the control rectangles itself and replaces the hooks with recorders that append to
// calls, so a test presses a control and then compares the recorded list. The selection, the
// focused note and the hooks' answers decide whether a press runs a command, opens a dialog or
// shows a banner. The collapsed setting is saved and restored around each test because it lives in
// the shared settings.
class RollQuickBarPressTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        savedCollapsed = AppSettings::getInstance().quickBarCollapsed;
        auto& q = roll->quickBar;
        // Spaces the command buttons 20 pixels apart in one column, so that each centre belongs to
        // one command.
        for (int i = 0; i < kQuickActionCount; ++i)
            q.actionRects[static_cast<size_t> (i)] = control (900.0f, 150.0f + 20.0f * static_cast<float> (i));
        q.flipRect = control (900.0f, 320.0f);
        q.flipAltRect = control (870.0f, 320.0f);
        q.gearRect = control (870.0f, 150.0f);
        q.chevronRect = control (900.0f, 340.0f);
        auto& h = roll->commandHooks;
        // Builds one recorder per hook name. The recorder captures the fixture, so it must not be
        // called after the fixture is gone; the name is a string literal and stays valid.
        const auto record = [this] (const char* name)
        { return [this, name] (const RollCommandHooks::NoteIds& ids) { calls.push_back ({ name, ids }); }; };
        h.applyQuickRamp = record ("ramp");
        h.showRampDialog = record ("rampDialog");
        h.showStrumDialog = record ("strumDialog");
        h.quickStrum = record ("strum");
        h.joinSelectedNotes = record ("join");
        h.invertSelectionPitches = record ("vertical");
        h.reverseSelectionInTime = record ("retrograde");
        h.requantizeSelection = record ("requantize");
        h.showArpDialog = record ("arp");
        // This hook takes a note and a range of points instead of a list of ids, so the three
        // numbers are packed into args in that order.
        h.openLfoGenerator = [this] (int id, int first, int last) { calls.push_back ({ "lfo", { id, first, last } }); };
    }

    void TearDown() override
    {
        AppSettings::getInstance().set (&AppSettings::quickBarCollapsed, savedCollapsed);
        RollBandPressTest::TearDown();
    }

    // Reads the rectangle at the time of the press, so a test may move a button first.
    void pressCommand (int i) { pressAt (roll->quickBar.actionRects[static_cast<size_t> (i)].getCentre()); }

    struct Call
    {
        std::string name;
        std::vector<int> args;
        // Lets EXPECT_EQ compare whole call lists, which checks names, arguments, order and count
        // at once.
        bool operator== (const Call& o) const { return name == o.name && args == o.args; }
    };
    std::vector<Call> calls;
    bool savedCollapsed = false;
};

TEST_F (RollQuickBarPressTest, CommandsNeedSomethingSelectedAndKeepThePressFromTheNoteBelow)
{
    roll->setTool (kToolHighlight);
    const int id = addNote (60, 1.0, 4.0);
    // Puts the button over the note, so a press that fell through would reach the note or start a
    // marquee. The checks after it show that neither happens, even though no command runs.
    roll->quickBar.actionRects[kQuickRamp] = juce::Rectangle<float> (20.0f, 16.0f).withCentre (onNote (id));
    pressCommand (kQuickRamp);
    EXPECT_TRUE (calls.empty());
    EXPECT_FALSE (roll->boxes.marquee.active);
    EXPECT_TRUE (roll->selectedNoteIds.empty());

    // a focused note is selected first, then ramped
    roll->focusedNoteId = id;
    pressCommand (kQuickRamp);
    EXPECT_EQ (calls, (std::vector<Call> { { "ramp", { id } } }));
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });
}

TEST_F (RollQuickBarPressTest, CommandsRunTheirTableEntry)
{
    const int a = addNote (60, 1.0, 1.0), b = addNote (62, 3.0, 1.0);
    roll->selectedNoteIds = { a, b };
    std::set<int> remembered;
    // Captures the local set by reference, so assigning to it in the loop changes the hook's
    // answer for the next press.
    roll->commandHooks.hasRememberedSetting = [&] (int c) { return remembered.count (c) > 0; };
    struct Case
    {
        int command;
        std::set<int> remembered;
        const char* expected;
    };
    // Strum appears twice: without a remembered setting it opens its dialog, with one it runs
    // directly. The LFO case has to stay last, because the check after the loop reads the
    // arguments of the final press.
    const Case cases[] = {
        { kQuickStrum, {}, "strumDialog" },
        { kQuickStrum, { kQuickStrum }, "strum" },
        { kQuickJoin, {}, "join" },
        { kQuickArp, {}, "arp" },
        { kQuickQuantize, {}, "requantize" },
        { kQuickLfo, {}, "lfo" },  // no LFO yet: its settings open on the first note
    };
    for (const auto& c : cases)
    {
        calls.clear();
        remembered = c.remembered;
        pressCommand (c.command);
        // Stops the test on a wrong count, since calls[0] would be out of range for an empty list.
        ASSERT_EQ (calls.size(), 1u) << c.expected;
        EXPECT_EQ (calls[0].name, c.expected);
    }
    EXPECT_EQ (calls[0].args, (std::vector<int> { a, 0, 1 }));  // the whole curve, given two points
}

TEST_F (RollQuickBarPressTest, AnOpenDialogIsBroughtForwardInsteadOfRunning)
{
    const int id = addNote (60, 1.0, 1.0);
    roll->selectedNoteIds = { id };
    std::vector<int> focused;
    // Returning true means a dialog was open and has been brought forward, so the command must not
    // run as well.
    roll->commandHooks.focusQuickDialog = [&] (int c)
    {
        focused.push_back (c);
        return c == kQuickRamp;
    };
    pressCommand (kQuickRamp);
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (focused, std::vector<int> { kQuickRamp });
    pressCommand (kQuickArp);  // the Arp has no dialog of its own to bring forward
    // The list has not grown, so the hook was not even asked about the Arp; the one recorded call
    // is the Arp command itself.
    EXPECT_EQ (focused, std::vector<int> { kQuickRamp });
    EXPECT_EQ (calls.size(), 1u);
}

TEST_F (RollQuickBarPressTest, JoinWithOneNoteShowsTheTip)
{
    const int id = addNote (60, 1.0, 1.0);
    roll->selectedNoteIds = { id };
    pressCommand (kQuickJoin);
    // A selected note is not enough here: the join hook stays uncalled and the banner explains
    // why.
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (roll->canvas.bannerTitle, "Join");
    EXPECT_EQ (roll->canvas.bannerText, "Select two or more notes to join them.");
}

TEST_F (RollQuickBarPressTest, TheLastUsedFlipBecomesTheMainButton)
{
    const int id = addNote (60, 1.0, 1.0);
    const auto& q = roll->quickBar;
    pressAt (q.flipRect.getCentre());
    EXPECT_TRUE (calls.empty());  // nothing selected or focused

    roll->focusedNoteId = id;
    // At this point the second button holds the vertical flip. Pressing it runs that flip and
    // makes it the main one, so the main button repeats it, and the second button then runs the
    // retrograde and swaps them back.
    pressAt (q.flipAltRect.getCentre());
    pressAt (q.flipRect.getCentre());
    pressAt (q.flipAltRect.getCentre());
    const std::vector<Call> expected { { "vertical", { id } }, { "vertical", { id } }, { "retrograde", { id } } };
    EXPECT_EQ (calls, expected);
    EXPECT_FALSE (q.flipVerticalFirst);
}

TEST_F (RollQuickBarPressTest, GearOpensSettingsOnTheNotesOrAsksForThem)
{
    auto& q = roll->quickBar;
    q.gearTarget = kQuickRamp;
    pressAt (q.gearRect.getCentre());
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (roll->canvas.bannerTitle, "Select notes first");

    const int id = addNote (60, 1.0, 1.0);
    roll->selectedNoteIds = { id };
    // The values 99 and -5 match no command, so those presses must add nothing: the list ends with
    // the single ramp dialog call.
    for (const int target : { static_cast<int> (kQuickRamp), 99, -5 })
    {
        q.gearTarget = target;
        pressAt (q.gearRect.getCentre());
    }
    EXPECT_EQ (calls, (std::vector<Call> { { "rampDialog", { id } } }));

    // the Join gear opens the join settings whatever is selected
    bool joinSettings = false;
    roll->commandHooks.showJoinSettingsDialog = [&] { joinSettings = true; };
    // Emptied on purpose: the same state made the ramp gear show its banner, while the Join gear
    // must still open its settings.
    roll->selectedNoteIds.clear();
    q.gearTarget = kQuickJoin;
    pressAt (q.gearRect.getCentre());
    EXPECT_TRUE (joinSettings);
}

TEST_F (RollQuickBarPressTest, ChevronCollapsesAndSavesUnlessOnTheHelpStripClose)
{
    // The check compares with the starting value, so it holds whether the bar begins collapsed or
    // open.
    const bool before = roll->quickBarCollapsed;
    pressAt (roll->quickBar.chevronRect.getCentre());
    EXPECT_NE (roll->quickBarCollapsed, before);
    EXPECT_EQ (AppSettings::getInstance().quickBarCollapsed, roll->quickBarCollapsed);

    // Lays the help strip's close button over the chevron; the bar then has to return false and
    // leave the press to the strip.
    roll->bandPress.helpStrip.closeRect = roll->quickBar.chevronRect;
    EXPECT_FALSE (roll->pressQuickActionBar (pointer (roll->quickBar.chevronRect.getCentre())));
    // right presses and presses inside an open panel are not the bar's
    roll->bandPress.helpStrip.closeRect = {};
    EXPECT_FALSE (roll->pressQuickActionBar (pointer (roll->quickBar.chevronRect.getCentre(), kRight)));
    roll->statesPanelOpen = true;
    // Grown by 4 pixels so the panel surely covers the chevron's centre. The close button is
    // cleared and this is not a right press, so the panel alone accounts for the refusal.
    roll->statesPanelRect = roll->quickBar.chevronRect.expanded (4.0f);
    EXPECT_FALSE (roll->pressQuickActionBar (pointer (roll->quickBar.chevronRect.getCentre())));
}

} // namespace tq::test

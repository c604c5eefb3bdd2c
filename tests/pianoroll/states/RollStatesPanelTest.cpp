// The states panel: its rows, rail dot and chips painted at UI scale 1 and 2, its presses
// (log, full list, blockers, switching now or queued while playing, timing, the chip menu and
// rename), a queued switch that lands when the host loops back, one that waits while the
// Quantize dialog previews and one that lands as the dialog opens.

#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "pianoroll/states/RollStatesPanel.h"
#include "processor/block/BlockDriver.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

#include <set>

namespace tq
{
namespace
{

// Opens the panel on the fixture's roll before each test. The panel pointer is looked up from the
// roll, not created here, so it is valid just as long as the roll is.
class StatesPanel : public test::RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        roll->statesPanelOpen = true;
        panel = RollStatesPanel::of (*roll);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use panel
        // without checking it again.
        ASSERT_NE (panel, nullptr);
    }

    NoteSequence& seq() { return processor->mainSequence; }

    // Draws just the panel's paint slot into an offscreen image the size of the roll. Besides
    // giving pixels to check, this lays out the rectangles the presses aim at (chips, + LOG,
    // timing, help, close), so a test paints before it presses and again after a change that moves
    // them.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->refreshNoteCache();
        roll->paintSlots[PaintSlot::statesPanel](g);
        return image;
    }

    // Also checks that the panel takes the press, which holds even for presses that change
    // nothing, such as a right press on + LOG.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                int clicks = 1)
    {
        EXPECT_TRUE (panel->statesPanelMouseDown (at, mods, clicks));
    }

    // Returns an empty string for an id that no state has.
    juce::String stateName (int id)
    {
        for (const auto& st : *seq().getStates())
            if (st.id == id)
                return juce::String (st.name);
        return {};
    }

    // Takes the normalised 0 to 1 value, as a host would send it; the panel tests treat it as
    // eighths, one for each possible state.
    void setStateParam (float v) { processor->getStateSelectParameter()->setValueNotifyingHost (v); }

    RollStatesPanel* panel = nullptr;
};

TEST_F (StatesPanel, RowsRailAndChipsFollowTheUiScale)
{
    for (const int scale : { 100, 200 })
    {
        SCOPED_TRACE (scale);
        AppSettings::getInstance().uiScale = scale;
        AppSettings::getInstance().pluginContext = false;
        roll->setSize (1400, 900);
        // Sizes below are written at scale 1 and multiplied by the scale the roll reports, so one
        // set of numbers covers both passes.
        const float s = roll->uiScale();
        // The same sequence serves both passes, so the notes and the three states of the first
        // pass are removed before the second logs its own.
        seq().clear();
        seq().setStatesFromList ({}, 0, 1);
        seq().addNote (60, 0.0, 1.0);
        for (int i = 0; i < 3; ++i)
            ASSERT_NE (panel->logState ({}), 0);
        // 0.25 * 8 = 2, and rows count from 1, since 0 means that no row is picked.
        setStateParam (0.25f);  // picks row 2
        const auto image = paint();

        const auto r = roll->statesPanelRect;
        EXPECT_FLOAT_EQ (r.getWidth(), 300.0f * s);
        // Three rows of 28 plus the fixed parts: 84 + 102 = 186 at scale 1.
        EXPECT_FLOAT_EQ (r.getHeight(), (3 * 28.0f + 22.0f + 52.0f + 6.0f + 12.0f + 10.0f) * s);
        ASSERT_EQ (panel->stateChips.size(), 3u);
        const auto& first = panel->stateChips[0];
        EXPECT_FLOAT_EQ (first.height, 24.0f * s);
        // Chips are 24 high but rows are 28 apart, which leaves 2 above and 2 below each chip.
        // That is why the top of the rows is found by going 2 up from the first chip.
        EXPECT_FLOAT_EQ (panel->stateChips[1].y - first.y, 28.0f * s);
        EXPECT_FLOAT_EQ (first.x, r.getX() + 24.0f * s);

        // The dot sits at the middle of row 2, on the rail 5 s right of the content's left edge.
        const float rowsTop = first.y - 2.0f * s;
        // Row 2 runs from 28 to 56 below the top of the rows, so its middle is 1.5 * 28 = 42.
        const juce::Point<int> dot (juce::roundToInt (r.getX() + 17.0f * s), juce::roundToInt (rowsTop + 1.5f * 28.0f * s));
        const auto accent = getTheme().getAccentColour();
        const auto px = image.getPixelAt (dot.x, dot.y);
        EXPECT_NEAR (px.getRed(), accent.getRed(), 8);
        EXPECT_NEAR (px.getGreen(), accent.getGreen(), 8);
        EXPECT_NEAR (px.getBlue(), accent.getBlue(), 8);
        EXPECT_FLOAT_EQ (panel->lastStateParamValue, 0.25f);

        // The current (last logged) chip is filled with the accent, the others are not.
        const auto inside = [&] (const StateChipRect& c) { return image.getPixelAt (juce::roundToInt (c.x + c.width - 8.0f * s), juce::roundToInt (c.y + 4.0f * s)); };
        // The last logged state is the third chip, so it is compared with the first at the same
        // spot inside each.
        EXPECT_NE (inside (panel->stateChips[2]), inside (panel->stateChips[0]));
    }
}

TEST_F (StatesPanel, DotOutsideTheRowsIsGreyAndClamped)
{
    seq().addNote (60, 0.0, 1.0);
    for (int i = 0; i < 3; ++i)
        panel->logState ({});
    struct Row { float value; int picked; };
    // 0.05 * 8 = 0.4 rounds to no row, and 0.5 * 8 = 4 is one past the three logged states.
    for (const auto& row : { Row { 0.05f, 0 }, Row { 0.5f, 4 } })
    {
        EXPECT_EQ (stateParamToIndex (row.value), row.picked);
        setStateParam (row.value);
        const auto image = paint();
        const float s = roll->uiScale();
        const auto& first = panel->stateChips.front();
        const float rowsTop = first.y - 2.0f * s;
        // The dot may go at most 5 beyond the rows at either end. For 0.05 it sits at (0.4 - 0.5)
        // * 28 = -2.8, inside the limit; for 0.5 it would sit at 3.5 * 28 = 98 and is held at 84 +
        // 5 = 89.
        const float expected = juce::jlimit (rowsTop - 5.0f * s, rowsTop + 3 * 28.0f * s + 5.0f * s, rowsTop + (row.value * 8.0f - 0.5f) * 28.0f * s);
        const auto px = image.getPixelAt (juce::roundToInt (roll->statesPanelRect.getX() + 17.0f * s), juce::roundToInt (expected));
        EXPECT_EQ (px.getRed(), 0x64) << row.value;
        EXPECT_EQ (px.getBlue(), 0x8b) << row.value;
    }
}

TEST_F (StatesPanel, LogMakesLetteredStatesUntilTheListIsFull)
{
    seq().addNote (60, 0.0, 1.0);
    paint();
    press (panel->logRect.getCentre());
    const int first = seq().getCurrentStateId();
    // Id 0 stands for no state, both as the current id and as the result of a failed log.
    ASSERT_NE (first, 0);
    EXPECT_EQ (stateName (first), "A");
    EXPECT_EQ (roll->hintText, "Logged state A  -  keep editing, click a chip to A/B");

    press (panel->logRect.getCentre(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (seq().getStates()->size(), 1u) << "a right press on + LOG does nothing";

    // One state exists from the press, so seven more reach the limit of eight; the next call
    // returns 0 and explains itself in the banner.
    for (int i = 1; i < 8; ++i)
        panel->logState ({});
    EXPECT_EQ (panel->logState ({}), 0);
    EXPECT_EQ (roll->canvas.bannerTitle, "States are full");
    EXPECT_EQ (roll->canvas.bannerText, "8 per pattern - delete one first.");
}

TEST_F (StatesPanel, BlockersPauseLoggingAndSwitching)
{
    // Each row turns on one blocker and names the banner text it must give.
    struct Row { std::function<void()> block; const char* message; };
    const std::vector<Row> rows {
        { [this] { roll->status.freeTransformActive = [] { return true; }; }, "Apply or cancel Free Transform first (Enter / Esc)" },
        { [this] { roll->status.lfoGeneratorOpen = [] { return true; }; }, "Close the LFO Generator first" },
        { [this] { processor->isRecording.store (true); }, "Stop recording first" },
    };
    seq().addNote (60, 0.0, 1.0);
    const int a = panel->logState ({});
    for (const auto& row : rows)
    {
        // All three blockers are lifted first, so the message can come only from the one this row
        // sets.
        roll->status.freeTransformActive = nullptr;
        roll->status.lfoGeneratorOpen = nullptr;
        processor->isRecording.store (false);
        row.block();
        // Cleared so the title checked below is the one this logState call puts up, not a leftover
        // from the row before.
        roll->canvas.bannerTitle.clear();
        EXPECT_EQ (panel->logState ({}), 0);
        EXPECT_EQ (roll->canvas.bannerTitle, "States are paused");
        EXPECT_EQ (roll->canvas.bannerText, row.message);
        EXPECT_FALSE (panel->switchStateFromPanel (a + 100, true));
    }
    processor->isRecording.store (false);
}

TEST_F (StatesPanel, AClickSwitchesNowWhenStoppedAndQueuesWhilePlaying)
{
    seq().addNote (60, 0.0, 1.0);
    const int a = panel->logState ({});
    // State a holds one note and b holds two, so the size of the note cache tells which state is
    // loaded.
    seq().addNote (62, 1.0, 1.0);
    const int b = panel->logState ({});
    paint();
    ASSERT_EQ (panel->stateChips.size(), 2u);

    press (panel->stateChips[0].bounds().getCentre());
    EXPECT_EQ (seq().getCurrentStateId(), a);
    // The cache already holds a's single note: a switch made while stopped refreshes the roll at
    // once, with no timer step needed.
    EXPECT_EQ (roll->noteCache.size(), 1u);

    roll->setPlaying (true);
    // A made-up non-null address, not read through here. It just has to be non-null so that the
    // reset to null by the queued switch can be seen.
    processor->lastHostStateNotes.store (reinterpret_cast<const void*> (0x1));
    paint();
    press (panel->stateChips[1].bounds().getCentre());
    // While playing, the click leaves the current state alone and records b as the queued one.
    EXPECT_EQ (seq().getCurrentStateId(), a);
    EXPECT_EQ (seq().getQueuedStateId(), b);
    EXPECT_EQ (processor->lastHostStateNotes.load(), nullptr) << "the user's own switch waits for the loop";
    juce::Colour colour;
    paint();
    EXPECT_TRUE (panel->stateChips.size() == 2);

    // Clicking the current chip cancels the queued switch; "Switch now" switches at once.
    press (panel->stateChips[0].bounds().getCentre());
    EXPECT_EQ (seq().getQueuedStateId(), 0);
    // Menu results used in these tests: 1 switches now, 3 keeps this state and drops the others, 4
    // deletes it.
    panel->applyChipMenuResult (b, 1);
    EXPECT_EQ (seq().getCurrentStateId(), b);
    roll->setPlaying (false);
}

TEST_F (StatesPanel, UnsavedNotesAreKeptAsANewStateBeforeSwitching)
{
    seq().addNote (60, 0.0, 1.0);
    const int a = panel->logState ({});
    seq().addNote (62, 1.0, 1.0);
    panel->logState ({});
    // Leaves two notes in the roll that belong to no state, which is the case the switch below has
    // to protect.
    panel->applyChipMenuResult (seq().getCurrentStateId(), 4);  // delete the current one: notes stay, no state
    EXPECT_EQ (seq().getCurrentStateId(), 0);
    EXPECT_EQ (roll->noteCache.size(), 2u);
    // Loading a replaces the notes in the roll, so the unsaved pair is first stored as a state of
    // its own. Its id is then found through getAutoStateId, and the hint names it.
    EXPECT_TRUE (panel->switchStateFromPanel (a, true));
    EXPECT_EQ (seq().getCurrentStateId(), a);
    const int kept = seq().getAutoStateId();
    ASSERT_NE (kept, 0);
    EXPECT_EQ (roll->hintText, "Your notes were kept as state " + stateName (kept) + " before switching");
}

TEST_F (StatesPanel, TimingButtonsSetTheDawTimingWithTheirHints)
{
    paint();
    const char* hints[] = { "DAW switches land instantly (notes in progress are picked up)", "DAW switches land on the next bar line",
                            "DAW switches land at the next loop" };
    // Goes down from 2 so that each press has to change the value set by the one before. The
    // button's index is the stored timing: 0 instant, 1 next bar, 2 next loop.
    for (const int i : { 2, 1, 0 })
    {
        press (panel->timingRects[static_cast<size_t> (i)].getCentre());
        EXPECT_EQ (processor->block.stateAutoTiming.load(), i);
        EXPECT_EQ (roll->hintText, hints[i]);
    }
    press (panel->helpRect.getCentre());
    EXPECT_TRUE (panel->helpOpen);
    const float s = roll->uiScale();
    const float closed = 0.0f;
    // Opening the help changes the panel's height, so it is laid out again before the height and
    // the close button are used.
    paint();
    // With no states logged the list still takes one row of 28, and the open help adds 78: 28 + 78
    // + 102 = 208 at scale 1.
    EXPECT_FLOAT_EQ (roll->statesPanelRect.getHeight(), (28.0f + 78.0f + 22.0f + 52.0f + 6.0f + 12.0f + 10.0f) * s + closed);
    press (panel->closeRect.getCentre());
    EXPECT_FALSE (roll->statesPanelOpen);
}

TEST_F (StatesPanel, KeepDropsTheOthersAndDeleteOfTheQueuedStateClearsTheQueue)
{
    seq().addNote (60, 0.0, 1.0);
    const int a = panel->logState ({});
    const int b = panel->logState ({});
    const int c = panel->logState ({});
    // a is queued while c, the last logged, is current, so deleting a touches the queue and not
    // the current state.
    ASSERT_TRUE (seq().queueState (a));
    panel->applyChipMenuResult (a, 4);
    EXPECT_EQ (seq().getQueuedStateId(), 0);
    // Dropping the others removes c, the current state, so b has to become current as well.
    panel->applyChipMenuResult (b, 3);
    ASSERT_EQ (seq().getStates()->size(), 1u);
    EXPECT_EQ (seq().getStates()->front().id, b);
    EXPECT_EQ (seq().getCurrentStateId(), b);
    panel->applyChipMenuResult (c, 4);  // gone already: nothing
    EXPECT_EQ (seq().getStates()->size(), 1u);
}

TEST_F (StatesPanel, RenameCommitsOnReturnAndKeepsTheNameOnEscapeOrBlank)
{
    seq().addNote (60, 0.0, 1.0);
    const int a = panel->logState ({});
    paint();
    struct Row { const char* typed; bool apply; const char* expected; };
    // The rows build on each other: the name left by one row is what the next must keep or
    // replace. Blank text and a cancelled edit both leave Verse, and the last row shows that
    // spaces around the name are trimmed.
    for (const auto& row : { Row { "Verse", true, "Verse" }, Row { "   ", true, "Verse" }, Row { "Chorus", false, "Verse" },
                             Row { "  Bridge  ", true, "Bridge" } })
    {
        // Two clicks open the rename field on the chip, where a single one would switch states.
        press (panel->stateChips[0].bounds().getCentre(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2);
        ASSERT_NE (panel->renameEditor, nullptr);
        EXPECT_EQ (panel->renameEditor->getName(), "stateRename");
        EXPECT_EQ (panel->renameId, a);
        panel->renameEditor->setText (row.typed);
        // True takes the typed text and false discards it; either way the editor is removed and
        // renameId goes back to -1.
        panel->commitStateRename (row.apply);
        EXPECT_EQ (panel->renameEditor, nullptr);
        EXPECT_EQ (panel->renameId, -1);
        EXPECT_EQ (stateName (a), row.expected) << row.typed;
    }
    // The field takes at most 24 characters.
    panel->beginStateRename (a);
    panel->renameEditor->setText ({});
    // Inserted at the caret as typing would be, because the length limit applies to inserted text
    // and not to setText.
    panel->renameEditor->insertTextAtCaret (juce::String::repeatedString ("x", 30));
    EXPECT_EQ (panel->renameEditor->getText().length(), 24);
    panel->commitStateRename (false);
    EXPECT_EQ (panel->renameEditor, nullptr);
    EXPECT_EQ (stateName (a), "Bridge");
}

TEST_F (StatesPanel, NoProcessorClicksSwitchAtOnceAndDrawNoDot)
{
    processor->mainSequence.addNote (60, 0.0, 1.0);
    // Only the roll loses its processor; the sequence still belongs to the fixture's processor, so
    // seq() keeps working.
    roll->processor = nullptr;
    const int a = panel->logState ({});
    panel->logState ({});
    roll->setPlaying (true);
    // The roll is marked as playing, but with no processor there is no audio block to land a
    // queued switch, so it must happen at once.
    EXPECT_TRUE (panel->switchStateFromPanel (a, true));
    EXPECT_EQ (seq().getCurrentStateId(), a);
    roll->setPlaying (false);
}

// The roll's queued switch lands when the host loops back and the roll's timer step applies it.
TEST (StatesPanelLanding, AQueuedSwitchLandsAtTheLoopRestart)
{
    test::BlockDriver driver;
    auto& p = driver.p;
    // Declared after the driver, so the roll is destroyed before the processor and the sequence it
    // refers to.
    PianoRollEditor roll (p.mainSequence);
    roll.setSize (1046, 600);
    roll.processor = &p;
    auto* panel = RollStatesPanel::of (roll);
    ASSERT_NE (panel, nullptr);
    p.mainSequence.addNote (60, 0.0, 1.0);
    const int a = panel->logState ({});
    p.mainSequence.addNote (64, 1.0, 1.0);
    panel->logState ({});

    // The host's transport and the roll's own playing flag are separate here, so both are set: the
    // first drives the blocks, the second makes the click queue.
    driver.host.playing = true;
    roll.setPlaying (true);
    driver.runFor (24000, 512);  // a beat of playback
    ASSERT_TRUE (panel->switchStateFromPanel (a, true));
    ASSERT_EQ (p.mainSequence.getQueuedStateId(), a);
    // A second beat runs on without a jump back, so the timer step that follows must find nothing
    // to apply.
    driver.runFor (24000, 512);
    panel->tickStates();
    EXPECT_NE (p.mainSequence.getCurrentStateId(), a) << "no loop restart yet";

    driver.host.ppq = 0.0;  // the host loops back
    // Two blocks are enough for the processor to notice that the position went backwards. The
    // sequence itself changes in the tickStates call after them.
    driver.runFor (1024, 512);
    panel->tickStates();
    EXPECT_EQ (p.mainSequence.getCurrentStateId(), a);
    EXPECT_EQ (roll.noteCache.size(), 1u);
    roll.setPlaying (false);
    roll.processor = nullptr;
}

// Notes as (key, start), in order.
template <typename List>
std::vector<std::pair<int, double>> notesOf (const List& list)
{
    std::vector<std::pair<int, double>> out;
    for (const auto& n : list)
        out.emplace_back (n.nn, n.start);
    // Sorted so that two lists holding the same notes compare equal whatever order they are stored
    // in.
    std::sort (out.begin(), out.end());
    return out;
}

// A roll on a processor driven block by block, playing half a second into state B (A's note and
// two notes off the grid, which Quantize moves) with state A (one note) logged before it.
struct TwoStatesPlaying
{
    // Has to stay the first member: the roll is built on this driver's sequence, and members are
    // destroyed in reverse order, so the sequence outlives the roll.
    test::BlockDriver driver;
    PianoRollEditor roll { driver.p.mainSequence };
    RollStatesPanel* panel = nullptr;
    int a = 0, b = 0;

    TwoStatesPlaying()
    {
        auto& seq = driver.p.mainSequence;
        roll.setSize (1046, 600);
        roll.processor = &driver.p;
        panel = RollStatesPanel::of (roll);
        // A constructor cannot use a fatal assertion, so it stops here with a and b still 0, and
        // each test checks panel before going on.
        if (panel == nullptr)
            return;
        seq.addNote (60, 0.0, 1.0);
        a = panel->logState ({});
        seq.addNote (64, 1.07, 0.9);
        seq.addNote (67, 2.55, 0.9);
        b = panel->logState ({});
        roll.refreshNoteCache();
        driver.host.playing = true;
        roll.setPlaying (true);
        driver.runFor (24000, 512);
    }
    // Stops playback while the roll still has its processor, and unhooks it before the members are
    // destroyed.
    ~TwoStatesPlaying()
    {
        roll.setPlaying (false);
        roll.processor = nullptr;
    }
};

// A switch queued while playing, then Quantize opened on the notes: the host's loop restart
// neither switches nor stores the preview in the state left; the preview keeps playing. Once
// the dialog is applied or cancelled the switch lands at the next restart, and the state left
// holds what the dialog left (the quantized notes, or the notes as they were).
TEST (StatesPanelLanding, AQueuedSwitchWaitsForAnOpenToolPreview)
{
    getToolRegistry().resetToDefaults();
    for (const bool apply : { false, true })
    {
        SCOPED_TRACE (apply ? "Apply" : "Cancel");
        TwoStatesPlaying f;
        auto& driver = f.driver;
        auto& roll = f.roll;
        auto& p = driver.p;
        auto& seq = p.mainSequence;
        auto* const panel = f.panel;
        ASSERT_NE (panel, nullptr);
        const int a = f.a, b = f.b;
        // Taken before any key press, as the reference for both the preview check and the result
        // of Cancel.
        const auto before = notesOf (seq.getNotes());
        ASSERT_TRUE (panel->switchStateFromPanel (a, true));
        ASSERT_EQ (seq.getQueuedStateId(), a);

        // Selects all notes first, so that Quantize has notes to move when Shift+Q opens it.
        EXPECT_TRUE (roll.keyPressed (test::charKey ('a', test::kCtrlKey)));
        EXPECT_TRUE (roll.keyPressed (test::charKey ('Q', test::kShiftKey)));
        ASSERT_NE (roll.editDialogs.quantizeDialog, nullptr);
        const auto preview = notesOf (seq.getNotes());
        ASSERT_NE (preview, before) << "the dialog previews in the notes";

        // A timer step between the dialog opening and the loop restart, so the panel can hold the
        // switch back before the audio block reaches the point where it would take it.
        panel->tickStates();
        driver.host.ppq = 0.0;  // the host loops back
        driver.runFor (2048, 512);
        panel->tickStates();
        EXPECT_EQ (seq.getCurrentStateId(), b) << "the switch waits for the dialog";
        EXPECT_EQ (seq.getQueuedStateId(), a);
        // An armed switch would mean that the audio side has already moved to a's notes while the
        // roll still shows the preview.
        EXPECT_FALSE (p.block.stateSwitchArmed.load()) << "the preview goes on playing";
        EXPECT_NE (roll.editDialogs.quantizeDialog, nullptr);
        EXPECT_EQ (notesOf (seq.getNotes()), preview);
        EXPECT_EQ (roll.hintText, "Switching to A once Quantize is applied or cancelled");

        // The callback is copied out of the dialog, so it stays alive while it runs even though
        // calling it ends the dialog.
        auto close = apply ? roll.editDialogs.quantizeDialog->onApply : roll.editDialogs.quantizeDialog->onCancel;
        close();
        // Lets messages posted by the callback run before checking that the dialog is gone.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (roll.editDialogs.quantizeDialog, nullptr);
        const auto left = notesOf (seq.getNotes());
        EXPECT_EQ (left, apply ? preview : before);
        // Same order as before: a timer step sees that the dialog has closed, the restart lets the
        // block take the switch, and a second step applies it.
        panel->tickStates();
        driver.host.ppq = 0.0;
        driver.runFor (2048, 512);
        panel->tickStates();
        ASSERT_EQ (seq.getCurrentStateId(), a);
        EXPECT_EQ (roll.noteCache.size(), 1u);
        for (const auto& st : *seq.getStates())
        {
            if (st.id == b)
            {
                // b is the state being left. After Apply it must hold the quantized starts, after
                // Cancel the original 1.07 and 2.55.
                EXPECT_EQ (notesOf (*st.notes), left) << "the state left holds what the dialog left";
            }
        }
    }
}

// A switch that lands in the moment Quantize opens: the audio block takes it just before the
// dialog opens (no timer step between), or just after it opened. Whatever order, what plays
// over the next loop is what the roll shows, and the state left keeps its own notes.
TEST (StatesPanelLanding, ASwitchLandingAsAToolDialogOpensPlaysWhatTheRollShows)
{
    getToolRegistry().resetToDefaults();
    for (const bool takenBeforeTheDialog : { true, false })
    {
        SCOPED_TRACE (takenBeforeTheDialog ? "taken before the dialog opens" : "taken after it opened");
        TwoStatesPlaying f;
        auto& driver = f.driver;
        auto& roll = f.roll;
        auto& p = driver.p;
        auto& seq = p.mainSequence;
        auto* const panel = f.panel;
        ASSERT_NE (panel, nullptr);
        const int a = f.a, b = f.b;
        const auto before = notesOf (seq.getNotes());
        ASSERT_TRUE (panel->switchStateFromPanel (a, true));
        panel->tickStates();

        // Jumps the host back to the start and runs two blocks with no timer step, so the audio
        // side can take the switch before the roll hears of it.
        const auto loopBack = [&driver] {
            driver.host.ppq = 0.0;
            driver.runFor (1024, 512);
        };
        if (takenBeforeTheDialog)
            loopBack();
        EXPECT_TRUE (roll.keyPressed (test::charKey ('a', test::kCtrlKey)));
        EXPECT_TRUE (roll.keyPressed (test::charKey ('Q', test::kShiftKey)));
        if (! takenBeforeTheDialog)
            loopBack();

        // One whole loop from its start, the timer stepping between blocks.
        driver.host.ppq = 0.0;
        // Forgets what was played so far, so that noteOns covers just the loop that follows.
        driver.received.clear();
        // At 24000 samples a beat, four beats are 187 whole blocks; stopping 4 short gives 183,
        // about 3.9 beats. That covers the latest note start (2.55) without reaching the end of
        // the fourth beat.
        for (int i = 0; i < 4 * 24000 / 512 - 4; ++i)
        {
            driver.block (512);
            panel->tickStates();
        }
        roll.refreshNoteCache();
        // Comparing keys is enough to tell the states apart: a has just 60, while b has 60, 64 and
        // 67.
        std::set<int> shown, heard;
        for (const auto& n : roll.noteCache)
            shown.insert (n.nn);
        for (const auto& on : driver.noteOns())
            heard.insert (on.message.getNoteNumber());
        EXPECT_EQ (heard, shown) << "current " << seq.getCurrentStateId() << ", armed " << p.block.stateSwitchArmed.load();

        // The test does not fix whether a dialog is still open at this point, so it is cancelled
        // only if there is one.
        if (auto* dialog = roll.editDialogs.quantizeDialog.get())
        {
            auto cancel = dialog->onCancel;
            cancel();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Several restarts, each followed by a timer step, give a switch that was held back by the
        // dialog room to land.
        for (int i = 0; i < 4; ++i)
        {
            driver.host.ppq = 0.0;
            driver.runFor (1024, 512);
            panel->tickStates();
        }
        EXPECT_EQ (seq.getCurrentStateId(), a);
        for (const auto& st : *seq.getStates())
        {
            if (st.id == b)
            {
                // Compared with the notes from before the dialog: the preview was cancelled, so it
                // must not have been stored when the roll left b.
                EXPECT_EQ (notesOf (*st.notes), before) << "the state left holds a preview";
            }
        }
    }
}

}  // namespace
}  // namespace tq

// The roll's record arms through the editor's tick into a played MPE take: a disarmed dimension
// leaves its curve out, disarmed notes queue nothing, an armed controller lane gets the played
// values through the drain; the armed set as the lane routing source; the inputs the recording
// modal lists.

#include "EditorTakeDrainFixture.h"

#include "editor/header/EditorHeaderActions.h"
#include "editor/timer/ArmedLaneOutputs.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/recording/RollRecordingPanels.h"

#include <algorithm>

namespace tq
{
namespace
{

using test::TakeDrainTest;

// Each test sets arm flags on the roll, its panels or the processor, runs MIDI through the rig or
// calls a tick hook, and checks the result. Flags on the roll and panels reach the processor
// through exchangeViewState(), so it has to run after a change and before the next notes are
// played. Some tests read the recorded notes raw with popNotes(); others let runAndTick() drain
// them into the main sequence. A test picks one of the two, because both take notes from the same
// queue.
class EditorRecordArmTest : public TakeDrainTest
{
protected:
    RollRecordingPanels& panels() { return *RollRecordingPanels::of (editor->roll); }

    // A note on member channel 3 with pressure and slide while it sounds.
    void playMpeNote()
    {
        // Pressure and slide arrive 300 samples after the note-on, inside the same block, so the
        // note is already sounding. Controller 74 is the MPE slide dimension.
        rig->block (512, [] (juce::MidiBuffer& m)
        {
            m.addEvent (juce::MidiMessage::noteOn (3, 62, 0.6f), 0);
            m.addEvent (juce::MidiMessage::channelPressureChange (3, 110), 300);
            m.addEvent (juce::MidiMessage::controllerEvent (3, 74, 20), 300);
        });
        rig->runFor (4096, 512);
        // The note is queued once it has ended, so the note-off must be processed before
        // popNotes() is called.
        rig->block (512, [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOff (3, 62), 0); });
    }
};

TEST_F (EditorRecordArmTest, TickCopiesTheArmsIntoTheTake)
{
    open (true);
    editor->roll.expr.recArmed = { false, true, false, false };  // pressure only
    editor->exchangeViewState();
    EXPECT_TRUE (rig->p.noteRecordingArmed.load());
    EXPECT_TRUE (rig->p.recordPressure.load());
    EXPECT_FALSE (rig->p.recordSlide.load());
    EXPECT_FALSE (rig->p.recordPan.load());
    playMpeNote();
    auto notes = rig->popNotes();
    // Asserted, not just expected, because the next lines index notes[0].
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_FALSE (notes[0].PressP.empty());
    EXPECT_TRUE (notes[0].SlideP.empty()) << "slide is disarmed";

    panels().recordNotes = false;
    editor->exchangeViewState();
    EXPECT_FALSE (rig->p.noteRecordingArmed.load());
    // The queue was emptied by the first popNotes(), so a note found after this playing could come
    // from nowhere else.
    playMpeNote();
    EXPECT_TRUE (rig->popNotes().empty()) << "disarmed notes queue nothing";

    // Notes are armed again so that pitch bend is the one switch left off.
    panels().recordNotes = true;
    panels().recordPitchBend = false;
    editor->exchangeViewState();
    EXPECT_FALSE (rig->p.recordPitch.load());
}

// Two voices on member channels, one bending up and one down, each with its own pressure.
void playMpeChord (std::int64_t start, int n, juce::MidiBuffer& m)
{
    const auto at = [&] (std::int64_t sample, const juce::MidiMessage& message)
    {
        // The half-open range puts each event into exactly one block. With blocks of 512, the
        // note-on at 1000 lands in the block starting at 512, at offset 488.
        if (sample >= start && sample < start + n)
            m.addEvent (message, static_cast<int> (sample - start));
    };
    at (1000, juce::MidiMessage::noteOn (2, 60, static_cast<juce::uint8> (100)));
    at (1000, juce::MidiMessage::noteOn (3, 67, static_cast<juce::uint8> (90)));
    for (int k = 1; k <= 20; ++k)
    {
        // Changes run from sample 2200 (k = 1) to 25000 (k = 20), so the last bend is held for
        // 5000 samples before the note-offs at 30000.
        const auto t = 1000 + 1200 * k;
        at (t, juce::MidiMessage::pitchWheel (2, test::RecordRig::bendFor (2.0 * k / 20.0)));
        at (t, juce::MidiMessage::pitchWheel (3, test::RecordRig::bendFor (-1.0 * k / 20.0)));
        // Channel 2 rises from 25 to 120 while channel 3 falls from 116 to 40. The opposite
        // directions would expose curves swapped between the voices.
        at (t, juce::MidiMessage::channelPressureChange (2, 20 + 5 * k));
        at (t, juce::MidiMessage::channelPressureChange (3, 120 - 4 * k));
    }
    at (30000, juce::MidiMessage::noteOff (2, 60));
    at (30000, juce::MidiMessage::noteOff (3, 67));
}

TEST_F (EditorRecordArmTest, MpeTakeKeepsItsBendsAndPressureUntilTheModalOrTheMenuTurnsExpressionOff)
{
    open (std::nullopt);  // armed, expression as a new processor has it
    editor->exchangeViewState();
    const auto playFromHere = [this]
    {
        // Copied before the run because rig->position advances during it. Subtracting the copy
        // makes the chord's times relative, so the same lambda can play it again later.
        const auto base = rig->position;
        runAndTick (40000, {}, [base] (std::int64_t start, int n, juce::MidiBuffer& m) { playMpeChord (start - base, n, m); });
    };
    playFromHere();
    auto notes = rig->p.mainSequence.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    // Sorted by pitch so that notes[0] is 60, the voice bending up, and notes[1] is 67, the one
    // bending down.
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.nn < b.nn; });
    for (const auto& n : notes)
    {
        SCOPED_TRACE (n.nn);
        ASSERT_GE (n.PP.size(), 2u) << "the bend is pitch points";
        EXPECT_FALSE (n.PressP.empty()) << "the pressure is a curve";
    }
    EXPECT_NEAR (notes[0].PP.back().p, 2.0, 0.1);
    EXPECT_NEAR (notes[1].PP.back().p, -1.0, 0.1);

    // The modal's "Pitch" segment of RECORD EXPRESSION switches expression recording off ...
    auto& roll = editor->roll;
    // The roll needs a size before it is painted, and the painting comes before the segment's
    // rectangle is read; an empty rectangle would give the click no target.
    roll.setSize (1046, 700);
    roll.showMpeRecordModal();
    {
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Graphics g (image);
        roll.paintEntireComponent (g, false);
    }
    const auto pitch = panels().mpe.expression[0];
    ASSERT_FALSE (pitch.isEmpty());
    roll.mouseDown (test::rollMouseEvent (roll, pitch.getCentreX(), pitch.getCentreY()));
    roll.mouseUp (test::rollMouseEvent (roll, pitch.getCentreX(), pitch.getCentreY(), {}));
    // No exchangeViewState() has run since the click, so the modal's switch reaches the processor
    // without waiting for a tick.
    EXPECT_FALSE (rig->p.recordExpression.load());
    // Cleared so that the count of two below covers the second chord alone.
    rig->p.mainSequence.clear();
    playFromHere();
    notes = rig->p.mainSequence.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    for (const auto& n : notes)
    {
        EXPECT_TRUE (n.PP.empty()) << n.nn << " is a plain note";
        // A pressure curve may still be stored, provided the note does not have prEd set.
        EXPECT_TRUE (n.PressP.empty() || ! n.prEd) << n.nn;
    }

    // ... and the record button's menu switches it back on.
    const auto items = recordMenuItems (rig->p.recordingArmed.load(), rig->p.recordExpression.load(), {}, {});
    // Looked up by id, so the test does not depend on the item's place in the menu.
    const auto it = std::find_if (items.begin(), items.end(), [] (const RollMenuItem& i) { return i.id == recordExpressionCurves; });
    ASSERT_NE (it, items.end());
    EXPECT_EQ (it->text, "Record Expression");
    editor->handleRecordMenuResult (recordExpressionCurves, {});
    EXPECT_TRUE (rig->p.recordExpression.load());
}

TEST_F (EditorRecordArmTest, ArmedLaneGetsThePlayedValuesThroughTheDrain)
{
    open (true);
    auto& main = rig->p.mainSequence;
    const int mod = main.addCCLane (1, "Mod");
    const int other = main.addCCLane (2, "Breath");
    // Keyed by the lane id that addCCLane() returned, not by the controller number.
    editor->roll.expr.ccLaneRecArmed[mod] = true;
    editor->roll.expr.ccLaneRecArmed[other] = false;
    editor->exchangeViewState();
    const auto input = [] (std::int64_t start, int n, juce::MidiBuffer& m)
    {
        // The rig is fresh, so its first block starts at sample 0. All four offsets, 0 to 300, fit
        // in that block, and the armed lane's values are 30, 50, 70 and 90.
        if (start == 0)
            for (int k = 0; k < 4; ++k)
            {
                m.addEvent (juce::MidiMessage::controllerEvent (1, 1, 30 + 20 * k), 100 * k);
                m.addEvent (juce::MidiMessage::controllerEvent (1, 2, 90), 100 * k);
            }
        juce::ignoreUnused (n);
    };
    runAndTick (test::sampleOf (0.5), {}, input);
    const auto* lane = main.getCCLaneForEdit (mod);
    ASSERT_NE (lane, nullptr);
    ASSERT_EQ (lane->points.size(), 4u);
    // Lane values are the controller value over 127, so the last one, 90, is stored as about
    // 0.709.
    EXPECT_NEAR (lane->points.back().v, 90.0 / 127.0, 1e-6);
    EXPECT_TRUE (main.getCCLaneForEdit (other)->points.empty()) << "an unarmed lane records nothing";
}

TEST_F (EditorRecordArmTest, ArmedSetIsTheLaneOutputSource)
{
    std::map<int, bool> armed { { 3, true }, { 5, false } };
    const auto a = armedLaneOutputs (armed);
    // An entry set to false and a lane with no entry give the same answer.
    EXPECT_TRUE (a.marksOutput (3));
    EXPECT_FALSE (a.marksOutput (5));
    EXPECT_FALSE (a.marksOutput (9));
    EXPECT_EQ (armedLaneOutputs ({ { 3, true } }).identity, a.identity) << "an unarmed entry is no change";
    armed[5] = true;
    EXPECT_NE (armedLaneOutputs (armed).identity, a.identity);
    // One lane is armed in both sets, so the identity must depend on which lane it is and not just
    // on how many are armed.
    EXPECT_NE (armedLaneOutputs ({ { 4, true } }).identity, armedLaneOutputs ({ { 3, true } }).identity);
}

TEST_F (EditorRecordArmTest, OpenModalListsTheEnabledInputs)
{
    open (false);
    rig->p.setMidiInputDeviceNames ({ "Keys A", "Pad B" });
    editor->tickHooks.recordingModalInputs();
    EXPECT_TRUE (panels().enabledInputs.isEmpty()) << "copied only while the modal is open";
    editor->roll.showMpeRecordModal();
    editor->tickHooks.recordingModalInputs();
    EXPECT_EQ (panels().enabledInputs, juce::StringArray ({ "Keys A", "Pad B" }));
}

TEST_F (EditorRecordArmTest, ArmingIsNoticedWithinOneTick)
{
    open (false);
    editor->tickHooks.recordingModalInputs();
    EXPECT_TRUE (panels().lastRecordArmed) << "the rig starts armed";
    rig->p.recordingArmed.store (false);
    // The modal is not opened in this test: unlike the input list, the armed state is followed
    // while it is closed.
    editor->tickHooks.recordingModalInputs();
    EXPECT_FALSE (panels().lastRecordArmed);
}

TEST_F (EditorRecordArmTest, SettingsMenuItemsOpenTheModalsAndEscapeClosesThem)
{
    open (false);
    auto& roll = editor->roll;
    roll.setSize (1046, 700);
    // Each menu id is paired with a pointer to the roll's flag for that modal, so one loop body
    // checks both through roll.*flag.
    for (const auto& [id, flag] : { std::pair { settingsRecording, &PianoRollEditor::mpeRecordOpen },
                                    std::pair { settingsCamera, &PianoRollEditor::cameraModalOpen } })
    {
        editor->handleSettingsMenuResult (id);
        ASSERT_TRUE (roll.*flag) << id;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Runs the one paint slot directly; the card or panel rectangle checked next is read after
        // that drawing.
        roll.paintSlots[id == settingsRecording ? PaintSlot::mpeRecordModal : PaintSlot::cameraModal](g);
        const auto& drawn = id == settingsRecording ? panels().mpe.card : panels().camera.panel;
        EXPECT_FALSE (drawn.isEmpty()) << id;
        // The key press must be reported as consumed, and the modal must be closed before the next
        // one is opened.
        EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (roll.*flag) << id;
    }
}

} // namespace
} // namespace tq

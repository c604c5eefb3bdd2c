// The roll's record arms through the editor's tick into a played MPE take: a disarmed dimension
// leaves its curve out, disarmed notes queue nothing, an armed controller lane gets the played
// values through the drain; the armed set as the lane routing source; the inputs the recording
// modal lists.

#include "EditorTakeDrainFixture.h"

#include "editor/header/EditorHeaderActions.h"
#include "editor/timer/ArmedLaneOutputs.h"
#include "pianoroll/recording/RollRecordingPanels.h"

namespace tq
{
namespace
{

using test::TakeDrainTest;

class EditorRecordArmTest : public TakeDrainTest
{
protected:
    RollRecordingPanels& panels() { return *RollRecordingPanels::of (editor->roll); }

    // A note on member channel 3 with pressure and slide while it sounds.
    void playMpeNote()
    {
        rig->block (512, [] (juce::MidiBuffer& m)
        {
            m.addEvent (juce::MidiMessage::noteOn (3, 62, 0.6f), 0);
            m.addEvent (juce::MidiMessage::channelPressureChange (3, 110), 300);
            m.addEvent (juce::MidiMessage::controllerEvent (3, 74, 20), 300);
        });
        rig->runFor (4096, 512);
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
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_FALSE (notes[0].PressP.empty());
    EXPECT_TRUE (notes[0].SlideP.empty()) << "slide is disarmed";

    panels().recordNotes = false;
    editor->exchangeViewState();
    EXPECT_FALSE (rig->p.noteRecordingArmed.load());
    playMpeNote();
    EXPECT_TRUE (rig->popNotes().empty()) << "disarmed notes queue nothing";

    panels().recordNotes = true;
    panels().recordPitchBend = false;
    editor->exchangeViewState();
    EXPECT_FALSE (rig->p.recordPitch.load());
}

TEST_F (EditorRecordArmTest, ArmedLaneGetsThePlayedValuesThroughTheDrain)
{
    open (true);
    auto& main = rig->p.mainSequence;
    const int mod = main.addCCLane (1, "Mod");
    const int other = main.addCCLane (2, "Breath");
    editor->roll.expr.ccLaneRecArmed[mod] = true;
    editor->roll.expr.ccLaneRecArmed[other] = false;
    editor->exchangeViewState();
    const auto input = [] (std::int64_t start, int n, juce::MidiBuffer& m)
    {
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
    EXPECT_NEAR (lane->points.back().v, 90.0 / 127.0, 1e-6);
    EXPECT_TRUE (main.getCCLaneForEdit (other)->points.empty()) << "an unarmed lane records nothing";
}

TEST_F (EditorRecordArmTest, ArmedSetIsTheLaneOutputSource)
{
    std::map<int, bool> armed { { 3, true }, { 5, false } };
    const auto a = armedLaneOutputs (armed);
    EXPECT_TRUE (a.marksOutput (3));
    EXPECT_FALSE (a.marksOutput (5));
    EXPECT_FALSE (a.marksOutput (9));
    EXPECT_EQ (armedLaneOutputs ({ { 3, true } }).identity, a.identity) << "an unarmed entry is no change";
    armed[5] = true;
    EXPECT_NE (armedLaneOutputs (armed).identity, a.identity);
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
    editor->tickHooks.recordingModalInputs();
    EXPECT_FALSE (panels().lastRecordArmed);
}

TEST_F (EditorRecordArmTest, SettingsMenuItemsOpenTheModalsAndEscapeClosesThem)
{
    open (false);
    auto& roll = editor->roll;
    roll.setSize (1046, 700);
    for (const auto& [id, flag] : { std::pair { settingsRecording, &PianoRollEditor::mpeRecordOpen },
                                    std::pair { settingsCamera, &PianoRollEditor::cameraModalOpen } })
    {
        editor->handleSettingsMenuResult (id);
        ASSERT_TRUE (roll.*flag) << id;
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll.paintSlots[id == settingsRecording ? PaintSlot::mpeRecordModal : PaintSlot::cameraModal](g);
        const auto& drawn = id == settingsRecording ? panels().mpe.card : panels().camera.panel;
        EXPECT_FALSE (drawn.isEmpty()) << id;
        EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (roll.*flag) << id;
    }
}

} // namespace
} // namespace tq

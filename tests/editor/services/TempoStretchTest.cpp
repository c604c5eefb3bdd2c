// Stretching the sketch to a new tempo: what scales (notes, lanes, cues, loop end) with its floors
// and sentinels, equal tempos, the one hint per build, and undo and redo of everything, the tempo
// a stretch set included.

#include "editor/core/EditorFixture.h"

#include "editor/services/TempoStretch.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "support/PointBuilders.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Checks that a stretch multiplies beat values by new tempo over old, so going from 120 to 60
// moves beat 8 to beat 4 and keeps its time in seconds. The first two tests call the value and
// hint helpers directly. The others seed a sequence, a cue and a loop end, stretch through the
// editor or the roll's modal, and compare the state before and after. Undo runs through the main
// sequence's history, which must also bring back the cues, the loop end and a tempo the stretch
// set.
TEST (TempoStretchValues, CueValuesScaleAndSentinelsStay)
{
    struct Case
    {
        TriggerCue in;
        double ratio;
        double beat, endBeat, loopBack, loopDur;
    };
    const auto cue = [] (double beat, double endBeat, double loopBack, double loopDur)
    {
        TriggerCue c;
        c.beat = beat;
        c.endBeat = endBeat;
        c.loopBack = loopBack;
        c.loopDur = loopDur;
        return c;
    };
    // A sentinel has to come through exactly: -1 scaled by 0.5 would be -0.5 and no longer the
    // value that marks it as unset.
    const Case cases[] = {
        { cue (8.0, 12.0, 2.0, 4.0), 0.5, 4.0, 6.0, 1.0, 2.0 },
        { cue (8.0, 0.0, -1.0, -1.0), 0.5, 4.0, 0.0, -1.0, -1.0 },   // no end, no loop-back, no loop length
        { cue (8.0, -1.0, 0.0, 0.0), 2.0, 16.0, -1.0, 0.0, 0.0 },    // loop-back 0 scales to 0
        { cue (0.0, 3.0, 1.0, 1.5), 2.0, 0.0, 6.0, 2.0, 3.0 },
    };
    for (const auto& c : cases)
    {
        // The helper changes the cue in place, so it gets a copy of the constant case.
        auto out = c.in;
        stretchTriggerCue (out, c.ratio);
        EXPECT_DOUBLE_EQ (out.beat, c.beat);
        EXPECT_DOUBLE_EQ (out.endBeat, c.endBeat);
        EXPECT_DOUBLE_EQ (out.loopBack, c.loopBack);
        EXPECT_DOUBLE_EQ (out.loopDur, c.loopDur);
    }
    EXPECT_DOUBLE_EQ (stretchLoopEnd (16.0, 0.5), 8.0);
    EXPECT_DOUBLE_EQ (stretchLoopEnd (-1.0, 0.5), -1.0);
    EXPECT_DOUBLE_EQ (stretchLoopEnd (0.0, 0.5), 0.0);
}

TEST (TempoStretchValues, OneHintPerBuild)
{
    // Of the three flag pairs tried, only true with false gives the DAW reminder, which shows two
    // decimals and stays 6000 ms instead of 4000.
    EXPECT_EQ (stretchHintFor (120.0, 60.0, true, false).text, "MIDI stretched - now set your DAW tempo to 60.00 BPM");
    EXPECT_EQ (stretchHintFor (120.0, 60.0, true, false).durationMs, 6000);
    EXPECT_EQ (stretchHintFor (120.0, 60.0, false, false).text, "Stretched 120.0 -> 60.0 BPM");
    EXPECT_EQ (stretchHintFor (120.0, 90.5, true, true).text, "Stretched 120.0 -> 90.5 BPM");
    EXPECT_EQ (stretchHintFor (120.0, 90.5, true, true).durationMs, 4000);
}

class TempoStretchTest : public SteppedEditorTest
{
protected:
    // Fills in one of everything a stretch touches, with note lengths chosen around the floor of
    // 1/64 beat: halved, 1/32 lands exactly on it and 1/64 would fall below it.
    void seed()
    {
        auto& seq = processor->mainSequence;
        const std::pair<double, double> notes[] = { { 4.0, 2.0 }, { 8.0, 1.0 / 32.0 }, { 10.0, 1.0 / 64.0 } };
        for (const auto& [start, len] : notes)
        {
            NoteData n;
            n.nn = 60;
            n.start = start;
            n.len = len;
            seq.addNoteCopy (n);
        }
        const int lane = seq.addCCLane (1, "Mod");
        auto a = testing::ccPoint (2.0, 0.3);
        a.hox = 1.0;
        seq.setCCLanePoints (lane, { a, testing::ccPoint (6.0, 0.7) });
        // Seeding must leave no undo step, or canUndo would be true before a stretch and undo
        // could reach back into the setup.
        seq.clearHistory();

        TriggerCue c;
        c.beat = 8.0;
        c.endBeat = 12.0;
        c.loopBack = -1.0;
        c.loopDur = 4.0;
        processor->triggerCues = { c };
        // The loop end is held twice, by the processor and by the roll, and a stretch has to move
        // both.
        processor->loopEndBeat.store (16.0);
        editor->roll.loopEndBeat = 16.0;
    }

    std::vector<std::pair<double, double>> noteTimes() const
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& n : processor->mainSequence.getNotes())
            out.emplace_back (n.start, n.len);
        // Sorted so that the comparison does not depend on the order in which the sequence keeps
        // its notes.
        std::sort (out.begin(), out.end());
        return out;
    }
    std::vector<double> laneTimes() const
    {
        std::vector<double> out;
        const auto lanes = processor->mainSequence.getCCLanes();
        for (const auto& p : lanes.front().points)
            out.push_back (p.t);
        return out;
    }

    struct Snapshot
    {
        std::vector<std::pair<double, double>> notes;
        std::vector<double> lane;
        double cueBeat, cueEnd, processorLoopEnd, rollLoopEnd;
    };
    // Needs seed() first, since it reads the first lane and the first cue, and an open editor for
    // the roll's loop end.
    Snapshot snapshot() const
    {
        return { noteTimes(), laneTimes(), processor->triggerCues.front().beat, processor->triggerCues.front().endBeat,
                 processor->loopEndBeat.load(), editor->roll.loopEndBeat };
    }
    // Notes and lane times are compared exactly, which works because the tests that use this scale
    // by 2 or 0.5, and undo must give back the very same values.
    void expectSnapshot (const Snapshot& s, const Snapshot& want)
    {
        EXPECT_EQ (s.notes, want.notes);
        EXPECT_EQ (s.lane, want.lane);
        EXPECT_DOUBLE_EQ (s.cueBeat, want.cueBeat);
        EXPECT_DOUBLE_EQ (s.cueEnd, want.cueEnd);
        EXPECT_DOUBLE_EQ (s.processorLoopEnd, want.processorLoopEnd);
        EXPECT_DOUBLE_EQ (s.rollLoopEnd, want.rollLoopEnd);
    }
};

TEST_F (TempoStretchTest, EqualTemposChangeNothingAndTakeNoUndoStep)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    seed();
    const auto before = snapshot();
    // Cleared first, so that an empty text afterwards shows the calls gave no hint.
    e.roll.hintText.clear();
    e.stretchMidiToTempo (120.0, 120.0, true);
    // The tempos differ by one part in 10^12, so equality has to be judged with a tolerance.
    e.stretchMidiToTempo (120.0, 120.0 * (1.0 + 1e-12), false);
    expectSnapshot (snapshot(), before);
    EXPECT_FALSE (processor->mainSequence.canUndo());
    EXPECT_TRUE (e.roll.hintText.isEmpty());
}

TEST_F (TempoStretchTest, HalvingScalesEveryBeatValueWithItsFloor)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    seed();
    e.stretchMidiToTempo (120.0, 60.0, false);

    // Lengths 2, 1/32 and 1/64 become 1, 1/64 and 1/64: the last is held at the floor instead of
    // shrinking to 1/128.
    const std::vector<std::pair<double, double>> notes { { 2.0, 1.0 }, { 4.0, 1.0 / 64.0 }, { 5.0, 1.0 / 64.0 } };
    expectSnapshot (snapshot(), { notes, { 1.0, 3.0 }, 4.0, 6.0, 8.0, 8.0 });
    EXPECT_DOUBLE_EQ (processor->mainSequence.getCCLanes().front().points.front().hox, 0.5);
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().loopBack, -1.0);
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().loopDur, 2.0);
    EXPECT_EQ (e.roll.hintText, "Stretched 120.0 -> 60.0 BPM");
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 120.0);  // not asked to set the tempo
}

TEST_F (TempoStretchTest, UndoAndRedoRestoreNotesLanesCuesAndLoopEnd)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    seed();
    const auto before = snapshot();
    e.stretchMidiToTempo (100.0, 200.0, false);
    const auto stretched = snapshot();
    EXPECT_DOUBLE_EQ (stretched.cueBeat, 16.0);

    // One undo has to restore the notes, lane, cue and both loop ends together, so the whole
    // stretch is a single step.
    processor->mainSequence.undo();
    expectSnapshot (snapshot(), before);
    processor->mainSequence.redo();
    expectSnapshot (snapshot(), stretched);
    processor->mainSequence.undo();
    expectSnapshot (snapshot(), before);
}

TEST_F (TempoStretchTest, UndoAfterTheEditorClosedRestoresTheProcessorValues)
{
    openStepped (juce::AudioProcessor::wrapperType_VST3);
    seed();
    editor->stretchMidiToTempo (120.0, 60.0, false);
    // With the editor gone, the undo step can rely only on the processor, so the processor's
    // values are read directly and no snapshot is taken.
    editor.reset();
    processor->mainSequence.undo();
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().beat, 8.0);
    EXPECT_DOUBLE_EQ (processor->loopEndBeat.load(), 16.0);
}

TEST_F (TempoStretchTest, SettingTheTempoPerBuild)
{
    {
        auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
        // Only the target is passed; the hint shows that the current tempo, 120, was taken as the
        // start.
        e.stretchToTempo (90.0);
        EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 90.0);
        EXPECT_DOUBLE_EQ (e.bpmDisplay.getEffectiveTempo(), 90.0);
        EXPECT_EQ (e.roll.hintText, "Stretched 120.0 -> 90.0 BPM");
    }
    {
        auto& e = openStepped (juce::AudioProcessor::wrapperType_VST3);
        processor->tempoBpm.store (120.0);
        // The last argument asks for the tempo to be set, which the plug-in build does not do; the
        // hint tells the user to do it instead.
        e.stretchMidiToTempo (120.0, 90.0, true);
        EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 120.0);  // the host owns it
        EXPECT_EQ (e.roll.hintText, "MIDI stretched - now set your DAW tempo to 90.00 BPM");
    }
}

TEST_F (TempoStretchTest, UndoOfAStretchThatSetTheTempoSetsItBackAndPlusClicksStay)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    seed();
    processor->tempoBpm.store (96.0);
    // The tick lets the display pick up 96 before the clicks count on from it.
    e.runTick();
    // Three clicks on the display's "+": no step of the history.
    auto& bpm = e.bpmDisplay;
    // Each press lands 3 pixels inside the right edge, on the "+", and adds 1 BPM: 96 becomes 99.
    for (int i = 0; i < 3; ++i)
        bpm.mouseDown (rollMouseEvent (bpm, static_cast<float> (bpm.getWidth()) - 3.0f, bpm.getHeight() * 0.5f));
    ASSERT_DOUBLE_EQ (processor->tempoBpm.load(), 99.0);
    EXPECT_FALSE (processor->mainSequence.canUndo());

    // "Stretch + set BPM" from the roll's modal, then the header's undo and redo.
    ASSERT_TRUE (openStretchToTempo (e));
    e.roll.settingsModals.stretch.toField->setText ("66", false);
    // Choice 2 also sets the tempo, so undo must return to 99, the value just before the stretch,
    // and not to the 96 stored earlier.
    e.roll.applyStretchBpm (2);
    ASSERT_DOUBLE_EQ (processor->tempoBpm.load(), 66.0);
    e.undoButton.onClick();
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 99.0) << "the notes are back at their length, the tempo was not";
    e.runTick();
    EXPECT_DOUBLE_EQ (bpm.getEffectiveTempo(), 99.0);
    e.redoButton.onClick();
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 66.0);
    e.runTick();

    // A stretch that leaves the tempo alone leaves it alone on undo too.
    e.stretchMidiToTempo (66.0, 33.0, false);
    // This click comes after the stretch and takes 66 to 67; undoing the stretch must keep 67, as
    // that step did not set a tempo.
    bpm.mouseDown (rollMouseEvent (bpm, static_cast<float> (bpm.getWidth()) - 3.0f, bpm.getHeight() * 0.5f));
    e.undoButton.onClick();
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 67.0);
}

TEST_F (TempoStretchTest, TheStretchModalOpensOnTheRollAtTheCurrentTempo)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    seed();
    // the roll's own modal: both fields at the current tempo; its Stretch runs the editor's stretch
    processor->tempoBpm.store (120.0);
    ASSERT_TRUE (openStretchToTempo (e));
    ASSERT_TRUE (e.roll.stretchBpmOpen);
    auto& modal = e.roll.settingsModals.stretch;
    ASSERT_NE (modal.fromField, nullptr);
    EXPECT_EQ (modal.fromField->getText(), "120.00");
    // Only the target is typed; the start field keeps the current 120, so the ratio is 0.5 and the
    // cue moves from 8 to 4.
    modal.toField->setText ("60", false);
    e.roll.applyStretchBpm (1);
    EXPECT_FALSE (e.roll.stretchBpmOpen);
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().beat, 4.0);
    processor->mainSequence.undo();
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().beat, 8.0);

    double shownTempo = 0.0;
    std::function<void (double, double, bool)> confirm;
    // Replaces the modal with a capture of the tempo shown and the stretch callback, so the test
    // can decide when to confirm, even after the editor is gone.
    e.services.openRollStretchModal = [&] (double tempo, std::function<void (double, double, bool)> stretch)
    {
        shownTempo = tempo;
        confirm = std::move (stretch);
    };
    processor->tempoBpm.store (100.0);
    // Starting from another tab shows that opening the modal brings the piano roll to the front.
    e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_TRUE (openStretchToTempo (e));
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    EXPECT_DOUBLE_EQ (shownTempo, 100.0);

    confirm (100.0, 50.0, false);
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().beat, 4.0);
    editor.reset();
    // The callback outlives the editor here and must notice that; had it run, the ratio of 0.25
    // would have moved the cue from 4 to 1.
    confirm (100.0, 25.0, false);  // a late confirm does nothing
    EXPECT_DOUBLE_EQ (processor->triggerCues.front().beat, 4.0);
}

} // namespace
} // namespace tq::test

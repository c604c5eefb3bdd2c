// A take recorded while the roll shows another pattern than the main one: its notes and the
// values of its controller lane land in that pattern, also when a third pattern is opened during
// the take; one undo there removes the take and the main pattern keeps what it had.

#include "EditorTakeDrainFixture.h"

#include "pianoroll/lanes/RollExpressionPanelState.h"

namespace tq
{
namespace
{

using test::sampleOf;
using test::TakeDrainTest;

TEST_F (TakeDrainTest, ATakeLandsInThePatternShownWhenRecordingStarted)
{
    open (false);
    auto& p = rig->p;
    p.mainSequence.addNote (50, 0.0, 1.0);
    const int mainLane = p.mainSequence.addCCLane (74, "Brightness");
    const bool mainCouldUndo = p.mainSequence.canUndo();
    auto& verse = p.patternList.addPattern ("Verse", 16.0);
    auto& chorus = p.patternList.addPattern ("Chorus", 16.0);
    editor->selectPatternForEditing (verse.id, 0.0);
    ASSERT_EQ (editor->roll.getSequence(), verse.sequence);

    // The lane armed in the roll is the shown pattern's.
    const int verseLane = verse.sequence->addCCLane (74, "Brightness");
    editor->roll.expr.ccLaneRecArmed[verseLane] = true;
    editor->exchangeViewState();

    rig->host.recording = true;
    rig->at (sampleOf (0.5), juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)));
    rig->at (sampleOf (1.5), juce::MidiMessage::noteOff (1, 60));
    rig->at (sampleOf (3.0), juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (100)));
    rig->at (sampleOf (4.0), juce::MidiMessage::noteOff (1, 67));
    const auto ramp = [] (std::int64_t start, int n, juce::MidiBuffer& m)
    {
        const std::int64_t step = sampleOf (0.125);
        for (auto k = (start + step - 1) / step; k * step < start + n && k <= 36; ++k)
            m.addEvent (juce::MidiMessage::controllerEvent (1, 74, static_cast<int> (10 + 3 * k)), static_cast<int> (k * step - start));
    };
    runAndTick (sampleOf (2.0), {}, ramp);
    ASSERT_EQ (verse.sequence->getNumNotes(), 1) << "the first note is in";

    // Another pattern opened during the take: the take goes on where it started, and says so.
    editor->selectPatternForEditing (chorus.id, 0.0);
    ASSERT_EQ (editor->roll.getSequence(), chorus.sequence);
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Recording goes on into Verse");
    editor->exchangeViewState();
    runAndTick (sampleOf (2.5), {}, ramp);

    rig->host.recording = false;  // the host stops recording: the take's lane is committed
    rig->block (64);
    runAndTick (sampleOf (0.5));
    ASSERT_FALSE (editor->takeDrain.cc.ccTakeActive);

    auto notes = verse.sequence->getNotes();
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_EQ (notes[1].nn, 67);
    // The ramp, reduced, covers the take in the lane shown.
    const auto lane = verse.sequence->getCCLaneForEdit (verseLane)->points;
    ASSERT_GE (lane.size(), 2u) << "the lane shown got the values";
    EXPECT_LT (lane.front().t, 1.0);
    EXPECT_GT (lane.back().t, 4.0);
    EXPECT_EQ (chorus.sequence->getNumNotes(), 0);
    EXPECT_TRUE (chorus.sequence->getCCLanes().empty());
    ASSERT_EQ (p.mainSequence.getNumNotes(), 1);
    EXPECT_EQ (p.mainSequence.getNotes().front().nn, 50);
    EXPECT_TRUE (p.mainSequence.getCCLaneForEdit (mainLane)->points.empty());
    EXPECT_EQ (p.mainSequence.canUndo(), mainCouldUndo) << "no undo step in the main pattern";

    // Back in the verse, one undo removes the take, notes and lane values.
    editor->selectPatternForEditing (verse.id, 0.0);
    ASSERT_TRUE (verse.sequence->canUndo());
    verse.sequence->undo();
    EXPECT_EQ (verse.sequence->getNumNotes(), 0);
    EXPECT_TRUE (verse.sequence->getCCLaneForEdit (verseLane)->points.empty());

    // The next take, with nothing opened meanwhile, lands in the pattern shown then.
    editor->selectPatternForEditing (chorus.id, 0.0);
    rig->host.playing = false;
    rig->block (64);
    runAndTick (sampleOf (1.0));
    rig->host.playing = true;
    const auto next = rig->position + sampleOf (0.5);
    rig->at (next, juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (100)));
    rig->at (next + sampleOf (0.5), juce::MidiMessage::noteOff (1, 64));
    runAndTick (sampleOf (1.5));
    ASSERT_EQ (chorus.sequence->getNumNotes(), 1);
    EXPECT_EQ (chorus.sequence->getNotes().front().nn, 64);
    EXPECT_EQ (verse.sequence->getNumNotes(), 0);
}

} // namespace
} // namespace tq
